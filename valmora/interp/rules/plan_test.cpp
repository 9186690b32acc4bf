/*
 * Checks the plan geometry, fit, placement and drawing against hand-worked numbers, with no
 * database or window. The ladder, vegetation and drawing tests share one small stretch on which a
 * metre is a twip, so expected positions can be read off directly. It passes through the same
 * conversion and ratio steps as a real read before a test uses its picture positions; the other
 * tests bring inputs of their own.
 */
#include "valmora/interp/rules/plan.h"
#include "valmora/interp/rules/testing/interptest.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plan;
using interptest::ExpectXY;

namespace {

// Three horizontal sections 0.2 km apart, 300 m wide, drawn at 1000 twips to the km with
// upstream at the top: section k's left pile is at (0, 1000 − 1000·k) on the picture.
PlanView Ladder()
{
    PlanView view;
    for (double k : {0.0, 0.2, 0.4}) {
        PlanSection s;
        s.Kyori = k;
        s.LeftPileX = 0;
        s.LeftPileY = k;
        s.RightPileX = 0.3;
        s.RightPileY = k;
        view.PlanSectionList.push_back(s);
    }
    view.PlanTargetIndex = 1;
    // Set by hand instead of fitted, so positions come out round: y 0.2 gives 1000 − 1000 · 0.2 =
    // 800. The conversion needs this transform, and the ratio needs the converted positions.
    view.transform = {1000, 0, 0, 3000, 1000};
    ConvertPlanSections(view);
    CalcPlanRatio(view);
    return view;
}

} // namespace

TEST(PlanGeometry, IntersectionsAndTheirAbsence)
{
    struct Case {
        const char* name;
        double c[8];
        std::optional<XY> expected;
    };
    // The vertical lines have no finite slope. At x = 4 the other line, rising from 1 to 6 over
    // 10, has y = 1 + 0.5 · 4 = 3, whichever line is given first.
    const Case cases[] = {
        {"parallel", {0, 0, 10, 10, 0, 5, 10, 15}, std::nullopt},
        {"two verticals", {3, 0, 3, 10, 5, 0, 5, 10}, std::nullopt},
        {"vertical first", {4, 0, 4, 10, 0, 1, 10, 6}, XY{4, 3}},
        {"vertical second", {0, 1, 10, 6, 4, 0, 4, 10}, XY{4, 3}},
        {"crossing", {0, 0, 10, 10, 0, 10, 10, 0}, XY{5, 5}},
        // (−1, −1) is a point like any other, not "none".
        {"at minus one", {-2, -2, 0, 0, -2, 0, 0, -2}, XY{-1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = GetKoutenXY(c.c[0], c.c[1], c.c[2], c.c[3], c.c[4], c.c[5], c.c[6], c.c[7]);
        ASSERT_EQ(c.expected.has_value(), p.has_value());
        if (p)
            ExpectXY(*c.expected, *p);
    }
}

// A segment given with its length in metres carries its own scale: 100 units for 50 m is 2 units
// per metre, so a 100 m ray is 200 units long.
TEST(PlanGeometry, RaysRatiosAndPointsAlongSegments)
{
    // Angle 0: 100 m beyond the first point, away from the second (the segment spans 50 m).
    ExpectXY({0, 200}, *ClcShisui({0, 0, 0, -100}, 50, 0));
    // +90° turns (0, 200) into (−200, 0).
    ExpectXY({-200, 0}, *ClcShisui({0, 0, 0, -100}, 50, 90));
    // The distance is not cut off at the second point: the segment is 5 long, so 10 along it is
    // twice (3, 4).
    ExpectXY({6, 8}, *GetOdanXY({0, 0, 3, 4}, 10));
    EXPECT_DOUBLE_EQ(0.5, *GetKyoriHi({0, 0, 3, 4}, 10));
    // Degenerate inputs give no result instead of a box in the middle of a drawing.
    EXPECT_FALSE(GetOdanXY({1, 1, 1, 1}, 5));
    EXPECT_FALSE(ClcShisui({0, 0, 0, 10}, 0, 25));
    EXPECT_FALSE(GetKyoriHi({0, 0, 3, 4}, 0));
}

TEST(PlanFit, FitsBothAxesAndCentresAnAxisWithoutExtent)
{
    PlanView view;
    PlanSection a, b;
    a.LeftPileX = 100, a.LeftPileY = 0, a.RightPileX = 300, a.RightPileY = 50;
    b.LeftPileX = 120, b.LeftPileY = 60, b.RightPileX = 280, b.RightPileY = 100;
    view.PlanSectionList = {a, b};
    // X spans 200 and would allow a scale of 10, Y spans 100 and would allow 20; the smaller is
    // taken so that both axes fit.
    ASSERT_TRUE(FitPlanTransform(view, 2400, 2400));
    const auto& t = view.transform;
    EXPECT_DOUBLE_EQ(10, t.PlanScale); // X decides: 2400 / (200 · 1.2)
    // Piles at x 100 to 300 land on 240 to 2240, leaving 240 on the left and 160 on the right: an
    // axis with extent is not centred.
    EXPECT_DOUBLE_EQ(240, t.HeiCnvX(100));
    EXPECT_DOUBLE_EQ(2160, t.HeiCnvY(0));

    // All on one horizontal line: the X extent gives the scale, the line sits in the middle.
    a.LeftPileY = a.RightPileY = b.LeftPileY = b.RightPileY = 7;
    view.PlanSectionList = {a, b};
    ASSERT_TRUE(FitPlanTransform(view, 2400, 1000));
    EXPECT_DOUBLE_EQ(10, view.transform.PlanScale);
    EXPECT_DOUBLE_EQ(500, view.transform.HeiCnvY(7));

    // A single point is centred.
    PlanSection p;
    p.LeftPileX = p.RightPileX = 5, p.LeftPileY = p.RightPileY = 9;
    view.PlanSectionList = {p};
    ASSERT_TRUE(FitPlanTransform(view, 2000, 1000));
    EXPECT_DOUBLE_EQ(1000, view.transform.HeiCnvX(5));
    EXPECT_DOUBLE_EQ(500, view.transform.HeiCnvY(9));
    view.PlanSectionList.clear();
    EXPECT_FALSE(FitPlanTransform(view, 2000, 1000));
}

TEST(PlanFit, OneNullPileDrawsTheWholeStretchAsALadder)
{
    PlanView view = Ladder();
    // The gap is in section 1 only, and the 99 in section 0 is a usable value, yet every section
    // gets replaced piles, so that surveyed and made-up positions are not mixed.
    view.PlanSectionList[1].RightPileY.reset();
    view.PlanSectionList[0].LeftPileX = 99;
    HeiZhyChkK(view);
    for (const auto& s : view.PlanSectionList) {
        EXPECT_EQ(0, *s.LeftPileX);
        EXPECT_EQ(s.Kyori, *s.LeftPileY);
        EXPECT_NEAR(0.4 / 3, *s.RightPileX, 1e-12);
        EXPECT_EQ(s.Kyori, *s.RightPileY);
    }
}

TEST(PlanVegetation, PlacementRules)
{
    PlanView view = Ladder();
    EXPECT_DOUBLE_EQ(1, view.PlanRatio); // 200 twips along the left bank for 200 m
    struct Case {
        const char* name;
        VegetationRow row;
        int anchor; // −1: not placed
        double offset, length;
    };
    // The anchor is the listed section at or next above the row, and the offset runs downstream
    // from it: 0.3 is 0.1 under section 2 at 0.4. A 200 m patch from 0.5 reaches 0.3, so the 100 m
    // above 0.4 are cut off; one of 50 m ends at 0.45 and is dropped.
    const Case cases[] = {
        {"at a section", {0.2, 100, 10, 5, 1}, 1, 0, 100},
        {"between sections", {0.3, 150, 10, 5, 2}, 2, 0.1, 150},
        {"above the stretch, reaching in", {0.5, 200, 10, 5, 3}, 2, 0, 100},
        {"above the stretch, ending above it", {0.5, 50, 10, 5, 4}, -1, 0, 0},
        {"at the first section", {0.0, 50, 10, 5, 5}, -1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceVegetation(view, {c.row});
        if (c.anchor < 0) {
            EXPECT_TRUE(view.PlanVegetationList.empty());
            continue;
        }
        ASSERT_EQ(1u, view.PlanVegetationList.size());
        const auto& e = view.PlanVegetationList[0];
        EXPECT_EQ(c.anchor, e.AnchorIndex);
        EXPECT_NEAR(c.offset, e.StartOffset, 1e-9);
        EXPECT_NEAR(c.length, e.Length, 1e-9);
        EXPECT_EQ(c.row.RecordId, e.RecordId);
    }
    PlaceVegetation(view, std::vector<VegetationRow>(50, VegetationRow{0.2, 10, 0, 1, 0}));
    EXPECT_EQ(44u, view.PlanVegetationList.size());
}

TEST(PlanVegetation, BandsFollowTheBankFromStartToEnd)
{
    const PlanView view = Ladder();
    struct Case {
        const char* name;
        PlanVegetation e;
        std::vector<BandRow> rows;
    };
    // LateralPos is the middle of the band: 50 m in and 20 m wide gives edges 40 and 60 m from the
    // pile, the nearer one first. A row stands at the start, at each section crossed and at the
    // end.
    const Case cases[] = {
        // Starts 0.1 km below section 2 (y 700), crosses section 1 (y 800), ends 50 m later.
        {"between sections, from the left", {2, 0.1, 50, 150, 20, 0}, {{{40, 700}, {60, 700}}, {{40, 800}, {60, 800}}, {{40, 850}, {60, 850}}}},
        {"from the right pile", {2, 0.1, -50, 150, 20, 0}, {{{260, 700}, {240, 700}}, {{260, 800}, {240, 800}}, {{260, 850}, {240, 850}}}},
        {"longer than the stretch ends on section 0", {2, 0, 50, 1000, 20, 0}, {{{40, 600}, {60, 600}}, {{40, 800}, {60, 800}}, {{40, 1000}, {60, 1000}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto rows = VegetationBandRows(view, c.e);
        ASSERT_EQ(c.rows.size(), rows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
            ExpectXY(c.rows[r].a, rows[r].a);
            ExpectXY(c.rows[r].b, rows[r].b);
        }
    }
    // Without a ratio both edges fall on the measuring pile: the band runs along the bank.
    PlanView flat = view;
    flat.PlanRatio = 0;
    for (const auto& row : VegetationBandRows(flat, {2, 0, 50, 100, 20, 0})) {
        EXPECT_NEAR(0, row.a.x, 1e-9);
        EXPECT_NEAR(0, row.b.x, 1e-9);
    }
}

TEST(PlanDrawing, SectionsLabelsBarAndStructures)
{
    PlanView view = Ladder();
    surface::DisplayList out;
    HeiZhyDraw(view, out);
    const auto lines = out.Of<surface::Line>();
    ASSERT_EQ(7u, lines.size()); // three sections and two bank lines between each pair
    // The target is at index 3, not 1, because a section's line and a pair of bank lines come
    // ahead of it; another drawing order would shift these indices.
    EXPECT_EQ((surface::Point{0, 800}), lines[3].from);
    EXPECT_EQ(30, lines[3].pen.width); // the target, 2 px
    EXPECT_EQ(15, lines[0].pen.width);
    const auto labels = out.Of<surface::Text>();
    ASSERT_EQ(3u, labels.size());
    EXPECT_EQ("0.2", labels[1].text);
    EXPECT_EQ((surface::Point{100, 700}), labels[1].at);

    struct Bar {
        double scale, length;
    };
    // The bar is one kilometre at the given scale, in whole twips with halves going to the even
    // number: 2.5 gives 2 and 3.5 gives 4. A length of 2 starts at 3000 − 202 = 2798.
    for (const auto& [scale, length] : {Bar{1000, 1000}, Bar{2.5, 2}, Bar{3.5, 4}}) {
        view.transform.PlanScale = scale;
        out.Clear();
        HeiScaleDraw(view, {3000, 2000}, out);
        const auto bar = out.Of<surface::Line>().at(0);
        EXPECT_EQ((surface::Point{3000 - (length + 200), 1500}), bar.from);
        EXPECT_EQ((surface::Point{2800, 1500}), bar.to);
        EXPECT_EQ("１ｋｍ", out.Of<surface::Text>().at(0).text);
    }

    // The loop above left PlanScale at 3.5, yet 0.3 is still drawn at y 700, halfway between 800
    // and 600: structures are placed between the sections' stored picture positions, not through
    // the transform.
    ListStructures(view, {0.3, 0.4, 0.0});
    out.Clear();
    HeiKasDraw(view, out);
    const auto structures = out.Of<surface::Line>();
    ASSERT_EQ(2u, structures.size()); // the one at the first section's distance is not drawn
    EXPECT_NEAR(700, structures[0].from.y, 1e-9);
    EXPECT_NEAR(300, structures[0].to.x, 1e-9);
    EXPECT_EQ(surface::LineStyle::Dot, structures[0].pen.style);
    EXPECT_EQ((surface::Point{0, 600}), structures[1].from);
    ListStructures(view, std::vector<double>(12, 0.3));
    EXPECT_EQ(10u, view.PlanStructureList.size());
}
