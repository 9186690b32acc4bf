/*
 * Draws the items of a display list with QPainter calls. Replay builds one transform from the
 * list's mapping and the target's size, shifts it to the target's corner, and visits the items in
 * list order, so a later one covers an earlier one. The Replayer overloads map their points
 * through that transform and set the pen they need before drawing. The caller's painter state is
 * saved before the run and restored after it.
 */
#include "valmora/ground/surfaceqt/surfacepainter.h"

#include "platform/print/fontmap.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPolygonF>

#include <cmath>

namespace surface {

namespace {

// The lowest byte is red: 0x0000FF gives pure red, 0xFF0000 pure blue.
QColor toQColor(Colour c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

Qt::PenStyle toQtStyle(LineStyle style)
{
    switch (style) {
    case LineStyle::Dash: return Qt::DashLine;
    case LineStyle::Dot: return Qt::DotLine;
    case LineStyle::DashDot: return Qt::DashDotLine;
    case LineStyle::DashDotDot: return Qt::DashDotDotLine;
    case LineStyle::Solid: break;
    }
    return Qt::SolidLine;
}

struct Replayer {
    QPainter& painter;
    Transform t;
    double dpiY;

    QPointF map(Point p) const
    {
        const Point d = t.apply(p);
        return {d.x, d.y};
    }

    void setPen(const Pen& pen)
    {
        QPen q(toQColor(pen.colour));
        q.setStyle(toQtStyle(pen.style));
        // Widths follow the horizontal scale, without its sign as a mapping may be mirrored. Width
        // 2 at a scale of 0.25 is 0.5 and becomes 0.
        const double pixels = pen.width * std::fabs(t.sx);
        q.setWidthF(pixels < 1 ? 0 : pixels); // 0: one device pixel, as the thinnest line
        painter.setPen(q);
    }
    void setBrush(const Brush& brush)
    {
        painter.setBrush(brush.filled ? QBrush(toQColor(brush.colour)) : QBrush(Qt::NoBrush));
    }

    void operator()(const Line& l)
    {
        setPen(l.pen);
        painter.drawLine(map(l.from), map(l.to));
    }
    void operator()(const Polyline& p)
    {
        QPolygonF polygon;
        for (const Point& point : p.points)
            polygon << map(point);
        setPen(p.pen);
        if (p.closed) {
            setBrush(p.brush);
            painter.drawPolygon(polygon);
        } else {
            painter.drawPolyline(polygon);
        }
    }
    void operator()(const Circle& c)
    {
        setPen(c.pen);
        setBrush(c.brush);
        painter.drawEllipse(map(c.centre), c.radius * std::fabs(t.sx), c.radius * std::fabs(t.sy));
    }
    void operator()(const Text& text)
    {
        QFont font(fonts::Family(QString::fromStdString(text.font.name)));
        // Points to pixels: size 9 at 96 dpi is 9 * 96 / 72 = 12. At least 1, because Qt refuses a
        // pixel size of 0.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(text.font.size * dpiY / 72.0))));
        painter.save();
        painter.setFont(font);
        painter.setPen(toQColor(text.colour));
        painter.translate(map(text.at));
        // Qt turns clockwise for a positive angle; the minus makes the text's angle
        // counterclockwise.
        painter.rotate(-text.angle);
        const QFontMetricsF metrics(font);
        // drawText takes the baseline, so starting at the ascent puts the first line's top at the
        // anchor.
        double y = metrics.ascent();
        for (const QString& line : QString::fromStdString(text.text).split('\n')) {
            QString shown = line;
            if (shown.endsWith('\r'))
                shown.chop(1);
            // Each line is shifted by its own width, so right-aligned lines all end at the anchor.
            painter.drawText(QPointF(text.rightAligned ? -metrics.horizontalAdvance(shown) : 0, y), shown);
            y += metrics.lineSpacing();
        }
        painter.restore();
    }
};

} // namespace

void Replay(QPainter& painter, const DisplayList& list, const QRectF& target)
{
    const QPaintDevice* device = painter.device();
    const double dpiX = device ? device->logicalDpiX() : 96;
    const double dpiY = device ? device->logicalDpiY() : 96;
    Transform t = TransformFor(list.mapping, target.width(), target.height(), dpiX, dpiY);
    t.dx += target.left();
    t.dy += target.top();
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip); // a picture box shows nothing beyond its edges
    // Lines fall on whole pixels, as a picture box draws them: a line blurred over two rows
    // would swallow a mark drawn over it (a structure on its section's line).
    painter.setRenderHint(QPainter::Antialiasing, false);
    Replayer replayer{painter, t, dpiY};
    for (const Item& item : list.items)
        std::visit(replayer, item);
    painter.restore();
}

} // namespace surface
