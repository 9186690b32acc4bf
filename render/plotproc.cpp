/*
 * Reads a plot file command by command and draws it on a device through that device's QPainter.
 * PlotProc drives the work: QuillotDataInit rebuilds the PageState and opens the reader,
 * OriginalScale saves the host's transform, the SetDefault steps prepare pens, text, fill and
 * mapping, and a loop then reads a command, filters it by page and passes it to execute. Points of
 * PL lines are gathered in s.line and drawn later, when a move, a pen change, a text, a page break
 * or the end flushes them. Cancel, progress and paper size sit in one LibraryState for the whole
 * process; the rest travels in the PageState. A host that calls the steps itself must keep
 * PlotProc's order, since the later steps rely on the target, pen and transform set by the earlier
 * ones.
 */
#include "render/plotproc.h"

#include "render/fills.h"
#include "engines/plot/file/plotfile.h"

#include "platform/text/cp932.h"
#include "platform/print/fontmap.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace quillet {

// One instance for the process, made at the first call; two drawings at the same time would share
// its cancel flag and progress.
LibraryState& library()
{
    static LibraryState state;
    return state;
}

namespace {

using plot::RecordCode;

constexpr int kPalette[16][3] = {{0, 0, 0},     {0, 0, 192},   {0, 192, 0},   {0, 192, 192},
                                 {192, 0, 0},   {192, 192, 0}, {192, 0, 192}, {192, 192, 192},
                                 {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                 {255, 0, 0},   {255, 255, 0}, {255, 0, 255}, {255, 255, 255}};

// Limits in CP932 bytes, not characters: 31 bytes hold at most 15 double-byte characters and one
// single-byte one.
constexpr std::size_t kTextBytes = 271;
constexpr std::size_t kFaceBytes = 31;

bool isPrinter(DeviceKind kind) { return kind == DeviceKind::RasterPrinter || kind == DeviceKind::Plotter; }

// Needs a target with a painter; PlotProc checks for an active one before its first drawing step.
QPainter& painterOf(PageState& s) { return *s.target->painter(); }

// Device units per logical unit: 0.1 mm units on displays and printers; a metafile's
// canvas is laid out in device units already.
double pixelsPerUnitX(const PageState& s) { return s.kind == DeviceKind::Metafile ? 1.0 : s.target->dpiX() / 254.0; }
// At 254 dpi a unit is exactly one pixel, at 600 dpi about 2.36. The axes are kept apart because a
// device may differ in dpiX and dpiY.
double pixelsPerUnitY(const PageState& s) { return s.kind == DeviceKind::Metafile ? 1.0 : s.target->dpiY() / 254.0; }

// The y-up mapping whose device corner (0, 0) shows the logical point (ox, oy), after the
// host's own transform.
void setMapping(PageState& s, double ox, double oy)
{
    const double kx = pixelsPerUnitX(s), ky = pixelsPerUnitY(s);
    // A point (x, y) lands on ((x - ox) * kx, (oy - y) * ky). With kx = ky = 2 and the corner at
    // (0, 100), the point (10, 30) goes to (20, 140). Qt applies the left factor first, so the
    // host's transform comes last.
    painterOf(s).setTransform(QTransform(kx, 0, 0, -ky, -ox * kx, oy * ky) * s.saved);
}

} // namespace

// Paints the sheet grey and then its printable area white, k units to the millimetre. The y axis
// points up here, so the bottom margin is the lower y: with k = 10 and a height of 297, a top
// offset of 5 puts the upper edge at 2920.
void DrawPaper(QPainter& p, const Paper& paper, double k)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(QRectF(QPointF(0, 0), QPointF(k * paper.width + 2, k * paper.height + 2)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(QPointF(k * paper.leftOffset, k * paper.bottomMargin),
                      QPointF(k * (paper.width - paper.rightMargin), k * (paper.height - paper.topOffset))));
    p.setBrush(Qt::NoBrush);
}

void SetDefaultScale(PageState& s)
{
    if (isPrinter(s.kind)) {
        // Millimetres become whole 0.1 mm units. With a left offset of 4, a height of 297 and a
        // top offset of 5, the device corner shows (40, 2920), so plot coordinates count from the
        // lower left corner of the sheet, not of the printable area.
        setMapping(s, std::trunc(s.paper.leftOffset * 10), std::trunc((s.paper.height - s.paper.topOffset) * 10));
    } else if (s.kind == DeviceKind::RasterDisplay) {
        // The mapping must be in place before the paper, which is drawn in logical units.
        setMapping(s, 0, s.scale * s.paper.height);
        DrawPaper(painterOf(s), s.paper, s.scale);
    } else {
        // A metafile gets the display's mapping without the paper, so it is not drawn upside down.
        setMapping(s, 0, s.scale * s.paper.height);
    }
}

void ResetDefaultScale(PageState& s) { painterOf(s).setTransform(s.saved); }

void ChangeScale(PageState& s, double x, double y)
{
    // The device's height in logical units. Adding it to y brings (x, y) to the bottom left
    // corner: with h = 1000, the call for (50, 20) puts (50, 1020) at the top corner.
    const double h = s.target->pixelSize().height() / pixelsPerUnitY(s);
    setMapping(s, x, y + h);
}

void SetDefaultText(PageState& s) { s.text = TextState{}; }
void SetDefaultHatch(PageState& s) { s.fill = Fill{}; }

namespace {

// At 96 dpi a pixel is 254 / 96 = 2.65 units, so a pen of width 1 is widened to that. Taking the
// smaller density keeps the minimum on both axes.
QPen linePen(const PageState& s, Qt::PenStyle style = Qt::SolidLine)
{
    // Width in logical units, never thinner than one device pixel.
    const double minimum = 1.0 / std::min(pixelsPerUnitX(s), pixelsPerUnitY(s));
    QPen pen(s.pen->colour, std::max<double>(s.pen->width, minimum), style, Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

} // namespace

void PlotAllPLData2hDC(PageState& s)
{
    std::vector<QPoint>& points = s.line.points;
    // A single point is kept, not cleared: after a move it is the start of the line still to come.
    if (points.size() < 2)
        return;
    QPainter& p = painterOf(s);
    const int type = s.pen->lineType;
    if (type == 0) {
        p.setPen(linePen(s));
        p.drawPolyline(points.data(), int(points.size()));
    } else if (type >= 1 && type <= 6) {
        // Type 2 has 3 units of ink and 7 of gap, the other dashed types 10 and 10. The pieces are
        // separate lines already, hence the solid pen below.
        const std::vector<QLineF> dashes = type == 2 ? DashLines(points, 10, 0.3) : DashLines(points, 20, 0.5);
        p.setPen(linePen(s));
        p.drawLines(dashes.data(), int(dashes.size()));
    }
    // A line type outside 0 to 6 draws nothing, but its points are dropped all the same.
    points.clear();
}

namespace {

// Before a pen changes: the line so far is drawn in the old pen and a line being drawn
// goes on from its last point.
void flushForPenChange(PageState& s)
{
    // On a second pen change in a row the buffer is already empty, and the point saved by the
    // first change must stay.
    if (s.line.points.empty())
        return;
    // Saved before the flush, which empties the buffer.
    s.line.saved = s.line.points.back();
    PlotAllPLData2hDC(s);
}

void afterPenChange(PageState& s)
{
    // Marks that the next draw has to start from the saved point. After a mere move the point is
    // still in the buffer, so nothing needs restoring.
    if (s.line.state == PenState::Drawing)
        s.line.state = PenState::Interrupted;
}

// Pen numbers count from 1; 0, negative numbers and those past the last pen give null, and callers
// then do nothing.
Pen* penOf(PageState& s, long number)
{
    if (number < 1 || number > long(s.pens.size()))
        return nullptr;
    return &s.pens[std::size_t(number - 1)];
}

template <typename Change>
void changePen(PageState& s, long number, Change change)
{
    Pen* pen = penOf(s, number);
    if (!pen)
        return;
    // The flush comes first because the gathered points are drawn with whatever pen is current at
    // that moment. After a move to A and a draw to B, a colour change draws A-B in the old colour;
    // a later draw to C starts again at B in the new one.
    flushForPenChange(s);
    change(*pen);
    afterPenChange(s);
}

} // namespace

void ChangePen(PageState& s, long pen)
{
    changePen(s, pen, [&](Pen& p) { s.pen = &p; });
}

void SetUserPenColor(PageState& s, long pen, const QColor& colour)
{
    changePen(s, pen, [&](Pen& p) { p.colour = colour; });
}

void SetPenStyle(PageState& s, long pen, int lineType)
{
    changePen(s, pen, [&](Pen& p) { p.lineType = lineType; });
}

void SetPenWidth(PageState& s, long pen, int width)
{
    changePen(s, pen, [&](Pen& p) { p.width = width; });
}

void ChangeFont(PageState& s, const std::string& face)
{
    s.text.face = QString::fromStdString(cp932::toUtf8(CutCp932(face, kFaceBytes)));
}

// Examples: -3 selects pattern 2, 203 system bitmap 3, and 5 hatch 3. Codes 8 to 99 match no
// branch and leave the previous fill in force.
void ChangeHatch(PageState& s, long code)
{
    if (code < 0) {
        s.fill.style = FillStyle::Pattern;
        s.fill.index = int(-code - 1);
    } else if (code >= 100) {
        s.fill.style = FillStyle::SystemBitmap;
        s.fill.index = int(code % 100);
    } else if (code == 0) {
        s.fill.style = FillStyle::Solid;
    } else if (code == 1) {
        s.fill.style = FillStyle::Hollow;
    } else if (code <= 7) {
        s.fill.style = FillStyle::Hatched;
        s.fill.index = int(code - 2);
    }
}

namespace {

// Coordinates lose their fraction, toward zero, as line points do in whole().
QPolygon polygonOf(const plot::PlotCommand& c)
{
    QPolygon polygon;
    polygon.reserve(int(c.points.size()));
    for (const auto& pt : c.points)
        polygon.append(QPoint(int(pt[0]), int(pt[1])));
    return polygon;
}

} // namespace

void DrawPolygon(PageState& s, const plot::PlotCommand& c)
{
    // The colour comes from the pen numbered in the record, not from the current pen.
    const Pen* fillPen = penOf(s, c.record.i2);
    if (!fillPen || c.points.empty())
        return;
    std::optional<QBrush> brush = HatchPatternMake(s.fill, fillPen->colour);
    if (!brush)
        return;
    QPainter& p = painterOf(s);
    // Qt combines a brush's transform with the painter's, so the inverse cancels scaling and the y
    // flip.
    if (brush->style() == Qt::TexturePattern)
        brush->setTransform(p.worldTransform().inverted()); // bitmap tiles in device pixels
    p.setPen(Qt::NoPen);
    p.setBrush(*brush);
    // Odd-even filling leaves a hole where the outline encloses an area twice.
    p.drawPolygon(polygonOf(c), Qt::OddEvenFill);
    p.setBrush(Qt::NoBrush);
}

void DrawPolyline(PageState& s, const plot::PlotCommand& c)
{
    // Indexed by line type. Here Qt makes the dashes, and type 5 draws nothing, whereas a PL line
    // of type 5 is cut up by DashLines.
    static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                               Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
    const int type = s.pen->lineType;
    if (type < 0 || type > 6 || c.points.empty())
        return; // the platform makes no pen of another style
    QPainter& p = painterOf(s);
    p.setPen(linePen(s, kStyles[type]));
    const QPolygon polygon = polygonOf(c);
    p.drawPolyline(polygon);
}

void FontToPrinter(PageState& s, const plot::PlotRecord& r)
{
    // QFont accepts only sizes above 0. The size is in logical units, which the mapping then
    // scales.
    const int height = std::max(1, int(r.height));
    const QString text = QString::fromStdString(cp932::toUtf8(CutCp932(r.text, kTextBytes)));
    QFont font(fonts::Family(s.text.face));
    font.setPixelSize(height);
    QPainter& p = painterOf(s);
    // Text runs along the angle, counter-clockwise in plot space, upright to its baseline.
    const double a = r.angle * M_PI / 180.0;
    const QTransform mapping = p.worldTransform();
    // Puts the origin at the text position, x along the baseline and y reversed again so that
    // glyphs are not mirrored. At 90 degrees a step (1, 0) along the text becomes (0, 1), upwards
    // in the plot.
    p.setTransform(QTransform(std::cos(a), std::sin(a), std::sin(a), -std::cos(a), std::trunc(r.x), std::trunc(r.y)) *
                   mapping);
    p.setFont(font);
    p.setPen(s.pen->colour);
    // Anchored by the bottom-left corner of the character cell.
    p.drawText(QPointF(0, -QFontMetricsF(font, p.device()).descent()), text);
    p.setTransform(mapping);
}

namespace {

// Lets the host's events run between printed pages, so that a cancel can arrive.
void pumpHostEvents()
{
    // PlotProc looks at the cancel flag before its next command, so a cancel raised by these
    // events ends the job there. Without an application there are no events to run.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// Truncates toward zero: 12.9 becomes 12 and -0.5 becomes 0.
QPoint whole(const plot::PlotRecord& r) { return QPoint(int(r.x), int(r.y)); }

} // namespace

void SetPlotDataPrinter(PageState& s, const plot::PlotRecord& r) { s.line.points.push_back(whole(r)); }

void SetDefaultPen(PageState& s)
{
    for (std::size_t i = 0; i < s.pens.size(); ++i) {
        Pen& pen = s.pens[i];
        pen = Pen{};
        // Pens beyond the sixteenth keep the colour of a fresh Pen.
        if (i < 16)
            pen.colour = QColor(kPalette[i][0], kPalette[i][1], kPalette[i][2]);
    }
    s.pen = &s.pens[0];
}

Paper GetPrinterPaperSizeXY(const Device& device) { return device.paper(); }

namespace {

enum class Flow { Go, Stop };

// Follows the pen code of a PL record: 2 draws, 3 moves, 777 ends a page, 999 ends the drawing and
// others are ignored. The negative forms -2 and -3 do the same as 2 and 3 and then shift the
// origin.
Flow plotLine(PageState& s, const plot::PlotRecord& r)
{
    LineBuffer& line = s.line;
    switch (r.i1) {
    case 2:
    case -2:
        // A pen change has flushed the line, so it goes on from the last point drawn before the
        // change.
        if (line.state == PenState::Interrupted) {
            line.points.clear();
            line.points.push_back(line.saved);
        }
        SetPlotDataPrinter(s, r);
        line.state = PenState::Drawing;
        break;
    case 3:
    case -3:
        if (line.state != PenState::Up) {
            PlotAllPLData2hDC(s);
            line.points.clear(); // a move always starts a new line
        } else if (!line.points.empty()) {
            // After moves to A and then B, a draw to C gives B-C alone.
            line.points.pop_back(); // a move replaces the move before it
        }
        SetPlotDataPrinter(s, r);
        line.state = PenState::Up;
        break;
    case 777:
        PlotAllPLData2hDC(s);
        line.points.clear();
        line.state = PenState::Up;
        ++s.pageCounter;
        if (!isPrinter(s.kind))
            return Flow::Stop; // a display or metafile shows one page
        // Only noted here; PlotProc opens the new sheet when a command to be drawn follows.
        s.pageEnded = true;
        pumpHostEvents();
        return Flow::Go;
    case 999:
        PlotAllPLData2hDC(s);
        return Flow::Stop;
    default:
        return Flow::Go;
    }
    if (r.i1 < 0)
        ChangeScale(s, whole(r).x(), whole(r).y());
    return Flow::Go;
}

Flow execute(PageState& s, const plot::PlotCommand& c)
{
    const plot::PlotRecord& r = c.record;
    switch (r.code) {
    case RecordCode::CL:
        // Keeps the low 8 bits, since QColor takes 0 to 255: 300 becomes 44.
        SetUserPenColor(s, r.i1, QColor(r.i2 & 0xFF, r.i3 & 0xFF, r.i4 & 0xFF));
        break;
    case RecordCode::NP:
        ChangePen(s, r.i1);
        break;
    case RecordCode::PT:
        SetPenStyle(s, r.i1, int(r.i2));
        break;
    case RecordCode::PW:
        SetPenWidth(s, r.i1, int(r.i2));
        break;
    case RecordCode::SN:
        ChangeFont(s, r.text);
        break;
    case RecordCode::SY:
    case RecordCode::KA:
        // Draws the line so far first, so that the text lies over it.
        PlotAllPLData2hDC(s);
        FontToPrinter(s, r);
        break;
    case RecordCode::PO:
        DrawPolygon(s, c);
        break;
    case RecordCode::PY:
        DrawPolyline(s, c);
        break;
    case RecordCode::HT:
        ChangeHatch(s, r.i2);
        break;
    case RecordCode::PL:
        return plotLine(s, r);
    default:
        break;
    }
    return Flow::Go;
}

bool isPL(const plot::PlotCommand& c, long penCode)
{
    return c.record.code == RecordCode::PL && c.record.i1 == penCode;
}

} // namespace

// Tells whether the command just read belongs to a chosen page; an empty list chooses all.
// Commands of other pages are not executed, so pen colours set there have no effect. Call it once
// per command, with stop already false, because it only writes stop at a skipped break.
bool PrintEnablePageCheck(PageState& s, const PageList& pages, bool& stop)
{
    const plot::PlotCommand& command = s.command;
    if (pages.empty())
        return true;
    if (std::find(pages.begin(), pages.end(), s.pageCounter + 1) != pages.end())
        return true;
    if (isPL(command, 777)) {
        // plotLine counts the breaks of drawn pages but never sees this one. With page 2 chosen,
        // the break of page 1 raises the counter to 1 and page 2 begins to match.
        ++s.pageCounter;
        stop = s.pageCounter >= *std::max_element(pages.begin(), pages.end());
    }
    return false;
}

std::vector<QLineF> DashLines(const std::vector<QPoint>& points, double period, double inkFraction)
{
    std::vector<QLineF> out;
    if (points.empty())
        return out;
    const double ink = period * inkFraction;
    double carried = 0.0;
    bool inGap = false;
    QPointF pen = points.front();
    auto drawTo = [&](QPointF q) {
        if (q != pen)
            out.emplace_back(pen, q);
        pen = q;
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        const QPointF p0 = points[i - 1], p1 = points[i];
        const double d = std::hypot(p1.x() - p0.x(), p1.y() - p0.y());
        // A repeated point has no direction, and the division below would be by zero.
        if (d == 0)
            continue;
        const QPointF c = (p1 - p0) / d;
        // The dash pattern runs on past a corner. For period 20 and ink 10, a first segment of 15
        // draws 10 and carries 15 over; a second of 10 starts its period 15 before the corner, so
        // the gap ends 5 into it and the last 5 are ink.
        const QPointF begin = p0 - carried * c; // where the current period began
        const double total = carried + d;
        const double n = std::trunc(total / period);
        carried = total - n * period;
        for (int k = 1; k <= int(n); ++k) {
            // If the dash of this period was finished on an earlier segment, only its gap is left
            // to cross.
            if (!inGap)
                drawTo(begin + ((k - 1) * period + ink) * c);
            pen = begin + k * period * c;
            inGap = false;
        }
        if (total >= n * period + ink) {
            drawTo(begin + (n * period + ink) * c);
            inGap = true;
        } else {
            drawTo(p1);
            inGap = false;
        }
    }
    return out;
}


std::string CutCp932(const std::string& bytes, std::size_t maxBytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t width = cp932::isLeadByte(static_cast<unsigned char>(bytes[at])) ? 2 : 1;
        // Stops in front of a character that would not fit whole: sixteen double-byte characters
        // cut to 31 bytes leave fifteen, 30 bytes.
        if (at + width > maxBytes)
            break;
        at += width;
    }
    // A lead byte at the very end counts as two and takes the position one past the string, hence
    // the min.
    return bytes.substr(0, std::min(at, bytes.size()));
}


// Starts the state afresh for a target, keeping just the scale, offsets and text scale, so one
// state can serve several files in turn.
void CreatePageST(PageState& s, Device& target)
{
    PageState empty;
    empty.scale = s.scale;
    empty.offsetX = s.offsetX;
    empty.offsetY = s.offsetY;
    empty.textScale = s.textScale;
    empty.target = &target;
    empty.kind = target.kind();
    s = std::move(empty);
    // The current pen is a pointer into the state's own pens, so it is set after the move, on s
    // itself.
    s.pen = &s.pens[0];
}

bool QuillotDataInit(PageState& s, Device& reference, Device& target, const std::string& path)
{
    LibraryState& lib = library();
    // Cleared first, so a failed init does not leave the previous paper's size behind.
    lib.paperWidth = lib.paperHeight = 0;
    CreatePageST(s, target);
    const std::filesystem::path file = std::filesystem::u8path(path);
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return false; // a missing file fails without a message
    s.fileSize = std::filesystem::file_size(file, error);
    s.reader = std::make_unique<plot::PlotReader>(
        path, plot::DeviceTransform{s.scale, s.offsetX, s.offsetY, s.textScale == 0 ? 1 : s.textScale});
    // The error tested here is that of file_size; the exists call before it uses the same
    // non-throwing form.
    if (error || !s.reader->isOpen()) {
        s.reader.reset();
        PrintErrMsg("QuillotDataInit:ERROR");
        return false;
    }
    // The paper comes from the reference device, while the drawing goes to the target.
    s.paper = GetPrinterPaperSizeXY(reference);
    lib.paperWidth = s.paper.width * 10;
    lib.paperHeight = s.paper.height * 10;
    return true;
}

void OriginalScale(PageState& s)
{
    QPainter& painter = painterOf(s);
    // Must run before any mapping is set, because setMapping multiplies by this transform and
    // ResetDefaultScale returns to it.
    s.saved = painter.worldTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

bool ReadFile1Command(PageState& s) { return s.reader && s.reader->next(s.command); }

bool GetPlotData(PageState& s)
{
    const bool read = ReadFile1Command(s);
    const std::uint64_t position = s.reader ? s.reader->position() : 0;
    // Measured after the read: byte 500 of 2000 gives 25, and an empty file counts as 100 instead
    // of dividing by zero.
    library().percent = s.fileSize == 0 ? 100 : int(std::min<std::uint64_t>(100, position * 100 / s.fileSize));
    return read;
}

// Returns -1 once the drawing has run, cancelled or not, and 0 if it could not start.
int PlotProc(Device& reference, Device& target, const std::string& path, const PageList& pages, double offsetX,
             double offsetY, double scale, double textScale)
{
    LibraryState& lib = library();
    // A cancel left from an earlier job would otherwise stop this one at its first command.
    lib.cancel = false;
    lib.percent = 0;
    PageState s;
    s.scale = scale;
    s.offsetX = offsetX;
    s.offsetY = offsetY;
    s.textScale = textScale == 0 ? 1 : textScale;
    if (!QuillotDataInit(s, reference, target, path))
        return 0;

    const bool printer = isPrinter(s.kind);
    if (printer && !target.startDoc(QString::fromStdString(path))) {
        PrintErrMsg("InitPrinting:  StartDoc FAILED");
        PrintErrMsg("印刷は失敗しました。");
        lib.cancel = false;
        return 0;
    }
    // Asked for after startDoc, since a printer's painter may become active only with its
    // document.
    QPainter* painter = target.painter();
    if (!painter || !painter->isActive())
        return 0;
    OriginalScale(s);

    SetDefaultPen(s);
    SetDefaultText(s);
    SetDefaultHatch(s);
    SetDefaultScale(s);

    bool cancelled = false;
    for (;;) {
        if (lib.cancel) {
            cancelled = true;
            break;
        }
        if (!GetPlotData(s)) {
            PlotAllPLData2hDC(s); // the end of the file ends the drawing as an end record does
            break;
        }
        const plot::PlotCommand& command = s.command;
        bool stop = false;
        if (!PrintEnablePageCheck(s, pages, stop)) {
            // The break after the highest chosen page has been passed, so the rest of the file is
            // not read.
            if (stop)
                break;
            continue;
        }
        // Pages start where the previous one ended, so a break at the very end adds none.
        if (printer && s.pageEnded && s.reader->previousPenCode() == 777 && !isPL(command, 999) &&
            !isPL(command, 777)) {
            target.newPage();
            ResetDefaultScale(s);
            // Gives the new sheet the default mapping, so an origin shifted on the previous page
            // does not carry over.
            SetDefaultScale(s);
            s.pageEnded = false;
        }
        if (execute(s, command) == Flow::Stop)
            break;
    }
    // The reader skipped them; a redraw of the same file does not say it again.
    if (s.reader->skippedCommands() > 0 && lib.skipsReported != path) {
        lib.skipsReported = path;
        PrintErrMsg("PlotProc: 座標が範囲外のコマンド " + std::to_string(s.reader->skippedCommands()) +
                    " 個を描かずに飛ばしました (" + path + " の " + std::to_string(s.reader->firstSkippedLine()) +
                    " 行目から)");
    }
    // Done before the document ends, while the painter is still active.
    ResetDefaultScale(s);
    if (printer) {
        if (cancelled) {
            target.abortDoc();
            PrintErrMsg("印刷を中止しました。");
        } else {
            target.endDoc();
        }
    }
    // Leaves no cancel for the next drawing, and a host asking for the progress now gets 0.
    lib.cancel = false;
    lib.percent = 0;
    return -1;
}

} // namespace quillet
