/*
 * Carries the library's entry points for drawing, messages and printer lookup. PrintPlot and
 * Quillot2MetaFile both go through DrawPlot, which lets one drawing at a time into PlotProc and
 * keeps the caller's painter state. Progress, cancellation and paper size pass through the shared
 * LibraryState, so they can be asked for without a handle to the drawing. Errors reported with
 * PrintErrMsg reach the host's message service, or standard error while none is set.
 */
#include "render/quillet.h"

#include "render/plotproc.h"

#include "platform/files/discard.h"
#include "platform/files/replace.h"
#include "platform/msg/msg.h"
#include "platform/print/printtarget.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstdio>
#include <ostream>

namespace quillet {

namespace {
// Not owned: the host keeps the service alive until it sets another one or null.
msg::Service* messages = nullptr;
} // namespace

bool HostHasApplication(const std::string& procedure, bool widgets)
{
    QCoreApplication* app = QCoreApplication::instance();
    // QApplication derives from QGuiApplication, so a host with widgets passes both tests. A plain
    // QCoreApplication, or none at all, fails both.
    if (widgets ? qobject_cast<QApplication*>(app) != nullptr : qobject_cast<QGuiApplication*>(app) != nullptr)
        return true;
    PrintErrMsg(procedure + ": Qt のアプリケーションがないため実行できません。");
    return false;
}

int DrawPlot(Device& reference, Device& target, const std::string& path, const PageList& pages, float offsetX,
             float offsetY, float scale, float textScale)
{
    LibraryState& lib = library();
    if (lib.drawing.exchange(true))
        return 0; // one drawing at a time: a host event during printing must not start another
    // A printer has no painter before its document starts, so save and restore are skipped for it.
    // On a display or metafile they give the painter its earlier pen, font and mapping back.
    QPainter* painter = target.painter();
    if (painter && painter->isActive())
        painter->save();
    const int result = PlotProc(reference, target, path, pages, offsetX, offsetY, scale, textScale);
    if (painter && painter->isActive())
        painter->restore();
    lib.drawing = false;
    return result;
}

int PrintPlot(Device& device, const std::string& path, const PageList& pages, float offsetX, float offsetY,
              float scale, float textScale)
{
    return DrawPlot(device, device, path, pages, offsetX, offsetY, scale, textScale);
}

std::optional<QByteArray> Quillot2MetaFile(const QString& metaPath, const std::string& path, int page, float scale,
                                           float textScale)
{
    if (!HostHasApplication("Quillot2MetaFile"))
        return std::nullopt;
    ReferencePrinter reference;
    MetafileDevice metafile(reference.device().paper(), scale);
    if (!metafile.isOpen())
        return std::nullopt;
    const PageList pages = page == 0 ? PageList{} : PageList{std::int16_t(page)};
    // The metafile is its own reference device: it reports the reference printer's paper it was
    // built with. Page 0 passes an empty list, page 3 the list {3}.
    const int result = DrawPlot(metafile, metafile, path, pages, 0, 0, scale, textScale);
    // The SVG is ended even when the drawing failed; its bytes are then dropped.
    const QByteArray bytes = metafile.finish();
    if (result == 0)
        return std::nullopt;
    // A failed write gives nothing, although the drawing itself succeeded and its bytes are at
    // hand.
    if (!metaPath.isEmpty() &&
        files::replaceFile(metaPath.toStdString(), [&bytes](std::ostream& out) {
            out.write(bytes.constData(), bytes.size());
        }) != files::Replaced::Done)
        return std::nullopt;
    return bytes;
}

std::int16_t QuillotStatus() { return std::int16_t(library().percent.load()); }
void QuillotCancel() { library().cancel = true; }

// These are plain doubles, not atomics like the percentage, so they must not be read from another
// thread while a drawing sets them.
void GetPlotMaxXY(double& width, double& height)
{
    width = library().paperWidth;
    height = library().paperHeight;
}

void SetMessageService(msg::Service* service) { messages = service; }

int messageBox(const std::string& text, const std::string& title, std::int32_t style)
{
    if (messages)
        return messages->box(msg::Box{text, title, style});
    // Without a service the style is ignored and the answer is Ok, even for a box that asks a
    // question.
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return msg::Ok;
}

int PrintErrMsg(const std::string& text)
{
    messageBox(text, "DOH!", msg::OkOnly | msg::Exclamation);
    return 0;
}

std::unique_ptr<PrinterDevice> GetPrinterDC()
{
    if (!HostHasApplication("GetPrinterDC") || !printTarget::HasPrinter())
        return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    discard(printTarget::Configure(*printer), DiscardReason::CannotFailHere);
    return std::make_unique<PrinterDevice>(std::move(printer));
}

std::optional<std::string> GetDefaultPrinter()
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    if (printers.isEmpty())
        return std::nullopt;
    std::string name;
    for (const QPrinterInfo& info : printers)
        if (info.isDefault())
            name = info.printerName().toStdString(); // the last one marked default wins
    return name;
}

std::vector<std::string> EnumerateAllPrinters()
{
    std::vector<std::string> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    return names;
}

} // namespace quillet
