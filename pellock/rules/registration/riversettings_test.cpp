/*
 * Drives the river settings and the kanji name table against a test database, with scripted
 * answers to the questions the rules ask. The fixture sets a river with 120 master rows beside one
 * with a single row, and spreads kanji names over two main rivers. Results are checked both in the
 * prompts shown and in the stored rows; an answer has to be queued before the call that asks.
 */
#include "pellock/rules/registration/riversettings.h"

#include "pellock/rules/registration/kanjinames.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/testing/pellockroot.h"

#include <gtest/gtest.h>

namespace {

using pellocktest::PellockRoot;

// Fills the master and the exchange database before each test; 河川情報テーブル starts empty, so the first
// OK has to insert.
class RiverSettings : public ::testing::Test {
protected:
    PellockRoot r;
    void SetUp() override
    {
        r.open();
        auto& m = *r.state.gdbMaster;
        jet::Transaction trans(m);
        // The apostrophe in 大'原川 tries the handling of quotes in names; the flag runs from 1 to 9
        // and the year from 2000 to 2002, so the 120 rows are not alike.
        for (int id = 1; id <= 120; ++id)
            m.execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 情報管理フラグ, 測量年度) VALUES (?, ?, ?, ?)",
                      {id, "大'原川", id % 9 + 1, 2000 + id % 3});
        // 黒川 is in the master but gets no kanji row, so its name lists are refused.
        m.execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 情報管理フラグ) VALUES (121, '黒川', 1)");
        EXPECT_TRUE(trans.commit().durable());
        auto& ex = *r.state.gdbExchange;
        // These rows are pasted into the SQL text, so the apostrophe is doubled here. 大'原川 stands
        // under two main rivers, 青葉川 and 赤川.
        for (const char* row : {"'OHARA', '大''原川', '青葉川'", "'AOBA', '青葉川', '青葉川'", "'SHIRA', '白沢川', '青葉川'",
                                "'OHARA2', '大''原川', '赤川'", "'AKA', '赤川', '赤川'"})
            ex.execute(std::string("INSERT INTO 漢字河川名テーブル VALUES (") + row + ")");
    }
};

TEST_F(RiverSettings, SettingsReachEveryRowOfTheRiverAndItsInformationRow)
{
    pellock::RiverSettingsRules form(r.state);
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.Rivers(), (std::vector<std::string>{"大'原川", "黒川"}));
    boxes.answer(msg::Ok).answer(msg::Ok);
    // Only the main river is given: the empty code and distances must arrive as 0 and the empty
    // names as a single blank.
    ASSERT_TRUE(form.cmdOk_Click({"大'原川", "青葉川", "", "", "", "", ""}));
    EXPECT_EQ(boxes.last().prompt, "実行しますか？");
    auto& m = *r.state.gdbMaster;
    EXPECT_EQ(m.scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 本流名 = '青葉川' AND 基本水準面コード = 0 AND "
                       "河口フラグ = 1 AND 下流端接続河川名 = ' ' AND 上流側接続地点 = 0").toLong(),
              120);
    EXPECT_TRUE(m.scalar("SELECT 本流名 FROM 河川マスターテーブル WHERE 支流名 = '黒川'").isNull());
    EXPECT_EQ(PellockRoot::dump(m, "河川情報テーブル"), "大'原川|青葉川|0|1| |0| |0\n");
    // A second OK edits the row.
    ASSERT_TRUE(form.cmdOk_Click({"大'原川", "赤川", "-3", "青葉川", "2.5", "", "0"}));
    EXPECT_EQ(PellockRoot::dump(m, "河川情報テーブル"), "大'原川|赤川|-3|1|青葉川|2.5| |0\n");
}

TEST_F(RiverSettings, RefusalsChangeNothing)
{
    pellock::RiverSettingsRules form(r.state);
    msg::ScriptedMessages boxes;
    const std::string before = PellockRoot::dump(*r.state.gdbMaster, "河川マスターテーブル");
    const std::pair<pellock::RiverSettingsRules::Boxes, const char*> cases[] = {
        {{"", "青葉川", "", "", "", "", ""}, "入力項目が不足しています。"},
        {{"黒川", "", "", "", "", "", ""}, "入力項目が不足しています。"},
        {{"黒川", "青葉川", "x", "", "", "", ""}, "基本水準面コードが数値ではありません"},
        {{"黒川", "青葉川", "", "", "1km", "", ""}, "下流端接続地点が数値ではありません"},
        {{"黒川", "青葉川", "", "", "", "", "--1"}, "上流端接続地点が数値ではありません"},
        {{"黒川", "青葉川", "32768", "", "", "", ""}, "基本水準面コードが有効範囲から外れています"},
        {{"黒川", "青葉川", "2.5", "", "", "", ""}, "基本水準面コードが整数ではありません"},
        {{"黒川", "一二三四五六七八九十", "", "", "", "", ""}, "本川河川名は19バイト以内で入力してください。"},
        {{"黒川", "青葉川", "", "", "", "ABCDEFGHIJKLMNOPQRST", ""}, "上流端接続河川名は19バイト以内で入力してください。"},
        // A junction is a distance: no Single holds 1e99, and no river runs 1001 km.
        {{"黒川", "青葉川", "", "", "1e99", "", ""}, "下流端接続地点が保存できる範囲を超えています"},
        {{"黒川", "青葉川", "", "", "", "", "1001"}, "上流端接続地点が有効範囲外です"},
    };
    // No answer is scripted, because each of these inputs is refused before the question.
    for (const auto& [input, message] : cases) {
        EXPECT_FALSE(form.cmdOk_Click(input));
        EXPECT_EQ(boxes.last().prompt, message);
    }
    // 32767 is the highest code accepted, so this call gets as far as the question and is stopped
    // by Cancel alone.
    boxes.answer(msg::Cancel);
    EXPECT_FALSE(form.cmdOk_Click({"黒川", "青葉川", "32767", "", "", "", ""}));
    EXPECT_EQ(PellockRoot::dump(*r.state.gdbMaster, "河川マスターテーブル"), before);
    EXPECT_EQ(PellockRoot::dump(*r.state.gdbMaster, "河川情報テーブル"), "");
}

TEST_F(RiverSettings, NameListsComeFromTheKanjiTable)
{
    pellock::RiverSettingsRules form(r.state);
    msg::ScriptedMessages boxes;
    // 大'原川 comes twice, once under each of its main rivers; ConnectionList below stops after the
    // first.
    EXPECT_EQ(*form.MainRiverList("大'原川"), (std::vector<std::string>{"大'原川", "青葉川", "白沢川", "大'原川", "赤川"}));
    EXPECT_EQ(*form.ConnectionList("大'原川"), (std::vector<std::string>{"大'原川", "青葉川", "白沢川"}));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_FALSE(form.MainRiverList(""));
    EXPECT_FALSE(form.ConnectionList("黒川"));
    // The two successful lookups showed nothing, so these are the only prompts, in the order of
    // the refused calls.
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"河川名が選択されていません。", "DBにこの河川名は登録されていません。"}));
}

TEST(RiverSettingsEmpty, NoMasterRowsNoForm)
{
    PellockRoot r;
    r.open();
    pellock::RiverSettingsRules form(r.state);
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(form.Load());
    EXPECT_EQ(boxes.last().prompt, "マスターデータがありません。");
}

TEST(KanjiNames, NewChangeAndDeleteWithTheirChecks)
{
    PellockRoot r;
    r.open();
    pellock::KanjiNameRules form(*r.state.gdbExchange);
    msg::ScriptedMessages boxes;
    // The rows are read afresh for each call, so the third one sees the AOBA stored by the second.
    EXPECT_TRUE(form.New(form.Rows(), {0, "O'HARA", "大'原川", "青葉川"}));
    EXPECT_TRUE(form.New(form.Rows(), {0, "AOBA", "青葉川", "青葉川"}));
    EXPECT_FALSE(form.New(form.Rows(), {0, "AOBA", "x", "y"}));
    EXPECT_EQ(boxes.last().prompt, "同じﾛｰﾏ字河川名のﾃﾞｰﾀが存在します。");
    // Letter case differs: the form's check passes and the table takes it.
    EXPECT_TRUE(form.New(form.Rows(), {0, "aoba", "あおば", "青葉川"}));
    auto rows = form.Rows();
    ASSERT_EQ(rows.size(), 3u);
    // Romaji order, as the table compares, without regard to letter case.
    EXPECT_EQ(rows[0].romaji, "AOBA");
    EXPECT_EQ(rows[1].romaji, "aoba");
    EXPECT_EQ(rows[2].romaji, "O'HARA");

    // Row 1 is aoba, and renaming it AOBA would clash with row 0.
    EXPECT_FALSE(form.Change(rows, 1, {0, "AOBA", "あおば", "青葉川"}));
    EXPECT_EQ(boxes.last().prompt, "ﾛｰﾏ字河川名が重複しています。");
    // The row changed is the current one, though its name matches another without case.
    EXPECT_TRUE(form.Change(rows, 1, {0, "AOBA2", "あおば", "青葉川"}));
    EXPECT_EQ(form.Rows()[0].kanji, "青葉川");
    // With no row chosen (-1) the change adds one: three rows become four.
    EXPECT_TRUE(form.Change(form.Rows(), -1, {0, "KURO", "黒川", "黒川"}));
    EXPECT_EQ(form.Rows().size(), 4u);

    const std::pair<pellock::KanjiNameRow, const char*> refused[] = {
        {{0, " ", "a", "b"}, "ﾛｰﾏ字河川名を入力してください。"},
        {{0, "A", "", "b"}, "漢字河川名を入力してください。"},
        {{0, "A", "a", "  "}, "本流名を入力してください。"},
        {{0, "ABCDEFGHIJKLMNOPQRST", "a", "b"}, "ﾛｰﾏ字河川名は19バイト以内で入力してください。"},
    };
    for (const auto& [row, message] : refused) {
        EXPECT_FALSE(form.New(form.Rows(), row));
        EXPECT_EQ(boxes.last().prompt, message);
    }

    rows = form.Rows();
    // The rows are now AOBA, AOBA2, KURO and O'HARA. The No keeps row 0, so the same list still
    // fits for the Yes, which removes AOBA.
    boxes.answer(msg::No).answer(msg::Yes);
    EXPECT_FALSE(form.Delete(rows, 0));
    EXPECT_TRUE(form.Delete(rows, 0));
    rows = form.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].romaji, "AOBA2");
}

TEST(KanjiNames, GridShowsManyRowsInRomajiOrder)
{
    PellockRoot r;
    r.open();
    // Inserted from high to low, so ascending order must come from Rows; adding 1000 keeps the
    // names equally long, and text order then equals number order.
    for (int i = 120; i >= 1; --i)
        r.state.gdbExchange->execute("INSERT INTO 漢字河川名テーブル VALUES (?, '川', '川')", {"R" + std::to_string(1000 + i)});
    auto rows = pellock::KanjiNameRules(*r.state.gdbExchange).Rows();
    ASSERT_EQ(rows.size(), 120u);
    EXPECT_EQ(rows.front().romaji, "R1001");
    EXPECT_EQ(rows.back().romaji, "R1120");
}

} // namespace
