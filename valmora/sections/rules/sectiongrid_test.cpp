// The coordinate grid: read from the scratch copy, row edits and their checks, column
// changes in double, and 閉じる writing the grid order back in one transaction.
#include "valmora/sections/rules/sectiongrid.h"
#include "valmora/sections/rules/testing/sectionedits_testing.h"

#include "platform/msg/testing/msg_script.h"

#include <gtest/gtest.h>

using namespace sections;
using sectiontest::kRiver;

namespace {

class GridTest : public sectiontest::EditorTest {
protected:
    std::unique_ptr<CoordinateGrid> grid;

    void open(bool isPlanned = false)
    {
        addSection(9001, 1.0f, {{1, 0, 10}, {2, 10, 4}, {0, 20, 0}, {3, 30, 4}, {4, 40, 10}}, isPlanned);
        SectionEditor& editor = isPlanned ? *planned : *present;
        editor.Read(kRiver, "1.0", ReadFlag::Fresh);
        ASSERT_EQ(editor.Section().recordId, 9001);
        grid = std::make_unique<CoordinateGrid>(editor, [this]() -> jet::Database& { return *index; });
        grid->Open();
    }
    std::vector<std::string> column(int c) const
    {
        std::vector<std::string> out;
        for (int r = 0; r < grid->pointCount; ++r)
            out.push_back(grid->rows[std::size_t(r)][std::size_t(c)]);
        return out;
    }
};

} // namespace

TEST_F(GridTest, OpensOnTheScratchRowsAndClosesInGridOrder)
{
    msg::ScriptedMessages boxes;
    open();
    EXPECT_EQ(state.OpenViewFlags & 0x4000, 0x4000);
    ASSERT_EQ(grid->pointCount, 5);
    EXPECT_EQ(grid->rows.size(), 10u);
    EXPECT_EQ(grid->rows[1], (GridRow{"2", "10", "4", "0.031"}));
    EXPECT_TRUE(grid->rows[5][0].empty());
    EXPECT_FALSE(grid->changed);

    // Row 1 moves to 45 m: the grid keeps its place, not the order of 距離.
    grid->Select(1);
    EXPECT_EQ(grid->comboText, "2低水路開始");
    EXPECT_EQ(grid->distanceText, "10");
    grid->distanceText = "45";
    grid->comboText = "0不明";
    grid->Update();
    EXPECT_TRUE(grid->changed);
    EXPECT_EQ(grid->rows[1][0], "0");
    EXPECT_EQ(grid->rows[1][1], "45");
    // 挿入 on the last point appends a copy; the selection stays on the upper row.
    grid->Select(4);
    grid->Insert();
    EXPECT_EQ(grid->pointCount, 6);
    EXPECT_EQ(grid->rows[5], grid->rows[4]);
    EXPECT_EQ(grid->selRow, 4);
    // 削除 of row 0; no row is selected afterwards.
    grid->Select(0);
    grid->Delete();
    EXPECT_EQ(grid->selRow, -1);
    EXPECT_EQ(column(1), (std::vector<std::string>{"45", "20", "30", "40", "40"}));
    // A click below the points with no row selected clears the fields.
    grid->Select(7);
    EXPECT_TRUE(grid->distanceText.empty());

    ASSERT_TRUE(grid->Close());
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    EXPECT_EQ(state.OpenViewFlags & 0x4000, 0);
    const auto rows = scratchRows(9001);
    ASSERT_EQ(rows.size(), 5u);
    const double distances[] = {45, 20, 30, 40, 40};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i][4], double(i + 1));
        EXPECT_DOUBLE_EQ(rows[i][1], distances[i]);
    }
    // The editor shows the written rows and counts them as changed; 保存 takes them on.
    const OpenSection& s = present->Section();
    ASSERT_EQ(s.points.size(), 5u);
    EXPECT_DOUBLE_EQ(s.points[0].distance, 45);
    EXPECT_TRUE(s.pointsChanged);
    EXPECT_EQ(present->Save(), SaveResult::Saved);
    EXPECT_EQ(work->scalar("SELECT 距離 FROM 現況横断面図座標テーブル WHERE レコード情報 = 9001 AND 順序 = 1").toDouble(), 45);
}

TEST_F(GridTest, EditFieldChecks)
{
    struct Case {
        bool planned;
        const char *code, *distance, *height, *roughness;
        const char* message; // "" accepted
        bool tenBlanks;
    };
    const Case cases[] = {
        {false, "0不明", "1", "2", "0.2", "", false},
        {false, "0不明", "", "", "", "", false},
        {false, "0不明", "1", "2", "0.20001", "粗度係数 数値チェックエラー", true},
        {false, "0不明", "1", "2", "-0.01", "粗度係数 数値チェックエラー", true},
        {false, "", "", "", "", "座標を選択してください。", false},
        {false, "0不明", "1m", "2", "0.03", "距離 数値チェックエラー", false},
        {false, "0不明", "1", "x", "0.03", "高さ 数値チェックエラー", false},
        {false, "0不明", "1", "2", "n", "粗度係数 数値チェックエラー", false},
        {true, "0不明", "1", "2", "", "粗度係数 数値チェックエラー", true},
        {true, "0不明", "1m", "2", "0.03", "距離 数値チェックエラー", true},
        {true, "0不明", "1", "2", "0.2", "", false},
        {true, "0不明", "1", "2", "2", "粗度係数 数値チェックエラー", true},
        // Numbers a point's Single columns cannot hold.
        {false, "0不明", "1e99", "2", "0.03", "距離 数値チェックエラー", false},
        {true, "0不明", "1", "-1e39", "0.03", "高さ 数値チェックエラー", true},
        {true, "0不明", "1", "2", "1e99", "粗度係数 数値チェックエラー", true},
        // What the case save would refuse: a value its field writes as 0, a distance no
        // section has.
        {false, "0不明", "0.0004", "2", "0.03", "距離 数値桁数エラー (0 と書かれます)", false},
        {true, "0不明", "1", "-0.0004", "0.03", "高さ 数値桁数エラー (0 と書かれます)", true},
        {false, "0不明", "100001", "2", "0.03", "距離 数値有効範囲エラー", false},
        {false, "0不明", "0.001", "-0.001", "0", "", false},
    };
    addSection(9001, 1.0f, {{1, 0, 10}, {4, 40, 10}});
    addSection(9002, 1.0f, {{1, 0, 10}, {4, 40, 10}}, true);
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    planned->Read(kRiver, "1.0", ReadFlag::Fresh);
    for (const Case& c : cases) {
        msg::ScriptedMessages boxes;
        CoordinateGrid g(c.planned ? *planned : *present, [this]() -> jet::Database& { return *index; });
        g.comboText = c.code;
        g.distanceText = c.distance;
        g.heightText = c.height;
        g.roughnessText = c.roughness;
        EXPECT_EQ(g.Check(), !*c.message) << c.roughness << " " << c.distance;
        if (*c.message) {
            EXPECT_EQ(boxes.last().prompt, c.message);
            EXPECT_EQ(boxes.last().title, c.tenBlanks ? std::string(10, ' ') : "警告") << c.message;
        }
    }
}

TEST_F(GridTest, ColumnChangesWorkInDoubleAndSkipEmptyCells)
{
    msg::ScriptedMessages boxes;
    open();
    grid->Select(2);
    grid->distanceText = "5432.25";
    grid->Update();
    grid->ScaleDistances(100);
    EXPECT_EQ(column(1), (std::vector<std::string>{"0", "10", "5432.25", "30", "40"}));
    grid->ScaleDistances(50);
    EXPECT_EQ(grid->rows[1][1], "5");
    grid->ShiftHeights(-1.5);
    EXPECT_EQ(column(2), (std::vector<std::string>{"8.5", "2.5", "-1.5", "2.5", "8.5"}));
    EXPECT_TRUE(grid->rows[5][2].empty());
    EXPECT_EQ(grid->lastBulk, (std::array<double, 2>{50, -1.5}));
}

// A column change whose result a single cannot hold is refused whole: no cell becomes "inf"
// to be stored as 0.
TEST_F(GridTest, AColumnChangeBeyondASingleChangesNothing)
{
    msg::ScriptedMessages boxes;
    open();
    const auto heights = column(2), distances = column(1);
    grid->ShiftHeights(1e39);
    EXPECT_EQ(boxes.last().prompt, "高さ 数値チェックエラー");
    grid->ScaleDistances(1e39); // 10 m becomes 1e38 m, which a single holds and no section has
    EXPECT_EQ(boxes.last().prompt, "距離 数値有効範囲エラー");
    EXPECT_EQ(column(2), heights);
    EXPECT_EQ(column(1), distances);
    EXPECT_EQ(grid->lastBulk, (std::array<double, 2>{0, 0}));
    EXPECT_FALSE(grid->changed);
}

// A shift takes the heights a typed cell takes, no other: 20,000 m is refused whole, the
// range's end is stored as itself.
TEST_F(GridTest, AHeightShiftTakesTheRangeOfATypedCell)
{
    msg::ScriptedMessages boxes;
    open();
    const auto heights = column(2);
    grid->ShiftHeights(20000);
    EXPECT_EQ(boxes.last().prompt, "高さ 数値有効範囲エラー");
    EXPECT_EQ(column(2), heights);
    EXPECT_FALSE(grid->changed);
    grid->ShiftHeights(9999.99 - 10);
    EXPECT_EQ(grid->rows[0][2], "9999.99");
    grid->Select(0);
    EXPECT_TRUE(grid->Check()) << boxes.last().prompt;
}

// A column change takes what a typed cell takes: a scale that puts a point 400 km across, or
// a shift that leaves a height its field writes as another, is refused whole.
TEST_F(GridTest, AColumnChangeTakesWhatATypedCellTakes)
{
    msg::ScriptedMessages boxes;
    open();
    const auto heights = column(2), distances = column(1);
    grid->ScaleDistances(1000000);
    EXPECT_EQ(boxes.last().prompt, "距離 数値有効範囲エラー");
    EXPECT_EQ(column(1), distances);
    grid->ShiftHeights(0.0004); // every point's field would write another height
    EXPECT_EQ(boxes.last().prompt, "高さ 数値桁数エラー (小数点以下は 3 桁まで)");
    EXPECT_EQ(column(2), heights);
    EXPECT_FALSE(grid->changed);
    grid->ScaleDistances(24999.975); // 40 m to the range's end
    EXPECT_EQ(grid->rows[4][1], "9999.99");
    grid->Select(4);
    EXPECT_TRUE(grid->Check()) << boxes.last().prompt;
}

TEST_F(GridTest, AnEditOfOneRowLeavesEveryOtherStoredValueAsItWas)
{
    msg::ScriptedMessages boxes;
    // Points with more digits than three decimals, a roughness with more than five.
    addSection(9001, 1.0f, {{1, 0.1234567, 10.98765}, {2, 12.3456789, -4.0004321}, {4, 40.00049, 10.0000001}});
    work->execute("UPDATE 現況横断面図座標テーブル SET 粗度係数 = 粗度係数 + 0.0000123 WHERE レコード情報 = 9001");
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    grid = std::make_unique<CoordinateGrid>(*present, [this]() -> jet::Database& { return *index; });
    grid->Open();
    const auto before = scratchRows(9001);

    // 更新 with the fields as the row filled them stores the row as it was.
    grid->Select(1);
    grid->Update();
    ASSERT_TRUE(grid->Close());
    EXPECT_EQ(scratchRows(9001), before);

    // 更新 of one height: the other rows and the row's other cells keep their bits.
    grid->Open();
    grid->Select(1);
    grid->heightText = "-4.5";
    grid->Update();
    ASSERT_TRUE(grid->Close());
    auto expected = before;
    expected[1][2] = -4.5;
    EXPECT_EQ(scratchRows(9001), expected);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

// A cell of a row that holds no value shows empty and stays Null when the grid is written
// after another row changed, a column change included.
TEST_F(GridTest, AnEmptyCellStaysNull)
{
    msg::ScriptedMessages boxes;
    addSection(9001, 1.0f, {{1, 0, 10}, {2, 10, 4}, {4, 40, 10}});
    work->execute("UPDATE 現況横断面図座標テーブル SET 高さ = NULL, 粗度係数 = NULL WHERE レコード情報 = 9001 AND 順序 = 2");
    present->Read(kRiver, "1.0", ReadFlag::Fresh);
    grid = std::make_unique<CoordinateGrid>(*present, [this]() -> jet::Database& { return *index; });
    grid->Open();
    EXPECT_EQ(grid->rows[1], (GridRow{"2", "10", "", ""}));

    grid->Select(0);
    grid->heightText = "11.5";
    grid->Update();
    grid->ShiftHeights(0.5);
    ASSERT_TRUE(grid->Close());
    const auto nulls = result->scalar("SELECT COUNT(*) FROM 現況横断面図座標テーブル WHERE レコード情報 = 9001 AND 順序 = 2 "
                                      "AND 高さ IS NULL AND 粗度係数 IS NULL");
    EXPECT_EQ(nulls.toLong(), 1);
    EXPECT_DOUBLE_EQ(scratchRows(9001)[0][2], 12);
    EXPECT_DOUBLE_EQ(scratchRows(9001)[2][2], 10.5);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
}

TEST_F(GridTest, EmptiedGridDeletesEveryRowAndUnchangedGridWritesNothing)
{
    msg::ScriptedMessages boxes;
    open();
    // Unchanged: nothing written, the points not marked.
    result->execute("UPDATE 現況横断面図座標テーブル SET 高さ = 99 WHERE 順序 = 1");
    ASSERT_TRUE(grid->Close());
    EXPECT_DOUBLE_EQ(scratchRows(9001)[0][2], 99);
    EXPECT_FALSE(present->Section().pointsChanged);

    grid->Open();
    for (int i = 0; i < 5; ++i) {
        grid->Select(0);
        grid->Delete();
    }
    EXPECT_EQ(grid->pointCount, 0);
    // Nothing selectable: the row commands do nothing.
    grid->Select(0);
    grid->Insert();
    EXPECT_EQ(grid->pointCount, 0);
    ASSERT_TRUE(grid->Close());
    EXPECT_TRUE(scratchRows(9001).empty());
}

TEST_F(GridTest, FailedCloseLeavesTheScratchRowsAndKeepsTheGridOpen)
{
    msg::ScriptedMessages boxes;
    open();
    const auto before = scratchRows(9001);
    grid->Select(0);
    grid->heightText = "3";
    grid->Update();
    result->execute("CREATE TRIGGER refuse BEFORE INSERT ON 現況横断面図座標テーブル WHEN NEW.順序 = 3 "
                    "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(grid->Close());
    EXPECT_NE(boxes.last().prompt.find("Fm14 Cmd1"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(scratchRows(9001), before);
    EXPECT_EQ(state.OpenViewFlags & 0x4000, 0x4000);
    EXPECT_TRUE(grid->changed);
    EXPECT_FALSE(present->Section().pointsChanged);
    result->execute("DROP TRIGGER refuse");
    EXPECT_TRUE(grid->Close());
    EXPECT_DOUBLE_EQ(scratchRows(9001)[0][2], 3);
}
