#pragma once
// The plot command interpreter: one drawing of a plot file on a device, its drawing state
// and the steps it runs. Internal to the library; quillet.h is the interface.
#include "quillet.h"

#include <QColor>
#include <QPointF>
#include <QTransform>

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace quillet {

struct Pen {
    QColor colour = Qt::black;
    int lineType = 0;
    int width = 1;
};

// Fill of later polygons.
enum class FillStyle { Solid = 0, Hollow = 1, Hatched = 2, SystemBitmap = 3, Pattern = 5 };

// The fill's colour is that of the pen each polygon names, not of the pen given with the fill.
struct Fill {
    FillStyle style = FillStyle::Solid;
    int index = 0;
};

// Pen states of the line buffer.
enum class PenState { Up = 3, Drawing = 2, Interrupted = 0 };

struct LineBuffer {
    std::vector<QPoint> points; // whole device units; unbounded, so long lines never break
    PenState state = PenState::Up;
    QPoint saved; // last point before a pen change drew the buffer
};

struct TextState {
    QString face = QStringLiteral("ＭＳ 明朝");
};

// Drawing state of one drawing.
struct PageState {
    Device* target = nullptr;
    DeviceKind kind = DeviceKind::RasterDisplay;
    QTransform saved; // the target's mapping at the start
    Paper paper;
    double scale = 1.0;
    int pageCounter = 0;
    bool pageEnded = false; // a printer page was ended by a page break and none started since
    std::array<Pen, 256> pens;
    Pen* pen = nullptr;
    Fill fill;
    TextState text;
    LineBuffer line;
};

// The library's static state between and during drawings.
struct LibraryState {
    std::atomic<bool> cancel{false};
    std::atomic<bool> drawing{false};
    std::atomic<int> percent{0};
    double paperWidth = 0.0, paperHeight = 0.0; // 0.1 mm
    std::string skipsReported; // the plot file whose out-of-range commands were reported
};
LibraryState& library();

// A box through the host's message service (standard error without one); the answer.
int messageBox(const std::string& text, const std::string& title, std::int32_t style);

// Runs one drawing: -1 done (or cancelled), 0 failed.
int PlotProc(Device& reference, Device& target, const std::string& path, const PageList& pages, double offsetX,
             double offsetY, double scale, double textScale);

// Dashes of a buffer in device units (line types 1-6): the lines to draw.
std::vector<QLineF> DashLines(const std::vector<QPoint>& points, double period, double inkFraction);
// A CP932 text cut to at most `maxBytes` bytes, never inside a double-byte character.
std::string CutCp932(const std::string& bytes, std::size_t maxBytes);

} // namespace quillet
