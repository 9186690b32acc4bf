/*
 * Draws the profile page of a river: frame, level grid, row labels, legend, level curves,
 * structures and trace levels. setScales must run first, because it puts the level base, span and
 * step and the distance span into the model, and xOf and yOf turn every distance and level into
 * millimetres with them. VPLOT then builds a page, calling HANREI for the legend, PPLOT for each
 * curve, and S_PLOT and K_PLOT for the marks. All output goes through the model's one plot writer,
 * so a routine that sets no pen, such as PPLOT or CENTER, draws with the one its caller chose.
 */
#include "engines/plot/jyudan/jyudan.h"

#include "engines/sections/interp/hokan.h"
#include "engines/plot/engine/plotengine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace jyudan {

using namespace plot;

namespace {

// One row serves both the legend sample and the curve, so the two cannot differ in pen or dash.
// For the levees, text lacks the word for the case's kind, which legendText puts in front.
struct LegendItem {
    Item item;
    int pen;
    float period;
    float inkFraction;
    const char* text;
};

// Series in drawing order; the structure names (item 8) and trace levels (item 10) are not lines.
// The levees' texts follow the case's kind.
constexpr LegendItem kSeries[] = {
    {CalculatedLevel, 3, 1.0f, 1.0f, "計算水位"},
    {HighWaterLevel, 2, 1.0f, 1.0f, "計画高水位"},
    {LeftCrownLessFreeboard, 1, 0.8f, 0.4f, "堤防高－余裕高(左岸)"},
    {LeftCrown, 4, 0.8f, 0.4f, "堤防高(左岸)"},
    {RightCrownLessFreeboard, 1, 1.5f, 0.5f, "堤防高－余裕高(右岸)"},
    {RightCrown, 4, 1.5f, 0.5f, "堤防高(右岸)"},
    {BedHeight, 1, 1.0f, 0.5f, "河床高"},
    {EnergyLine, 2, 2.0f, 0.5f, "エネルギー線"},
};

bool isLevee(Item item)
{
    return item == LeftCrownLessFreeboard || item == LeftCrown || item == RightCrownLessFreeboard || item == RightCrown;
}

// Millimetres from the page's left end: distance 12 with origin 5 and a span of 14 km gives 7 / 14
// * 240 = 120.
float xOf(const JyudanModel& m, float distance, float origin)
{
    return (distance - origin) / m.distanceSpan * W;
}

// Level 20 on a base of -5 with a span of 50 m gives 25 / 50 * 150 = 75 mm. A kNone level gives
// NaN, which passes any test of the form y < 0 or y > H, so callers have to ask isNone as well.
float yOf(const JyudanModel& m, float level)
{
    return (level - m.levelBase) / m.levelSpan * H;
}

bool inWindow(const JyudanModel& m, float distance)
{
    return m.area.automatic() || m.area.inside(distance);
}

// INT(range / step) × step + extra, worked in double: the placeholders of a run without
// sections (±1.0E10) and absurd ranges must not overflow an int.
float spanOf(double range, double step, double extra)
{
    // With extra equal to step the result is greater than any range from 0 up: 47 with 10 and 10
    // gives 50, and 50 gives 60. A negative range stays negative or small, and setScales raises it
    // to its least span.
    const double span = std::trunc(range / step) * step + extra;
    const double most = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(span, -most, most));
}

std::string metres(float v)
{
    const std::string s = eng::fmtF(v, 20, 3).text();
    return s.substr(s.find_first_not_of(' '));
}

// Gives one value per section, in section order, because PPLOT pairs values and sections by index.
// A crown or freeboard of kNone makes the difference NaN too, so the curve breaks there. Every
// item without a case of its own gets the energy level.
std::vector<float> seriesOf(const River& river, Item item)
{
    std::vector<float> v;
    for (const Section& s : river.sections) {
        switch (item) {
        case CalculatedLevel: v.push_back(s.calculatedLevel); break;
        case HighWaterLevel: v.push_back(s.highWaterLevel); break;
        case LeftCrownLessFreeboard: v.push_back(s.leftCrown - s.freeboard); break;
        case LeftCrown: v.push_back(s.leftCrown); break;
        case RightCrownLessFreeboard: v.push_back(s.rightCrown - s.freeboard); break;
        case RightCrown: v.push_back(s.rightCrown); break;
        case BedHeight: v.push_back(s.bedHeight); break;
        default: v.push_back(s.energyLevel); break;
        }
    }
    return v;
}

} // namespace

eng::Formatted distanceLabel(float distance)
{
    return eng::fmtFAtLeast(distance, 6, 2);
}

eng::Formatted levelLabel(float level)
{
    const eng::Formatted field = eng::fmtFAtLeast(level, 6, 2);
    const std::string& s = field.text();
    std::size_t minusZero = s.find("-0.");
    if (minusZero == std::string::npos)
        return field;
    // Dropping the zero and adding a blank in front keeps the width: " -0.50" becomes "  -.50",
    // six characters both times. A level such as -10.50 does not contain "-0." and is left as it
    // is.
    return " " + s.substr(0, minusZero) + "-" + s.substr(minusZero + 2);
}

eng::Formatted gridLabel(float level)
{
    // The 0.01 away from zero makes up for float error before truncation: 14.999 becomes 15.009
    // and reads 15, and -4.999 reads -5.
    int whole = level < 0.0f ? truncInt(level - 0.01f) : truncInt(level + 0.01f);
    return eng::fmtIAtLeast(whole, 3) + " ";
}

namespace {

// The steps of the level grid, in m: every 5 m where the labels stand apart at that, else the
// least step that keeps them apart.
constexpr float kGridSteps[] = {5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};

// At 150 mm of height, a 5 m step keeps its labels 4 mm apart up to a span of 187.5 m.
bool labelsApart(float step, float span) { return step / span * H >= kLeastLabelGap; }

// A span of 200 m puts 5 m labels 3.75 mm apart, so the step becomes 10 m. The last step is only a
// fallback: within kMaxLevelSpan, which setScales enforces first, 500 m is already enough.
float gridStepOf(float span)
{
    for (float step : kGridSteps)
        if (labelsApart(step, span))
            return step;
    return kGridSteps[std::size(kGridSteps) - 1];
}

// The scale from -5 m shows the rivers when it holds their lowest level, gives their levels at
// least half of its height above the base, and keeps its 5 m labels apart: the sample's rivers
// and any other near the datum.
bool fromBelowTheDatum(float lowest, float greatest, float span)
{
    // Levels from 3 to 20 m pass, with 8 m below them and 17 m of their own; levels from 30 to 40
    // m fail, with 35 m against 10.
    return lowest >= -5.0f && lowest - (-5.0f) <= greatest - lowest && labelsApart(5.0f, span);
}

// The scale of the rivers' own levels: a grid step below the lowest, a whole number of steps
// (of 10 m at least, as from -5 m) up past the greatest, with the least step whose labels stand
// apart.
void ownLevels(JyudanModel& m, float lowest, float greatest)
{
    // A coarser step also moves the base and so the span, hence all three are worked out anew on
    // each pass. Levels from 100 to 400 m: step 5 gives base 95 and span 310, with labels 2.4 mm
    // apart; step 10 gives base 90 and span 320, with labels 4.7 mm apart, and is taken.
    for (float step : kGridSteps) {
        const double base = (std::floor(static_cast<double>(lowest) / step) - 1.0) * step;
        const double unit = std::max(10.0f, step);
        m.levelBase = static_cast<float>(base);
        m.levelSpan = spanOf(static_cast<double>(greatest) - base, unit, unit);
        m.levelStep = step;
        if (labelsApart(step, m.levelSpan))
            return;
    }
}

} // namespace

void setScales(JyudanModel& m)
{
    // The extremes start crossed over, so a run without any level still has lowest above greatest,
    // which the automatic scale tests below. Energy and trace levels take no part in the scale and
    // can fall off the page.
    float greatestDistance = -1.0e10f;
    float leastDistance = 1.0e10f;
    float greatestLevel = -1.0e10f;
    float lowestLevel = 1.0e10f;
    for (const River& r : m.rivers) {
        for (const Section& s : r.sections) {
            greatestDistance = std::max(greatestDistance, s.distance);
            leastDistance = std::min(leastDistance, s.distance);
            for (float v : {s.calculatedLevel, s.bedHeight, s.highWaterLevel, s.leftCrown, s.rightCrown})
                if (!isNone(v)) {
                    greatestLevel = std::max(greatestLevel, v);
                    lowestLevel = std::min(lowestLevel, v);
                }
        }
    }
    // Spans too small to divide by (a level range under 5 m, no sections, a reversed range)
    // take the least span each formula gives for sound input.
    if (m.area.automatic()) {
        // Levels farther apart than any two of a river have no page to stand on.
        if (static_cast<double>(greatestLevel) - lowestLevel > kMaxLevelSpan)
            throw eng::InputError(m.paths[0] + ": 高さ " + metres(lowestLevel) + " から " + metres(greatestLevel) +
                                  " m の幅が " + metres(kMaxLevelSpan) + " m を越え、どのページにも描けません");
        // The scale from -5 m is set first, as the trial that fromBelowTheDatum judges: a greatest
        // level of 42 m gives a span of 50 m. It also stands when no section has a level, with the
        // least span of 10 m.
        m.levelBase = -5.0f;
        m.levelSpan = spanOf(static_cast<double>(greatestLevel) - (-5.0), 10.0, 10.0);
        m.levelSpan = std::max(m.levelSpan, 10.0f);
        m.levelStep = 5.0f;
        if (lowestLevel <= greatestLevel && !fromBelowTheDatum(lowestLevel, greatestLevel, m.levelSpan))
            ownLevels(m, lowestLevel, greatestLevel);
        // The span runs over all rivers together, so every page has the same distance scale though
        // each starts at its own river's first section.
        m.distanceSpan = spanOf(static_cast<double>(greatestDistance) - leastDistance, 2.0, 2.0);
    } else {
        // The level range is rounded down to whole 5 m with nothing added, so 0 to 52 m gives a
        // span of 50 and levels above 50 m are off the page. The distance range gets 2 km on top:
        // 0 to 10 km gives 12.
        m.levelBase = m.area.lowerLevel;
        m.levelSpan = spanOf(static_cast<double>(m.area.upperLevel) - m.area.lowerLevel, 5.0, 0.0);
        m.levelSpan = std::max(m.levelSpan, 5.0f);
        m.distanceSpan = spanOf(static_cast<double>(m.area.distanceEnd) - m.area.distanceBegin, 2.0, 2.0);
        // A span no river has would fill the disk with grid lines that no page can show.
        if (m.levelSpan > kMaxLevelSpan)
            throw eng::InputError(m.paths[5] + ": 高さの範囲 " + metres(m.area.lowerLevel) + " から " +
                                  metres(m.area.upperLevel) + " m が " + metres(kMaxLevelSpan) +
                                  " m を越え、どのページにも描けません");
        m.levelStep = gridStepOf(m.levelSpan);
    }
    // xOf divides by this span, so it must not be zero or negative, which a run without sections
    // or a reversed print area would give.
    m.distanceSpan = std::max(m.distanceSpan, 2.0f);
}

// Sets red, green and blue for the pens 2, 4 and 3 that the series use. Pen 1 is used as well but
// is not set here.
void PENSET(JyudanModel& m)
{
    const int pens[][4] = {{2, 255, 0, 0}, {4, 0, 255, 0}, {3, 0, 0, 255}};
    for (const auto& p : pens) {
        RGB(m.plot, p[0], p[1], p[2], p[3]);
        PWIDTH(m.plot, p[0], 1);
    }
}

// Kind 1 is a cross and kind 2 a closed square, both reaching d to each side of (x, y); legend and
// trace marks use them for the left and right bank.
void CENTER(JyudanModel& m, float x, float y, float d, int kind)
{
    PlotWriterState& s = m.plot;
    if (kind == 1) {
        PLOT(s, x + d, y + d, kPenUp);
        PLOT(s, x - d, y - d, kPenDown);
        PLOT(s, x - d, y + d, kPenUp);
        PLOT(s, x + d, y - d, kPenDown);
    } else if (kind == 2) {
        PLOT(s, x - d, y - d, kPenUp);
        PLOT(s, x + d, y - d, kPenDown);
        PLOT(s, x + d, y + d, kPenDown);
        PLOT(s, x - d, y + d, kPenDown);
        PLOT(s, x - d, y - d, kPenDown);
    }
    PLOT(s, x, y, kPenUp);
}

// Structure names and trace levels have no row in the table and give an empty text.
std::string legendText(const JyudanModel& m, Item item)
{
    for (const LegendItem& it : kSeries)
        if (it.item == item)
            return isLevee(item) ? m.levees + it.text : std::string(it.text);
    return {};
}

void HANREI(JyudanModel& m, float x0, float y0)
{
    PlotWriterState& s = m.plot;
    const float height = 2.8f;
    float y = y0;
    for (const LegendItem& it : kSeries) {
        if (!m.area.show(it.item))
            continue;
        // The computed level takes the row at y0 itself and each later entry first moves down 4
        // mm, so the top row stays empty when the computed level is not shown.
        if (it.item != CalculatedLevel)
            y -= 4.0f;
        NEWPEN(s, it.pen);
        DPLOT(s, x0, y, kPenUp, it.period, it.inkFraction);
        DPLOT(s, x0 + 15.0f, y, kPenDown, it.period, it.inkFraction);
        NEWPEN(s, 1);
        const std::string text = legendText(m, it.item);
        // Lowering the text by 1.4 mm, half its height, centres it on its sample line.
        KANJI(s, x0 + 16.0f, y - 1.4f, 1, height, 0.0f, text, kanjiCount(text));
    }
    if (m.area.show(TraceLevels)) {
        NEWPEN(s, 1);
        const char* texts[] = {"左岸痕跡水位", "右岸痕跡水位"};
        for (int kind = 1; kind <= 2; ++kind) {
            y -= 4.0f;
            CENTER(m, x0 + 7.5f, y, 0.5f, kind);
            // The 6 is the number of characters in either text and has to change with them.
            KANJI(s, x0 + 16.0f, y - 1.4f, 1, height, 0.0f, texts[kind - 1], 6);
        }
    }
}

void PPLOT(JyudanModel& m, const River& river, const std::vector<float>& values, float origin, float period,
           float inkFraction)
{
    // The first point after a gap is only moved to, so a curve never bridges a missing level. Nor
    // is it clipped: it ends at the last point on the page, and a single point between two gaps
    // leaves no line.
    int pen = kPenUp;
    for (std::size_t i = 0; i < river.sections.size(); ++i) {
        float d = river.sections[i].distance;
        if (!inWindow(m, d))
            continue;
        float x = xOf(m, d, origin);
        float y = yOf(m, values[i]);
        if (isNone(values[i]) || y < 0.0f || y > H) {
            pen = kPenUp;
            continue;
        }
        DPLOT(m.plot, x, y, pen, period, inkFraction);
        pen = kPenDown;
    }
}

void S_PLOT(JyudanModel& m, const River& river, float origin)
{
    // All sections are gathered, those outside the print area too, so a structure near its edge
    // still has neighbours on both sides to interpolate between.
    std::vector<float> distances, levels;
    for (const Section& s : river.sections) {
        distances.push_back(s.distance);
        levels.push_back(s.highWaterLevel);
    }
    for (const Structure& st : m.structures) {
        if (st.river != river.name)
            continue;
        if (!m.area.automatic() && !m.area.inside(st.distance))
            continue;
        float level = 0.0f;
        // Outside the river's sections, or beside one without a H.W.L.: no height to stand at.
        if (!sect::HOKAN(distances, levels, st.distance, level) || isNone(level))
            continue;
        float x = xOf(m, st.distance, origin);
        // The mark stands 2 m of level above the interpolated H.W.L., while the stroke and the
        // name above it are measured in millimetres. Only the foot of the stroke is tested against
        // the page.
        float y = yOf(m, level + 2.0f);
        if (y < 0.0f || y > H)
            continue;
        PLOT(m.plot, x, y, kPenUp);
        PLOT(m.plot, x, y + 5.0f, kPenDown);
        KANJIC(m.plot, x + 1.0f, y + 6.0f, 2.0f, st.name, 90.0f, 10);
    }
}

void K_PLOT(JyudanModel& m, const River& river, float origin)
{
    for (const Trace& t : m.traces) {
        if (t.river != river.name)
            continue;
        if (!m.area.automatic() && !m.area.inside(t.distance))
            continue;
        float x = xOf(m, t.distance, origin);
        float yLeft = yOf(m, t.left);
        float yRight = yOf(m, t.right);
        // The banks are drawn as a pair: if one level is missing or off the page, neither mark
        // appears.
        if (isNone(t.left) || isNone(t.right) || yLeft < 0.0f || yLeft > H || yRight < 0.0f || yRight > H)
            continue;
        CENTER(m, x, yLeft, 0.5f, 1);
        CENTER(m, x, yRight, 0.5f, 2);
    }
}

void VPLOT(JyudanModel& m, const River& river)
{
    PlotWriterState& s = m.plot;
    HANREI(m, 10.0f, 142.0f);

    // The frame reaches below the plotting area for two rows of figures: distances from -17 to -9
    // mm and computed levels from -9 to 0.
    const float frame[][2] = {{240, -17}, {240, 150}, {-2, 150}, {-2, -17}};
    PLOT(s, -2, -17, kPenUp);
    for (const auto& p : frame)
        PLOT(s, p[0], p[1], kPenDown);
    PLOT(s, -2, -17, kPenUp);
    for (float y : {-9.0f, 0.0f}) {
        PLOT(s, -2, y, kPenUp);
        PLOT(s, 240, y, kPenDown);
    }

    long long top = static_cast<long long>(truncInt(m.levelSpan)) + 1;
    // The loop needs a whole step of at least 1, as setScales gives; a smaller one would truncate
    // to 0 and never end. The 1 added to the top lets the line at the full span be drawn: span 50
    // and step 5 end at 50.
    const long long step = static_cast<long long>(m.levelStep);
    for (long long i = 0; i <= top; i += step) { // grid lines and labels
        float v = static_cast<float>(i) + m.levelBase;
        float y = static_cast<float>(i) / m.levelSpan * H;
        float from = y >= 110.0f ? 70.0f : -2.0f; // keeps the legend clear
        DPLOT(s, from, y, kPenUp, 1.5f, 1.0f);
        DPLOT(s, 240.0f, y, kPenDown, 1.5f, 1.0f);
        // The lowest stands on its line: centred on it, it ran into the row heading 計算水位 below.
        SYMBOLEndingAsLaidOut(s, -6.0f, i == 0 ? y + 0.5f : y - 1.0f, 2.0f, gridLabel(v), 4);
    }

    KANJI(s, -6.0f, -16.0f, 1, 2.0f, 90.0f, "距離標", 3);
    KANJI(s, -3.0f, -16.0f, 1, 2.0f, 90.0f, " (Km) ", 3);
    KANJI(s, -6.0f, -8.0f, 1, 2.0f, 90.0f, "計算水位", 4);
    KANJI(s, -3.0f, -8.0f, 1, 2.0f, 90.0f, "   (m)  ", 4);

    // The automatic page starts at the river's first section, so a section with a smaller distance
    // would land left of the plotting area.
    float origin = m.area.automatic() ? (river.sections.empty() ? 0.0f : river.sections.front().distance)
                                      : m.area.distanceBegin;
    for (const Section& sec : river.sections) {
        if (!inWindow(m, sec.distance))
            continue;
        float x = xOf(m, sec.distance, origin);
        // Distances are marked at multiples of 5 km with 0.01 km to spare: 15.005 leaves 0.005 and
        // is marked, 12.3 leaves 2.3 and is not. Without fabs a negative distance would leave a
        // negative remainder and always pass.
        if (std::fmod(std::fabs(sec.distance), 5.0f) <= 0.01f) {
            const eng::Formatted label = distanceLabel(sec.distance);
            // The count grows with the label, so a value too wide for six columns is passed whole.
            SYMBOL(s, x + 1.0f, -16.0f, 2.0f, label, 90.0f, std::max(6, static_cast<int>(label.size())));
            PLOT(s, x, 0, kPenUp);
            PLOT(s, x, 1, kPenDown);
            PLOT(s, x, 150, kPenUp);
            PLOT(s, x, 149, kPenDown);
        }
        if (std::fmod(std::fabs(sec.distance), 1.0f) <= 0.01f && !isNone(sec.calculatedLevel)) {
            const eng::Formatted label = levelLabel(sec.calculatedLevel);
            SYMBOL(s, x + 1.0f, -8.0f, 2.0f, label, 90.0f, std::max(6, static_cast<int>(label.size())));
        }
    }

    auto series = [&](const LegendItem& it) {
        if (!m.area.show(it.item))
            return;
        NEWPEN(s, it.pen);
        PPLOT(m, river, seriesOf(river, it.item), origin, it.period, it.inkFraction);
    };
    for (const LegendItem& it : kSeries)
        if (it.item != EnergyLine)
            series(it);
    if (m.area.show(StructureNames)) {
        NEWPEN(s, 1);
        S_PLOT(m, river, origin);
    }
    // Takes the energy line by its place at the end of the table, after the structures. A row
    // added behind it would be drawn twice, here and in the loop above, and the energy line not at
    // all.
    series(kSeries[std::size(kSeries) - 1]);
    if (m.area.show(TraceLevels)) {
        NEWPEN(s, 1);
        K_PLOT(m, river, origin);
    }
}

} // namespace jyudan
