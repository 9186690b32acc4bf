// The trace level and observed level editors on the shared river system.
#include "pellock/rules/correction/levels.h"

#include "pellock/testing/kindfiles.h"
#include "platform/jet/testing/commitfault.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/crashfiles.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

namespace {

using pellocktest::KindFiles;

// A 修正 that has returned stays whatever power cut follows: every state the model of
// crashstates.h allows once it is done holds it at the next open.
TEST(KonsekiEditor, AModifySurvivesAPowerCut)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::KonsekiEditor editor(f.state(), fixture::kMainRiver, fixture::kMainRiver);
    editor.Open(9.0f);
    const auto rows = [](jet::Database& master) {
        return pellocktest::PellockRoot::dump(master, "その他/痕跡水位テーブル") + pellocktest::PellockRoot::dump(master, "河川マスターテーブル");
    };
    const std::string before = rows(f.master());
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(f.r.root);
        ASSERT_TRUE(editor.Modify({"5", "13", "12.5", "", ""})) << boxes.last().prompt;
        states = recorded.statesNow();
    }
    const std::string stored = rows(f.master());
    ASSERT_NE(stored, before);
    testsupport::ScratchDir crash("crash");
    EXPECT_EQ(testsupport::checkEachState(states, crash.path(), "root", [&](const std::string& root) {
                  return rows(*jet::Database::open(root + "/Master/Master.mdb")) == stored ? "" : "not stored";
              }),
              "");
}

// A 修正 over a disk that fails any one of its file calls, before or after the commit point:
// it says it changed the record (true, no box but the warning that says stored) if and only if
// the master database holds the change when opened again.
TEST(KonsekiEditor, AModifyFailingAtAnyCallSaysStoredOnlyOfWhatTheDatabaseHolds)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::KonsekiEditor editor(f.state(), fixture::kMainRiver, fixture::kMainRiver);
    editor.Open(9.0f);
    const std::string master = f.master().path();
    const auto onDisk = [&] { return pellocktest::PellockRoot::dump(*jet::Database::open(master), "その他/痕跡水位テーブル"); };
    bool walked = false;
    for (int n = 1; !walked; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        const std::string before = onDisk();
        const std::size_t shown = boxes.prompts().size();
        bool modified = false;
        std::string failed;
        {
            jet::testing::FailingFileCall fault(n);
            // A peak of its own each time: stored or not is told by the rows alone.
            modified = editor.Modify({"5", "13", std::to_string(12 + n) + ".5", "", ""});
            walked = fault.calls() < n;
            failed = fault.failedCall();
        }
        SCOPED_TRACE(failed);
        const bool held = onDisk() != before;
        EXPECT_EQ(modified, held);
        const std::vector<std::string> all = boxes.prompts();
        for (std::size_t i = shown; i < all.size(); ++i)
            EXPECT_EQ(all[i].find("保存されました") != std::string::npos, held) << all[i];
        if (!held) {
            EXPECT_GT(all.size(), shown) << "a failure says so";
        }
        if (walked) {
            EXPECT_EQ(all.size(), shown) << all.back();
        }
    }
}

TEST(KonsekiEditor, RecordsByDistanceWithTypedDates)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::KonsekiEditor editor(f.state(), fixture::kMainRiver, fixture::kMainRiver);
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
    EXPECT_EQ(boxes.last().prompt, fixture::kMainRiver + "のデータを一括削除しますか？");
}

// A record holding Nulls and a level with more digits than a list shows: an untouched 修正 stores
// every value as it was, Nulls included, and one changed box changes its value only.
TEST(LevelEditors, AnUntouchedModifyKeepsEveryStoredValue)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::KonsekiEditor trace(f.state(), fixture::kMainRiver, fixture::kMainRiver);
    trace.Open(9.0f);
    const std::string traceTable = "その他/痕跡水位テーブル";
    f.master().execute("UPDATE [その他/痕跡水位テーブル] SET 左岸痕跡水位 = ?, 右岸痕跡水位 = NULL, 発生理由 = NULL "
                       "WHERE レコード情報 = ?",
                       {30.350124, trace.Model().CurrentId()});
    trace.Open(9.0f);
    const std::string before = f.Dump(traceTable);
    ASSERT_TRUE(trace.Modify(trace.Boxes()));
    EXPECT_EQ(f.Dump(traceTable), before);
    pellock::KonsekiBoxes typed = trace.Boxes();
    typed.happened = "2001/1/1";
    ASSERT_TRUE(trace.Modify(typed));
    const auto stored = [&](const char* column) {
        return f.master().scalar(std::string("SELECT ") + column + " FROM [その他/痕跡水位テーブル] WHERE レコード情報 = ?",
                                 {trace.Model().CurrentId()});
    };
    EXPECT_TRUE(stored("右岸痕跡水位").isNull());
    EXPECT_TRUE(stored("発生理由").isNull());
    EXPECT_EQ(stored("左岸痕跡水位").toSingle(), 30.350124f);

    pellock::KansokuEditor observed(f.state(), fixture::kMainRiver, fixture::kMainRiver);
    observed.Open(1.0f);
    ASSERT_TRUE(observed.New({"3", 2, "", "10.5", "30", ""}));
    const std::string observedTable = "その他/観測水位・ハイドロテーブル";
    f.master().execute("UPDATE [その他/観測水位・ハイドロテーブル] SET ピーク水位 = NULL, インターバル = NULL, 発生理由 = NULL "
                       "WHERE レコード情報 = ?",
                       {observed.Model().CurrentId()});
    observed.Open(3.0f);
    const std::string observedBefore = f.Dump(observedTable);
    ASSERT_TRUE(observed.Modify(observed.Boxes())) << boxes.last().prompt;
    EXPECT_EQ(f.Dump(observedTable), observedBefore);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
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
    pellock::KansokuEditor editor(f.state(), fixture::kMainRiver, fixture::kMainRiver);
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
    EXPECT_EQ(editor.RiverName(), fixture::kMainRiver);
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 水位時系列テーブル").toLong(), 0);
}

// Both editors take the levels the import takes, and refuse the others naming the field:
// no value a Single holds by accident (1e30, 3e38) nor a level no river has (20000) is
// stored, so the river's export never stops on one. The series takes what the import's
// value lines take: a hydrograph may hold discharges.
TEST(LevelEditors, TakeTheRangeTheImportTakes)
{
    KindFiles f;
    msg::ScriptedMessages boxes;
    pellock::KonsekiEditor trace(f.state(), fixture::kMainRiver, fixture::kMainRiver);
    trace.Open(9.0f);
    pellock::KansokuEditor observed(f.state(), fixture::kMainRiver, fixture::kMainRiver);
    observed.Open(1.0f);
    ASSERT_FALSE(observed.Series().empty());
    const auto stored = [&] {
        return f.Dump("河川マスターテーブル") + f.Dump("その他/痕跡水位テーブル") + f.Dump("その他/観測水位・ハイドロテーブル") +
               f.Dump("水位時系列テーブル");
    };
    const std::string before = stored();
    struct Case {
        const char* value;
        const char* refusal;
    };
    for (const Case& c : {Case{"1e30", "が有効範囲外です"}, Case{"-1e30", "が有効範囲外です"}, Case{"3e38", "が有効範囲外です"},
                          Case{"20000", "が有効範囲外です"}, Case{"1e39", "が保存できる範囲を超えています"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_FALSE(trace.New({"8", c.value, "1", "", ""}));
        EXPECT_EQ(boxes.last().prompt, std::string("左岸痕跡水位") + c.refusal);
        EXPECT_FALSE(trace.Modify({"5", "1", c.value, "", ""}));
        EXPECT_EQ(boxes.last().prompt, std::string("右岸痕跡水位") + c.refusal);
        EXPECT_FALSE(observed.New({"3", 1, "", c.value, "30", ""}));
        EXPECT_EQ(boxes.last().prompt, std::string("ピーク水位") + c.refusal);
        // A value of the series is a level, as its import checks it.
        EXPECT_FALSE(observed.InsertValue(c.value, 0));
        EXPECT_EQ(boxes.last().prompt, std::string("水位") + c.refusal);
        EXPECT_FALSE(observed.ModifyValue(c.value, 0));
        EXPECT_EQ(boxes.last().prompt, std::string("水位") + c.refusal);
    }
    EXPECT_FALSE(observed.New({"3", 1, "", "1", "1e30", ""}));
    EXPECT_EQ(boxes.last().prompt, "インターバルが有効範囲外です");
    EXPECT_EQ(stored(), before);
    // The highest level the import takes is taken here too.
    EXPECT_TRUE(trace.New({"8", "9999.99", "-999.99", "", ""}));
}

} // namespace
