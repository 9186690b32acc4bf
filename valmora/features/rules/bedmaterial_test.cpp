/*
 * Exercises Form18Rules on a fixture reach with real SQL tables. The tests build a form on the
 * shell's state, read a record by river and distance, type into its public box strings, call
 * Changed() as the window would, and then Close or Delete. What was stored is judged by dumping
 * the joined master and sample rows before and after, and refusals by the prompts a
 * ScriptedMessages collects. A test that compares dumps must take the first one after its samples
 * are added.
 */
#include "valmora/features/rules/bedmaterial.h"

#include "valmora/calc/document/testing/reachshelltest.h"
#include "shared/common/numbers.h"

namespace {

using fixture::kMainRiver;

class BedMaterialTest : public calctest::ReachShellTest {
protected:
    Form18Rules form() { return Form18Rules(shell->state, features::ShellDatabases(*shell)); }
    // Adds one sample as a master row of kind 4 and a material row under the same id, one above
    // the highest in use. The material row is filled by column position, so the sizes 1 to 12 land
    // in boxes 0 to 11 and 2.65 in the density box. A negative position lies on the right bank:
    // -25 reads back as 右岸 and 25.
    void addSample(float km, float position)
    {
        const auto id = std::int32_t(work().scalar("SELECT MAX(レコード情報) FROM 河川マスターテーブル").toLong() + 1);
        work().execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, "
                       "情報管理フラグ) VALUES (?, ?, ?, ?, 0, 2004, 4)",
                       {id, kMainRiver, kMainRiver, km});
        work().execute("INSERT INTO 河床材料テーブル VALUES (?, 0, ?, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2.65)",
                       {id, position});
    }
    std::vector<std::string> samples()
    {
        // Ordering by id puts the sample added last at back(), which the tests rely on.
        return dump(work(), "SELECT m.距離標, b.* FROM 河川マスターテーブル AS m INNER JOIN 河床材料テーブル AS b ON "
                            "m.レコード情報 = b.レコード情報 WHERE m.情報管理フラグ = 4 ORDER BY b.レコード情報");
    }
};

TEST_F(BedMaterialTest, FindsTheNearestSampleAtOrBelowWithinOneKm)
{
    addSample(12.5f, -25.0f);
    addSample(12.0f, 5.0f);
    // The window runs from 1 km below up to the distance itself. 12.9 covers 11.9 to 12.9, which
    // holds both added samples, and the nearer 12.5 wins; 12.4 cannot see 12.5 and falls to 12;
    // 13.6 starts at 12.6 and finds nothing.
    struct Case {
        const char* distance;
        const char* found; // distance, "" when none
    } cases[] = {
        {"12.9", "12.5"}, {"12.5", "12.5"}, {"12.4", "12"}, {"13.6", ""},
        {"2.0", "2"},   {"2.99", "2"},  {"1.5", ""},
    };
    for (const auto& c : cases) {
        auto f = form();
        f.Fm18_Read(kMainRiver, c.distance);
        // A read that finds nothing leaves the boxes as they were, which in a form built for this
        // case means empty.
        EXPECT_EQ(f.glngKasyoRecInfo == -1, *c.found == 0) << c.distance;
        EXPECT_EQ(f.distance, c.found) << c.distance;
    }
    auto f = form();
    f.Fm18_Read(kMainRiver, "12.9");
    EXPECT_EQ(f.bank, "右岸");
    EXPECT_EQ(f.position, "25");
    EXPECT_EQ(f.material[9], "10");
    EXPECT_EQ(f.material[12], "2.65");
}

TEST_F(BedMaterialTest, SaveWritesEveryBoxAndAFailureWritesNothing)
{
    msg::ScriptedMessages boxes;
    addSample(9.5f, -25.0f);
    auto f = form();
    f.Fm18_Read(kMainRiver, "9.5");
    const auto before = samples();
    EXPECT_TRUE(f.Close()); // unchanged: nothing written
    EXPECT_EQ(samples(), before);

    f.bank = "左岸";
    f.material[0] = "0";
    f.material[12] = "x";
    f.Changed();
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(boxes.last().prompt, "密度 数値チェックエラー");
    f.material[12] = "2.6";
    f.distance = "";
    EXPECT_FALSE(f.Close());
    EXPECT_EQ(boxes.last().prompt, "距離標が入力されていません。");

    // The second write fails: the first is rolled back with it.
    f.distance = "9.3";
    // Renaming the column makes the master row's update fail while the sample's own write still
    // works. It is renamed back before samples() runs, since that query reads 距離標 too.
    work().execute("ALTER TABLE 河川マスターテーブル RENAME COLUMN 距離標 TO 距離");
    EXPECT_FALSE(f.Close());
    work().execute("ALTER TABLE 河川マスターテーブル RENAME COLUMN 距離 TO 距離標");
    EXPECT_EQ(samples(), before);

    shell->state.OpenViewFlags = 0x4;
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(shell->state.OpenViewFlags, 0);
    // The first four bytes, "9.5|", give way to the new distance, and the id and the column after
    // it are kept. The position turns from -25 to 25 because the bank became 左岸, and d10 and the
    // density are the typed 0 and 2.6.
    EXPECT_EQ(samples().back(), "9.3|" + before.back().substr(4, before.back().find("|-25|") - 4) +
                                    "|25|0|2|3|4|5|6|7|8|9|10|11|12|2.6|");
}

// An emptied size is refused, not stored as 0, and every refusal names its box.
TEST_F(BedMaterialTest, EachRefusalNamesItsBox)
{
    addSample(9.5f, 25.0f);
    struct Case {
        int box;
        const char* text;
        const char* message;
    } cases[] = {
        {4, "", "粒径加積(d50)が入力されていません。"},
        {10, "  ", "平均粒径が入力されていません。"},
        {12, "", "密度が入力されていません。"},
        {4, "-1", "粒径加積(d50) 数値有効範囲エラー"},
        {9, "x", "粒径加積(d100) 数値チェックエラー"},
        {11, "1e99", "代表粒径 数値チェックエラー"},
    };
    const auto before = samples();
    for (const Case& c : cases) {
        auto f = form();
        f.Fm18_Read(kMainRiver, "9.5");
        f.material[std::size_t(c.box)] = c.text;
        f.Changed();
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(f.Close()) << c.message;
        // The whole list is compared, so a second message after the first refusal would fail the
        // case.
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{c.message});
        EXPECT_EQ(samples(), before) << c.message;
    }
}

// A sample an import stored where no box would put it (beyond the river's last section, a
// size a single cannot hold, a Null) saves a change of another box and keeps what is stored;
// typed into its own box, such a value is refused.
TEST_F(BedMaterialTest, AStoredValueLeftAloneNeverBlocksASaveAndStays)
{
    struct Case {
        const char* label;
        float km;
        const char* stored; // SQL on the sample's row
        int box;            // -1 the distance
        const char* typed;
        const char* refusal;
    } cases[] = {
        {"beyond the last section", 500.0f, "", -1, "501", "距離 数値有効範囲エラー"},
        {"d40 of 16777217", 9.5f, "[粒径加積(d40)] = 16777217", 3, "16777218", "粒径加積(d40) 数値有効範囲エラー"},
        {"a Null mean", 9.5f, "平均粒径 = NULL", 10, "-1", "平均粒径 数値有効範囲エラー"},
        {"falling sizes", 9.5f, "[粒径加積(d20)] = 0.5", 1, "0.25", "粒径加積(d20)が粒径加積(d10)より小さくなっています。"},
    };
    for (const Case& c : cases) {
        // Master rows of earlier cases stay behind, but samples() joins on the material rows and
        // so lists the new sample alone.
        work().execute("DELETE FROM 河床材料テーブル");
        addSample(c.km, 25.0f);
        if (*c.stored)
            work().execute(std::string("UPDATE 河床材料テーブル SET ") + c.stored);
        const auto stored = samples();
        const std::string distance = numbers::ShortestText(c.km);
        auto f = form();
        f.Fm18_Read(kMainRiver, distance);
        ASSERT_NE(f.glngKasyoRecInfo, -1) << c.label;
        f.material[12] = "2.7";
        f.Changed();
        msg::ScriptedMessages boxes;
        EXPECT_TRUE(f.Close()) << c.label << ": " << (boxes.shown().empty() ? "" : boxes.last().prompt);
        auto expected = stored;
        expected.back().replace(expected.back().rfind("|2.65|"), 6, "|2.7|");
        EXPECT_EQ(samples(), expected) << c.label;

        // Reading again makes the saved values the shown ones. The typed value must differ from
        // the stored one, or the box would count as left alone and pass.
        f.Fm18_Read(kMainRiver, distance);
        (c.box < 0 ? f.distance : f.material[std::size_t(c.box)]) = c.typed;
        f.Changed();
        EXPECT_FALSE(f.Close()) << c.label;
        // Only the start is compared, because a range refusal goes on to name what is allowed.
        EXPECT_EQ(boxes.last().prompt.substr(0, std::string(c.refusal).size()), c.refusal) << c.label;
        EXPECT_EQ(samples(), expected) << c.label;
    }
}

TEST_F(BedMaterialTest, DeleteRemovesBothRows)
{
    msg::ScriptedMessages boxes;
    auto f = form();
    f.Fm18_Read(kMainRiver, "8.0");
    // Taken before Delete, so that the counts below do not depend on what the form holds
    // afterwards.
    const auto id = f.glngKasyoRecInfo;
    boxes.answer(msg::Yes);
    EXPECT_TRUE(f.Delete());
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 河床材料テーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
    EXPECT_EQ(work().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE レコード情報 = ?", {id}).toLong(), 0);
}

} // namespace
