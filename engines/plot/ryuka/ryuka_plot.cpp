/*
 * Turns the capacities in a RyukaModel into one river's page. setDischargeAxis must run before
 * PARSET, which divides by the axis height, and both before any drawing. The drawing functions
 * work in millimetres about a horizontal centre line and read the distance window, which must be
 * set for each river first. Sections count from 1 in a river's range but from 0 in the vectors.
 */
#include "engines/plot/ryuka/ryuka.h"

#include <algorithm>
#include <cmath>

namespace ryuka {

using namespace plot;

namespace {

float xOf(const RyukaModel& m, float distance)
{
    return (distance - m.windowLow) * m.distanceScale;
}

bool inWindow(const RyukaModel& m, float distance)
{
    return m.windowLow <= distance && distance <= m.windowHigh;
}

} // namespace

eng::Formatted distanceLabel(float distance)
{
    const eng::Formatted field = eng::fmtFAtLeast(distance, 7, 3);
    // The replacement below needs a decimal point in the text: without one, find gives npos, which
    // is no valid index. An overflowed field therefore goes back as it is.
    if (field.overflowed())
        return field;
    std::string s = field.text();
    s[s.find('.')] = '/';
    return s;
}

void setDischargeAxis(RyukaModel& m)
{
    float greatest = -9.0e10f;
    float least = 9.0e10f;
    for (std::size_t i = 0; i < m.distances.size(); ++i)
        for (float capacity : {m.leftCapacity[i], m.rightCapacity[i]})
            if (capacity >= 0.0f) { // below 0 marks a section without a capacity, not a value
                greatest = std::max(greatest, capacity);
                least = std::min(least, capacity);
            }
    if (greatest < least) // no section has a capacity: an axis from 0
        greatest = least = 0.0f;
    if (m.area.byPrintArea()) {
        greatest = m.area.upperDischarge;
        least = m.area.lowerDischarge;
    }
    float range = greatest - least;
    m.step = 100.0f; // also below a range of 100, which has no step of its own
    if (range >= 1000.0f)
        m.step = 500.0f;
    if (range >= 3000.0f)
        m.step = 1000.0f;
    if (range >= 10000.0f)
        m.step = 2000.0f;
    // The 0.01 lets a quotient rounded just under a whole number count as that number. For 300 to
    // 1250 the step is 100, bottom is INT(3.01) = 3 steps and top INT(12.51) = 12 steps.
    m.bottom = static_cast<float>(truncInt(least / m.step + 0.01f)) * m.step;
    m.top = static_cast<float>(truncInt(greatest / m.step + 0.01f)) * m.step;
    // An axis of no height (top equal to or below its bottom) cannot be divided by: one step.
    if (m.top - m.bottom < m.step)
        m.top = m.bottom + m.step;
    // At very large values a step is lost in float rounding: 1.0e10 + 100 stays 1.0e10. PARSET
    // still needs a height to divide by.
    if (!(m.top > m.bottom)) {
        m.bottom = 0.0f;
        m.top = m.step;
    }
    // Thins the labels of a long axis: 12 steps give 12 / 5 = 2, a label every second step.
    int n = truncInt((m.top - m.bottom + 0.001f) / m.step);
    m.labelStep = static_cast<float>(std::max(1, n / 5)) * m.step;
}

void PARSET(RyukaModel& m)
{
    float greatest = -1.0e10f;
    float least = 1.0e10f;
    for (float d : m.distances) {
        greatest = std::max(greatest, d);
        least = std::min(least, d);
    }
    if (m.area.byPrintArea()) {
        greatest = m.area.distanceEnd;
        least = m.area.distanceBegin;
    }
    // Without a print area the span covers the sections of all rivers, so the pages share one
    // scale: 0 to 6 km gives 40 mm per km.
    float span = greatest - least;
    if (!(span > 0.0f))
        span = 1.0f; // one section, or a range of no length: 1 km across the page
    m.upperBase = kGap * 0.5f;
    m.lowerBase = -kGap * 0.5f;
    m.distanceScale = 240.0f / span;
    m.dischargeScale = (160.0f - kGap) * 0.5f / (m.top - m.bottom);
    m.originX = 35.0f;
    m.originY = 25.0f + 160.0f * 0.5f;
}

void PENSET(RyukaModel& m)
{
    redAndBluePens(m.plot, 2);
}

void GRAF(RyukaModel& m, const River& river, const std::vector<float>& capacity, float period, float inkFraction,
          float base, int mirror)
{
    PlotWriterState& s = m.plot;
    NEWPEN(s, 2);
    float low = base;
    float high = (m.top - m.bottom) * m.dischargeScale + base;
    auto inside = [&](float y) { return (y - low) * (high - y) >= 0.0f; };
    // Weights each end by the other's distance from the level: from (0, 40) to (40, 100) with
    // level 80, a = 40, b = 20 and x = 1600 / 60 = 26.7.
    auto crossing = [](float x1, float y1, float x2, float y2, float level) {
        float a = std::fabs(level - y1);
        float b = std::fabs(y2 - level);
        return (x1 * b + x2 * a) / (a + b);
    };
    // Clipping is done in upper-graph coordinates and the sign applied only here, so the mirrored
    // curve is cut at the same capacities.
    auto segment = [&](float xa, float ya, float xb, float yb) {
        float sign = mirror == 1 ? -1.0f : 1.0f;
        DPLOT(s, xa, sign * ya, kPenUp, period, inkFraction);
        DPLOT(s, xb, sign * yb, kPenDown, period, inkFraction);
    };
    for (int i = river.firstSection + 1; i <= river.lastSection; ++i) {
        std::size_t a = static_cast<std::size_t>(i - 2);
        std::size_t b = static_cast<std::size_t>(i - 1);
        // A pair is dropped whole if either end is outside the window or has no capacity; the
        // curve breaks there instead of bridging the gap.
        if (!inWindow(m, m.distances[a]) || !inWindow(m, m.distances[b]) || capacity[a] < 0.0f ||
            capacity[b] < 0.0f)
            continue;
        float x1 = xOf(m, m.distances[a]);
        float x2 = xOf(m, m.distances[b]);
        float y1 = (capacity[a] - m.bottom) * m.dischargeScale + base;
        float y2 = (capacity[b] - m.bottom) * m.dischargeScale + base;
        // With both ends outside, a line is still drawn if one lies above the band and the other
        // below; two on the same side draw nothing.
        bool in1 = inside(y1), in2 = inside(y2);
        if (in1 && in2)
            segment(x1, y1, x2, y2);
        else if (in1)
            segment(x1, y1, crossing(x1, y1, x2, y2, y2 > high ? high : low), y2 > high ? high : low);
        else if (in2)
            segment(crossing(x1, y1, x2, y2, y1 > high ? high : low), y1 > high ? high : low, x2, y2);
        else if ((y1 > high) != (y2 > high)) // straddles the whole band
            segment(crossing(x1, y1, x2, y2, low), low, crossing(x1, y1, x2, y2, high), high);
    }
    NEWPEN(s, 1);
}

void WAKU(RyukaModel& m, const River& river)
{
    PlotWriterState& s = m.plot;
    KANJI(s, -17.5f, 74.0f, 2, 3.0f, 0.0f, "流  量", 3);
    SYMBOL(s, -17.5f, 71.0f, 2.0f, "(M3/S)", 0.0f, 6);
    KANJI(s, -17.5f, -73.0f, 2, 3.0f, 0.0f, "流  量", 3);
    SYMBOL(s, -17.5f, -77.0f, 2.0f, "(M3/S)", 0.0f, 6);
    KANJI(s, -5.0f, -5.0f, 1, 3.0f, 90.0f, "距離標", 3);
    // A third of the 72 mm graph is 24 mm: the characters of 右岸 stand at 56 and 32, those of 左岸 at
    // -32 and -56.
    const float bankSpacing = (160.0f - kGap) * 0.5f / 3.0f;
    KANJI(s, -17.0f, 80.0f - bankSpacing, 1, 3.0f, 0.0f, "右", 1);
    KANJI(s, -17.0f, 80.0f - 2.0f * bankSpacing, 1, 3.0f, 0.0f, "岸", 1);
    KANJI(s, -17.0f, -80.0f + 2.0f * bankSpacing, 1, 3.0f, 0.0f, "左", 1);
    KANJI(s, -17.0f, -80.0f + bankSpacing, 1, 3.0f, 0.0f, "岸", 1);

    const float frame[][2] = {{-20, 80}, {240, 80}, {240, -80}, {-20, -80}};
    PLOT(s, -20, -80, kPenUp);
    for (const auto& p : frame)
        PLOT(s, p[0], p[1], kPenDown);
    PLOT(s, 0, -80, kPenUp);
    PLOT(s, 0, 80, kPenDown);
    for (float y : {m.upperBase, m.lowerBase}) {
        PLOT(s, 0, y, kPenUp);
        PLOT(s, 240, y, kPenDown);
    }

    // Counts both end lines. On an axis of 900 m3/s, 100 m3/s take 8 mm and 72 / 8 = 9, so 10
    // lines; the 0.0001 covers a quotient rounded to just under 9.
    int lines = truncInt(kGraphHeight / (m.labelStep * m.dischargeScale) + 0.0001f) + 1;
    for (float direction : {1.0f, -1.0f}) {
        float base = direction > 0.0f ? m.upperBase : m.lowerBase;
        for (int j = 1; j <= lines; ++j) {
            float q = static_cast<float>(j - 1) * m.labelStep + m.bottom;
            float y = static_cast<float>(j - 1) * m.labelStep * m.dischargeScale * direction + base;
            DPLOT(s, 0.0f, y, kPenUp, 1.0f, 0.5f);
            DPLOT(s, 240.0f, y, kPenDown, 1.0f, 0.5f);
            SYMBOLEndingAsLaidOut(s, -10.0f, y - 1.25f, 2.5f, eng::fmtIAtLeast(truncInt(q + 0.01f), 6), 6);
        }
    }

    bool first = true;
    for (int i = river.firstSection; i <= river.lastSection; ++i) {
        float d = m.distances[static_cast<std::size_t>(i - 1)];
        if (!inWindow(m, d))
            continue;
        // `first` is cleared only by a section inside the window, so a river that starts outside
        // it still gets a label at its first visible section.
        if (std::fabs(std::fmod(d, 5.0f)) <= 0.001f || i == river.lastSection || first) {
            const eng::Formatted label = distanceLabel(d);
            SYMBOL(s, xOf(m, d) + 1.25f, m.upperBase - 12.0f, 2.5f, label, 90.0f,
                   std::max(7, static_cast<int>(label.size())));
        }
        first = false;
    }
}

void STRACT(RyukaModel& m, const River& river)
{
    PlotWriterState& s = m.plot;
    for (const StructureRecord& st : m.structures) {
        if (st.river != river.name)
            continue;
        float d = st.line.real(41, 10);
        // The range test applies only with a print area; in automatic mode each structure of the
        // river is marked.
        if (m.area.byPrintArea() && !m.area.inside(d))
            continue;
        float x = xOf(m, d);
        PLOT(s, x, m.upperBase, kPenUp);
        PLOT(s, x, m.upperBase + 1.0f, kPenDown);
        KANJIC(s, x, 10.0f, 2.0f, st.name, 90.0f, 10);
    }
}

} // namespace ryuka
