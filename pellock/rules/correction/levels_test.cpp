// The trace level and observed level editors on the shared river system.
#include "pellock/rules/correction/levels.h"

#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

namespace {

using pellocktest::KindFiles;

const std::string kRiver = fixture::kMainRiver;

TEST(KonsekiEditor, RecordsByDistanceWithTypedDates)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::KonsekiEditor editor(f.state(), kRiver, kRiver);
    editor.Open(9.0f);
    EXPECT_EQ(editor.Boxes().distance, "5");
    EXPECT_EQ(editor.Boxes().happened, "2004/10/20 21:00:00");

    // An empty date stores no date; the levels default to 0.
    ASSERT_TRUE(editor.New({"7.5", "", "12.25", "", ""}));
    EXPECT_EQ(editor.Boxes().distance, "7.5");
    EXPECT_TRUE(f.master().scalar("SELECT 発生日時 FROM [その他/痕跡水位テーブル] WHERE レコード情報 = ?",
                                  {editor.Model().CurrentId()}).isNull());
    EXPECT_EQ(editor.Boxes().left, "0");

    struct Case {
        pellock::KonsekiBoxes boxes;
        bool modify;
        const char* refusal;
    };
    const Case cases[] = {
        {{"2", "1", "1", "", ""}, false, "同じ距離標の情報が存在します。この情報は追加できません。"},
        {{"", "1", "1", "", ""}, false, "入力項目が不足しています。"},
        {{"8", "x", "1", "", ""}, false, "左岸痕跡水位が数値ではありません"},
        {{"8", "1", "1", "2000/13/01 00:00", ""}, false, "発生日時が日付に変換できません"},
        {{"5", "1", "1", "", ""}, true, "同じ距離標の情報が存在します。この情報は修正できません。"},
    };
    const std::string before = f.Dump("その他/痕跡水位テーブル") + f.Dump("河川マスターテーブル");
    for (const auto& c : cases) {
        EXPECT_FALSE(c.modify ? editor.Modify(c.boxes) : editor.New(c.boxes)) << c.refusal;
        EXPECT_EQ(boxes.last().prompt, c.refusal);
    }
    EXPECT_EQ(f.Dump("その他/痕跡水位テーブル") + f.Dump("河川マスターテーブル"), before);

    // Keeping its own distance is allowed; the date typed short is stored whole.
    ASSERT_TRUE(editor.Modify({"7.5", "13", "12.5", "2000/8/1 15:30", "出水"}));
    EXPECT_EQ(editor.Boxes().happened, "2000/08/01 15:30:00");
    EXPECT_EQ(editor.Boxes().reason, "出水");

    boxes.answer(msg::Yes);
    EXPECT_TRUE(editor.DeleteAll());
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM [その他/痕跡水位テーブル]").toLong(), 0);
    EXPECT_EQ(boxes.last().prompt, kRiver + "のデータを一括削除しますか？");
}

std::string series(KindFiles& f, std::int32_t id)
{
    auto rs = f.master().openRecordset("SELECT 順序, 水位 FROM 水位時系列テーブル WHERE レコード情報 = ? ORDER BY rowid",
                                       jet::RecordsetType::Snapshot, {id});
    std::string out;
    for (; !rs.isEOF(); rs.MoveNext())
        out += rs.field(0).toString() + ":" + rs.field(1).toString() + " ";
    return out + "n=" + f.master().scalar("SELECT データ数 FROM [その他/観測水位・ハイドロテーブル] WHERE レコード情報 = ?", {id}).toString();
}

TEST(KansokuEditor, SeriesCommandsKeepTheOrderAndTheCount)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::KansokuEditor editor(f.state(), kRiver, kRiver);
    editor.Open(1.0f); // the later of the two records at 1.0 km: the hydrograph
    EXPECT_EQ(editor.Boxes().kind, 2);
    EXPECT_EQ(editor.Series().size(), 24u);

    EXPECT_FALSE(editor.New({"3", 2, "", "", "", ""}));
    EXPECT_EQ(boxes.last().prompt, "インターバルが０以下です");
    ASSERT_TRUE(editor.New({"3", 2, "", "10.5", "30", ""}));
    const std::int32_t id = editor.Model().CurrentId();
    EXPECT_TRUE(editor.Series().empty());
    EXPECT_EQ(series(f, id), "n=0");

    ASSERT_TRUE(editor.InsertValue("3", -1));
    EXPECT_EQ(series(f, id), "1:3 n=1");
    EXPECT_FALSE(editor.InsertValue("2", -1));
    EXPECT_EQ(boxes.last().prompt, "データの挿入場所を選んで下さい。");
    ASSERT_TRUE(editor.InsertValue("1", 0));
    ASSERT_TRUE(editor.InsertValue("2", 1));
    ASSERT_TRUE(editor.InsertValue("9", 1));
    EXPECT_EQ(series(f, id), "1:1 2:9 3:2 4:3 n=4");
    EXPECT_EQ(pellock::SuiiStr(editor.Series()[1]), "     9.000");

    boxes.answer(msg::Yes);
    ASSERT_TRUE(editor.DeleteValue(1));
    EXPECT_EQ(series(f, id), "1:1 2:2 3:3 n=3");
    ASSERT_TRUE(editor.ModifyValue("2.5", 1));
    EXPECT_FALSE(editor.ModifyValue("x", 1));
    EXPECT_EQ(boxes.last().prompt, "水位が数値ではありません");
    // Modifying the record keeps its series.
    ASSERT_TRUE(editor.Modify({"3", 1, "2000/8/1 15:30", "10.5", "30", "出水"}));
    EXPECT_EQ(series(f, id), "1:1 2:2.5 3:3 n=3");
    EXPECT_EQ(editor.Boxes().kind, 1);

    // Up stays on the last record; deleting every record leaves the empty state.
    editor.Up();
    EXPECT_EQ(editor.Model().CurrentId(), id);
    for (int i = 0; i < 3; ++i) {
        boxes.answer(msg::Yes);
        ASSERT_TRUE(editor.Delete());
    }
    EXPECT_FALSE(editor.Model().HasCurrent());
    EXPECT_EQ(editor.RiverName(), kRiver);
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 水位時系列テーブル").toLong(), 0);
}

} // namespace
