#include "render/quillet.h"

#include "platform/files/discard.h"
#include "platform/print/printtarget.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPrinter>
#include <QSvgGenerator>

#include <cmath>

namespace quillet {

Device::~Device() = default;
bool Device::startDoc(const QString&) { return true; }
bool Device::newPage() { return true; }
bool Device::endDoc() { return true; }
bool Device::abortDoc() { return true; }

// A display's paper is the device itself, printable to its edges.
Paper PainterDevice::paper() const
{
    Paper p;
    const QSizeF px = pixelSize();
    p.width = px.width() / dpiX() * 25.4;
    p.height = px.height() / dpiY() * 25.4;
    p.landscape = p.width > p.height;
    return p;
}

double PainterDevice::dpiX() const { return painter_.device()->logicalDpiX(); }
double PainterDevice::dpiY() const { return painter_.device()->logicalDpiY(); }
QSizeF PainterDevice::pixelSize() const { return QSizeF(painter_.device()->width(), painter_.device()->height()); }

ImageDevice::ImageDevice(QImage& image) : ImageDevice(std::make_unique<QPainter>(&image)) {}
ImageDevice::ImageDevice(std::unique_ptr<QPainter> painter) : PainterDevice(*painter), own_(std::move(painter)) {}

PrinterDevice::PrinterDevice(QPrinter& printer) : printer_(printer) {}
PrinterDevice::PrinterDevice(std::unique_ptr<QPrinter> printer) : owned_(std::move(printer)), printer_(*owned_) {}

PrinterDevice::~PrinterDevice()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

Paper PrinterDevice::paper() const
{
    const QPageLayout layout = printer_.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    Paper p;
    p.width = full.width();
    p.height = full.height();
    p.leftOffset = paint.left() - full.left();
    p.topOffset = paint.top() - full.top();
    p.rightMargin = full.right() - paint.right();
    p.bottomMargin = full.bottom() - paint.bottom();
    p.landscape = p.width > p.height;
    return p;
}

double PrinterDevice::dpiX() const { return printer_.resolution(); }
double PrinterDevice::dpiY() const { return printer_.resolution(); }
QSizeF PrinterDevice::pixelSize() const { return printer_.pageLayout().paintRectPixels(printer_.resolution()).size(); }

bool PrinterDevice::startDoc(const QString& name)
{
    printer_.setDocName(name);
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(&printer_)) {
        painter_.reset();
        return false;
    }
    // The printer's engine outlives the document and keeps the pen and brush the last one
    // ended with, while the new painter takes the engine to have its defaults and never
    // passes on a pen equal to them: a black text would print in the last document's colour.
    // The engine takes the whole of the new painter's state at its first drawing.
    painter_->paintEngine()->setDirty(QPaintEngine::AllDirty);
    return true;
}

bool PrinterDevice::newPage() { return printer_.newPage(); }

bool PrinterDevice::endDoc()
{
    const bool ended = painter_ && painter_->end();
    painter_.reset();
    return ended;
}

bool PrinterDevice::abortDoc()
{
    const bool aborted = printer_.abort();
    endDoc();
    return aborted;
}

ReferencePrinter::ReferencePrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    if (printTarget::HasPrinter()) {
        discard(printTarget::Configure(*printer_), DiscardReason::CannotFailHere);
    } else {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setPageSize(QPageSize(QPageSize::A4));
    }
    // A PDF has no hardware margins; fixed ones keep the page the same on every machine.
    if (printer_->outputFormat() == QPrinter::PdfFormat)
        printer_->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
    printer_->setPageOrientation(QPageLayout::Landscape);
    device_ = std::make_unique<PrinterDevice>(*printer_);
}

ReferencePrinter::~ReferencePrinter() = default;

struct MetafileDevice::Output {
    QByteArray bytes;
    QBuffer buffer{&bytes};
};

MetafileDevice::MetafileDevice(const Paper& paper, double scale)
    : paper_(paper), output_(std::make_unique<Output>()), svg_(std::make_unique<QSvgGenerator>())
{
    // One SVG unit is one device unit of the drawing: 1/scale mm.
    const QSize size(int(std::ceil(paper.width * scale)), int(std::ceil(paper.height * scale)));
    svg_->setOutputDevice(&output_->buffer);
    svg_->setSize(size);
    svg_->setViewBox(QRect(QPoint(0, 0), size));
    svg_->setResolution(int(std::lround(25.4 * scale)));
    painter_ = std::make_unique<QPainter>();
    if (!painter_->begin(svg_.get()))
        painter_.reset();
}

MetafileDevice::~MetafileDevice()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

double MetafileDevice::dpiX() const { return svg_->resolution(); }
double MetafileDevice::dpiY() const { return svg_->resolution(); }
QSizeF MetafileDevice::pixelSize() const { return svg_->size(); }
bool MetafileDevice::isOpen() const { return painter_ != nullptr; }

QByteArray MetafileDevice::finish()
{
    if (painter_)
        painter_->end();
    painter_.reset();
    return output_->bytes;
}

} // namespace quillet
