#pragma once
// The plot command interpreter: one drawing of a plot file on a device, its drawing state
// and the steps it runs. Internal to the library; quillet.h is the interface.
#include "render/quillet.h"

#include "engines/plot/file/plotfile.h"

#include <QColor>
#include <QPointF>
#include <QTransform>

#include <array>
#include <atomic>
#include <memory>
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
    // The caller's placement, kept when the state is emptied.
    double scale = 1.0;
    double offsetX = 0.0, offsetY = 0.0;
    double textScale = 1.0;
    std::unique_ptr<plot::PlotReader> reader; // the open plot file
    std::uint64_t fileSize = 0;
    plot::PlotCommand command; // the command just read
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

// The drawing's steps, in the order PlotProc runs them.
// Empties the state but for the caller's placement, on the target, pen 1 current.
void CreatePageST(PageState& s, Device& target);
// Opens the plot file and sets the state up from the devices: false when the file is
// missing (no message) or cannot be read ("QuillotDataInit:ERROR").
bool QuillotDataInit(PageState& s, Device& reference, Device& target, const std::string& path);
void OriginalScale(PageState& s);
void ResetDefaultScale(PageState& s);
void SetDefaultPen(PageState& s);
void SetDefaultText(PageState& s);
void SetDefaultHatch(PageState& s);
void SetDefaultScale(PageState& s);
// The next command into the state; false at the end of the file.
bool ReadFile1Command(PageState& s);
// ReadFile1Command, then the percentage read.
bool GetPlotData(PageState& s);
// Whether the command read belongs to a selected page; `stop` once an unselected page
// break passes the last listed page.
bool PrintEnablePageCheck(PageState& s, const PageList& pages, bool& stop);
// CL, NP, PT, PW: a pen outside 1-256 changes nothing.
void ChangePen(PageState& s, long pen);
void SetUserPenColor(PageState& s, long pen, const QColor& colour);
void SetPenStyle(PageState& s, long pen, int lineType);
void SetPenWidth(PageState& s, long pen, int width);
void ChangeFont(PageState& s, const std::string& face); // SN, CP932
void FontToPrinter(PageState& s, const plot::PlotRecord& r);
void ChangeHatch(PageState& s, long code);
void DrawPolygon(PageState& s, const plot::PlotCommand& c);
void DrawPolyline(PageState& s, const plot::PlotCommand& c);
// Appends the record's point to the line buffer.
void SetPlotDataPrinter(PageState& s, const plot::PlotRecord& r);
// Draws and empties the line buffer.
void PlotAllPLData2hDC(PageState& s);
// Negative pen codes: the point becomes the device's lower-left corner.
void ChangeScale(PageState& s, double x, double y);
void DrawPaper(QPainter& target, const Paper& paper, double scale);
Paper GetPrinterPaperSizeXY(const Device& device);

// Dashes of a buffer in device units (line types 1-6): the lines to draw.
std::vector<QLineF> DashLines(const std::vector<QPoint>& points, double period, double inkFraction);
// A CP932 text cut to at most `maxBytes` bytes, never inside a double-byte character.
std::string CutCp932(const std::string& bytes, std::size_t maxBytes);

} // namespace quillet
