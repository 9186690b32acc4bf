#pragma once
// Pen-plotter style drawing routines shared by the plot engines. Each call becomes records
// of a plot command file (read back by plotfile.h). Coordinates are user units; a user point
// (x, y) lands at (x * factor + origin x, y * factor + origin y) millimetres on the paper.
// Texts are UTF-8; counts of text routines are CP932 bytes (SYMBOL) or double-byte
// characters (KANJI family), as the engines pass them.
#include "engines/common/fixed.h"

#include <span>
#include <string>
#include <string_view>

namespace plot {

// Phase of a dashed line, carried from one call to the next.
struct DashState {
    float prevX = 0.0f;
    float prevY = 0.0f;
    float carried = 0.0f; // length already covered in the current period
    int state = 0;        // 2 in a dash, 3 in a gap; 0 (never drawn) behaves as 2
};

// Drawing state of the one open plot file.
struct PlotWriterState {
    eng::LineWriter output;
    float factor = 1.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    float lastX = 999.0f; // plot point of the last PLOT call, whatever its pen code
    float lastY = 999.0f;
    int lastPenCode = 1;
    // These outlive PLOTS: a second file of one program carries them over.
    int currentPen = 0;
    float textEndX = 0.0f;
    float textEndY = 0.0f;
    DashState dplot;
    DashState dashp2;
};

// Pen codes of PLOT.
constexpr int kPenDown = 2;
constexpr int kPenUp = 3;
constexpr int kPageBreak = 777;
constexpr int kOriginReset = 888;
constexpr int kEndOfPlot = 999;

// Opens (creates or replaces) the plot file and resets factor, origin and last point; the
// four integers are accepted for the callers' sake and not used. Throws eng::InputError
// naming the file when it cannot be created.
void PLOTS(PlotWriterState& s, const std::string& path, int i1, int i2, int i3, int i4);
void FACTOR(PlotWriterState& s, float factor);
void OXOY(PlotWriterState& s, float x, float y);
// 3 move (written only with the stroke that follows), 2 draw, negative 2/3 also shift the
// origin by (x, y), 777 page break, 888 origin reset, 999 end of the file.
void PLOT(PlotWriterState& s, float x, float y, int penCode);
void NEWPEN(PlotWriterState& s, int pen);
// x or y of 999.0 continues where the previous text ended. A negative count draws MARK(count).
// The text is drawn as it stands: the asterisks of a number too wide for its field show on the
// plot and stop nothing (a label is no result); NUMBER's text likewise.
void SYMBOL(PlotWriterState& s, float x, float y, float height, const eng::Formatted& text, float angle, int count);
void MARK(PlotWriterState& s, float x, float y, float halfSize, int code);
// Throws std::out_of_range for decimals outside -7..6.
void NUMBER(PlotWriterState& s, float x, float y, float height, float value, float angle, int decimals);
void KANJI(PlotWriterState& s, float x, float y, int mode, float height, float angle, std::string_view text,
           int count);
void KANJIC(PlotWriterState& s, float x, float y, float height, std::string_view text, float angle, int count);
// The characters one below the other, whatever the angle.
void KANJIT(PlotWriterState& s, float x, float y, int mode, float height, float angle, std::string_view text,
            int count);
void POLGON(PlotWriterState& s, std::span<const float> xs, std::span<const float> ys, int n, int fillPen);
void RGB(PlotWriterState& s, int pen, int red, int green, int blue);
void PTYPE(PlotWriterState& s, int pen, int lineType);
void PWIDTH(PlotWriterState& s, int pen, int width);
void HATCH(PlotWriterState& s, int pen, int fillCode);
// Dashed line to (x, y): each period begins with a dash of period * inkFraction; pen code 3
// moves and restarts the phase.
void DPLOT(PlotWriterState& s, float x, float y, int penCode, float period, float inkFraction);
// DPLOT with its own phase, the dash length serving as period and as ink fraction.
void DASHP2(PlotWriterState& s, float x, float y, int penCode, float dashLength);
void ARRW(PlotWriterState& s, float x, float y, float dx, float dy, float length);

// The text NUMBER writes for a value.
eng::Formatted numberText(float value, int decimals);
// Double-byte characters of a text (its CP932 bytes / 2, rounded up): the count the KANJI
// routines take to write the whole text.
int kanjiCount(std::string_view text);

} // namespace plot
