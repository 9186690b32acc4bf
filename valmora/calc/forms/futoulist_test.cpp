/*
 * Runs the flow and velocity result lists, and then the forms around them, against a scratch copy
 * of a five-section fixture, which the tests may damage or delete. A test builds a list over a
 * grid, calls DocToView with the word that a folder's run ended, and reads the cells back as text.
 * Edits and saves follow only after a DocToView that returned true, since they work on the rows it
 * loaded. Scripted messages stand in for the boxes, so a test can also tell a silent refusal from
 * one with a warning.
 */
#include "valmora/calc/forms/futoulist.h"

#include "valmora/calc/forms/FormKekkaFutou.h"

#include "shared/widgets/MSFlexGrid.h"
#include "shared/common/basString2.h"
#include "platform/text/cp932.h"
#include "platform/msg/testing/msg_script.h"

#include "shared/testing/testapp.h"
#include "platform/testing/scratch.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {



// Only text closed by CR LF counts as a line: "a", CR LF, "b" gives just "a". A file that ends in
// CR LF therefore yields no empty last entry, and the sizes checked below are true line counts.
std::vector<std::string> linesOf(const fs::path& p)
{
    std::vector<std::string> lines;
    std::string all = testapp::ReadFile(p);
    for (std::size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(all.substr(at, end - at));
    return lines;
}

// A string of blanks comes out empty: the first search finds nothing, so the whole text is erased,
// and the second result plus one wraps to 0, which is a valid position in an empty string.
std::string trimmed(std::string t)
{
    t.erase(0, t.find_first_not_of(' '));
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
}

// A copy of the five-section result fixture (sections 0.0 to 0.8 km of one river).
class FlowListTest : public ::testing::Test {
protected:
    // VALMORA_SOURCE_DIR must be set in the environment, because the fixtures are found from it.
    // Each test gets its own copies, so saving or removing a file never reaches the source tree.
    void SetUp() override
    {
        dir = scratch.path();
        for (const char* f : {"data7311.dat", "data7312.dat", "data7313.dat"})
            fs::copy_file(fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures/calc/flowresult" / f, dir / f);
        paths = FutouResultPathsIn(dir.string());
    }
    std::string cell(int row, int col) const { return trimmed(grid.TextMatrix(row, col)); }
    // The owner's word that the run of the folder's results ended (no batch named it).
    runoutcome::Ended word(const fs::path& folder) const { return *runoutcome::Flow((folder / "simulate").string(), folder.string()).ended; }
    runoutcome::Ended word() const { return word(dir); }

    testsupport::ScratchDir scratch{"flowlist"};
    fs::path dir;
    FutouResultPaths paths;
    // Declared before the grid because members are built in declaration order, and Qt needs the
    // application object before any widget.
    QApplication& application = testapp::Application();
    MSFlexGrid grid;
};

TEST_F(FlowListTest, ListsEverySectionWithTheColumnsOfTheThreeFiles)
{
    msg::ScriptedMessages boxes;
    KekkaFutou2List list(grid);
    ASSERT_TRUE(list.DocToView(word(), paths, SectionKind::Planned));
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_EQ(grid.Cols(), 19);
    // One heading row and five sections. In the row compared below, the level 9.200 of column 6
    // plus the 0.041 of column 12 gives the 9.241 of column 14.
    ASSERT_EQ(grid.Rows(), 6);
    EXPECT_EQ(grid.TextMatrix(0, 11), "曲率半径(m)");
    EXPECT_EQ(grid.TextMatrix(0, 18), "フルード数");
    EXPECT_EQ(trimmed(list.Title), "ケース01 計画断面 不等流計算 テスト");
    const std::vector<std::string> row2 = {"S1",     "0.200",  "10.600", "11.900", "12.000", "1.000", "9.200",
                                           "3.100",  "6.600",  "6.100",  "100.000", "500.000", "0.041", "0.000",
                                           "9.241",  "500.000", "250.000", "2.000",  "0.950"};
    for (int c = 0; c < 19; ++c)
        EXPECT_EQ(cell(2, c), row2[std::size_t(c)]) << "column " << c;
    // The Froude number of data7312 replaces the rounder one of data7311.
    EXPECT_EQ(cell(3, 18), "0.950");
    EXPECT_EQ(cell(4, 18), "0.949");
}

// The word of another folder's run lists nothing of these results.
TEST_F(FlowListTest, NothingIsListedWithoutTheWordForTheResults)
{
    // The word is taken from a folder with a data7311.dat of its own, while the paths still name
    // the complete fixture. The files are readable, so only the mismatch between word and paths
    // can cause the refusal.
    const fs::path other = dir / "other";
    fs::create_directories(other);
    std::ofstream(other / "data7311.dat") << "results\r\n";
    msg::ScriptedMessages boxes;
    KekkaFutou2List list(grid);
    EXPECT_FALSE(list.DocToView(word(other), paths, SectionKind::Planned));
    EXPECT_TRUE(list.Rows.empty());
    // The heading row remains even when nothing is listed.
    EXPECT_EQ(grid.Rows(), 1);
    MSFlexGrid velocityGrid;
    KekkaFutou3List velocities(velocityGrid);
    EXPECT_FALSE(velocities.DocToView(word(other), paths.data7313));
    EXPECT_TRUE(velocities.Rows.empty());
    EXPECT_EQ(velocityGrid.Rows(), 1);
    // A missing word is refused silently, unlike a missing file or a failed reader, which show a
    // box.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FlowListTest, FroudeNumbersFromTheMarkUpAreRed)
{
    KekkaFutou2List list(grid);
    ASSERT_TRUE(list.DocToView(word(), paths, SectionKind::Planned));
    const struct {
        int row;
        const char* froude;
        bool red;
    } cases[] = {{1, "0.400", false}, {2, "0.950", true}, {3, "0.950", true}, {4, "0.949", false}, {5, "1.200", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(cell(c.row, 18), c.froude);
        EXPECT_EQ(grid.CellForeColor(c.row, 18) == QColor(255, 0, 0), c.red) << "row " << c.row;
    }
}

// The cases run in order on one list, so each starts from the edits before it. The calculated
// level is the level plus the larger of bend and sandbar: in row 2, a sandbar of 0.1 beats the
// bend of 0.041 and later 0.082, giving 9.300 both times, and clearing it brings back 9.200 +
// 0.082 = 9.282.
TEST_F(FlowListTest, EditingRadiusOrSandbarRecomputesBendAndLevel)
{
    // Superelevation B v^2 / (2 g r) by hand: 100 * 2^2 / (2 * 9.80665 * 500) = 0.04079 m.
    const struct {
        int row, col;
        double value;
        const char* bend;
        const char* level;
    } cases[] = {
        {2, FutouCol::Radius, 500, "0.041", "9.241"},  // level 9.200 + bend
        {2, FutouCol::Sandbar, 0.1, "0.041", "9.300"}, // the sandbar is higher
        {2, FutouCol::Radius, 250, "0.082", "9.300"},  // 100 * 4 / (2 * 9.80665 * 250), below the sandbar
        {2, FutouCol::Sandbar, 0, "0.082", "9.282"},
        {5, FutouCol::Radius, 400, "0.170", "10.070"}, // 90 * 3.85^2 / (2 * 9.80665 * 400) = 0.1701
        {1, FutouCol::Radius, 0, "0.000", "9.000"},    // straight: no superelevation
        {1, FutouCol::Sandbar, 0.25, "0.000", "9.250"},
    };
    KekkaFutou2List list(grid);
    ASSERT_TRUE(list.DocToView(word(), paths, SectionKind::Planned));
    for (const auto& c : cases) {
        ASSERT_TRUE(list.Edit(c.row, c.col, c.value));
        EXPECT_EQ(cell(c.row, FutouCol::Bend), c.bend) << c.row << "/" << c.col << "=" << c.value;
        EXPECT_EQ(cell(c.row, FutouCol::CalcLevel), c.level) << c.row << "/" << c.col << "=" << c.value;
    }
    EXPECT_FALSE(list.Edit(2, FutouCol::Level, 1.0)) << "only radius and sandbar are edited";
}

TEST_F(FlowListTest, SaveRewritesBothFilesInTheirLayouts)
{
    // Both snapshots must be read before Save, which rewrites files in the same folder.
    const auto before7311 = linesOf(dir / "data7311.dat");
    const auto before7313 = testapp::ReadFile(dir / "data7313.dat");
    KekkaFutou2List list(grid);
    ASSERT_TRUE(list.DocToView(word(), paths, SectionKind::Planned));
    ASSERT_TRUE(list.Edit(2, FutouCol::Radius, 250));
    ASSERT_TRUE(list.Edit(2, FutouCol::Sandbar, 0.1));
    ASSERT_EQ(list.Save(paths), 0);

    const auto after7311 = linesOf(dir / "data7311.dat");
    const auto after7312 = linesOf(dir / "data7312.dat");
    ASSERT_EQ(after7311.size(), 6u);
    EXPECT_EQ(after7311[0], before7311[0]);
    for (std::size_t i = 1; i < after7311.size(); ++i) {
        EXPECT_EQ(after7311[i].size(), 144u); // the energy level column is not kept
        if (i != 2) {
            // Untouched sections must keep their first 144 bytes exactly, so a save may not
            // reformat what was not edited.
            EXPECT_EQ(after7311[i], before7311[i].substr(0, 144));
        }
    }
    // The edited part is three fields of ten bytes from offset 74: bend, sandbar and calculated
    // level. With the 74 bytes before and the 40 from offset 104, the line is 144 bytes again. The
    // level is 9.200 + 0.100, as the sandbar exceeds the bend.
    EXPECT_EQ(after7311[2], before7311[2].substr(0, 74) + "     0.082     0.100     9.300" + before7311[2].substr(104, 40));
    // The radius is kept in data7312, not beside the bend it produces, so one edit touches both
    // files.
    EXPECT_EQ(after7312[2].substr(39, 10), "   250.000");
    EXPECT_EQ(after7312[2].size(), 59u);
    // The width of 19 counts CP932 bytes, not characters: the three characters of the name take 6,
    // which leaves 13 blanks.
    EXPECT_EQ(cp932::toUtf8(after7312[2].substr(0, 19)), basString2::PadLeftAnsi("鳴瀬川", 19));
    EXPECT_EQ(testapp::ReadFile(dir / "data7313.dat"), before7313);

    // A second list on a new grid shows that the saved files can be read back, not just that their
    // bytes look right.
    MSFlexGrid again;
    KekkaFutou2List reread(again);
    ASSERT_TRUE(reread.DocToView(word(), paths, SectionKind::Planned));
    EXPECT_EQ(trimmed(again.TextMatrix(2, FutouCol::CalcLevel)), "9.300");
    EXPECT_EQ(trimmed(again.TextMatrix(2, FutouCol::Radius)), "250.000");
}

TEST_F(FlowListTest, AnOlderRunWithoutData7313WarnsAndLeavesTheBedColumnsEmpty)
{
    fs::remove(dir / "data7313.dat");
    msg::ScriptedMessages boxes;
    KekkaFutou2List list(grid);
    // The flow list still opens without this file: only the columns it feeds stay blank, and the
    // level in the same row is there.
    ASSERT_TRUE(list.DocToView(word(), paths, SectionKind::Planned));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt, "計算結果が Ver.3.1 以前の形式です。不等流計算を実行し直してください。");
    EXPECT_EQ(grid.Rows(), 6);
    EXPECT_EQ(cell(3, FutouCol::MeanBed), "");
    EXPECT_EQ(cell(3, FutouCol::Level), "9.500");
}

// A list cut short by a reader's failure would save its files cut short: after the boxes of
// each reader that failed, nothing is listed and the form does not open.
TEST_F(FlowListTest, AFieldThatIsNoNumberStopsItsReaderAndNothingIsListed)
{
    auto lines = linesOf(dir / "data7311.dat");
    // The damage is in the third section, so intact lines stand before and after it; a reader that
    // kept the earlier ones would leave rows behind.
    lines[3].replace(54, 10, "   ***.**");
    std::ofstream out(dir / "data7311.dat", std::ios::binary | std::ios::trunc);
    for (const auto& l : lines)
        out << l << "\r\n";
    // Closed before the list reads the file, or the last lines might still sit in the stream's
    // buffer.
    out.close();
    msg::ScriptedMessages boxes;
    KekkaFutou2List list(grid);
    EXPECT_FALSE(list.DocToView(word(), paths, SectionKind::Planned));
    ASSERT_GE(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].prompt.find("ErrorHandler_Data7311Dat_Seek"), std::string::npos);
    EXPECT_TRUE(list.Rows.empty());
    EXPECT_EQ(grid.Rows(), 1);

    FormKekkaFutou2 form(nullptr);
    EXPECT_FALSE(form.DocToView(nullptr, word(), paths, SectionKind::Planned));

    // The velocity list of a run without data7313.dat has nothing to list.
    fs::remove(dir / "data7313.dat");
    // The same missing file that only blanks columns in the flow list closes this one, since it is
    // the velocity list's sole source.
    MSFlexGrid velocityGrid;
    KekkaFutou3List velocities(velocityGrid);
    EXPECT_FALSE(velocities.DocToView(word(), paths.data7313));
    EXPECT_EQ(boxes.last().prompt, "計算結果が Ver.3.1 以前の形式です。不等流計算を実行し直してください。");
}

TEST_F(FlowListTest, VelocityListAndCsvOfTheFlowList)
{
    KekkaFutou3List velocities(grid);
    ASSERT_TRUE(velocities.DocToView(word(), paths.data7313));
    ASSERT_EQ(grid.Cols(), 6);
    ASSERT_EQ(grid.Rows(), 6);
    EXPECT_EQ(grid.TextMatrix(0, 2), "流速<左岸堤防法面>(m/s)");
    EXPECT_EQ(cell(4, 0), "S2");
    EXPECT_EQ(cell(4, 5), "1.500");

    MSFlexGrid flowGrid;
    KekkaFutou2List list(flowGrid);
    ASSERT_TRUE(list.DocToView(word(), paths, SectionKind::Planned));
    ASSERT_EQ(list.Grid.SerializeOutCSV((dir / "list.csv").string()), 0);
    const auto csv = linesOf(dir / "list.csv");
    ASSERT_EQ(csv.size(), 6u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(cp932::toUtf8(csv[0]).rfind("ｾｸﾞﾒﾝﾄ,距離標(km),計画高水位(m),", 0), 0u);
    EXPECT_EQ(csv[2], "S1,0.200,10.600,11.900,12.000,1.000,9.200,3.100,6.600,6.100,100.000,500.000,0.041,0.000,9.241,"
                      "500.000,250.000,2.000,0.950");
}

TEST_F(FlowListTest, FormsShowTheTitleAndTheirButtons)
{
    FormKekkaFutou2 flow(nullptr);
    ASSERT_TRUE(flow.DocToView(nullptr, word(), paths, SectionKind::Planned));
    EXPECT_EQ(flow.windowTitle().toStdString(), "不等流計算結果リスト");
    EXPECT_EQ(flow.Label1->text().trimmed().toStdString(), "ケース01 計画断面 不等流計算 テスト");
    EXPECT_EQ(flow.MSFlexGrid1->Rows(), 6);
    // isHidden tells whether a button was hidden on purpose. isVisible would be false for both
    // forms, because neither has been shown.
    EXPECT_FALSE(flow.cmdSave->isHidden());

    FormKekkaFutou3 velocities(nullptr);
    ASSERT_TRUE(velocities.DocToView(nullptr, word(), paths.data7313));
    EXPECT_EQ(velocities.windowTitle().toStdString(), "断面流速リスト");
    EXPECT_TRUE(velocities.cmdSave->isHidden());
    EXPECT_EQ(velocities.MSFlexGrid1->Cols(), 6);
    EXPECT_EQ(velocities.cmdCancel->text().toStdString(), "閉じる");

    // CSV 形式出力 asks for a CSV file and writes the shown list there.
    msg::ScriptedMessages boxes;
    // The answer is queued before the click, because the file box is asked for and answered inside
    // it. The single box counted below also shows that a successful export adds no message.
    boxes.type((dir / "shown.csv").string());
    flow.cmdCSV->click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().filter, "ﾌｧｲﾙ(*.csv)");
    EXPECT_EQ(linesOf(dir / "shown.csv").size(), 6u);
}

} // namespace
