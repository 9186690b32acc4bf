/*
 * Computes the scale and offset from list units to device pixels, and stores rectangles as closed
 * four-point polygons.
 */
#include "valmora/ground/surface/displaylist.h"

namespace surface {

Transform TransformFor(const Mapping& mapping, double deviceWidth, double deviceHeight, double dpiX, double dpiY)
{
    if (mapping.kind == Mapping::Kind::Twips)
        return {dpiX / 1440.0, dpiY / 1440.0, -mapping.left * dpiX / 1440.0, -mapping.top * dpiY / 1440.0};
    Transform t;
    // Zero extents would divide by zero. With top 10, height -10 and 50 pixels, sy is -5 and dy
    // 50, so y 0 lands at the bottom.
    t.sx = mapping.width == 0 ? 0 : deviceWidth / mapping.width;
    t.sy = mapping.height == 0 ? 0 : deviceHeight / mapping.height;
    t.dx = -mapping.left * t.sx;
    t.dy = -mapping.top * t.sy;
    return t;
}

void DisplayList::AddRectangle(Point a, Point b, const Pen& pen, const Brush& brush)
{
    items.push_back(Polyline{{a, {b.x, a.y}, b, {a.x, b.y}}, pen, true, brush});
}

} // namespace surface
