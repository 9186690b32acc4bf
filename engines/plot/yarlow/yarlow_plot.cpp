/*
 * Computes flow areas by level and draws a section's panel from them. HARSUM must run before
 * HARMAX, which reads the summed areas to find the area at high water and the area scale shared by
 * the panels. For each panel DANMEN comes before HARPLT, because it leaves the level axis in
 * panelBase and panelSpan for the area curve.
 */
#include "engines/plot/yarlow/yarlow.h"

#include "engines/plot/engine/plotengine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace yarlow {

using namespace plot;

namespace {

std::string freeFormat(float v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%15.6f", static_cast<double>(v));
    return buf;
}

struct LevelClass {
    float span;      // m
    int lastTick;    // ticks k = 1, 1 + every, ..., lastTick
    int every;
};

// By the section's height; `reach`, its top above the panel's base, takes a section taller than
// the 30 m class holds into a span of as many 30 m as it needs, its seven ticks as far apart, so
// that it stays in its box with labels that do not overprint.
LevelClass levelClass(float height, float reach)
{
    // Each span leaves room for a base rounded down by up to 1 m: a 15 m section reaches less than
    // 16 m above it.
    if (height <= 6.0f)
        return {8.0f, 8, 1};
    if (height <= 15.0f)
        return {16.0f, 15, 2};
    if (height <= 20.0f)
        return {22.0f, 21, 2};
    // A section reaching 45.5 m gets ceil(1.52) = 2 times: a span of 60 m and ticks at 0, 8, ...
    // 48 m above the base.
    const int times = std::max(1, static_cast<int>(std::ceil(reach / 30.0f)));
    return {30.0f * static_cast<float>(times), 1 + 24 * times, 4 * times};
}

} // namespace

bool HOKAN(YarlowModel& m, std::span<const float> X, std::span<const float> Y, float x, float& y)
{
    std::size_t n = std::min(X.size(), Y.size());
    for (std::size_t k = 1; k < n; ++k) {
        // The product is 0 or more when x lies between the two levels or on one of them, whether
        // the table rises or falls. The first such pair wins.
        if ((x - X[k - 1]) * (X[k] - x) >= 0.0f) {
            // Equal neighbouring levels hold x only when it equals them: that row's value.
            float dx = X[k] - X[k - 1];
            y = dx == 0.0f ? Y[k - 1] : Y[k - 1] + (Y[k] - Y[k - 1]) * (x - X[k - 1]) / dx;
            return true;
        }
    }
    m.console(" SUB. HOKAN ERR内挿出来ない。");
    m.console(freeFormat(x));
    m.console(freeFormat(n > 0 ? X[0] : 0.0f) + " ----->" + freeFormat(n > 0 ? X[n - 1] : 0.0f));
    return false;
}

void HARSUM(YarlowModel& m)
{
    for (Section& s : m.sections) {
        // assign resets the sums, so a repeated call does not add twice. Levels a short strip
        // lacks get nothing from it.
        s.area.assign(s.levels.size(), 0.0f);
        for (const std::vector<float>& strip : s.stripAreas)
            for (std::size_t k = 0; k < s.area.size() && k < strip.size(); ++k)
                s.area[k] += strip[k];
    }
}

void HARMAX(YarlowModel& m)
{
    float greatestArea = 0.0f;
    for (Section& s : m.sections) {
        // With the H.W.L. outside the table, areaAtHighWater keeps its earlier value, 0 unless set
        // before, and the run goes on.
        HOKAN(m, s.levels, s.area, s.highWaterLevel, s.areaAtHighWater);
        for (std::size_t k = 0; k < s.levels.size(); ++k) {
            greatestArea = std::max(greatestArea, s.area[k]);
            // Only the first level more than 2 m above the H.W.L. sets the scale: for 10 and
            // levels 9, 12, 13 that is 13. HARPLT leaves out the levels above the same limit.
            if (s.levels[k] > s.highWaterLevel + 2.0f) {
                m.areaScaleMax = std::max(m.areaScaleMax, s.area[k]);
                break;
            }
        }
    }
    // No section reaches 2 m above its H.W.L.: scale the area axis to the largest area there is.
    if (m.areaScaleMax < 0.0f)
        m.areaScaleMax = greatestArea;
}

void PENSET(YarlowModel& m)
{
    redAndBluePens(m.plot, 2);
}

void HANREI(YarlowModel& m, float x0, float y0)
{
    PlotWriterState& s = m.plot;
    NEWPEN(s, 3);
    DPLOT(s, x0, y0 + 3.0f, kPenUp, 1.0f, 1.0f);
    DPLOT(s, x0 + 15.0f, y0 + 3.0f, kPenDown, 1.0f, 1.0f);
    // Half the 2.5 mm character height is taken off to centre the text on the sample line.
    KANJI(s, x0 + 16.0f, y0 + 3.0f - 1.25f, 2, 2.5f, 0.0f, "計画高水位", 5);
    NEWPEN(s, 1);
}

void DANMEN(YarlowModel& m, const Section& sec)
{
    PlotWriterState& s = m.plot;
    float minX = 1.0e33f, maxX = -1.0e33f, minZ = 1.0e33f, maxZ = -1.0e33f;
    for (std::size_t j = 0; j < sec.x.size(); ++j) {
        minX = std::min(minX, sec.x[j]);
        maxX = std::max(maxX, sec.x[j]);
        minZ = std::min(minZ, sec.z[j]);
        maxZ = std::max(maxZ, sec.z[j]);
    }

    float width = maxX - minX;
    float step = 20.0f;
    if (width >= 200.0f)
        step = 50.0f;
    if (width >= 400.0f)
        step = 100.0f;
    if (width >= 1000.0f)
        step = 200.0f;
    if (width >= 2000.0f)
        step = 400.0f;
    if (width >= 3000.0f)
        step = 500.0f;
    // The extra ticks make the axis longer than the section: 130 m at step 20 gives 6 + 2 = 8
    // ticks and a length of 140 m.
    int ticks = truncInt(width / step) + 2;
    float length = static_cast<float>(ticks - 1) * step;
    if (length == 0.0f)
        length = step;

    // Down to a whole metre, below the datum too: rounded toward zero, the base of a section
    // below it would stand above its lowest point.
    m.panelBase = static_cast<float>(truncInt(std::floor(minZ)));
    LevelClass c = levelClass(maxZ - minZ, maxZ - m.panelBase);
    m.panelSpan = c.span;
    float firstX = sec.x.empty() ? 0.0f : sec.x.front();

    for (int k = 1; k <= c.lastTick; k += c.every) {
        // k - 1 is the height above the base: with base 12 and span 8, k = 3 is labelled 14.0 and
        // stands 10 mm up.
        float v = static_cast<float>(k - 1) + m.panelBase;
        float y = static_cast<float>(k - 1) / c.span * kBoxHeight;
        PLOT(s, 0, y, kPenUp);
        PLOT(s, 1, y, kPenDown);
        NEWPEN(s, 2);
        // Only a tick on k = 8, the top of the smallest class, carries the unit.
        SYMBOLEndingAsLaidOut(s, -6.0f, y - 1.0f, 2.0f, eng::fmtFAtLeast(v, 4, 1) + (k == 8 ? "m" : " "), 5);
        NEWPEN(s, 1);
    }

    for (int k = 1; k <= ticks; ++k) {
        float along = static_cast<float>(k - 1) * step;
        float x = (along - firstX) / length * kBoxWidth;
        PLOT(s, x, -1, kPenUp);
        PLOT(s, x, 0, kPenDown);
        const eng::Formatted label = eng::fmtIAtLeast(truncInt(along + 0.001f), 4) + (k == ticks ? "m" : " ");
        SYMBOLEndingAsLaidOut(s, x - 2.0f, -3.0f, 2.0f, label, 5);
    }

    auto px = [&](float x) { return (x - minX) / length * kBoxWidth; };
    auto pz = [&](float z) { return (z - m.panelBase) / c.span * kBoxHeight; };
    // front() and back() are undefined on an empty vector, hence the second test.
    if (sec.highWaterLevel != kNoHighWaterLevel && !sec.x.empty()) {
        float y = pz(sec.highWaterLevel);
        float xFirst = px(sec.x.front());
        float xLast = px(sec.x.back());
        NEWPEN(s, 3);
        DPLOT(s, xFirst, y, kPenUp, 1.0f, 1.0f);
        DPLOT(s, xLast, y, kPenDown, 1.0f, 1.0f);
        NUMBER(s, 0.6f * (xFirst + xLast), y + 0.5f, 2.0f, sec.highWaterLevel, 0.0f, 2);
    }

    NEWPEN(s, 2);
    SYMBOL(s, 30.0f, 30.0f, 3.0f, sec.distanceText, 0.0f, 10);
    NEWPEN(s, 1);

    for (std::size_t j = 0; j < sec.x.size(); ++j)
        PLOT(s, px(sec.x[j]), pz(sec.z[j]), j == 0 ? kPenUp : kPenDown);
}

void HARPLT(YarlowModel& m, const Section& sec)
{
    PlotWriterState& s = m.plot;
    float a = m.areaScaleMax;
    float step = 20.0f;
    if (a >= 250.0f)
        step = 50.0f;
    if (a >= 500.0f)
        step = 100.0f;
    if (a >= 1000.0f)
        step = 200.0f;
    if (a >= 2000.0f)
        step = 400.0f;
    if (a >= 5000.0f)
        step = 1000.0f;
    if (a >= 10000.0f)
        step = 2000.0f;
    // Ticks stop at the last whole step: 730 gives step 100, 8 ticks and a span of 700. Below 20
    // the only tick is 0, and one step serves as the span to avoid dividing by zero.
    int ticks = truncInt(a / step) + 1;
    float span = static_cast<float>(ticks - 1) * step;
    if (span == 0.0f)
        span = step;

    for (int j = 1; j <= ticks; ++j) {
        float along = static_cast<float>(j - 1) * step;
        float x = along / span * kBoxWidth;
        PLOT(s, x, 1, kPenUp);
        PLOT(s, x, 2, kPenDown);
        const eng::Formatted label = eng::fmtIAtLeast(truncInt(along + 0.001f), 5) + (j == ticks ? "m2" : "  ");
        SYMBOLEndingAsLaidOut(s, x - 2.0f, 2.5f, 2.0f, label, 7);
    }

    // The pen-up belongs to the first point drawn, which need not be k = 0 once levels are
    // skipped.
    bool first = true;
    for (std::size_t k = 0; k < sec.levels.size(); ++k) {
        if (sec.levels[k] > sec.highWaterLevel + 2.0f)
            continue;
        PLOT(s, sec.area[k] / span * kBoxWidth, (sec.levels[k] - m.panelBase) / m.panelSpan * kBoxHeight,
             first ? kPenUp : kPenDown);
        first = false;
    }

    const eng::Formatted area = eng::fmtFAtLeast(sec.areaAtHighWater, 7, 1);
    // 18 holds the text with a 7-column number; a wider one adds its extra columns, so 9 columns
    // give 20.
    SYMBOL(s, kBoxWidth - 25.0f, kBoxHeight - 20.0f, 2.0f, "H.W.L.河積=" + area, 0.0f,
           18 + static_cast<int>(area.size()) - 7);
}

} // namespace yarlow
