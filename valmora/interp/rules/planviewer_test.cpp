#include "valmora/interp/rules/testing/interptest.h"
#include "valmora/interp/rules/planviewer.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

namespace {

class PlanViews : public interptest::InterpDbs {
protected:
    std::unique_ptr<PlanViewer> planned, present;
    void SetUp() override
    {
        InterpDbs::SetUp();
        fixture::buildRiverSystem(*work);
        auto db = [this]() -> jet::Database& { return *work; };
        planned = std::make_unique<PlanViewer>(SectionKind::Planned, db);
        present = std::make_unique<PlanViewer>(SectionKind::Present, db);
    }
};

} // namespace

TEST_F(PlanViews, AoBaAtFiveKilometres)
{
    work->execute("UPDATE 計画河道断面テーブル SET 計画幅 = 123.4567 WHERE レコード情報 IN (SELECT レコード情報 FROM 河川マスターテーブル "
                  "WHERE 支流名 = '青葉川' AND 距離標 = 5 AND 情報管理フラグ = 2)");
    planned->Read(fixture::kMainRiver, "5.0");
    ASSERT_TRUE(planned->HasTarget());
    const auto& v = planned->view;
    ASSERT_EQ(11, v.PlanSectionCount());
    EXPECT_EQ(5, v.PlanTargetIndex);
    EXPECT_NEAR(2.5, v.PlanSectionList.front().Kyori, 1e-6);
    EXPECT_NEAR(7.5, v.PlanSectionList.back().Kyori, 1e-6);
    // Y decides the scale: 8000 twips for 5 km · 1.2; 666.7 twips along the bank per 500 m.
    EXPECT_NEAR(8000 / 6.0, v.transform.PlanScale, 1e-3);
    EXPECT_NEAR(4 / 3.0, v.PlanRatio, 1e-4);

    planned->Disp();
    const auto lines = planned->picture.Of<surface::Line>();
    int wide = 0, sections = 0;
    for (const auto& l : lines)
        if (l.pen.colour == surface::kBlack && l.from.y == l.to.y) {
            ++sections;
            wide += l.pen.width == 30;
        }
    EXPECT_EQ(11, sections);
    EXPECT_EQ(1, wide);
    // The bar: round(1333.3) twips, ending 200 twips from the right, 500 from the bottom.
    const auto bar = std::find_if(lines.begin(), lines.end(), [](const surface::Line& l) { return l.pen.colour == surface::Rgb(255, 0, 0); });
    ASSERT_NE(lines.end(), bar);
    EXPECT_DOUBLE_EQ(10000 - 1533, bar->from.x);
    EXPECT_DOUBLE_EQ(9800, bar->to.x);
    // The 4.0 km patch (86 m from the left pile, 12 m wide, 200 m long) at 4/3 twips a
    // metre: edges 106.7 and 122.7 twips in from the left pile at x 1133.3, from the 4.0 km
    // line (y 5200) to 0.4 of the way to 3.5 km (y 5466.7).
    ASSERT_EQ(1u, v.PlanVegetationList.size());
    const auto rows = plan::VegetationBandRows(v, v.PlanVegetationList[0]);
    ASSERT_EQ(2u, rows.size());
    EXPECT_NEAR(1026.67, rows[0].a.x, 0.1);
    EXPECT_NEAR(1010.67, rows[0].b.x, 0.1);
    EXPECT_NEAR(5200, rows[0].a.y, 0.1);
    EXPECT_NEAR(5466.67, rows[1].b.y, 0.1);
    // Structures at 3.0, 5.0 and 7.0 km, dotted.
    EXPECT_EQ(3, std::count_if(lines.begin(), lines.end(), [](const surface::Line& l) { return l.pen.style == surface::LineStyle::Dot; }));
    EXPECT_EQ("青葉川", planned->shownRiver);
    EXPECT_EQ("5.0", planned->shownDistance);
    EXPECT_EQ("123.456", planned->shownWidth);
}

TEST_F(PlanViews, TargetsStepsAndEnds)
{
    // Between sections the lower one is the target; the box keeps the text asked for.
    planned->Read(fixture::kMainRiver, "5.3");
    ASSERT_TRUE(planned->HasTarget());
    EXPECT_NEAR(5.0, planned->view.PlanSectionList[planned->view.PlanTargetIndex].Kyori, 1e-6);
    planned->Disp();
    EXPECT_EQ("5.3", planned->shownDistance);
    EXPECT_EQ(PlanViewer::Step::Moved, planned->StepUp()); // from 5.3, not 5.0
    EXPECT_EQ("5.5", planned->shownDistance);
    EXPECT_EQ(PlanViewer::Step::Moved, planned->StepDown());
    EXPECT_EQ("5", planned->shownDistance);

    planned->Read(fixture::kMainRiver, "10");
    planned->Disp();
    EXPECT_EQ(6, planned->view.PlanSectionCount()); // nothing above the top
    EXPECT_EQ(PlanViewer::Step::AtEnd, planned->StepUp());
    planned->Read(fixture::kMainRiver, "0");
    planned->Disp();
    EXPECT_EQ(PlanViewer::Step::AtEnd, planned->StepDown());

    // More than 1 km above the last section, or below the first: no target, state kept.
    // "1,100" is 1100 km, not 1.
    for (const char* distance : {"11.1", "-0.5", "1,100"}) {
        planned->Read(fixture::kMainRiver, distance);
        EXPECT_FALSE(planned->HasTarget()) << distance;
    }
    EXPECT_EQ(6, planned->view.PlanSectionCount());
    // A quote in the river name is only a name.
    planned->Read("青葉川' OR 'a' = 'a", "5");
    EXPECT_FALSE(planned->HasTarget());
}

// Stored as singles, 9.6 lies a hair above the 9.6 asked for and 9.4 a hair below: the view
// centres on the section asked for and steps away from it, both ways.
TEST_F(PlanViews, DistancesAFloatCannotHoldAreTheirOwnPlaces)
{
    for (const auto& [from, to] : {std::pair{9.5f, 9.6f}, std::pair{9.0f, 9.4f}})
        work->execute("UPDATE 河川マスターテーブル SET 距離標 = ? WHERE 支流名 = ? AND 距離標 = ? AND 情報管理フラグ = 2",
                      {to, fixture::kMainRiver, from});
    planned->Read(fixture::kMainRiver, "9.6");
    ASSERT_TRUE(planned->HasTarget());
    EXPECT_FLOAT_EQ(9.6f, float(planned->view.PlanSectionList[planned->view.PlanTargetIndex].Kyori));
    planned->Disp();
    EXPECT_EQ(PlanViewer::Step::Moved, planned->StepUp());
    EXPECT_EQ("10", planned->shownDistance);

    struct Step {
        bool up;
        const char* to;
    };
    planned->Read(fixture::kMainRiver, "9.6");
    planned->Disp();
    for (const Step& s : {Step{false, "9.4"}, Step{false, "8.5"}, Step{true, "9.4"}, Step{true, "9.6"}}) {
        EXPECT_EQ(PlanViewer::Step::Moved, s.up ? planned->StepUp() : planned->StepDown()) << s.to;
        EXPECT_EQ(s.to, planned->shownDistance);
        EXPECT_FLOAT_EQ(std::stof(s.to), float(planned->view.PlanSectionList[planned->view.PlanTargetIndex].Kyori)) << s.to;
    }
}

// A river surveyed every 100 m: 9.6 plus 0.1 is 9.7000004 as singles, a stored 9.7 is
// 9.6999998. The neighbour exactly 0.1 km away is listed, on either side.
TEST_F(PlanViews, ASectionExactlyATenthOfAKilometreAwayIsListed)
{
    for (const auto& [from, to] : {std::pair{9.5f, 9.6f}, std::pair{10.0f, 9.7f}})
        work->execute("UPDATE 河川マスターテーブル SET 距離標 = ? WHERE 支流名 = ? AND 距離標 = ? AND 情報管理フラグ = 2",
                      {to, fixture::kMainRiver, from});
    for (const auto& [at, neighbour] : {std::pair{"9.6", 9.7f}, std::pair{"9.7", 9.6f}}) {
        planned->Read(fixture::kMainRiver, at);
        ASSERT_TRUE(planned->HasTarget()) << at;
        const auto& list = planned->view.PlanSectionList;
        EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const plan::PlanSection& s) { return float(s.Kyori) == neighbour; }))
            << at;
    }
}

TEST_F(PlanViews, RefreshRereadsOpenViewsAndKeepsOneWhoseTargetIsGone)
{
    planned->refreshRiver = present->refreshRiver = fixture::kMainRiver;
    planned->refreshKyori = "5.0";
    present->refreshKyori = "20";
    present->picture.Add(surface::Text{}); // an old drawing
    int shownPlanned = 0, shownPresent = 0;
    planned->shown = [&] { ++shownPlanned; };
    present->shown = [&] { ++shownPresent; };
    HeiReDraw(0x400 | 0x800, *planned, *present);
    EXPECT_EQ(1, shownPlanned);
    EXPECT_EQ(0, shownPresent);
    EXPECT_EQ(1u, present->picture.items.size());
    EXPECT_FALSE(planned->picture.items.empty());
    HeiReDraw(0, *planned, *present);
    EXPECT_EQ(1, shownPlanned);
}
