/*
 * Turns painting into a list of entries that tests can compare. A QPainter on the Recorder sends
 * its state and primitives to the engine, which maps the points to device pixels, adds the pen,
 * brush and page of the moment and appends the entry to the recorder's list. The recording printer
 * paints on that same recorder and advances its page counter, so its log and the drawn entries
 * describe one job.
 */
#include "render/testing/recorder.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextItem>

namespace testdevices {

QGuiApplication& app()
{
    // QGuiApplication keeps references to argc and argv for as long as it lives, hence the static
    // storage for both and for the name.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
    return application;
}

namespace {

class RecordingEngine : public QPaintEngine {
public:
    // With AllFeatures QPainter leaves transforms to the engine and passes untransformed
    // coordinates, which is why the draw methods map the points themselves.
    explicit RecordingEngine(Recorder& recorder) : QPaintEngine(AllFeatures), recorder_(recorder) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& state) override
    {
        // Only the parts flagged as changed are copied; the others keep the value of an earlier
        // update.
        if (state.state() & DirtyTransform)
            transform_ = state.transform();
        if (state.state() & DirtyPen)
            pen_ = state.pen();
        if (state.state() & DirtyBrush)
            brush_ = state.brush();
        if (state.state() & DirtyFont)
            font_ = state.font();
    }

    // The mode alone decides the kind: PolylineMode is an open line, every other mode a polygon.
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        Drawn d = make(mode == PolylineMode ? Drawn::Polyline : Drawn::Polygon);
        for (int i = 0; i < count; ++i)
            d.points.push_back(transform_.map(points[i]));
        add(std::move(d));
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        std::vector<QPointF> f(points, points + count);
        drawPolygon(f.data(), count, mode);
    }
    void drawLines(const QLineF* lines, int count) override
    {
        Drawn d = make(Drawn::Lines);
        for (int i = 0; i < count; ++i) {
            d.points.push_back(transform_.map(lines[i].p1()));
            d.points.push_back(transform_.map(lines[i].p2()));
        }
        add(std::move(d));
    }
    void drawLines(const QLine* lines, int count) override
    {
        // Forwards one line at a time, so integer lines give an entry each, whereas the QLineF
        // overload puts a whole batch into one entry.
        for (int i = 0; i < count; ++i) {
            const QLineF line(lines[i]);
            drawLines(&line, 1);
        }
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            Drawn d = make(Drawn::Rect);
            // Two opposite corners stand for the rectangle, which describes it fully only while
            // the transform does not rotate.
            d.points = {transform_.map(rects[i].topLeft()), transform_.map(rects[i].bottomRight())};
            add(std::move(d));
        }
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        Drawn d = make(Drawn::Text);
        d.points = {transform_.map(p)};
        d.text = item.text();
        // The family asked for on the painter, not that of the font the system found for it.
        d.family = font_.family();
        d.transform = transform_;
        add(std::move(d));
    }
    void drawPath(const QPainterPath& path) override
    {
        // Curves are flattened to points, and a path is recorded as a Polygon even when it is only
        // stroked.
        const QPolygonF polygon = path.toFillPolygon();
        drawPolygon(polygon.constData(), int(polygon.size()), OddEvenMode);
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}

private:
    Drawn make(Drawn::Kind kind) const
    {
        Drawn d;
        d.kind = kind;
        d.colour = pen_.color();
        d.penStyle = pen_.style();
        d.brush = brush_;
        d.page = recorder_.page;
        return d;
    }
    void add(Drawn d)
    {
        // Stored before the callback runs, so the callback sees the entry in the list. Its
        // reference points into that list and holds only until the list grows or is cleared.
        recorder_.drawn.push_back(std::move(d));
        if (recorder_.onDraw)
            recorder_.onDraw(recorder_.drawn.back());
    }

    Recorder& recorder_;
    QTransform transform_;
    QPen pen_;
    QBrush brush_;
    QFont font_;
};

} // namespace

Recorder::Recorder() : engine_(std::make_unique<RecordingEngine>(*this)) {}
Recorder::~Recorder() = default;
QPaintEngine* Recorder::paintEngine() const { return engine_.get(); }

std::vector<Drawn> Recorder::of(Drawn::Kind kind) const
{
    // Copies, so a result stays valid after the recorder is cleared or draws again.
    std::vector<Drawn> out;
    for (const Drawn& d : drawn)
        if (d.kind == kind)
            out.push_back(d);
    return out;
}

// The values have to agree with each other: 2970 pixels over 297 mm are 10 per mm, or 254 per
// inch.
int Recorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return 2970;
    case PdmHeight:
        return 2100;
    case PdmWidthMM:
        return 297;
    case PdmHeightMM:
        return 210;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 254;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return 1 << 24;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return 0;
    }
}

quillet::Paper a4Landscape()
{
    quillet::Paper p;
    p.landscape = true;
    p.width = 297;
    p.height = 210;
    p.leftOffset = p.topOffset = p.rightMargin = p.bottomMargin = 5;
    return p;
}

bool RecordingPrinter::startDoc(const QString& name)
{
    // Logged before the refusal, so a refused start shows in the log too, but leaves no painter.
    log.push_back("start " + name.toStdString());
    if (refuseStart)
        return false;
    // A paint device takes one painter at a time, so a job has to be closed by endDoc or abortDoc
    // before the next one starts.
    painter_ = std::make_unique<QPainter>(&recorder_);
    return true;
}

bool RecordingPrinter::newPage()
{
    log.push_back("page");
    ++recorder_.page;
    return true;
}

bool RecordingPrinter::endDoc()
{
    log.push_back("end");
    painter_.reset();
    return true;
}

bool RecordingPrinter::abortDoc()
{
    log.push_back("abort");
    // Ends the painter just as endDoc does; what was already drawn stays in the recorder.
    painter_.reset();
    return true;
}

} // namespace testdevices
