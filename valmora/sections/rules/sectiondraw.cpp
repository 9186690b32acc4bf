/*
 * Turns an open section into display-list items in picture units, where y grows downwards, so a
 * greater height has a smaller y. Redraw is the full path: the picture is cleared, the section
 * line, bed rings, axes and water line are added, then the patches, then the roughness and code
 * marks. The vertical tick walk chooses where the horizontal axis lies and starts the horizontal
 * walk from there. The section points must already carry their picture x and y, and the patches
 * their outline from PlacePatch, because drawing does not work them out again.
 */
#include "valmora/sections/rules/sectiondraw.h"

#include "shared/common/numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sections {

namespace {

using surface::Point;

constexpr double kPi = 3.14159265; // the value the pictures were always drawn with
// A tick walk never runs longer than this, whatever the scale.
constexpr int kMaxTicks = 10000;

// Nearest integer, halves to the even one.
std::int64_t R(double v) { return std::int64_t(std::nearbyint(v)); }

surface::Pen pen(surface::Colour colour, surface::LineStyle style = surface::LineStyle::Solid)
{
    return {colour, 0, style};
}

void text(surface::DisplayList& list, Point at, const std::string& s)
{
    list.Add(surface::Text{at, s, surface::Font{}, 0, surface::kBlack});
}

void arrow(surface::DisplayList& list, int kind, double x, double y)
{
    Point w1, w2;
    ClcArrowXY(kind, x, y, w1, w2);
    AddLine(list, {x, y}, w1, colours::Axis);
    AddLine(list, {x, y}, w2, colours::Axis);
}

} // namespace

void AddLine(surface::DisplayList& list, Point a, Point b, surface::Colour colour, surface::LineStyle style)
{
    list.Add(surface::Line{a, b, pen(colour, style)});
}

Point ClcRotate(const Segment& s, double angle)
{
    const double theta = angle / 180 * kPi;
    const double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    return {s.x1 + dx * std::cos(theta) - dy * std::sin(theta), s.y1 + dx * std::sin(theta) + dy * std::cos(theta)};
}

void ClcArrowXY(int kind, double x, double y, Point& wing1, Point& wing2)
{
    // The shaft is a 150 long segment running back from the tip; for an upward arrow that is y +
    // 150, since y grows downwards. Turning it by 30 degrees either way puts the wings 150 * cos
    // 30 = 129.9 behind the tip and 75 to each side.
    const Segment s = kind == 0 ? Segment{x, y, x - 150, y} : Segment{x, y, x, y + 150};
    wing1 = ClcRotate(s, 30);
    wing2 = ClcRotate(s, -30);
}

std::optional<Point> ChkCrossV(const Segment& s, double q)
{
    // A vertical segment takes slope 0, which avoids the division by zero and makes the result
    // below y1. The range test uses min and max, so the direction of the segment does not matter.
    const double m = s.x2 != s.x1 ? (s.y2 - s.y1) / (s.x2 - s.x1) : 0;
    if (q < std::min(s.x1, s.x2) || q > std::max(s.x1, s.x2))
        return std::nullopt;
    return Point{q, s.y1 + m * (q - s.x1)};
}

std::optional<Point> ChkCrossH(const Segment& s, double p)
{
    const double m = s.x2 != s.x1 ? (s.y2 - s.y1) / (s.x2 - s.x1) : 0;
    const double c = s.x2 != s.x1 ? s.y1 - m * s.x1 : 0;
    if (p < std::min(s.y1, s.y2) || p > std::max(s.y1, s.y2))
        return std::nullopt;
    // Slope 0 stands for a vertical segment and for a level one alike, and both answer x1. For a
    // sloping one, (0, 0) to (100, 50) with p = 25 gives m = 0.5, c = 0 and x = 50.
    return Point{m != 0 ? (p - c) / m : s.x1, p};
}

PatchOutline ClcSyokuG(const std::vector<SectionPoint>& points, double c, double w, double h, double e, double b)
{
    const double left = c - w / 2, right = c + w / 2;
    // Index order that DrawPatch relies on: 0 and 1 are the crown, 2 and 3 the branch height, 4
    // and 5 the feet, left before right. These start values are a box on the base b, and a side
    // that finds no ground below keeps them.
    PatchOutline o{Point{left, b - h}, Point{right, b - h}, Point{left, b - e},
                   Point{right, b - e}, Point{left, b},     Point{right, b}};
    auto segment = [&](std::size_t i) {
        return Segment{points[i].x, points[i].y, points[i + 1].x, points[i + 1].y};
    };
    const std::size_t n = points.size();
    // The search goes on after a hit: a centre exactly on a shared point matches both neighbouring
    // segments, and the later one writes the sides again.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto centre = ChkCrossV(segment(i), c);
        if (!centre)
            continue;
        const double t = centre->y - h; // crown top
        auto side = [&](std::optional<Point> ground, std::size_t top, std::size_t branch, std::size_t foot) {
            o[top].y = t;
            // This equals the centre's ground less e, so the branch line is level with the centre
            // and does not follow the ground under the side.
            o[branch].y = t + (h - e);
            // Ground with a smaller y than the crown lies above it, so the foot falls back to the
            // centre's ground level. With the centre at y 5400 and h = 3000 the crown is at 2400:
            // ground at 4775 gives a foot at 4775, ground at 2000 gives 5400.
            o[foot].y = t > ground->y ? t + h : ground->y;
        };
        // The left side is sought from the first segment up to the centre's, the right side from
        // the centre's onwards; the first hit wins in both walks.
        for (std::size_t k = 0; k <= i; ++k)
            if (auto g = ChkCrossV(segment(k), left)) {
                side(g, 0, 2, 4);
                break;
            }
        for (std::size_t j = i; j + 1 < n; ++j)
            if (auto g = ChkCrossV(segment(j), right)) {
                side(g, 1, 3, 5);
                break;
            }
    }
    return o;
}

void PlacePatch(VegetationPatch& patch, const std::vector<SectionPoint>& points, const SectionViewTransform& t)
{
    // The positions go through CnvX and CnvY, the lengths through ScaleX and ScaleY. The outline
    // is stored in the patch, so it has to be placed again when the points or the transform
    // change.
    patch.outline = ClcSyokuG(points, t.CnvX(patch.Centre()), t.ScaleX(patch.width), t.ScaleY(patch.height),
                              t.ScaleY(patch.branch), t.CnvY(patch.sectionMinimum));
}

double DrawSection(const OpenSection& s, surface::DisplayList& list)
{
    const auto& p = s.points;
    const SectionViewTransform& t = s.transform;
    const std::size_t n = p.size();
    // A roughness belongs to the segment that starts at its point, so the last point's value has
    // no effect here. Below 0.0001 counts as none.
    for (std::size_t i = 0; i + 1 < n; ++i)
        AddLine(list, {p[i].x, p[i].y}, {p[i + 1].x, p[i + 1].y},
                p[i].roughness < 0.0001 ? colours::NoRoughness : surface::kBlack);

    std::optional<double> deepest;
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (p[i].roughness >= 0.0001 && (!deepest || p[i].height < *deepest))
            deepest = p[i].height;
    // All points that share the lowest height get a ring. The exact comparison holds because the
    // value was copied from one of these same heights.
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (deepest && p[i].roughness >= 0.0001 && p[i].height == *deepest)
            list.Add(surface::Circle{{p[i].x, p[i].y}, 100, pen(colours::Blue), {}});

    const double ax = t.CnvX(0);
    arrow(list, 1, ax, 0);
    AddLine(list, {ax, 0}, {ax, t.H}, colours::Axis);
    DrawVerticalTicks(t, ax, list);
    // Height to picture y: with H = 6000, sy = 500 and y0 = -600, a level of 8 gives 6000 - (4000
    // + 600) = 1400.
    const double yw = t.H - (s.waterLine * t.sy - t.y0);
    AddLine(list, {ax, yw}, {t.W, yw}, colours::Blue);
    return deepest.value_or(0);
}

void DrawVerticalTicks(const SectionViewTransform& t, double ax, surface::DisplayList& list)
{
    // A flat or inverted scale would never climb to the top of the picture.
    if (t.sy <= 0)
        return;
    const std::int64_t bottom = R(t.YCnvDan(t.H));
    // Rounds to an even height near the lower edge, so the ticks fall on multiples of 2. A lower
    // edge at -1.2 gives bottom = -1 and start = 0.
    const std::int64_t start = 2 * R(double(bottom + 1) / 2);
    std::vector<std::pair<std::int64_t, double>> ticks; // height, y
    for (std::int64_t h = start; int(ticks.size()) < kMaxTicks; h += 2) {
        const double y = t.CnvY(double(h));
        // y shrinks as h grows, so this ends the walk, and it leaves the top 150 free for the
        // arrowhead.
        if (y < 150)
            break;
        ticks.push_back({h, y});
        AddLine(list, {ax - 50, y}, {ax + 60, y}, colours::Axis);
    }
    bool zeroLater = false;
    // Starts at 1, so a zero on the lowest tick does not count. Ticks -2, 0, 2 put the horizontal
    // axis on 0; ticks 0, 2, 4 put it on 4.
    for (std::size_t k = 1; k < ticks.size(); ++k)
        zeroLater |= ticks[k].first == 0;
    auto axisAndLabels = [&](std::size_t axisTick) {
        for (std::size_t k = 0; k < ticks.size(); ++k) {
            const auto [h, y] = ticks[k];
            // The tick that carries the axis gets no label. As the heights are even, h % 5 == 0
            // picks the multiples of 10.
            if (k == axisTick) {
                arrow(list, 0, t.W, y);
                AddLine(list, {0, y}, {t.W, y}, colours::Axis);
                DrawHorizontalTicks(t, y, list);
            } else if (h % 5 == 0) {
                text(list, {ax - (h <= 0 ? 400 : 300), y - 100}, std::to_string(h));
            }
        }
    };
    if (zeroLater) {
        std::size_t zero = 0;
        // Needs no bound, because zeroLater has shown that a zero is in the list.
        while (ticks[zero].first != 0)
            ++zero;
        axisAndLabels(zero);
    } else {
        // With fewer than three ticks no index matches, and neither the horizontal axis nor its
        // ticks are drawn.
        axisAndLabels(2); // the third tick, when there is one
    }
}

void DrawHorizontalTicks(const SectionViewTransform& t, double ay, surface::DisplayList& list)
{
    if (t.sx <= 0)
        return;
    Point w1, w2;
    // Just the wing's x is used, so the y passed in is of no account. Ticks stop where the
    // arrowhead begins, about 130 short of the right edge.
    ClcArrowXY(0, t.W, 0, w1, w2);
    const double right = w1.x;
    // The distance at the left edge, moved to a multiple of 20: x0 = -600 and sx = 50 give -12,
    // then -2 / 20, which rounds to 0.
    const std::int64_t first = 20 * R(double(R(t.x0 / t.sx) + 10) / 20);
    std::int64_t d = first;
    for (int k = 0; k < kMaxTicks; ++k, d += 20) {
        const double x = t.CnvX(double(d));
        if (x > right)
            break;
        AddLine(list, {x, ay - 60}, {x, ay + 60}, colours::Axis);
        // Zero stays unlabelled, since the vertical axis stands there.
        if (d != 0 && d % 100 == 0)
            text(list, {x - (d < 0 ? 220 : 120), ay + 60}, std::to_string(d));
    }
}

void DrawPatch(const VegetationPatch& patch, surface::Colour colour, surface::DisplayList& list)
{
    const auto& o = patch.outline;
    const auto dot = surface::LineStyle::Dot;
    // Left side, crown, right side, then the branch line. The feet are not joined, as the section
    // line closes the shape.
    AddLine(list, o[0], o[4], colour, dot);
    AddLine(list, o[0], o[1], colour, dot);
    AddLine(list, o[1], o[5], colour, dot);
    AddLine(list, o[2], o[3], colour, dot);
}

void DrawRoughnessMark(double x, double y, surface::Colour colour, surface::DisplayList& list)
{
    // Arms of 80 to the left and 100 to the right, turned by +45 and -45 degrees.
    const Point a = ClcRotate({x, y, x - 80, y}, 45), b = ClcRotate({x, y, x + 100, y}, 45);
    const Point c = ClcRotate({x, y, x - 80, y}, -45), d = ClcRotate({x, y, x + 100, y}, -45);
    // Both ends were turned by the same angle, so each call gives one straight stroke through the
    // point.
    AddLine(list, a, b, colour);
    AddLine(list, c, d, colour);
}

void MarkRoughnessChanges(const OpenSection& s, surface::DisplayList& list)
{
    if (s.points.empty())
        return;
    double r = s.points[0].roughness;
    // Compares with the last differing value, so a run of equal values gets one mark at its first
    // point. The last point starts no segment and is left out.
    for (std::size_t i = 0; i + 1 < s.points.size(); ++i)
        if (s.points[i].roughness != r) {
            DrawRoughnessMark(s.points[i].x, s.points[i].y, colours::Blue, list);
            r = s.points[i].roughness;
        }
}

void MarkCodedPoints(const OpenSection& s, surface::DisplayList& list)
{
    for (const auto& p : s.points) {
        if (p.code == 0)
            continue;
        list.Add(surface::Circle{{p.x, p.y}, 40, pen(colours::Green), {colours::Green, true}});
        text(list, {p.x, p.y - 250}, std::to_string(int(p.code)));
    }
}

double DrawSectionAndPatches(const OpenSection& s, surface::DisplayList& list)
{
    // Cleared before the test for points, so an empty section does not leave the previous picture
    // standing.
    list.Clear();
    list.mapping = {};
    // Nothing drawable: an empty picture, as the cleared box was.
    if (s.points.empty())
        return 0;
    const double deepest = DrawSection(s, list);
    for (const auto& patch : s.patches)
        DrawPatch(patch, colours::Green, list);
    return deepest;
}

std::string Redraw(const OpenSection& s, surface::DisplayList& list)
{
    const double deepest = DrawSectionAndPatches(s, list);
    MarkRoughnessChanges(s, list);
    MarkCodedPoints(s, list);
    return numbers::Format(deepest, "#####0.000");
}

std::pair<std::string, std::string> CursorText(const SectionViewTransform& t, double x, double y)
{
    return {numbers::Format(t.XCnvDan(x), "#####0.000"), numbers::Format(t.YCnvDan(y), "#####0.000")};
}

} // namespace sections
