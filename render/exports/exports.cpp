// The C interface: thin wrappers that convert CP932 texts and pass the device handles on.
#include "render/exports/quillet32.h"

#include "render/fills.h"
#include "render/plotproc.h"
#include "render/printdialog.h"
#include "render/quillet.h"

#include "platform/text/cp932.h"
#include "platform/msg/msg.h"

#include <QPageLayout>
#include <QPrinter>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using quillet::Device;

// What a QuillotMF handle points at; the bytes live until QuillotDeleteMetaFile.
struct QuillotMetaFile {
    QByteArray bytes;
};

namespace {

// Handles are plain addresses of Device and PageState objects. The casts check nothing, so callers
// rule out null before they dereference the result.
Device* deviceOf(QuillotDC handle) { return reinterpret_cast<Device*>(handle); }
QuillotDC handleOf(Device* device) { return reinterpret_cast<QuillotDC>(device); }
quillet::PageState* stateOf(QuillotPageST* handle) { return reinterpret_cast<quillet::PageState*>(handle); }

// The state of a step that draws: only while its target paints.
quillet::PageState* painting(QuillotPageST* handle)
{
    quillet::PageState* s = stateOf(handle);
    // Without a target, a pen or an active painter the step gets null and does nothing, so steps
    // called out of order are passed over.
    if (!s || !s->target || !s->pen)
        return nullptr;
    QPainter* painter = s->target->painter();
    return painter && painter->isActive() ? s : nullptr;
}

// The record of the command just read, for the steps that act on it.
const plot::PlotRecord* recordOf(QuillotPageST* handle)
{
    // The result points into the state itself, so the next command read changes what it shows.
    quillet::PageState* s = painting(handle);
    return s ? &s->command.record : nullptr;
}

QuillotPaper paperOf(const quillet::Paper& p)
{
    // The values follow the order of QuillotPaper's fields; a change there has to be matched here.
    return QuillotPaper{p.landscape ? 1 : 0, p.width, p.height, p.leftOffset, p.topOffset, p.rightMargin,
                        p.bottomMargin};
}
std::string utf8(const char* cp932Text) { return cp932Text ? cp932::toUtf8(cp932Text) : std::string(); }

quillet::PageList pageList(int count, const int16_t* pages)
{
    // A count of zero or below, or no array, gives an empty list; otherwise the numbers are
    // copied, and the caller's array is not kept.
    if (count <= 0 || !pages)
        return {};
    return quillet::PageList(pages, pages + count);
}

// A drawing of DrawPlot's arguments; 0 without its devices or path.
template <typename Draw>
int drawWith(Draw draw, QuillotDC reference, QuillotDC target, const char* path, int pageCount, const int16_t* pages,
             float offsetX, float offsetY, float scale, float textScale)
{
    // Tested before the handles are dereferenced below. DrawPlot and PlotProc both rely on this
    // and have no test of their own.
    if (!reference || !target || !path)
        return 0;
    return draw(*deviceOf(reference), *deviceOf(target), utf8(path), pageList(pageCount, pages), offsetX, offsetY,
                scale, textScale);
}

// Where DebugFrmOut writes.
struct DebugLines {
    // Borrowed from the caller of DebugWindow, who keeps the device alive while lines are written.
    Device* device = nullptr;
    int lineHeight = 1;
    int line = 0;
} debugLines;

// Unloading never waits for a drawing: the drawing may be on this very thread's stack
// (the process ending from inside a print job's event pumping). It is asked to stop.
__attribute__((destructor)) void unload() { quillet::library().cancel = true; }

} // namespace

extern "C" {

int DrawPlot(QuillotDC reference, QuillotDC target, const char* path, int pageCount, const int16_t* pages,
             float offsetX, float offsetY, float scale, float textScale)
{
    return drawWith(quillet::DrawPlot, reference, target, path, pageCount, pages, offsetX, offsetY, scale, textScale);
}

// The one device is both the reference and the target.
int PrintPlot(QuillotDC device, const char* path, int pageCount, const int16_t* pages, float offsetX,
              float offsetY, float scale, float textScale)
{
    return DrawPlot(device, device, path, pageCount, pages, offsetX, offsetY, scale, textScale);
}

QuillotMF Quillot2MetaFile(const char* metaPath, const char* path, int page, float scale, float textScale)
{
    if (!path)
        return nullptr;
    // A null metaPath becomes a null QString, so no file name reaches the drawing.
    const QString target = metaPath ? QString::fromStdString(utf8(metaPath)) : QString();
    std::optional<QByteArray> bytes = quillet::Quillot2MetaFile(target, utf8(path), page, scale, textScale);
    if (!bytes)
        return nullptr;
    // Owned by the caller from here on, until QuillotDeleteMetaFile.
    return new QuillotMetaFile{*bytes};
}

// Gives a pointer into the metafile's own bytes, not a copy, so it must not be used after
// QuillotDeleteMetaFile. A null handle gives null and leaves *size alone.
const char* QuillotMetaFileBits(QuillotMF metafile, size_t* size)
{
    if (!metafile)
        return nullptr;
    if (size)
        *size = size_t(metafile->bytes.size());
    return metafile->bytes.constData();
}

void QuillotDeleteMetaFile(QuillotMF metafile) { delete metafile; }

int16_t QuillotStatus(void) { return quillet::QuillotStatus(); }
void QuillotCancel(void) { quillet::QuillotCancel(); }

// Both values are fetched into locals first, so either pointer may be null.
void GetPlotMaxXY(double* width, double* height)
{
    double w = 0, h = 0;
    quillet::GetPlotMaxXY(w, h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// These three answer 1 and touch nothing; InitPrinting is the call that starts a document.
int hDC_StartDoc(QuillotDC, const char*) { return 1; }
int hDC_EndDoc(QuillotDC) { return 1; }
int RetCtrlWindows(void) { return 1; }

int PlotProc(QuillotDC reference, QuillotDC target, const char* path, int pageCount, const int16_t* pages,
             float offsetX, float offsetY, float scale, float textScale)
{
    return drawWith(quillet::PlotProc, reference, target, path, pageCount, pages, offsetX, offsetY, scale, textScale);
}

// Hands out the same static state on every call and sets just the offsets and scales; whatever
// else an earlier drawing left in it stays. Two drawings therefore cannot run side by side on it,
// and the caller must not free it.
QuillotPageST* QuillotPageState(float offsetX, float offsetY, float scale, float textScale)
{
    static quillet::PageState state;
    state.offsetX = offsetX;
    state.offsetY = offsetY;
    state.scale = scale;
    // A text scale of 0 stands for unscaled text.
    state.textScale = textScale == 0 ? 1 : textScale;
    return reinterpret_cast<QuillotPageST*>(&state);
}

// Gives 1 when the state was set up, and 0 when that failed or an argument is missing.
int QuillotDataInit(QuillotPageST* state, QuillotDC reference, QuillotDC target, const char* path)
{
    if (!state || !reference || !target || !path)
        return 0;
    return quillet::QuillotDataInit(*stateOf(state), *deviceOf(reference), *deviceOf(target), utf8(path)) ? 1 : 0;
}

void CreatePageST(QuillotPageST* state, QuillotDC target)
{
    if (state && target)
        quillet::CreatePageST(*stateOf(state), *deviceOf(target));
}

void OriginalScale(QuillotPageST* state)
{
    // Changing the scale needs a live painter; outside a drawing the call is passed over.
    if (quillet::PageState* s = painting(state))
        quillet::OriginalScale(*s);
}

void ResetDefaultScale(QuillotPageST* state)
{
    if (quillet::PageState* s = painting(state))
        quillet::ResetDefaultScale(*s);
}

void SetDefaultPen(QuillotPageST* state)
{
    // The pen, text and hatch defaults need the state only, so they may be set while nothing
    // paints. The scale functions go through painting() instead.
    if (state)
        quillet::SetDefaultPen(*stateOf(state));
}

void SetDefaultText(QuillotPageST* state)
{
    if (state)
        quillet::SetDefaultText(*stateOf(state));
}

void SetDefaultHatch(QuillotPageST* state)
{
    if (state)
        quillet::SetDefaultHatch(*stateOf(state));
}

void SetDefaultScale(QuillotPageST* state)
{
    if (quillet::PageState* s = painting(state))
        quillet::SetDefaultScale(*s);
}

// These three leave the state as it is; a pen, text or hatch set before stays in force.
void ResetDefaultPen(QuillotPageST*) {}
void ResetDefaultText(QuillotPageST*) {}
void ResetDefaultHatch(QuillotPageST*) {}

// For this call and the next, 0 covers both a missing state and a read that gave nothing.
int GetPlotData(QuillotPageST* state) { return state && quillet::GetPlotData(*stateOf(state)) ? 1 : 0; }
int ReadFile1Command(QuillotPageST* state) { return state && quillet::ReadFile1Command(*stateOf(state)) ? 1 : 0; }

int PlotCommandRecognize(const char* line)
{
    // A null line and a line without a known code both end as -1.
    const std::optional<plot::RecordCode> code = line ? plot::recordCode(line) : std::nullopt;
    return code ? int(*code) : -1;
}

double ctof(const char* line, int column, int width) { return line ? plot::fieldReal(line, column, width) : 0.0; }
uint8_t ctoBYTE(const char* line, int column, int width)
{
    // Keeps the low 8 bits only: a field of 300 comes back as 44.
    return line ? uint8_t(plot::fieldInt(line, column, width)) : 0;
}
int16_t ctoSHORT(const char* line, int column, int width)
{
    // Keeps the low 16 bits: a field of 40000 comes back as -25536.
    return line ? int16_t(plot::fieldInt(line, column, width)) : 0;
}

// Three answers: 1 when the page is to be drawn, -1 when it is not and reading should stop, 0 when
// it is not but reading goes on or there is no state.
int PrintEnablePageCheck(QuillotPageST* state, int pageCount, const int16_t* pages)
{
    if (!state)
        return 0;
    bool stop = false;
    if (quillet::PrintEnablePageCheck(*stateOf(state), pageList(pageCount, pages), stop))
        return 1;
    return stop ? -1 : 0;
}

void ChangePen(QuillotPageST* state)
{
    // The pen number comes from the record last read, so ReadFile1Command has to run before this
    // and the other steps that take no values of their own.
    if (const plot::PlotRecord* r = recordOf(state))
        quillet::ChangePen(*stateOf(state), r->i1);
}

void SetUserPenColor(QuillotPageST* state)
{
    // The masks keep each part within 0 to 255, the range QColor accepts: 256 becomes 0 and -1
    // becomes 255.
    if (const plot::PlotRecord* r = recordOf(state))
        quillet::SetUserPenColor(*stateOf(state), r->i1, QColor(r->i2 & 0xFF, r->i3 & 0xFF, r->i4 & 0xFF));
}

void SetPenStyle(QuillotPageST* state)
{
    if (const plot::PlotRecord* r = recordOf(state))
        quillet::SetPenStyle(*stateOf(state), r->i1, int(r->i2));
}

void SetPenWidth(QuillotPageST* state)
{
    if (const plot::PlotRecord* r = recordOf(state))
        quillet::SetPenWidth(*stateOf(state), r->i1, int(r->i2));
}

void ChangeFont(QuillotPageST* state)
{
    // Takes the record straight from the state, so unlike FontToPrinter it also works while
    // nothing paints.
    if (state)
        quillet::ChangeFont(*stateOf(state), stateOf(state)->command.record.text);
}

void FontToPrinter(QuillotPageST* state)
{
    if (const plot::PlotRecord* r = recordOf(state))
        quillet::FontToPrinter(*stateOf(state), *r);
}

void ChangeHatch(QuillotPageST* state)
{
    if (state)
        quillet::ChangeHatch(*stateOf(state), stateOf(state)->command.record.i2);
}

int HatchPatternMake(QuillotPageST* state)
{
    quillet::PageState* s = stateOf(state);
    const long pen = s ? s->command.record.i2 : 0;
    // Pen numbers count from 1, so 3 means pens[2]. Zero, negative numbers and numbers beyond the
    // table give 0 before the table is touched; a missing state gets there as pen 0.
    if (!s || pen < 1 || pen > long(s->pens.size()))
        return 0;
    return quillet::HatchPatternMake(s->fill, s->pens[std::size_t(pen - 1)].colour) ? 1 : 0;
}

void DrawPolygon(QuillotPageST* state)
{
    // Polygons and polylines get the whole command, not just its record.
    if (quillet::PageState* s = painting(state))
        quillet::DrawPolygon(*s, s->command);
}

void DrawPolyline(QuillotPageST* state)
{
    if (quillet::PageState* s = painting(state))
        quillet::DrawPolyline(*s, s->command);
}

void SetPlotDataPrinter(QuillotPageST* state)
{
    // Needs no painter: the record can be taken over before anything is drawn.
    if (state)
        quillet::SetPlotDataPrinter(*stateOf(state), stateOf(state)->command.record);
}

// A repeated record is handled exactly like a first one.
void SetPlotDataRepeat(QuillotPageST* state) { SetPlotDataPrinter(state); }

void PlotAllPLData2hDC(QuillotPageST* state, int count)
{
    quillet::PageState* s = painting(state);
    if (!s || count < 2)
        return; // a line needs two points; the buffer stays as it is
    // The count can shorten the line but never lengthen it: of 8 points, a count of 5 keeps the
    // first 5 and a count of 10 keeps all 8. The points cut off are gone from the state.
    if (std::size_t(count) < s->line.points.size())
        s->line.points.resize(std::size_t(count));
    quillet::PlotAllPLData2hDC(*s);
}

void ChangeScale(QuillotPageST* state, int x, int y)
{
    if (quillet::PageState* s = painting(state))
        quillet::ChangeScale(*s, x, y);
}

void DrawPaper(QuillotDC target, const QuillotPaper* paper, double scale)
{
    // Needs an active painter but no page state, so a sheet can be drawn before any plot is
    // opened.
    QPainter* painter = target ? deviceOf(target)->painter() : nullptr;
    if (!painter || !painter->isActive() || !paper)
        return;
    // The reverse of paperOf(): a field added to one has to be added to the other. Any landscape
    // value but 0 counts as true.
    quillet::Paper p;
    p.landscape = paper->landscape != 0;
    p.width = paper->width;
    p.height = paper->height;
    p.leftOffset = paper->leftOffset;
    p.topOffset = paper->topOffset;
    p.rightMargin = paper->rightMargin;
    p.bottomMargin = paper->bottomMargin;
    quillet::DrawPaper(*painter, p, scale);
}

void GetPrinterPaperSizeXY(QuillotDC device, QuillotPaper* paper)
{
    // With either pointer missing, *paper keeps its old content.
    if (device && paper)
        *paper = paperOf(quillet::GetPrinterPaperSizeXY(*deviceOf(device)));
}

// Code of the record last read; -1 without a state, the same value PlotCommandRecognize gives for
// no code.
int QuillotCommandType(QuillotPageST* state) { return state ? int(stateOf(state)->command.record.code) : -1; }

// release() hands the device to the caller, who must end it with DeleteDC; deleting a null handle
// does nothing.
QuillotDC GetPrinterDC(void) { return reinterpret_cast<QuillotDC>(quillet::GetPrinterDC().release()); }
void DeleteDC(QuillotDC device) { delete deviceOf(device); }

char* GetDefaultPrinter(char** place)
{
    const std::optional<std::string> name = quillet::GetDefaultPrinter();
    // 256 zeroed bytes for at most 255 of text leave a NUL at the end.
    char* buffer = name ? static_cast<char*>(std::calloc(256, 1)) : nullptr;
    if (buffer) {
        const std::string bytes = quillet::CutCp932(cp932::fromUtf8(*name), 255);
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    // *place is set to null when there is no name or no memory, so it never keeps an old pointer.
    // Otherwise it equals the result: one block from calloc, to be freed once.
    if (place)
        *place = buffer;
    return buffer;
}

// Gives the number of names. No printers is 0 with a null list; no place for the list or no memory
// is -2147483647.
int EnumerateAllPrinters(uint32_t, const char*, uint32_t, char*** list)
{
    if (!list)
        return -2147483647;
    *list = nullptr;
    std::vector<std::string> names;
    std::size_t textBytes = 0;
    for (const std::string& name : quillet::EnumerateAllPrinters()) {
        names.push_back(cp932::fromUtf8(name));
        // The extra byte is for each name's NUL; the copy below takes it along.
        textBytes += names.back().size() + 1;
    }
    if (names.empty())
        return 0;
    // One block: the pointers, then the names they point at.
    char* block = static_cast<char*>(std::calloc(1, names.size() * sizeof(char*) + textBytes));
    if (!block)
        return -2147483647;
    char** pointers = reinterpret_cast<char**>(block);
    // The names start right behind the pointer table, which comes first because calloc aligns the
    // start of the block for pointers.
    char* text = block + names.size() * sizeof(char*);
    // For "A" and "BC" with 8-byte pointers the block has 16 + 2 + 3 = 21 bytes; pointers[0] leads
    // to offset 16 and pointers[1] to 18. One free of the list releases it all.
    for (std::size_t i = 0; i < names.size(); ++i) {
        pointers[i] = text;
        std::memcpy(text, names[i].c_str(), names[i].size() + 1);
        text += names[i].size() + 1;
    }
    *list = pointers;
    return int(names.size());
}

int PrintDialogBox(QuillotDC* record, void* deviceMode, void* deviceNames)
{
    std::unique_ptr<quillet::PrinterDevice> chosen;
    // On 0 none of the caller's three places has been written.
    if (!quillet::PrintDialogBox(nullptr, chosen))
        return 0;
    QPrinter& printer = chosen->printer();
    // The caller's block must have at least 148 bytes, as all of them are cleared. The name takes
    // up to 31 bytes at the start, so byte 31 stays NUL, and the orientation goes to byte 44: 2
    // for landscape, 1 for portrait.
    if (deviceMode) {
        std::memset(deviceMode, 0, 148);
        const std::string name = quillet::CutCp932(cp932::fromUtf8(printer.printerName().toStdString()), 31);
        std::memcpy(deviceMode, name.data(), name.size());
        const int16_t orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
        std::memcpy(static_cast<char*>(deviceMode) + 44, &orientation, sizeof orientation);
    }
    // Eight bytes are cleared, and the last two get the flag that tells whether the chosen printer
    // is the default one.
    if (deviceNames) {
        std::memset(deviceNames, 0, 8);
        const std::optional<std::string> defaultName = quillet::GetDefaultPrinter();
        // Without the test for an empty name, a nameless default and a nameless chosen printer
        // would count as the same.
        const int16_t isDefault =
            defaultName && !defaultName->empty() && *defaultName == printer.printerName().toStdString();
        std::memcpy(static_cast<char*>(deviceNames) + 6, &isDefault, sizeof isDefault);
    }
    // With a record the caller takes over the device and ends it with DeleteDC. Without one,
    // `chosen` deletes it on return, and the caller has only the two blocks.
    if (record)
        *record = handleOf(chosen.release());
    return 1;
}

// `owner` must be null or a QWidget, as it is cast without a check. The two numbers are ignored,
// and a null document name becomes an empty one.
int InitPrinting(QuillotDC device, void* owner, int16_t, int16_t, const char* documentName)
{
    if (!device)
        return 0;
    return quillet::InitPrinting(*deviceOf(device), QString::fromStdString(utf8(documentName)),
                                 static_cast<QWidget*>(owner));
}

// Only the window and the message count; the last two arguments are ignored. The window has to be
// a QWidget or null.
intptr_t PrintDlgProc(void* window, uint32_t message, uintptr_t, intptr_t)
{
    return quillet::PrintDlgProc(static_cast<QWidget*>(window), message) ? 1 : 0;
}

// The answer is 0 with or without a device, so it tells nothing about how the job ended.
int TermPrinting(QuillotDC device)
{
    if (device)
        quillet::TermPrinting(*deviceOf(device));
    return 0;
}

int AbortProc(QuillotDC, int) { return quillet::AbortProc(); }

int PrintErrMsg(const char* format, ...)
{
    // Room for 255 bytes and the NUL. vsnprintf cuts longer messages by bytes, so a double-byte
    // character may be halved at that point.
    char text[256] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    return quillet::PrintErrMsg(utf8(quillet::CutCp932(text, 255).c_str()));
}

int DebugWindow(QuillotDC device, int lineHeight)
{
    // Starts again at the first line. A height of 0 becomes 1, or every line would land on the
    // same spot; a null device turns the output off.
    debugLines = DebugLines{deviceOf(device), lineHeight == 0 ? 1 : lineHeight, 0};
    return 0;
}

int DebugFrmOut(const char* text)
{
    QPainter* painter = debugLines.device ? debugLines.device->painter() : nullptr;
    if (painter && painter->isActive())
        painter->drawText(QPointF(0, (debugLines.line + 1) * debugLines.lineHeight),
                          QString::fromStdString(utf8(text)));
    // Moves on even when nothing was drawn, so a line lost while no painter was active leaves a
    // gap.
    ++debugLines.line;
    return 0;
}

// Only the low 16 bits of the style are passed on.
int DebugMsgBox(const char* text, int style) { return quillet::messageBox(utf8(text), "DEBUG WRITE", style & 0xFFFF); }

// Asks a running drawing to stop before the message is shown, and does not wait for it to end.
int WEP(int)
{
    quillet::QuillotCancel();
    quillet::PrintErrMsg("QuillotProc END!!");
    return 0;
}

} // extern "C"
