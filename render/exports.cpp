// The C interface: thin wrappers that convert CP932 texts and pass the device handles on.
#include "quillet32.h"

#include "plotproc.h"
#include "quillet.h"

#include "cp932.h"
#include "msg.h"

#include <QPrinter>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using quillet::Device;

// What a QuillotMF handle points at; it owns the bytes that QuillotMetaFileBits hands out.
struct QuillotMetaFile {
    QByteArray bytes;
};

namespace {

// A handle is the address of a Device and nothing more, so null must be ruled out before it is
// dereferenced.
Device* deviceOf(QuillotDC handle) { return reinterpret_cast<Device*>(handle); }
std::string utf8(const char* cp932Text) { return cp932Text ? cp932::toUtf8(cp932Text) : std::string(); }

quillet::PageList pageList(int count, const int16_t* pages)
{
    if (count <= 0 || !pages)
        return {};
    return quillet::PageList(pages, pages + count);
}

// Where DebugFrmOut writes.
struct DebugLines {
    // Borrowed from the caller of DebugWindow: the device has to live as long as lines are written
    // to it.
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
    if (!reference || !target || !path)
        return 0;
    return quillet::DrawPlot(*deviceOf(reference), *deviceOf(target), utf8(path), pageList(pageCount, pages),
                             offsetX, offsetY, scale, textScale);
}

// One device serves as both reference and target.
int PrintPlot(QuillotDC device, const char* path, int pageCount, const int16_t* pages, float offsetX,
              float offsetY, float scale, float textScale)
{
    return DrawPlot(device, device, path, pageCount, pages, offsetX, offsetY, scale, textScale);
}

QuillotMF Quillot2MetaFile(const char* metaPath, const char* path, int page, float scale, float textScale)
{
    if (!path)
        return nullptr;
    // Without a metaPath the target stays a null QString; the picture is then had from the
    // returned handle alone.
    const QString target = metaPath ? QString::fromStdString(utf8(metaPath)) : QString();
    std::optional<QByteArray> bytes = quillet::Quillot2MetaFile(target, utf8(path), page, scale, textScale);
    if (!bytes)
        return nullptr;
    // The caller owns this object and gives it back through QuillotDeleteMetaFile.
    return new QuillotMetaFile{*bytes};
}

// The pointer leads into the metafile's own bytes and ends with it. A null handle leaves *size as
// it was.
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

// Either pointer may be null when the caller wants one measure only.
void GetPlotMaxXY(double* width, double* height)
{
    double w = 0, h = 0;
    quillet::GetPlotMaxXY(w, h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// These three answer 1 without looking at their arguments; a document is started by InitPrinting.
int hDC_StartDoc(QuillotDC, const char*) { return 1; }
int hDC_EndDoc(QuillotDC) { return 1; }
int RetCtrlWindows(void) { return 1; }

// Ownership passes to the caller, who ends it with DeleteDC; a null handle is harmless there.
QuillotDC GetPrinterDC(void) { return reinterpret_cast<QuillotDC>(quillet::GetPrinterDC().release()); }
void DeleteDC(QuillotDC device) { delete deviceOf(device); }

char* GetDefaultPrinter(char** place)
{
    const std::optional<std::string> name = quillet::GetDefaultPrinter();
    // Zeroed, and filled with at most 255 bytes, so the name always ends in a NUL. The result and
    // *place are the same calloc block, to be freed once.
    char* buffer = name ? static_cast<char*>(std::calloc(256, 1)) : nullptr;
    if (buffer) {
        const std::string bytes = quillet::CutCp932(cp932::fromUtf8(*name), 255);
        std::memcpy(buffer, bytes.data(), bytes.size());
    }
    if (place)
        *place = buffer;
    return buffer;
}

// Gives the number of names, 0 with a null list when there are none, and -2147483647 without a
// place for the list or without memory.
int EnumerateAllPrinters(uint32_t, const char*, uint32_t, char*** list)
{
    if (!list)
        return -2147483647;
    *list = nullptr;
    std::vector<std::string> names;
    std::size_t textBytes = 0;
    for (const std::string& name : quillet::EnumerateAllPrinters()) {
        names.push_back(cp932::fromUtf8(name));
        textBytes += names.back().size() + 1;
    }
    if (names.empty())
        return 0;
    // One block: the pointers, then the names they point at.
    char* block = static_cast<char*>(std::calloc(1, names.size() * sizeof(char*) + textBytes));
    if (!block)
        return -2147483647;
    char** pointers = reinterpret_cast<char**>(block);
    char* text = block + names.size() * sizeof(char*);
    // With 8-byte pointers, "A" and "BC" take 16 + 2 + 3 = 21 bytes: the names start at offsets 16
    // and 18. Freeing the list frees the names too.
    for (std::size_t i = 0; i < names.size(); ++i) {
        pointers[i] = text;
        std::memcpy(text, names[i].c_str(), names[i].size() + 1);
        text += names[i].size() + 1;
    }
    *list = pointers;
    return int(names.size());
}

int InitPrinting(QuillotDC device, void*, int16_t, int16_t, const char* documentName)
{
    if (!device)
        return 0;
    return quillet::InitPrinting(*deviceOf(device), QString::fromStdString(utf8(documentName)));
}

int TermPrinting(QuillotDC device)
{
    if (device)
        quillet::TermPrinting(*deviceOf(device));
    return 0;
}

int AbortProc(QuillotDC, int) { return quillet::AbortProc(); }

int PrintErrMsg(const char* format, ...)
{
    // Holds 255 bytes and the NUL; vsnprintf cuts a longer message by bytes, not by characters.
    char text[256] = {};
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format ? format : "", args);
    va_end(args);
    return quillet::PrintErrMsg(utf8(quillet::CutCp932(text, 255).c_str()));
}

int DebugWindow(QuillotDC device, int lineHeight)
{
    // A height of 0 would put all lines on top of each other, so it becomes 1. Counting starts
    // again at the first line.
    debugLines = DebugLines{deviceOf(device), lineHeight == 0 ? 1 : lineHeight, 0};
    return 0;
}

int DebugFrmOut(const char* text)
{
    QPainter* painter = debugLines.device ? debugLines.device->painter() : nullptr;
    // The position is a baseline, hence the + 1: with a height of 20 the first lines stand at 20
    // and 40.
    if (painter && painter->isActive())
        painter->drawText(QPointF(0, (debugLines.line + 1) * debugLines.lineHeight),
                          QString::fromStdString(utf8(text)));
    // Counted even when nothing could be drawn, so later lines keep their places.
    ++debugLines.line;
    return 0;
}

int DebugMsgBox(const char* text, int style) { return quillet::messageBox(utf8(text), "DEBUG WRITE", style & 0xFFFF); }

int WEP(int)
{
    quillet::QuillotCancel();
    quillet::PrintErrMsg("QuillotProc END!!");
    return 0;
}

} // extern "C"
