#pragma once
// Test devices: a paint device that records what is drawn on it (in device pixels) and a
// reference printer of fixed paper, so that drawings never depend on the machine.
#include "render/quillet.h"

#include <QPaintDevice>
#include <QPaintEngine>

#include <functional>
#include <memory>
#include <vector>

class QGuiApplication;

namespace testdevices {

// The application object the drawing needs (fonts), made on first use.
QGuiApplication& app();

struct Drawn {
    enum Kind { Polyline, Polygon, Lines, Text, Rect };
    Kind kind = Polyline;
    std::vector<QPointF> points; // device pixels; Lines: pairs of end points
    QColor colour;               // pen colour (text colour for texts)
    Qt::PenStyle penStyle = Qt::SolidLine;
    QBrush brush;
    QString text;
    QString family;
    QTransform transform; // texts: the painter's transform at the time
    int page = 1;
};

// 254 pixels an inch, so a 0.1 mm unit is one pixel; A4 landscape.
class Recorder : public QPaintDevice {
public:
    Recorder();
    ~Recorder() override;
    QPaintEngine* paintEngine() const override;
    std::vector<Drawn> drawn;
    int page = 1;
    // Called after each thing drawn (a test cancels from here, or reads the status).
    std::function<void(const Drawn&)> onDraw;

    // What was drawn of a kind, without the paper of a display.
    std::vector<Drawn> of(Drawn::Kind kind) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<QPaintEngine> engine_;
};

// A4 landscape with 5 mm margins; a reference only (it draws nothing).
quillet::Paper a4Landscape();
class PaperDevice : public quillet::Device {
public:
    explicit PaperDevice(quillet::Paper paper = a4Landscape()) : paper_(paper) {}
    quillet::DeviceKind kind() const override { return quillet::DeviceKind::RasterPrinter; }
    quillet::Paper paper() const override { return paper_; }
    QPainter* painter() override { return nullptr; }
    double dpiX() const override { return 254; }
    double dpiY() const override { return 254; }
    QSizeF pixelSize() const override { return {2870, 2000}; }

private:
    quillet::Paper paper_;
};

// A printer drawing on a recorder: documents and pages are logged.
class RecordingPrinter : public quillet::Device {
public:
    explicit RecordingPrinter(Recorder& recorder) : recorder_(recorder) {}
    quillet::DeviceKind kind() const override { return quillet::DeviceKind::RasterPrinter; }
    quillet::Paper paper() const override { return a4Landscape(); }
    QPainter* painter() override { return painter_.get(); }
    double dpiX() const override { return 254; }
    double dpiY() const override { return 254; }
    QSizeF pixelSize() const override { return {2870, 2000}; }
    bool startDoc(const QString& name) override;
    bool newPage() override;
    bool endDoc() override;
    bool abortDoc() override;

    std::vector<std::string> log;
    bool refuseStart = false;

private:
    Recorder& recorder_;
    std::unique_ptr<QPainter> painter_;
};

} // namespace testdevices
