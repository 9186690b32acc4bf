/*
 * Turns drawing calls in user units into fixed-column text records of one open plot file. Marks,
 * dashed lines and arrows are broken down into PLOT calls, which hold back pen-up moves until a
 * stroke needs them; texts go through textRecord and then advanceTextEnd, so that a later text can
 * continue them. Factor, origin, last point, pen and text end all live in the caller's
 * PlotWriterState, so the result of a call depends on those before it. PLOTS has to come first
 * because it opens the output, and PLOT with kEndOfPlot closes it.
 */
#include "engines/plot/commands/plotcmd.h"

#include "platform/text/cp932.h"

#include <cmath>
#include <stdexcept>

namespace plot {

namespace {

constexpr float kRadiansPerDegree = 3.141592f / 180.0f;
constexpr int kMaxSymbolBytes = 198;
constexpr int kMaxKanjiChars = 49;

eng::Formatted real(float v)
{
    // Eight columns with two decimals hold 99999.99 but not 100000.00, and -9999.99 but not
    // -10000.00.
    return eng::fmtF(v, 8, 2);
}

void write(PlotWriterState& s, const eng::Formatted& line)
{
    s.output.line(line);
}

float plotX(const PlotWriterState& s, float x)
{
    return x * s.factor + s.originX;
}

float plotY(const PlotWriterState& s, float y)
{
    return y * s.factor + s.originY;
}

// A text record (SY or KA) at the user point, continuing the previous text at 999.0. The text
// is a label, not data: a number too wide for its field shows its asterisks and stops nothing,
// while the record's positions, which place it, still stop the run when they do not fit.
void textRecord(PlotWriterState& s, const char* code, float x, float y, float height, float angle,
                std::string_view text)
{
    // The text end is kept in user units, so a continued position passes through the current
    // factor and origin like a given one. The height is scaled too, the angle is not.
    float px = plotX(s, x == 999.0f ? s.textEndX : x);
    float py = plotY(s, y == 999.0f ? s.textEndY : y);
    write(s, code + real(px) + real(py) + real(height * s.factor) + real(angle) + " \"" + std::string(text) + "\"");
}

void advanceTextEnd(PlotWriterState& s, float x, float y, float height, float angle, int count)
{
    float a = angle * kRadiansPerDegree;
    float dx = std::cos(a) * static_cast<float>(count) * height;
    float dy = std::sin(a) * static_cast<float>(count) * height;
    s.textEndX = (x == 999.0f ? s.textEndX : x) + dx;
    s.textEndY = (y == 999.0f ? s.textEndY : y) + dy;
}

// The first 2 * count CP932 bytes of a text, blank-padded when it is shorter.
std::string kanjiBytes(std::string_view text, int count)
{
    // A negative count becomes 0 here; cast to size_t it would ask for an enormous padding.
    return cp932::padRight(text, static_cast<std::size_t>(2 * (count < 0 ? 0 : count)));
}

// Splits the stroke into whole periods plus a rest and keeps the rest in d for the next call;
// period has to be positive. With period 1 and ink 0.5, a line from 0 to 2.7 inks 0 to 0.5, 1 to
// 1.5 and 2 to 2.5, then leaves carried at 0.7 and state at 3. The next call to 3.0 starts in that
// gap.
void dashed(PlotWriterState& s, DashState& d, float x, float y, int penCode, float period, float inkFraction)
{
    if (penCode == kPenUp) {
        PLOT(s, x, y, kPenUp);
        d = DashState{x, y, 0.0f, 2};
        return;
    }
    if (inkFraction == 1.0f) {
        PLOT(s, x, y, kPenDown);
        d.state = 2;
        d.prevX = x;
        d.prevY = y;
        return;
    }
    float dx = x - d.prevX;
    float dy = y - d.prevY;
    float dist = std::sqrt(dx * dx + dy * dy);
    // A zero-length step has no direction to divide by; the phase stays as it was.
    if (dist == 0.0f)
        return;
    float cx = dx / dist;
    float cy = dy / dist;
    float ink = period * inkFraction;
    // Steps back by the carried length along the new direction to where the current period began,
    // so that dash positions can be counted from a period start.
    float bx = d.prevX - d.carried * cx;
    float by = d.prevY - d.carried * cy;
    float total = d.carried + dist;
    int n = static_cast<int>(total / period);
    d.carried = total - static_cast<float>(n) * period;
    for (int i = 1; i <= n; ++i) {
        // In state 3 the dash of the first period was already drawn by an earlier call, so only
        // the move to the next period remains.
        if (d.state != 3) {
            float along = static_cast<float>(i - 1) * period + ink;
            PLOT(s, bx + along * cx, by + along * cy, kPenDown);
        }
        float start = static_cast<float>(i) * period;
        PLOT(s, bx + start * cx, by + start * cy, kPenUp);
        d.state = 2;
    }
    float dashEnd = static_cast<float>(n) * period + ink;
    // The rest reaches past its dash: ink only up to the dash end and record the gap. Otherwise
    // the line stops inside the dash, and the next call goes on inking from there.
    if (total >= dashEnd) {
        PLOT(s, bx + dashEnd * cx, by + dashEnd * cy, kPenDown);
        d.state = 3;
    } else {
        PLOT(s, x, y, kPenDown);
        d.state = 2;
    }
    d.prevX = x;
    d.prevY = y;
}

} // namespace

void PLOTS(PlotWriterState& s, const std::string& path, int, int, int, int)
{
    s.factor = 1.0f;
    s.originX = 0.0f;
    s.originY = 0.0f;
    s.lastX = 999.0f;
    s.lastY = 999.0f;
    // Code 1 is neither up nor down, so a first stroke is written without a move and is not taken
    // for a repeat of the last point.
    s.lastPenCode = 1;
    std::string name = path;
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    s.output.close(); // flushed before a new file of the same name replaces it
    s.output = eng::LineWriter(name);
    // NEWPEN writes only on a change, and currentPen survives from the previous file, so NP 1
    // appears here unless pen 1 was already current.
    NEWPEN(s, 1);
}

void FACTOR(PlotWriterState& s, float factor)
{
    s.factor = factor;
}

void OXOY(PlotWriterState& s, float x, float y)
{
    s.originX = x;
    s.originY = y;
}

void PLOT(PlotWriterState& s, float x, float y, int penCode)
{
    float px = plotX(s, x);
    float py = plotY(s, y);
    int c = std::abs(penCode);
    if (c == kEndOfPlot) {
        write(s, "PL" + real(x) + real(y) + eng::fmtI(kEndOfPlot, 4));
        s.output.close();
    } else if (c == kOriginReset) {
        s.originX = 0.0f;
        s.originY = 0.0f;
    } else if (c == kPageBreak) {
        write(s, "PL" + real(x) + real(y) + eng::fmtI(kPageBreak, 4));
    } else if (c == kPenDown) {
        // A pending move is written now, from the stored paper point, and its stroke follows even
        // at zero length. Without a pending move, a stroke to the point just drawn is dropped.
        if (s.lastPenCode == kPenUp) {
            write(s, "PL" + real(s.lastX) + real(s.lastY) + eng::fmtI(kPenUp, 4));
            write(s, "PL" + real(px) + real(py) + eng::fmtI(kPenDown, 4));
        } else if (!(px == s.lastX && py == s.lastY && s.lastPenCode == kPenDown)) {
            write(s, "PL" + real(px) + real(py) + eng::fmtI(kPenDown, 4));
        }
    }
    // The shift comes after px and py are computed, so the stored last point stays where the pen
    // stands. After (30, 35) with -3, a stroke to (10, 0) runs from (30, 35) to (40, 35) at factor
    // 1.
    if ((c == kPenDown || c == kPenUp) && penCode < 0) {
        s.originX += x;
        s.originY += y;
    }
    s.lastX = px;
    s.lastY = py;
    // Other codes are stored as well, so a page break or origin reset after a move discards that
    // move.
    s.lastPenCode = c;
}

void NEWPEN(PlotWriterState& s, int pen)
{
    if (pen != s.currentPen)
        write(s, "NP" + eng::fmtI(pen, 4));
    s.currentPen = pen;
}

void SYMBOL(PlotWriterState& s, float x, float y, float height, const eng::Formatted& text, float angle, int count)
{
    if (count < 0) {
        MARK(s, x, y, height, count);
    } else {
        textRecord(s, "SY", x, y, height, angle,
                   cp932::padRight(text.text(), static_cast<std::size_t>(count < kMaxSymbolBytes ? count : kMaxSymbolBytes)));
    }
    advanceTextEnd(s, x, y, height, angle, count);
}

void MARK(PlotWriterState& s, float x, float y, float h, int code)
{
    // k places the diagonal corners of the octagons: a half size of 3 gives 2.
    float k = 2.0f * h / 3.0f;
    auto path = [&](std::initializer_list<std::pair<float, float>> points) {
        bool first = true;
        for (auto [px, py] : points) {
            PLOT(s, px, py, first ? kPenUp : kPenDown);
            first = false;
        }
    };
    switch (code) {
    case -1:
        path({{x, y - h}, {x, y + h}});
        path({{x - h, y}, {x + h, y}});
        break;
    case -2:
        path({{x - h, y - h}, {x + h, y + h}});
        path({{x - h, y + h}, {x + h, y - h}});
        break;
    // This mark and the next start at the centre, so the stroke from there to the top corner
    // belongs to the figure.
    case -3:
        path({{x, y}, {x, y + h}, {x - h, y}, {x, y - h}, {x + h, y}, {x, y + h}});
        break;
    case -4:
        path({{x, y}, {x, y + h}, {x - k, y + k}, {x - h, y}, {x - k, y - k}, {x, y - h}, {x + k, y - k},
              {x + h, y}, {x + k, y + k}, {x, y + h}});
        break;
    case -5: {
        const float xs[] = {x, x - k, x, x - k, x - h, x - k, x, x + k, x + h, x + k};
        const float ys[] = {y + h, y + k, y + h, y + k, y, y - k, y - h, y - k, y, y + k};
        POLGON(s, xs, ys, 10, 31);
        break;
    }
    default:
        break;
    }
}

// Formats with six decimals in 14 columns, the point in the eighth, and cuts behind the wanted
// digit without rounding again: 12.3456 gives 12.345 for 3, "12." for 0 and 12 for -1. Lower
// values also cut whole digits, so 1234567 with -7 leaves 1. The permitted range keeps the cut
// between 1 and 14 columns.
eng::Formatted numberText(float value, int decimals)
{
    if (decimals > 6 || decimals < -7)
        throw std::out_of_range("NUMBER: " + std::to_string(decimals) + " decimals are out of range");
    const eng::Formatted field = eng::fmtF(value, 14, 6).substr(0, static_cast<std::size_t>(decimals + 8));
    if (field.overflowed())
        return field; // a value too wide for the field stays its asterisks
    std::string t = field.text();
    // Puts a zero before a bare point, moving a minus sign one column left to make room. The size
    // test skips texts cut before the point, where these columns are not both present.
    if (t.size() >= 8 && t.compare(6, 2, " .") == 0)
        t.replace(6, 2, "0.");
    else if (t.size() >= 8 && t.compare(6, 2, "-.") == 0)
        t.replace(5, 3, "-0.");
    std::size_t first = t.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : t.substr(first);
}

void NUMBER(PlotWriterState& s, float x, float y, float height, float value, float angle, int decimals)
{
    const eng::Formatted text = numberText(value, decimals);
    // Passing the trimmed length as count makes the text end follow the visible digits: -0.50 at x
    // 10 with height 2 ends at 20.
    SYMBOL(s, x, y, height, text, angle, static_cast<int>(text.size()));
}

int kanjiCount(std::string_view text)
{
    return static_cast<int>((cp932::byteWidth(text) + 1) / 2);
}

void KANJI(PlotWriterState& s, float x, float y, int, float height, float angle, std::string_view text, int count)
{
    // Only the record is limited; the text end below still advances by the full count.
    int written = count < kMaxKanjiChars ? count : kMaxKanjiChars;
    textRecord(s, "KA", x, y, height, angle, kanjiBytes(text, written));
    advanceTextEnd(s, x, y, height, angle, count);
}

void KANJIC(PlotWriterState& s, float x, float y, float height, std::string_view text, float angle, int count)
{
    KANJI(s, x, y, 0, height, angle, text, count);
}

void KANJIT(PlotWriterState& s, float x, float y, int, float height, float angle, std::string_view text, int count)
{
    // Padding to two bytes per count keeps the slices below within the string, and two single-byte
    // characters share one slice.
    std::string bytes = cp932::fromUtf8(kanjiBytes(text, count));
    float px = plotX(s, x == 999.0f ? s.textEndX : x);
    float py = plotY(s, y == 999.0f ? s.textEndY : y);
    float h = height * s.factor;
    for (int i = 1; i <= count; ++i) {
        std::string one = cp932::toUtf8(bytes.substr(static_cast<std::size_t>(2 * (i - 1)), 2));
        // The step down uses the scaled height because py is already a paper position; the angle
        // goes into the record but does not turn the column.
        write(s, "KA" + real(px) + real(py - static_cast<float>(i - 1) * h) + real(h) + real(angle) + " \"" + one +
                     "\"");
    }
    advanceTextEnd(s, x, y, height, angle, count);
}

void POLGON(PlotWriterState& s, std::span<const float> xs, std::span<const float> ys, int n, int fillPen)
{
    if (n < 1)
        return;
    write(s, "PO" + eng::fmtI(n, 4) + eng::fmtI(fillPen, 4));
    // The loop also stops at the shorter array, while the head record carries n as given, so
    // callers must supply n points.
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) && i < xs.size() && i < ys.size(); ++i)
        write(s, "PO" + real(plotX(s, xs[i])) + real(plotY(s, ys[i])));
}

void RGB(PlotWriterState& s, int pen, int red, int green, int blue)
{
    // Three-column fields without separators: pen 2 with red 255 reads 2255.
    write(s, "CL" + eng::fmtI(pen, 3) + eng::fmtI(red, 3) + eng::fmtI(green, 3) + eng::fmtI(blue, 3));
}

void PTYPE(PlotWriterState& s, int pen, int lineType)
{
    write(s, "PT" + eng::fmtI(pen, 3) + eng::fmtI(lineType, 3));
}

void PWIDTH(PlotWriterState& s, int pen, int width)
{
    write(s, "PW" + eng::fmtI(pen, 3) + eng::fmtI(width, 3));
}

void HATCH(PlotWriterState& s, int pen, int fillCode)
{
    write(s, "HT" + eng::fmtI(pen, 3) + eng::fmtI(fillCode, 3));
}

void DPLOT(PlotWriterState& s, float x, float y, int penCode, float period, float inkFraction)
{
    dashed(s, s.dplot, x, y, penCode, period, inkFraction);
}

void DASHP2(PlotWriterState& s, float x, float y, int penCode, float dashLength)
{
    // A dash length of 0.5 inks 0.25 of each 0.5; a length of 1 draws solid.
    dashed(s, s.dashp2, x, y, penCode, dashLength, dashLength);
}

void ARRW(PlotWriterState& s, float x, float y, float dx, float dy, float length)
{
    if (dx == 0.0f && dy == 0.0f)
        return;
    float u = std::fabs(dx) <= 0.000001f ? 0.0f : dx;
    float v = std::fabs(dy) <= 0.000001f ? 0.0f : dy;
    // The barbs point back from the tip, 0.3 radians to either side, and are 0.1 user units long
    // whatever the shaft's size. The direction is not normalised, so the shaft measures length
    // times the size of (dx, dy).
    float a = std::atan2(v, u) + 3.141592f;
    float a1 = a + 0.3f;
    float a2 = a - 0.3f;
    float xe = x + length * u;
    float ye = y + length * v;
    PLOT(s, x, y, kPenUp);
    PLOT(s, xe, ye, kPenDown);
    PLOT(s, xe + 0.1f * std::cos(a1), ye + 0.1f * std::sin(a1), kPenDown);
    // Moves to the second barb's end and draws back, which leaves the pen at the tip.
    PLOT(s, xe + 0.1f * std::cos(a2), ye + 0.1f * std::sin(a2), kPenUp);
    PLOT(s, xe, ye, kPenDown);
}

} // namespace plot
