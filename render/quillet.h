#pragma once
// QUILLET32, the plot rendering library: draws plot command files on a display (a QPainter
// on a widget or image), a printer (QPrinter) or a metafile (SVG). A device context of the
// old interface is a `quillet::Device`; the exported C functions (quillet32.h) take the
// same objects as opaque handles.
#include <QPainter>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define QUILLET_API __attribute__((visibility("default")))

class QPrinter;
class QSvgGenerator;
class QWidget;

namespace msg {
class Service;
}

namespace quillet {

// The device's technology; the numbers are those the plot drawing tests.
enum class DeviceKind : int { Plotter = 0, RasterDisplay = 1, RasterPrinter = 2, Metafile = 5 };

// Paper of a reference device in millimetres (offsets of the printable area from the
// paper's left and top edge, margins to its right and bottom edge).
struct Paper {
    bool landscape = false;
    double width = 0.0, height = 0.0;
    double leftOffset = 0.0, topOffset = 0.0, rightMargin = 0.0, bottomMargin = 0.0;
};

class QUILLET_API Device {
public:
    virtual ~Device();
    virtual DeviceKind kind() const = 0;
    // Paper size read from this device when it is the reference device.
    virtual Paper paper() const = 0;
    // The painter of a running drawing; printers have one between startDoc and endDoc.
    virtual QPainter* painter() = 0;
    // Device pixels per inch, and the size of the drawable area in device pixels.
    virtual double dpiX() const = 0;
    virtual double dpiY() const = 0;
    virtual QSizeF pixelSize() const = 0;

    // Documents and pages; only printers have them.
    virtual bool startDoc(const QString& name);
    virtual bool newPage();
    virtual bool endDoc();
    virtual bool abortDoc();
};

// A display: the host's active painter (a widget's paint event, an image).
class QUILLET_API PainterDevice : public Device {
public:
    explicit PainterDevice(QPainter& painter) : painter_(painter) {}
    DeviceKind kind() const override { return DeviceKind::RasterDisplay; }
    Paper paper() const override;
    QPainter* painter() override { return &painter_; }
    double dpiX() const override;
    double dpiY() const override;
    QSizeF pixelSize() const override;

private:
    QPainter& painter_;
};

// A display on an image, painted for as long as the device lives.
class QUILLET_API ImageDevice : public PainterDevice {
public:
    explicit ImageDevice(QImage& image);

private:
    std::unique_ptr<QPainter> own_;
    explicit ImageDevice(std::unique_ptr<QPainter> painter);
};

// A printer; the drawing starts and ends its document itself.
class QUILLET_API PrinterDevice : public Device {
public:
    explicit PrinterDevice(QPrinter& printer);
    explicit PrinterDevice(std::unique_ptr<QPrinter> printer);
    ~PrinterDevice() override;
    DeviceKind kind() const override { return DeviceKind::RasterPrinter; }
    Paper paper() const override;
    QPainter* painter() override { return painter_.get(); }
    double dpiX() const override;
    double dpiY() const override;
    QSizeF pixelSize() const override;
    bool startDoc(const QString& name) override;
    bool newPage() override;
    bool endDoc() override;
    bool abortDoc() override;

    QPrinter& printer() { return printer_; }

private:
    std::unique_ptr<QPrinter> owned_;
    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
};

// The reference printer of the process: the print target (the default printer or the PDF
// of VALMORA_PRINT_TO), else an A4 PDF printer with fixed margins, so that paper metrics
// never depend on the machine. Landscape, as plots are drawn.
class QUILLET_API ReferencePrinter {
public:
    ReferencePrinter();
    ~ReferencePrinter();
    QPrinter& printer() { return *printer_; }
    PrinterDevice& device() { return *device_; }

private:
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<PrinterDevice> device_;
};

// A metafile: an SVG drawn in memory (Quillot2MetaFile writes it to its path).
class QUILLET_API MetafileDevice : public Device {
public:
    // Paper of the drawing and the drawing scale size the canvas (scale x paper, in device
    // units of 0.1 mm at scale 10).
    MetafileDevice(const Paper& paper, double scale);
    ~MetafileDevice() override;
    DeviceKind kind() const override { return DeviceKind::Metafile; }
    Paper paper() const override { return paper_; }
    QPainter* painter() override { return painter_.get(); }
    double dpiX() const override;
    double dpiY() const override;
    QSizeF pixelSize() const override;

    bool isOpen() const;
    // Ends the SVG and gives its bytes.
    QByteArray finish();

private:
    struct Output;
    Paper paper_;
    std::unique_ptr<Output> output_;
    std::unique_ptr<QSvgGenerator> svg_;
    std::unique_ptr<QPainter> painter_;
};

// The page list of a drawing: empty draws every page (the first only on a display).
using PageList = std::vector<std::int16_t>;

// Drawing. Results as the host expects them: -1 when the drawing ran to its end (cancelled
// too), 0 when it failed (the library has shown why).
QUILLET_API int DrawPlot(Device& reference, Device& target, const std::string& path, const PageList& pages,
                         float offsetX, float offsetY, float scale, float textScale);
QUILLET_API int PrintPlot(Device& device, const std::string& path, const PageList& pages, float offsetX,
                          float offsetY, float scale, float textScale);
// One page (0 = the first) as SVG: the bytes, or nothing on failure. With a path the SVG
// is written there too. The canvas is the reference printer's landscape paper.
QUILLET_API std::optional<QByteArray> Quillot2MetaFile(const QString& metaPath, const std::string& path, int page,
                                                       float scale, float textScale);

// Percentage of the plot file read by the running drawing; 0 when none runs.
QUILLET_API std::int16_t QuillotStatus();
// Asks the running drawing to stop before its next command; returns at once.
QUILLET_API void QuillotCancel();
// Paper of the last drawing's reference device in 0.1 mm (0 after a missing file).
QUILLET_API void GetPlotMaxXY(double& width, double& height);

// Where the library's boxes go (the host's message service); without one they are
// written to the standard error stream.
QUILLET_API void SetMessageService(msg::Service* service);
// The library's one message routine: a warning box titled "DOH!". Result 0.
QUILLET_API int PrintErrMsg(const std::string& text);

// Whether the host has the Qt application a procedure needs (one with widgets for a dialog):
// a printer, a metafile's fonts and the print dialog are Qt's, which would end the process of
// a host without one. Without it the box names the procedure and the caller gives its 0 or none.
QUILLET_API bool HostHasApplication(const std::string& procedure, bool widgets = false);

// Printing routines for hosts that print on their own.
// The print target as a device, or nothing when the machine has no printer.
QUILLET_API std::unique_ptr<PrinterDevice> GetPrinterDC();
// The default printer's name ("" when none is marked default), nothing without printers.
QUILLET_API std::optional<std::string> GetDefaultPrinter();
// Names of the printers of this machine.
QUILLET_API std::vector<std::string> EnumerateAllPrinters();
// Starts the job and its first page: 1, or 0 after saying why. The owner (the host's
// window, which the host may disable while it prints) is enabled again when printing ends.
QUILLET_API int InitPrinting(Device& device, const QString& documentName, QWidget* owner = nullptr);
// Ends the job, or abandons it when the user cancelled; then the owner is enabled again and
// the progress dialog (printdialog.h) closed.
QUILLET_API void TermPrinting(Device& device);
// Lets the host's events run while printing; 0 once the user cancelled.
QUILLET_API int AbortProc();
// The progress dialog's cancel button: printing stops at the next AbortProc.
QUILLET_API void CancelPrinting();

} // namespace quillet
