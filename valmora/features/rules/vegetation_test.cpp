/*
 * Runs the form rules against the work and result databases of a test shell, with no window. The
 * fixture reach brings one patch at 4 km, 86 m out on the left bank, and tests add others around
 * it. A test reads a record, edits the public boxes as a user would, calls a command, then
 * compares the stored rows dumped as text. Where a command may show a box, ScriptedMessages
 * records it and supplies the answers.
 */
#include "valmora/features/rules/vegetation.h"

#include "valmora/calc/document/testing/reachshelltest.h"

namespace {

using fixture::kMainRiver;

class VegetationTest : public calctest::ReachShellTest {
protected:
    // Gives a fresh form without a record; a test has to call Fm19_Read before there is one to
    // save, delete or step from.
    Form19Rules form() { return Form19Rules(shell->state, features::ShellDatabases(*shell)); }
    // Adds a patch of the main river; returns its record id.
    std::int32_t addPatch(float km, float position, float width = 10)
    {
        // One above the highest master id, used for both rows so that the join finds them.
        const auto id = std::int32_t(work().scalar("SELECT MAX(レコード情報) FROM 河川マスターテーブル").toLong() + 1);
        work().execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, "
                       "情報管理フラグ) VALUES (?, ?, ?, ?, 0, 2004, 5)",
                       {id, kMainRiver, kMainRiver, km});
        // No column list, so the values follow the table's own order: length 100 before the width,
        // then height 5, lowest branches 1, and codes 1 and 1 for 疎 and 低木.
        work().execute("INSERT INTO 植生テーブル VALUES (?, 0, ?, 100, ?, 5, 1, 1, 1)", {id, position, width});
        return id;
    }
    std::vector<std::string> vegetation()
    {
        // One text per patch, distance first and fields closed by "|". Ordering by id puts the
        // fixture patch at the front and a newly added one at the back.
        return dump(work(), "SELECT m.距離標, v.* FROM 河川マスターテーブル AS m INNER JOIN 植生テーブル AS v ON "
                            "m.レコード情報 = v.レコード情報 WHERE m.情報管理フラグ = 5 ORDER BY v.レコード情報");
    }
};

TEST_F(VegetationTest, ReadsTheFixturePatchAndMirrorsItsDistance)
{
    auto f = form();
    f.Fm19_Read(kMainRiver, "4.0");
    EXPECT_EQ(f.river, kMainRiver);
    // The box shows the stored number formatted anew, not the "4.0" that was typed.
    EXPECT_EQ(f.distance, "4");
    EXPECT_EQ(f.bank, "左岸");
    EXPECT_EQ(f.position, "86");
    // Width, length, height, lowest branches: the order of the boxes, not of the table.
    EXPECT_EQ(f.dimensions, (std::array<std::string, 4>{"12", "200", "6", "2"}));
    EXPECT_EQ(f.density, "密");
    EXPECT_EQ(f.treeType, "高木");
    EXPECT_TRUE(f.deleteEnabled);
    EXPECT_FALSE(f.changed);
    EXPECT_EQ(dump(result(), "SELECT 横断位置 FROM 植生テーブル"), std::vector<std::string>{"86|"});
}

TEST_F(VegetationTest, SearchPrefersTheExactPlaceThenTheLeftBankBelow)
{
    // One patch on the right bank and one exactly at the pile, to go with the fixture's left bank
    // patch at 4.0.
    addPatch(3.2f, -12.5f);
    addPatch(5.0f, 0.0f);
    struct Case {
        const char* distance;
        const char* found; // the distance shown, "" when nothing is found
        const char* bank;
        const char* metres;
    } cases[] = {
        {"4.0", "4", "左岸", "86"}, {"4.7", "4", "左岸", "86"},
        {"3.2", "3.2", "右岸", "12.5"}, {"3.9", "3.2", "右岸", "12.5"},
        {"5.0", "5", "左岸", "0"},  {"5.5", "", "右岸", ""},
        {"13", "", "右岸", ""},
    };
    for (const auto& c : cases) {
        auto f = form();
        f.Fm19_Read(kMainRiver, c.distance);
        EXPECT_EQ(f.distance, c.found) << c.distance;
        EXPECT_EQ(f.bank, c.bank) << c.distance;
        EXPECT_EQ(f.position, c.metres) << c.distance;
        // An empty expected distance marks the cases without a record, where the starting values
        // and an emptied mirror are checked.
        if (*c.found == 0) {
            EXPECT_EQ(f.mlngSyokuRecInfo, -1);
            EXPECT_EQ(f.density + f.treeType, "密中木");
            EXPECT_TRUE(dump(result(), "SELECT * FROM 植生テーブル").empty());
        }
    }
}

TEST_F(VegetationTest, SaveWritesTheRecordRedrawsAndRefusesBadSizes)
{
    msg::ScriptedMessages boxes;
    int redraws = 0;
    auto f = form();
    f.SyoReDraw = [&] { ++redraws; };
    f.Fm19_Read(kMainRiver, "4.0");
    const auto before = vegetation();

    f.dimensions[0] = "0";
    f.Changed();
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(boxes.last().prompt, "植生幅が不正です");
    // The width is valid again, so the blank distance is the reason for the next refusal.
    f.dimensions[0] = "15";
    f.distance = "";
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(boxes.last().prompt, "距離標が入力されていません。");
    // Neither refusal may have written or redrawn.
    EXPECT_EQ(vegetation(), before);
    EXPECT_EQ(redraws, 0);

    // A second bit is set beside the vegetation one to show that closing clears just its own.
    shell->state.OpenViewFlags = 0x8 | 0x400;
    // Changed() is not called again: the flag raised by the first edit outlasts the refusals.
    f.distance = "4.2";
    f.bank = "右岸";
    f.density = "疎";
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(shell->state.OpenViewFlags, 0x400);
    EXPECT_EQ(vegetation().at(0).substr(0, 4), "4.2|");
    // Changing the bank alone turned 86 into -86. Then come length 200, width 15, height 6,
    // branches 2, density 1 for 疎, and tree type 3 as it was.
    EXPECT_NE(vegetation().at(0).find("|-86|200|15|6|2|1|3|"), std::string::npos) << vegetation().at(0);
}

TEST_F(VegetationTest, AFailedSaveLeavesBothDatabasesAsTheyWere)
{
    msg::ScriptedMessages boxes;
    auto f = form();
    f.Fm19_Read(kMainRiver, "4.0");
    const auto before = vegetation();
    // Dropped after the read, so that the two writes to the work database succeed before the
    // result database fails.
    result().execute("DROP TABLE 河川マスターテーブル"); // the last of the three writes fails
    f.dimensions[0] = "30";
    f.distance = "4.05"; // moved, so that the master rows are written
    f.Changed();
    EXPECT_FALSE(f.Close());
    // The box carries the name given to RunAction, which shows that the save itself failed and not
    // a check before it.
    EXPECT_NE(boxes.last().prompt.find("Fm19 Cmd1"), std::string::npos);
    EXPECT_EQ(vegetation(), before);
}

TEST_F(VegetationTest, NewAddsARecordWithItsMasterRowOnceOnly)
{
    msg::ScriptedMessages boxes;
    auto f = form();
    f.Fm19_Read(kMainRiver, "6.0"); // nothing there: the master row comes from 河川情報テーブル
    ASSERT_EQ(f.mlngSyokuRecInfo, -1);
    // The empty search cleared the distance box, so it is typed again. Bank, density and tree type
    // keep their starting values 右岸, 密 and 中木.
    f.distance = "6.0";
    f.position = "20";
    f.dimensions = {"0", "50", "3", "1"};
    ASSERT_FALSE(f.New()); // a width of 0, as 閉じる refuses it
    EXPECT_EQ(boxes.last().prompt, "植生幅が不正です");
    f.dimensions[0] = "5";
    const auto before = vegetation().size();
    ASSERT_TRUE(f.New());
    const auto rows = vegetation();
    ASSERT_EQ(rows.size(), before + 1);
    // Position 20 on the right bank is stored as -20, length 50 before width 5, and both codes are
    // 2.
    EXPECT_NE(rows.back().find("|-20|50|5|3|1|2|2|"), std::string::npos) << rows.back();
    EXPECT_EQ(dump(work(), "SELECT 本流名, 区間距離, 測量年度 FROM 河川マスターテーブル WHERE 情報管理フラグ = 5 AND "
                           "距離標 > 5.9 AND 距離標 < 6.1"),
              std::vector<std::string>{kMainRiver + "|0|0|"});

    // The boxes are unchanged, so this repeats the patch just stored.
    EXPECT_FALSE(f.New());
    EXPECT_EQ(boxes.last().prompt, "この情報は既に存在しています。");
    EXPECT_EQ(vegetation().size(), before + 1);

    // A river the reach does not hold (typed into the search) writes nothing at all and
    // names the river.
    f.river = kMainRiver + "5";
    const std::size_t shown = boxes.shown().size();
    EXPECT_FALSE(f.New());
    ASSERT_EQ(boxes.shown().size(), shown + 1);
    EXPECT_EQ(boxes.last().prompt, "河川「" + kMainRiver + "5」は読み込んだ区間にありません。河川名を確かめてください。");
    EXPECT_EQ(vegetation().size(), before + 1);
    // A vegetation row without a master row would mean the refusal came after a write.
    EXPECT_TRUE(dump(work(), "SELECT * FROM 植生テーブル WHERE レコード情報 NOT IN (SELECT レコード情報 FROM "
                             "河川マスターテーブル)")
                    .empty());
}

TEST_F(VegetationTest, DeleteRemovesBothRows)
{
    msg::ScriptedMessages boxes;
    auto f = form();
    f.Fm19_Read(kMainRiver, "4.0");
    const auto id = f.mlngSyokuRecInfo;
    // Answers are used in order: the first Delete is declined and must keep the form open, the
    // second is confirmed.
    boxes.answer(msg::No).answer(msg::Yes);
    EXPECT_FALSE(f.Delete());
    EXPECT_TRUE(f.Delete());
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 植生テーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
}

TEST_F(VegetationTest, FrontAndNextStepThroughTheMirrorAndStopAtItsEnds)
{
    const auto left = addPatch(4.0f, 20.0f, 7);
    const auto right = addPatch(4.0f, -30.0f, 9);
    auto f = form();
    f.Fm19_Read(kMainRiver, "4.0");
    // The search takes the lowest signed position, while the mirror puts the right bank last, so
    // the form starts on the final row.
    ASSERT_EQ(f.mlngSyokuRecInfo, right); // lowest 横断位置 first
    EXPECT_EQ(dump(result(), "SELECT 横断位置 FROM 植生テーブル ORDER BY rowid"),
              (std::vector<std::string>{"20|", "86|", "-30|"}));
    // Already at the end, so the record stays.
    f.Next();
    EXPECT_EQ(f.mlngSyokuRecInfo, right);
    f.Front();
    EXPECT_EQ(f.position, "86");
    // The boxes hold the stored record: closing after a step writes nothing.
    EXPECT_FALSE(f.changed);
    f.Front();
    // The first of these two steps reaches the 20 m patch, the second is held there.
    f.Front();
    EXPECT_EQ(f.mlngSyokuRecInfo, left);
    EXPECT_EQ(f.dimensions[0], "7");
    const auto before = dump(work(), "SELECT * FROM 植生テーブル ORDER BY rowid");
    // With changed false, Close returns before its checks and its save.
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(dump(work(), "SELECT * FROM 植生テーブル ORDER BY rowid"), before);
}

} // namespace
