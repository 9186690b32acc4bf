// The view transform, the geometry routines and the display list of a drawn section.
#include "valmora/sections/rules/sectiondraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace sections;
using surface::Line;
using surface::Point;

namespace {

const double kPiForTests = 3.14159265;

// 100 m wide and 10 m high: piles at both ends, a low-water channel between 10 and 90 m,
// no roughness on the segment from 90 m.
OpenSection boxSection()
{
    OpenSection s;
    const SectionPoint rows[] = {{1, 0, 10, 0.035}, {2, 10, 5, 0.03}, {0, 50, 0, 0.03}, {3, 90, 5, 0}, {4, 100, 10, 0.035}};
    EXPECT_TRUE(s.transform.Setup(100, 0, 10, 0, 6000, 6000));
    for (SectionPoint p : rows) {
        p.x = s.transform.CnvX(p.distance);
        p.y = s.transform.CnvY(p.height);
        s.points.push_back(p);
    }
    s.waterLine = 8;
    return s;
}

bool hasLine(const surface::DisplayList& list, Point a, Point b, surface::Colour colour)
{
    auto near = [](Point p, Point q) { return std::abs(p.x - q.x) < 0.01 && std::abs(p.y - q.y) < 0.01; };
    for (const auto& l : list.Of<Line>())
        if (near(l.from, a) && near(l.to, b) && l.pen.colour == colour)
            return true;
    return false;
}

bool hasText(const surface::DisplayList& list, Point at, const std::string& text)
{
    for (const auto& t : list.Of<surface::Text>())
        if (t.at == at && t.text == text)
            return true;
    return false;
}

} // namespace

TEST(SectionTransform, VerticalIsTenTimesHorizontalAndTheLimitingAxisFills)
{
    struct Case {
        double width, height, sx, sy;
    };
    for (const Case c : {Case{100, 10, 50, 500}, Case{10, 10, 50, 500}, Case{1000, 1, 5, 50}}) {
        SectionViewTransform t;
        ASSERT_TRUE(t.Setup(c.width, 0, c.height, 0, 6000, 6000));
        EXPECT_DOUBLE_EQ(t.sx, c.sx) << c.width << " x " << c.height;
        EXPECT_DOUBLE_EQ(t.sy, c.sy) << c.width << " x " << c.height;
        // The lowest-leftmost corner sits at a tenth of the picture from the bottom left.
        EXPECT_DOUBLE_EQ(t.CnvX(0), 600);
        EXPECT_DOUBLE_EQ(t.CnvY(0), 5400);
        EXPECT_DOUBLE_EQ(t.XCnvDan(t.CnvX(37)), 37);
        EXPECT_NEAR(t.YCnvDan(t.CnvY(0.25)), 0.25, 1e-12);
    }
    SectionViewTransform flat;
    EXPECT_FALSE(flat.Setup(100, 0, 5, 5, 6000, 6000));
    EXPECT_FALSE(flat.Setup(3, 3, 5, 0, 6000, 6000));
    EXPECT_EQ(flat.sx, 0);
    // Both inverse conversions answer 0 on a zero scale instead of dividing by it.
    EXPECT_EQ(flat.YCnvDan(100), 0);
    EXPECT_EQ(flat.XCnvDan(100), 0);
}

TEST(SectionGeometry, RotationArrowheadsAndCrossings)
{
    Point w1, w2;
    ClcArrowXY(0, 1000, 500, w1, w2);
    EXPECT_NEAR(w1.x, 1000 - 129.904, 1e-3);
    EXPECT_NEAR(w2.x, 1000 - 129.904, 1e-3);
    EXPECT_NEAR(std::abs(w1.y - 500), 75, 1e-3);
    EXPECT_NEAR(w1.y + w2.y, 1000, 1e-3);
    ClcArrowXY(1, 1000, 0, w1, w2);
    EXPECT_NEAR(w1.y, 129.904, 1e-3);
    EXPECT_NEAR(std::abs(w1.x - 1000), 75, 1e-3);

    // A segment and its reverse cross x = q at one point; ends count; a vertical segment
    // gives its first point's y.
    const Segment s{0, 0, 100, 50}, reversed{100, 50, 0, 0};
    EXPECT_DOUBLE_EQ(ChkCrossV(s, 40)->y, 20);
    EXPECT_DOUBLE_EQ(ChkCrossV(reversed, 40)->y, 20);
    EXPECT_DOUBLE_EQ(ChkCrossV(s, 100)->y, 50);
    EXPECT_FALSE(ChkCrossV(s, 100.5));
    EXPECT_DOUBLE_EQ(ChkCrossV({30, 7, 30, 90}, 30)->y, 7);
    EXPECT_DOUBLE_EQ(ChkCrossH(s, 25)->x, 50);
    EXPECT_DOUBLE_EQ(ChkCrossH({5, 0, 5, 10}, 3)->x, 5);
    EXPECT_FALSE(ChkCrossH(s, -1));
}

TEST(SectionDrawing, BoxSectionInASixThousandTwipPicture)
{
    const OpenSection s = boxSection();
    surface::DisplayList list;
    EXPECT_EQ(Redraw(s, list), "0.000"); // deepest bed: the channel's 0 m
    const auto axis = colours::Axis;
    // Section line: black with roughness, red without.
    EXPECT_TRUE(hasLine(list, {600, 400}, {1100, 2900}, surface::kBlack));
    EXPECT_TRUE(hasLine(list, {5100, 2900}, {5600, 400}, colours::NoRoughness));
    // Deepest bed ring.
    const auto circles = list.Of<surface::Circle>();
    ASSERT_FALSE(circles.empty());
    EXPECT_EQ(circles[0].centre, (Point{3100, 5400}));
    EXPECT_EQ(circles[0].radius, 100);
    // Vertical axis at 距離 0 with its arrowhead at the top.
    EXPECT_TRUE(hasLine(list, {600, 0}, {600 + 75, 129.904}, axis) || hasLine(list, {600, 0}, {600 - 75, 129.904}, axis));
    EXPECT_TRUE(hasLine(list, {600, 0}, {600, 6000}, axis));
    // Ticks every 2 m from 0 m (y 5400) to 10 m (y 400); 0 m is the lowest tick, so the
    // horizontal axis lies on the third one (4 m) with its arrowhead at the right edge.
    for (double y : {5400.0, 4400.0, 3400.0, 2400.0, 1400.0, 400.0})
        EXPECT_TRUE(hasLine(list, {550, y}, {660, y}, axis)) << y;
    EXPECT_TRUE(hasLine(list, {0, 3400}, {6000, 3400}, axis));
    EXPECT_TRUE(hasLine(list, {6000, 3400}, {6000 - 129.904, 3400 - 75}, axis) ||
                hasLine(list, {6000, 3400}, {6000 - 129.904, 3400 + 75}, axis));
    EXPECT_TRUE(hasText(list, {200, 5300}, "0"));
    EXPECT_TRUE(hasText(list, {300, 300}, "10"));
    // Horizontal ticks every 20 m up to the arrowhead, a label at 100 m.
    for (double x : {600.0, 1600.0, 5600.0})
        EXPECT_TRUE(hasLine(list, {x, 3340}, {x, 3460}, axis)) << x;
    EXPECT_FALSE(hasLine(list, {6600, 3340}, {6600, 3460}, axis));
    EXPECT_TRUE(hasText(list, {5480, 3460}, "100"));
    // Water line from the axis to the right edge at 8 m.
    EXPECT_TRUE(hasLine(list, {600, 1400}, {6000, 1400}, colours::Blue));
    // Coded points: a filled green ring and the code above it, for each of the four.
    int coded = 0;
    for (const auto& c : circles)
        if (c.radius == 40 && c.brush.filled && c.brush.colour == colours::Green)
            ++coded;
    EXPECT_EQ(coded, 4);
    EXPECT_TRUE(hasText(list, {1100, 2900 - 250}, "2"));
    EXPECT_TRUE(hasText(list, {5600, 400 - 250}, "4"));
    // Roughness changes at points 1 (0.035 -> 0.03) and 3 (0.03 -> 0): blue X marks.
    EXPECT_TRUE(hasLine(list, {1100 - 80 * std::cos(kPiForTests / 4), 2900 - 80 * std::sin(kPiForTests / 4)},
                        {1100 + 100 * std::cos(kPiForTests / 4), 2900 + 100 * std::sin(kPiForTests / 4)}, colours::Blue));
}

TEST(SectionDrawing, PatchOutlinesFollowTheGround)
{
    const OpenSection s = boxSection();
    // Centre over the channel bottom at 50 m (y 5400): crown 6 m (3000 twips) above it,
    // sides down to the ground under them.
    const PatchOutline inside = ClcSyokuG(s.points, 3100, 1000, 3000, 1000, 5400);
    EXPECT_DOUBLE_EQ(inside[0].x, 2600);
    EXPECT_DOUBLE_EQ(inside[0].y, 2400);
    EXPECT_DOUBLE_EQ(inside[2].y, 4400);
    EXPECT_DOUBLE_EQ(inside[4].y, ChkCrossV({1100, 2900, 3100, 5400}, 2600)->y);
    // A centre outside the section keeps the start values: a box standing on the base.
    const PatchOutline outside = ClcSyokuG(s.points, 8000, 1000, 3000, 1000, 5400);
    EXPECT_DOUBLE_EQ(outside[0].y, 2400);
    EXPECT_DOUBLE_EQ(outside[4].y, 5400);
    EXPECT_DOUBLE_EQ(outside[5].y, 5400);
    // A left edge beyond the first point keeps the left start values; the right side
    // follows the ground, so the crown line slants.
    const PatchOutline edge = ClcSyokuG(s.points, 700, 400, 3000, 1000, 5400);
    EXPECT_DOUBLE_EQ(edge[0].y, 2400);
    EXPECT_NE(edge[1].y, edge[0].y);

    surface::DisplayList list;
    VegetationPatch patch;
    patch.outline = inside;
    DrawPatch(patch, colours::Green, list);
    const auto lines = list.Of<Line>();
    ASSERT_EQ(lines.size(), 4u); // open at the bottom
    for (const auto& l : lines)
        EXPECT_EQ(l.pen.style, surface::LineStyle::Dot);
}

TEST(SectionDrawing, TickWalksEndOnAnyScale)
{
    // An inverted or flat vertical scale draws no ticks instead of walking forever.
    for (double sy : {0.0, -500.0}) {
        SectionViewTransform t{6000, 6000, 50, sy, -600, -600};
        surface::DisplayList list;
        DrawVerticalTicks(t, 600, list);
        DrawHorizontalTicks({6000, 6000, sy / 10, 500, -600, -600}, 3000, list);
        EXPECT_TRUE(list.items.empty()) << sy;
    }
    // A scale so small that every tick lands on the picture stops at the cap.
    SectionViewTransform tiny{6000, 6000, 1e-9, 1e-8, 0, 0};
    surface::DisplayList list;
    DrawVerticalTicks(tiny, 0, list);
    EXPECT_LE(list.Of<Line>().size(), 2 * 10000u + 10); // vertical and horizontal ticks
    // Without points nothing is drawn.
    surface::DisplayList empty;
    Redraw(OpenSection{}, empty);
    EXPECT_TRUE(empty.items.empty());
}
