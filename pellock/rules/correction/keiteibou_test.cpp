/*
 * Runs the plan levee editor and the berm editor against a test river database, with scripted
 * answers in place of the message boxes. The tests drive an editor as a user would, then compare
 * what its boxes show with what the tables hold, so a value shown but not stored is caught. The
 * berm tests first put a master row and a levee row 500 in place, since the berm editor works on a
 * levee record that exists. Answers to confirmations are queued before the call that asks.
 */
#include "pellock/rules/correction/keiteibou.h"

#include "pellock/testing/kindfiles.h"
#include "pellock/rules/registration/kindsupport.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

namespace {

using pellocktest::KindFiles;

// Leaves the other boxes empty: 新規 needs only the two ends, and a test can then fill a single box
// to bring out one refusal.
pellock::KeiTeibouBoxes range(const std::string& start, const std::string& end)
{
    pellock::KeiTeibouBoxes b;
    b.start = start, b.end = end;
    return b;
}

// Joins the slopes in 順序 order, so "1:2 2:3 3:1 count 3" proves the order, the renumbering without
// gaps and the count in one string. The count comes from 右岸川表段数, the column of face 3, whatever
// face is passed, so the helper fits face 3 only.
std::string berms(jet::Database& m, std::int32_t id, int face)
{
    auto rs = m.openRecordset("SELECT 順序, 法勾配 FROM 堤防横断面図小段テーブル WHERE レコード情報 = ? AND 小段位置 = ? ORDER BY 順序",
                              jet::RecordsetType::Snapshot, {id, face});
    std::string out;
    for (; !rs.isEOF(); rs.MoveNext())
        out += rs.field(0).toString() + ":" + rs.field(1).toString() + " ";
    return out + "count " + m.scalar("SELECT 右岸川表段数 FROM 計画堤防断面テーブル WHERE レコード情報 = ?", {id}).toString();
}

TEST(KeiTeibouEditor, RangesAreCheckedAndRecordsAddedChangedAndDeleted)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::KeiTeibouEditor editor(f.state(), fixture::kMainRiver, fixture::kMainRiver);
    editor.Open();
    EXPECT_FALSE(editor.OpenFace(1));
    EXPECT_EQ(boxes.last().prompt, "堤防断面データがありません。");

    ASSERT_TRUE(editor.New(range("0", "2")));
    ASSERT_TRUE(editor.New(range("2", "4")));
    EXPECT_EQ(editor.Boxes().start, "2");
    EXPECT_EQ(editor.Boxes().counts[3], "0");
    const std::int32_t second = editor.Model().CurrentId();
    EXPECT_EQ(f.master().scalar("SELECT 本流名 FROM 河川マスターテーブル WHERE レコード情報 = ?", {second}).toString(), fixture::kMainRiver);

    const std::string before = f.Dump("計画堤防断面テーブル");
    struct Refusal {
        pellock::KeiTeibouBoxes boxes;
        const char* message;
    };
    auto crownText = range("5", "6");
    crownText.crown[1] = "高い";
    // One fault per entry: no start, a start beyond its end, text in the right crown, and a range
    // already stored. "2.0" against the stored "2" shows that ranges are compared as numbers, not
    // as typed text.
    for (const Refusal& r : {Refusal{range("", "3"), "入力項目が不足しています。"},
                             Refusal{range("5", "3"), "距離の入力範囲が不正です。"},
                             Refusal{crownText, "右岸天端高が数値ではありません"},
                             Refusal{range("0", "2.0"), "同じ距離情報が存在します。この情報は追加できません。"}}) {
        EXPECT_FALSE(editor.New(r.boxes));
        EXPECT_EQ(boxes.last().prompt, r.message);
    }
    EXPECT_EQ(f.Dump("計画堤防断面テーブル"), before);

    // Its own range is no duplicate; another record's is.
    auto changed = editor.Boxes();
    changed.crown[0] = "12.5";
    EXPECT_TRUE(editor.Modify(changed));
    EXPECT_EQ(editor.Boxes().crown[0], "12.5");
    EXPECT_FALSE(editor.Modify(range("0", "2")));
    EXPECT_EQ(boxes.last().prompt, "同じ距離情報が存在します。この情報は修正できません。");

    // Deleting the last record shows the one before; 一括削除 takes the berms too.
    boxes.answer(msg::Yes);
    EXPECT_TRUE(editor.Delete());
    EXPECT_EQ(editor.Boxes().start, "0");
    auto bermEditor = editor.OpenFace(3);
    ASSERT_TRUE(bermEditor);
    EXPECT_EQ(bermEditor->Title(), "右岸川表");
    ASSERT_TRUE(bermEditor->Insert({"2", "1", "3"}));
    // The berm was written through the other editor, so its count shows here only after the
    // records are read again.
    editor.Refresh();
    EXPECT_EQ(editor.Boxes().counts[2], "1");
    boxes.answer(msg::Yes);
    EXPECT_TRUE(editor.DeleteAll());
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 堤防横断面図小段テーブル").toLong(), 0);
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 9").toLong(), 0);
}

TEST(BermEditor, InsertAndDeleteRenumberAndKeepTheCount)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::InsertMasterRow(f.master(), {500, fixture::kMainRiver, "", 9, std::nullopt, std::nullopt});
    pellock::InsertLeveeRow(f.master(), 500, {});
    pellock::BermEditor editor(f.state(), 500, 3);
    editor.Open();
    EXPECT_EQ(editor.Title(), "右岸川表");
    ASSERT_TRUE(editor.Insert({"1", "0", "0"}));
    EXPECT_EQ(berms(f.master(), 500, 3), "1:1 count 1");
    ASSERT_TRUE(editor.Insert({"2", "0", "0"})); // before the selected first
    editor.Select(1);
    // A berm goes in before the selected line and is then selected itself: the slopes run 1, then
    // 2 1, and with the second line selected 2 3 1.
    ASSERT_TRUE(editor.Insert({"3", "0", "0"}));
    EXPECT_EQ(berms(f.master(), 500, 3), "1:2 2:3 3:1 count 3");
    EXPECT_EQ(editor.Selected(), 1);
    EXPECT_EQ(editor.ListAllInfo()[1], "     3.000      0.000      0.000");

    editor.Select(0);
    boxes.answer(msg::Yes);
    ASSERT_TRUE(editor.Delete());
    EXPECT_EQ(berms(f.master(), 500, 3), "1:3 2:1 count 2");
    // The boxes show the berm that moved up to first place, but no line is selected after a
    // delete, so 更新 and 挿入 are both refused until a click. The very first insert needed no
    // selection because the list was empty.
    EXPECT_EQ(editor.Boxes().slope, "3");
    EXPECT_FALSE(editor.Update({"1", "1", "1"}));
    EXPECT_EQ(boxes.last().prompt, "更新するデータを選んで下さい。");
    EXPECT_FALSE(editor.Insert({"1", "1", "1"}));
    EXPECT_EQ(boxes.last().prompt, "データの挿入場所を選んで下さい。");
    // With three decimals in ten columns, 0.0004 would come out as 0.000, and 1000000.000 takes
    // eleven characters.
    editor.Select(1);
    // What its file would write as 0, or in more than its ten columns; a height or a width no
    // river has.
    for (const auto& [typed, refusal] : {std::pair<pellock::BermBoxes, const char*>{{"-1", "1", "1"}, "法勾配の値が負の値です"},
                                         {{"0.0004", "1", "1"}, "法勾配の値が小さすぎて 0 と書かれます"},
                                         {{"1000000", "1", "1"}, "法勾配の値が有効範囲外です"},
                                         {{"2", "10001", "1"}, "小段高の値が有効範囲外です"},
                                         {{"2", "1", "100001"}, "小段幅の値が有効範囲外です"}}) {
        EXPECT_FALSE(editor.Update(typed));
        EXPECT_EQ(boxes.last().prompt, refusal);
    }
    // A negative height is accepted, unlike a negative slope, and so is a width of 0.
    EXPECT_TRUE(editor.Update({"4", "-1", "0"}));
    EXPECT_EQ(berms(f.master(), 500, 3), "1:3 2:4 count 2");

    // A failure while the count is stored leaves the berms as they were.
    pellocktest::PellockRoot::exec(f.master(), "CREATE TRIGGER stop BEFORE UPDATE ON 計画堤防断面テーブル "
                                               "BEGIN SELECT RAISE(ABORT, 'stopped'); END");
    // The trigger aborts the update of the levee row, the step that stores the count, so only a
    // shared transaction can take back the inserted and renumbered berms.
    const std::string before = f.Dump("堤防横断面図小段テーブル");
    EXPECT_FALSE(editor.Insert({"5", "0", "0"}));
    EXPECT_EQ(f.Dump("堤防横断面図小段テーブル"), before);
    EXPECT_EQ(pellock::BermEditor::DanmenStr({2, 3.5f, 4}), "     2.000      3.500      4.000");
}

// A concrete wall stands upright (法勾配 0) on any face but the right bank's land side, which
// the levee import stops on.
TEST(BermEditor, AWallStandsUprightOnEveryFaceButTheRightBanksLandSide)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::InsertMasterRow(f.master(), {500, fixture::kMainRiver, "", 9, std::nullopt, std::nullopt});
    pellock::InsertLeveeRow(f.master(), 500, {});
    for (int face = 1; face <= 4; ++face) {
        pellock::BermEditor editor(f.state(), 500, face);
        editor.Open();
        // Slope 0 passes for faces 1 to 3 and is refused for face 4, so the dump below holds one
        // berm for each of the first three.
        EXPECT_EQ(editor.Insert({"0", "12.5", "0"}), face != 4) << face;
        if (face == 4) {
            EXPECT_EQ(boxes.last().prompt, "法勾配の値が０以下になっています");
        }
    }
    EXPECT_EQ(f.Dump("堤防横断面図小段テーブル"), "500|1|1|0|12.5|0\n500|2|1|0|12.5|0\n500|3|1|0|12.5|0\n");
}

// 更新 writes only the boxes changed since the berm was shown: a Null 小段幅 left alone stays
// Null, an unknown width never becomes a measured 0 m.
TEST(BermEditor, UpdateWritesOnlyTheBoxesChanged)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::InsertMasterRow(f.master(), {500, fixture::kMainRiver, "", 9, std::nullopt, std::nullopt});
    pellock::InsertLeveeRow(f.master(), 500, {});
    pellock::BermEditor editor(f.state(), 500, 1);
    editor.Open();
    ASSERT_TRUE(editor.Insert({"2", "1.5", "3"}));
    // Written past the editor and then read by Open. A height of 20000 lies beyond what may be
    // typed, as even 10001 is refused, so the updates below pass only if an untouched box skips
    // its check.
    f.master().execute("UPDATE 堤防横断面図小段テーブル SET 小段幅 = NULL, 小段高 = 20000");
    editor.Open();
    const auto berm = [&] {
        return f.master()
            .openRecordset("SELECT 法勾配, 小段高, 小段幅 FROM 堤防横断面図小段テーブル WHERE レコード情報 = 500",
                           jet::RecordsetType::Snapshot)
            .field(2);
    };
    EXPECT_EQ(editor.Boxes().width, "");
    ASSERT_TRUE(editor.Update(editor.Boxes())) << boxes.last().prompt;
    EXPECT_TRUE(berm().isNull());
    auto b = editor.Boxes();
    b.slope = "2.5";
    ASSERT_TRUE(editor.Update(b)) << boxes.last().prompt;
    EXPECT_TRUE(berm().isNull());
    EXPECT_EQ(f.master().scalar("SELECT 法勾配 FROM 堤防横断面図小段テーブル WHERE レコード情報 = 500").toSingle(), 2.5f);
    EXPECT_EQ(f.master().scalar("SELECT 小段高 FROM 堤防横断面図小段テーブル WHERE レコード情報 = 500").toSingle(), 20000.0f);
    // An emptied width is refused as before, and a typed one stored.
    b = editor.Boxes();
    // The box was shown empty, so "x" counts as a change and is checked.
    b.width = "x";
    EXPECT_FALSE(editor.Update(b));
    EXPECT_EQ(boxes.last().prompt, "小段幅の値が数値ではありません");
    b.width = "4";
    ASSERT_TRUE(editor.Update(b));
    EXPECT_EQ(berm().toSingle(), 4.0f);
    EXPECT_EQ(editor.ListAllInfo()[0], "     2.500  20000.000      4.000");
}

} // namespace
