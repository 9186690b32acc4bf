#include "valmora/interp/rules/testing/interptest.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/interp/rules/shisui.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace shisui;
using interptest::ExpectXY;

namespace {

class Shisui : public interptest::InterpDbs {
protected:
    int setting(int id)
    {
        return work->scalar("SELECT 左岸死水域設定 FROM 計画河道断面テーブル WHERE レコード情報 = ?", {id}).toInt();
    }
};

// A plan view of sections straight across at the given distances, with each section's left
// bank setting.
plan::PlanView StraightView(const std::vector<double>& kms, const std::function<int(double)>& leftSetting)
{
    plan::PlanView view;
    for (double km : kms) {
        plan::PlanSection s;
        s.Kyori = float(km);
        s.LeftPileX = 0, s.LeftPileY = km, s.RightPileX = 0.3, s.RightPileY = km;
        s.LeftShisui = leftSetting(km);
        view.PlanSectionList.push_back(s);
    }
    plan::FitPlanTransform(view, 3000, 3000);
    plan::ConvertPlanSections(view);
    return view;
}

} // namespace

TEST(ShisuiBend, GradesOnlyBendsTowardsTheBanksSide)
{
    struct Case {
        const char* name;
        XY c;
        char bank;
        int grade;
    };
    // From (0, 0) through (0, 1): the third point turns the line by the given angle.
    auto turn = [](double degrees) {
        const double r = degrees * 3.14159265358979 / 180;
        return XY{-std::sin(r), 1 + std::cos(r)};
    };
    const Case cases[] = {
        {"straight", {0, 2}, 'L', 0},     {"4 degrees", turn(4), 'L', 0},  {"10 degrees", turn(10), 'L', 1},
        {"30 degrees", turn(30), 'L', 2}, {"wrong side for left", turn(-30), 'L', 0},
        {"right bank", turn(-30), 'R', 2}, {"wrong side for right", turn(30), 'R', 0},
        {"repeated pile", {0, 1}, 'L', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.grade, ChkKyusyuku({0, 0}, {0, 1}, c.c, c.bank));
    }
}

TEST_F(Shisui, SearchListsTheBendAndSkipsRunsBrokenByMissingPiles)
{
    bentReach();
    // A Null pile would read as 0,0 and make a bend at 0.4 km; the run starts after it.
    planned(11, "欠川", 0.0f, 200, {1.0, 0.0, 1.3, 0.0}, 10);
    planned(12, "欠川", 0.2f, 200, {nullptr, nullptr, 1.3, 0.2}, 10);
    planned(13, "欠川", 0.4f, 200, {1.0, 0.4, 1.3, 0.4}, 10);
    planned(14, "欠川", 0.6f, 200, {1.0, 0.6, 1.3, 0.6}, 10);
    ASSERT_TRUE(SearchKyusyukuKyukaku(*work, *index, SectionKind::Planned));
    const std::vector<std::string> expected = {
        "曲川                  0.40   左岸     拡     ×",
        "曲川                  0.40   左岸     縮     ×",
    };
    EXPECT_EQ(expected, ListLines(*index));
    EXPECT_EQ(1, index->scalar("SELECT レコード番号 FROM 急拡急縮地点テーブル WHERE 急拡縮 = 'S'").toInt());

    // No coordinate rows: the table is emptied, so the list comes back empty.
    work->execute("DELETE FROM 計画河道断面テーブル");
    EXPECT_FALSE(SearchKyusyukuKyukaku(*work, *index, SectionKind::Planned));
    EXPECT_TRUE(ListLines(*index).empty());
}

TEST_F(Shisui, SwitchingSetsOrClearsTheBitOnTheStoredValue)
{
    bentReach();
    ASSERT_TRUE(SearchKyusyukuKyukaku(*work, *index, SectionKind::Planned));
    const auto contraction = PointAt(*index, 1);
    ASSERT_TRUE(contraction);
    EXPECT_EQ("曲川", contraction->river);
    EXPECT_DOUBLE_EQ(0.4, contraction->kyori);
    EXPECT_EQ('S', contraction->kind);
    EXPECT_FALSE(PointAt(*index, 7));

    ChangeShisuiValue(ws, *work, *index, SectionKind::Planned, *contraction, true);
    EXPECT_EQ(1, setting(3));
    EXPECT_EQ("曲川                  0.40   左岸     縮     ○", ListLines(*index).at(1));
    EXPECT_EQ(-1, index->scalar("SELECT 死水域 FROM 急拡急縮地点テーブル WHERE 急拡縮 = 'S'").toInt());
    // A stale choice neither doubles a bit nor takes away one that is not set.
    ChangeShisuiValue(ws, *work, *index, SectionKind::Planned, *contraction, true);
    EXPECT_EQ(1, setting(3));
    auto expansion = *PointAt(*index, 0);
    ChangeShisuiValue(ws, *work, *index, SectionKind::Planned, expansion, false);
    EXPECT_EQ(1, setting(3));
    ChangeShisuiValue(ws, *work, *index, SectionKind::Planned, expansion, true);
    EXPECT_EQ(3, setting(3));
    ChangeShisuiValue(ws, *work, *index, SectionKind::Planned, *contraction, false);
    EXPECT_EQ(2, setting(3));
    EXPECT_EQ(0, setting(2)); // only the point's own section

    // The section's setting and the point's mark are one change: when the mark cannot be
    // written, the setting stays as it was.
    index->execute("ALTER TABLE 急拡急縮地点テーブル RENAME COLUMN 死水域 TO 死水域なし");
    EXPECT_THROW(ChangeShisuiValue(ws, *work, *index, SectionKind::Planned, *contraction, true), jet::Error);
    EXPECT_EQ(2, setting(3));
}

TEST_F(Shisui, LoadsThePointItsNeighbourAndTheFollowingSections)
{
    bentReach();
    const auto k = App_GetCheckDanmen(*work, SectionKind::Planned, "曲川", 0.4f, 'K');
    ASSERT_EQ(LoadStatus::Loaded, k.status);
    EXPECT_NEAR(0.6, k.geom.Neighbour.Kyori, 1e-6);
    EXPECT_NEAR(-0.1, k.geom.Neighbour.LeftPileX, 1e-6);
    ASSERT_EQ(2u, k.geom.NextSections.size());
    EXPECT_NEAR(0.2, k.geom.NextSections[0].Kyori, 1e-6);
    const auto s = App_GetCheckDanmen(*work, SectionKind::Planned, "曲川", 0.4f, 'S');
    ASSERT_EQ(LoadStatus::Loaded, s.status);
    EXPECT_EQ(3u, s.geom.NextSections.size());
    EXPECT_NEAR(0.6, s.geom.NextSections[0].Kyori, 1e-6);
    EXPECT_EQ(LoadStatus::NoNeighbours, App_GetCheckDanmen(*work, SectionKind::Planned, "曲川", 0.0, 'S').status);
    EXPECT_EQ(LoadStatus::NoPoint, App_GetCheckDanmen(*work, SectionKind::Planned, "曲川", 0.5, 'S').status);
    EXPECT_EQ(LoadStatus::NoPoint, App_GetCheckDanmen(*work, SectionKind::Present, "曲川", 0.4f, 'S').status); // the present kind
}

namespace {

// Four sections 0.1 km apart on a picture where 1 pile unit is 1 twip and y is flipped at
// 1000: the left bank comes down straight to 0.2 km, widens to (−50, 100) at 0.1 km and
// comes back to (40, 0) at 0.0 km; the right bank is straight at x 200.
plan::PlanView Widening()
{
    plan::PlanView view;
    const double left[][2] = {{40, 0}, {-50, 100}, {0, 200}, {0, 300}};
    for (int i = 0; i < 4; ++i) {
        plan::PlanSection s;
        s.Kyori = 0.1 * i;
        s.LeftPileX = left[i][0], s.LeftPileY = left[i][1], s.RightPileX = 200, s.RightPileY = 100.0 * i;
        view.PlanSectionList.push_back(s);
    }
    view.transform = {1, 0, 0, 1000, 1000};
    plan::ConvertPlanSections(view);
    return view;
}

ShisuiSection Pile(const plan::PlanSection& s)
{
    return {*s.LeftPileX, *s.LeftPileY, *s.RightPileX, *s.RightPileY, s.Kyori};
}

} // namespace

TEST(ShisuiZone, OutlineRayAndCut)
{
    plan::PlanView view = Widening();
    const auto& l = view.PlanSectionList;
    // Expansion at 0.2 km: the upstream bank line, turned 5°, meets the bank between 0.1
    // and 0.0 km at t = 140 / (0.9 − tan 5°) below the point.
    const ShisuiGeom k{Pile(l[3]), Pile(l[2]), {Pile(l[1]), Pile(l[0])}};
    const auto crossing = CheckCrossing(ToPicture(k, view.transform), 'L', 'K');
    ASSERT_TRUE(crossing);
    EXPECT_EQ(1, crossing->g);
    const double t = 140 / (0.9 - std::tan(5 * 3.14159 / 180));
    ExpectXY({t * std::tan(5 * 3.14159 / 180), 800 + t}, crossing->C, 0.01);

    surface::DisplayList out;
    DrawShisuiZone(view, 2, 'L', 'K', k, out);
    auto zones = out.Of<surface::Polyline>();
    ASSERT_EQ(1u, zones.size());
    ASSERT_EQ(4u, zones[0].points.size()); // point → C → bank pile at 0.1 km → point
    EXPECT_EQ((surface::Point{-50, 900}), zones[0].points[2]);
    EXPECT_EQ(surface::Rgb(255, 0, 0), zones[0].pen.colour);

    // With 0.0 km not shown, the zone is cut at the last shown section (0.1 km, y 900).
    plan::PlanView cut = view;
    cut.PlanSectionList.erase(cut.PlanSectionList.begin());
    out.Clear();
    DrawShisuiZone(cut, 1, 'L', 'K', k, out);
    zones = out.Of<surface::Polyline>();
    ASSERT_EQ(1u, zones.size());
    ExpectXY({100 * std::tan(5 * 3.14159 / 180), 900}, {zones[0].points[1].x, zones[0].points[1].y}, 0.01);
    EXPECT_EQ((surface::Point{-50, 900}), zones[0].points[2]);

    // Contraction at 0.2 km with a single section above: nothing to cross, so the dotted
    // ray, 25° clockwise from the line from the 0.1 km pile through the point.
    const ShisuiGeom s{Pile(l[1]), Pile(l[2]), {Pile(l[3])}};
    out.Clear();
    DrawShisuiZone(view, 2, 'L', 'S', s, out);
    const auto rays = out.Of<surface::Line>();
    ASSERT_EQ(1u, rays.size());
    EXPECT_EQ(surface::LineStyle::Dot, rays[0].pen.style);
    ExpectXY({50 * std::cos(25 * 3.14159265 / 180) + 100 * std::sin(25 * 3.14159265 / 180),
              800 + 50 * std::sin(25 * 3.14159265 / 180) - 100 * std::cos(25 * 3.14159265 / 180)},
             {rays[0].to.x, rays[0].to.y});
}

TEST_F(Shisui, AZoneThatCannotBeLoadedIsSkippedAndTheDrawingGoesOn)
{
    bentReach();
    // 0.3 km is not in the database.
    const plan::PlanView view = StraightView({0.2, 0.3, 0.4, 0.6}, [](double) { return 3; });
    surface::DisplayList out;
    msg::ScriptedMessages boxes;
    HeiZhyDrawWithZones(view, *work, SectionKind::Planned, "曲川", out);
    EXPECT_EQ(4u, out.Of<surface::Text>().size()); // every section labelled
    // 0.4 km has both zones: its contraction ray and its expansion drawing.
    EXPECT_GE(out.Of<surface::Line>().size() + out.Of<surface::Polyline>().size(), 4u + 6u + 2u);
    EXPECT_TRUE(boxes.shown().empty()); // a section missing from the database is passed over silently
}

TEST_F(Shisui, AZoneWithoutItsBoundingSectionsIsToldOnceAfterTheDrawing)
{
    bentReach();
    struct Case {
        std::vector<double> kms; // 0.0 is the lowest section of the river, 1.0 the highest
        int setting;             // of the middle section
    };
    for (const Case& c : {Case{{-0.2, 0.0, 0.2}, 1}, Case{{0.8, 1.0, 1.2}, 2}, Case{{-0.2, 0.0, 0.2}, 3}}) {
        SCOPED_TRACE(c.setting);
        const plan::PlanView view = StraightView(c.kms, [&](double km) { return km == c.kms[1] ? c.setting : 0; });
        surface::DisplayList out;
        msg::ScriptedMessages boxes;
        HeiZhyDrawWithZones(view, *work, SectionKind::Planned, "曲川", out);
        EXPECT_EQ(3u, out.Of<surface::Text>().size()); // the other sections are still drawn
        ASSERT_EQ(1u, boxes.shown().size());
        EXPECT_EQ("死水域補正の対象となる断面がありません。", boxes.last().prompt);
        EXPECT_EQ("  ", boxes.last().title);
        EXPECT_EQ(msg::Exclamation, boxes.last().style);
    }
}
