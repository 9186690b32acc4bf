#include "valmora/calc/document/casefiles.h"
#include "platform/text/cp932.h"
#include "valmora/interp/rules/testing/interptest.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/interp/rules/shisuiset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

class ShisuiViews : public interptest::InterpDbs {
protected:
    std::optional<SectionKind> kind = SectionKind::Planned;
    FormShisuiListRules list{ws, [this]() -> jet::Database& { return *work; }, [this]() -> jet::Database& { return *index; },
                             [this] { return kind; }};
    FormShisuiSetRules view{list};

    int leftSetting(int id)
    {
        return work->scalar("SELECT 左岸死水域設定 FROM 計画河道断面テーブル WHERE レコード情報 = ?", {id}).toInt();
    }
};

shisui::ChosenPoint Point(const char* river, double km, char bank, char kind, bool on = false)
{
    return {river, km, bank, kind, on};
}

} // namespace

// The chain from the menu to the calculation's input: search, choice, switch, case save.
TEST_F(ShisuiViews, SwitchingAContractionOnReachesTheOutputTableAndTheSectionFile)
{
    bentReach();
    work->execute("INSERT INTO 支流条件テーブル (支流河川名) VALUES ('曲川')");
    casefiles::CaseFiles files(*work, dir.string());
    std::filesystem::create_directories(dir / "河道データ" / "data_01");
    const auto sectionFile = [&] {
        msg::ScriptedMessages quiet;
        EXPECT_TRUE(files.Put712WithCase(1, nullptr, SectionKind::Planned));
        return testsupport::ReadFile(dir / "河道データ" / "data_01" / "data712.dat");
    };
    const std::string before = sectionFile();

    msg::ScriptedMessages boxes;
    ASSERT_TRUE(list.Search());
    ASSERT_EQ(2u, list.lines.size());
    EXPECT_NE(std::string::npos, list.lines[0].find("拡"));
    EXPECT_NE(std::string::npos, list.lines[1].find("縮"));
    EXPECT_EQ(0, index->scalar("SELECT レコード番号 FROM 急拡急縮地点テーブル WHERE 急拡縮 = 'K'").toInt());
    EXPECT_EQ(1, index->scalar("SELECT レコード番号 FROM 急拡急縮地点テーブル WHERE 急拡縮 = 'S'").toInt());

    ASSERT_EQ(FormShisuiListRules::Choice::Chosen, list.Select(1));
    ASSERT_TRUE(view.Display(*list.Chosen()));
    EXPECT_TRUE(view.options.upstreamSide);
    EXPECT_FALSE(view.options.downstreamSide);
    EXPECT_TRUE(view.options.upstreamNoDeadZone); // 死水域にしない
    EXPECT_FALSE(view.Apply(false)); // unchanged: nothing happens
    EXPECT_EQ(0, leftSetting(3));
    ASSERT_TRUE(view.Apply(true));
    EXPECT_EQ(1, leftSetting(3));
    EXPECT_EQ("曲川                  0.40   左岸     縮     ○", list.lines[1]);
    EXPECT_TRUE(boxes.shown().empty());

    // The next save: the output table and the section file that RUVANE.INP names carry it;
    // the file differs from the one before in that one figure only.
    const std::string after = sectionFile();
    EXPECT_EQ(1, work->scalar("SELECT 左岸死水域設定 FROM 計画河道断面出力テーブル WHERE レコード情報 = 3").toInt());
    ASSERT_EQ(before.size(), after.size());
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i])
            changed.push_back(i);
    ASSERT_EQ(1u, changed.size());
    EXPECT_EQ('0', before[changed[0]]);
    EXPECT_EQ('1', after[changed[0]]);
    // In the 0.4 km section's block.
    const std::size_t header = after.rfind(cp932::fromUtf8("曲川"), changed[0]);
    ASSERT_NE(std::string::npos, header);
    EXPECT_NE(std::string::npos, after.substr(header, 40).find("0.400"));
}

// A straight river 直川 whose left piles stand on x = 0 and right piles on x = 0.3, one
// section every 0.2 km from 0 (km as y): each neighbour's pile is straight above or below.
TEST_F(ShisuiViews, TheRayContinuesTheNeighboursBankLineTurnedByTheZonesAngle)
{
    for (int i = 0; i < 3; ++i)
        planned(i + 1, "直川", 0.2f * float(i), 200, {0.0, 0.2 * i, 0.3, 0.2 * i}, 10);
    struct Case {
        char bank, kind;
        double dx, dy; // from the pile, picture units (y down)
    };
    const Case cases[] = {
        {'L', 'K', 87, 996}, {'L', 'S', 438, -899}, {'R', 'K', -87, 996}, {'R', 'S', -438, -899}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.bank) + c.kind);
        ASSERT_TRUE(view.Display(Point("直川", 0.2, c.bank, c.kind)));
        const surface::Point p = c.bank == 'L' ? surface::Point{view.Point.PicLeftX, view.Point.PicLeftY}
                                               : surface::Point{view.Point.PicRightX, view.Point.PicRightY};
        const auto end = view.RayEnd();
        ASSERT_TRUE(end);
        EXPECT_NEAR(c.dx, end->x - p.x, 1.01);
        EXPECT_NEAR(c.dy, end->y - p.y, 1.01);
        const auto circles = view.picture.Of<surface::Circle>();
        ASSERT_EQ(1u, circles.size());
        EXPECT_EQ(surface::Rgb(255, 0, 0), circles[0].pen.colour);
        EXPECT_DOUBLE_EQ(100, circles[0].radius);
    }
    // Y decides the scale (0.4 km high, 0.3 wide): 90 % of the picture's height.
    EXPECT_NEAR(0.4 / (FormShisuiSetRules::kPicHeight * 0.9), view.ShisuiSetScale, 1e-12);
    EXPECT_EQ("直川", view.shownRiver);
    EXPECT_EQ("0.2", view.shownDistance);
    EXPECT_EQ("右岸", view.shownBank);
}

TEST_F(ShisuiViews, FiveSectionsEachSideJoinedAcrossThePointWithCutLabels)
{
    // Ten sections, 3 above 12.345 km and 7 below, laid out much wider than high.
    const double kms[] = {11.0, 11.2, 11.4, 11.6, 11.8, 12.0, 12.2, 12.345, 12.6, 12.8, 13.0};
    for (int i = 0; i < 11; ++i)
        planned(i + 1, "幅川", float(kms[i]), 200, {kms[i] * 10, 0.0, kms[i] * 10, 0.5}, 10);
    ASSERT_TRUE(view.Display(Point("幅川", 12.345, 'L', 'K', true)));
    EXPECT_EQ(3u, view.JyoryuList.size());
    EXPECT_EQ(5u, view.KaryuList.size());
    EXPECT_NEAR(13.0, view.JyoryuList.front().Kyori, 1e-5); // farthest first
    EXPECT_NEAR(12.2, view.KaryuList.front().Kyori, 1e-5);  // nearest first
    const auto lines = view.picture.Of<surface::Line>();
    // Nine sections, eight pairs of bank lines, the ray.
    EXPECT_EQ(9u + 16u + 1u, lines.size());
    std::vector<std::string> labels;
    for (const auto& t : view.picture.Of<surface::Text>())
        labels.push_back(t.text);
    EXPECT_EQ((std::vector<std::string>{"13", "12.8", "12.6", "12.34", "12.2", "12", "11.8", "11.6", "11.4"}), labels);
    EXPECT_DOUBLE_EQ((13.0 - 11.4) * 10 / (FormShisuiSetRules::kPicWidth * 0.9), view.ShisuiSetScale);
    EXPECT_TRUE(view.options.downstreamSide && view.options.downstreamDeadZone && !view.options.upstreamSide);
    // The point's own section is the wide one.
    int wide = 0;
    for (const auto& l : lines)
        wide += l.pen.width == 30;
    EXPECT_EQ(1, wide);
}

TEST_F(ShisuiViews, ALoneSectionIsCentredWithoutARayAndAMissingOneIsNotShown)
{
    planned(1, "単川", 1.0f, 200, {0.5, 1.0, 0.5, 1.0}, 10);
    ASSERT_TRUE(view.Display(Point("単川", 1.0, 'L', 'S')));
    EXPECT_FALSE(view.RayEnd());
    EXPECT_DOUBLE_EQ(FormShisuiSetRules::kPicWidth / 2, view.Point.PicLeftX);
    EXPECT_TRUE(view.picture.Of<surface::Circle>().empty());
    EXPECT_FALSE(view.Display(Point("単川", 2.0, 'L', 'S')));
}

TEST_F(ShisuiViews, ChoosingWarnsWithoutASelectionAndWhenTheSectionIsGone)
{
    bentReach();
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(list.Search());
    EXPECT_EQ(FormShisuiListRules::Choice::NoSelection, list.Select(-1));
    EXPECT_EQ(kShisuiNotChosenText, boxes.last().prompt);
    work->execute("DELETE FROM 計画河道断面テーブル WHERE レコード情報 = 3");
    EXPECT_EQ(FormShisuiListRules::Choice::NotFound, list.Select(0));
    EXPECT_EQ(kShisuiNoSectionText, boxes.last().prompt);

    // A search that finds no coordinate rows empties the list it had filled.
    work->execute("DELETE FROM 計画河道断面テーブル");
    EXPECT_FALSE(list.Search());
    EXPECT_TRUE(list.lines.empty());
}
