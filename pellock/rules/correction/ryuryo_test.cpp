/*
 * Runs the flow distribution editor against real master and result databases and compares what it
 * shows, what it stores and which boxes it raises. SetUp stores the chain in the master directly,
 * so the result copy is filled only when a test opens the editor. Two helpers turn the stored
 * ranges and the shown record into short texts, so one comparison covers ids, order and values.
 * The later tests add failing triggers and other processes that hold or write the same files.
 */
#include "pellock/rules/correction/ryuryo.h"

#include "pellock/rules/registration/flowdistribution.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/testing/pellockroot.h"
#include "fixtures/river/river.h"
#include "platform/testing/otherprogram.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pellocktest::PellockRoot;

// The fixture master with a third river, a tributary, whose ranges 0-1.5, 1.5-3.2 and
// 3.2-4.0 were stored in chain order.
class RyuryoEditorTest : public ::testing::Test {
protected:
    PellockRoot r{true};
    // The apostrophe would end a quoted SQL literal, so a statement that pasted the name in
    // unescaped would fail here.
    const std::string river = "黒'川";
    void SetUp() override
    {
        r.open();
        auto& m = *r.state.gdbMaster;
        // The counter is raised before use, so the three ranges get ids 101, 102 and 103.
        std::int32_t id = 100;
        for (auto [a, b] : {std::pair{0.0f, 1.5f}, {1.5f, 3.2f}, {3.2f, 4.0f}})
            pellock::InsertFlowRange(m, ++id, river, fixture::kMainRiver, {1, a, b, 100, 12.3f});
    }
    // Writes each row as id, start and end, in rowid order with a space after each, such as
    // "101:0-1.5 ". An empty table gives an empty text.
    std::string ranges(jet::Database& db, const std::string& table = "流量配分テーブル")
    {
        auto rs = db.openRecordset("SELECT * FROM " + table + " ORDER BY rowid", jet::RecordsetType::Snapshot);
        std::string out;
        for (; !rs.isEOF(); rs.MoveNext())
            out += rs["レコード情報"].toString() + ":" + pellock::SingleText(rs["区間始点"]) + "-" + pellock::SingleText(rs["区間終点"]) + " ";
        return out;
    }
    // Gives the river, the range, the flow and the level. Without a current record the boxes are
    // empty and only the river, the dash and the spaces remain.
    std::string shown(const pellock::RyuryoEditor& e)
    {
        auto b = e.Boxes();
        return e.RiverName() + " " + b.start + "-" + b.end + " " + b.flow + " " + b.level;
    }
};

// Up goes towards the later ranges and Down towards the first. Down at position 0 stays there;
// three Ups over three ranges stop at the last, 3.2-4, and one Down from it gives the range
// starting at 1.5.
TEST_F(RyuryoEditorTest, OpensOnTheFirstRangeAndMovesWithClamping)
{
    pellock::RyuryoEditor e(r.state, river, fixture::kMainRiver);
    e.Open();
    EXPECT_EQ(shown(e), "黒'川 0-1.5 100 12.3");
    EXPECT_EQ(ranges(*r.state.gdbResult), "101:0-1.5 102:1.5-3.2 103:3.2-4 ");
    e.Down();
    EXPECT_EQ(e.Model().Position(), 0);
    e.Up();
    e.Up();
    e.Up();
    EXPECT_EQ(shown(e), "黒'川 3.2-4 100 12.3");
    e.Down();
    EXPECT_EQ(e.Boxes().start, "1.5");
}

TEST_F(RyuryoEditorTest, NewKeepsTheChainAndChecksInOrder)
{
    pellock::RyuryoEditor e(r.state, river, fixture::kMainRiver);
    e.Open();
    msg::ScriptedMessages boxes;
    // Each input passes the checks before the one it is meant to fail, so the messages also fix
    // the order of the checks. The start of 3.0 misses the chain's end at 4, while 4.0 to 3.9
    // meets it and fails on the order of its distances.
    const std::pair<pellock::RyuryoBoxes, const char*> refused[] = {
        {{"", "", "1", "1"}, "入力項目が不足しています。"},
        {{"4.0", "", "1", "1"}, "区間終点が数値ではありません"},
        {{"4.0", "5.0", "", "1"}, "流量が０以下です"},
        {{"4.0", "5.0", "x", "1"}, "流量が数値ではありません"},
        {{"4.0", "5.0", "1", "y"}, "水位が数値ではありません"},
        {{"3.0", "5.0", "1", "1"}, "区間始点が前レコードの区間終点と合っていません"},
        {{"4.0", "3.9", "1", "1"}, "距離の入力範囲が不正です。"},
    };
    const std::string before = ranges(*r.state.gdbMaster);
    for (const auto& [input, message] : refused) {
        EXPECT_FALSE(e.New(input));
        EXPECT_EQ(boxes.last().prompt, message);
    }
    // Compared once after all the refusals: none of them may have stored anything.
    EXPECT_EQ(ranges(*r.state.gdbMaster), before);

    // An empty level is accepted, unlike an empty flow. The start of 4.0 meets the end of range
    // 103, and the new range takes id 104.
    EXPECT_TRUE(e.New({"4.0", "5.5", "80", ""}));
    EXPECT_EQ(ranges(*r.state.gdbResult), "101:0-1.5 102:1.5-3.2 103:3.2-4 104:4-5.5 ");
    auto& m = *r.state.gdbMaster;
    EXPECT_EQ(m.scalar("SELECT 本流名 FROM 河川マスターテーブル WHERE レコード情報 = 104").toString(), fixture::kMainRiver);
    EXPECT_EQ(m.scalar("SELECT 本支流区分 FROM 流量配分テーブル WHERE レコード情報 = 104").toLong(), 1); // a tributary of the main river
    // After a new range the editor stands on the first one, not on the one just added.
    EXPECT_EQ(e.Model().Position(), 0);
}

TEST_F(RyuryoEditorTest, ARiverWithoutRangesTakesAnyFirstRange)
{
    // A main river by the kanji name table.
    r.state.gdbExchange->execute("INSERT INTO 漢字河川名テーブル (ローマ字, 漢字, 本流名) VALUES ('AKA', '赤川', '赤川')");
    pellock::RyuryoEditor e(r.state, "赤川", "赤川");
    e.Open();
    EXPECT_EQ(shown(e), "赤川 -  ");
    // Open has emptied the copy for a river without ranges, and that is why the start of 2.5 is
    // accepted further down.
    EXPECT_EQ(ranges(*r.state.gdbResult), "");
    msg::ScriptedMessages boxes;
    // The values would pass as numbers; the refusal comes from there being no record to correct,
    // before the boxes are looked at.
    EXPECT_FALSE(e.Modify({"1", "2", "3", "4"}));
    EXPECT_FALSE(e.Delete());
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"修正するデータがありません。", "削除するデータがありません"}));
    EXPECT_TRUE(e.New({"2.5", "7", "30", "1"}));
    EXPECT_EQ(shown(e), "赤川 2.5-7 30 1");
}

TEST_F(RyuryoEditorTest, ModifyNeedsNoChainButRefusesASameRange)
{
    pellock::RyuryoEditor e(r.state, river, fixture::kMainRiver);
    e.Open();
    e.Up();
    msg::ScriptedMessages boxes;
    // Range 102 is shown and the input is exactly range 103.
    EXPECT_FALSE(e.Modify({"3.2", "4.0", "1", "1"}));
    EXPECT_EQ(boxes.last().prompt, "同じ距離情報が存在します。この情報は修正できません。");
    // The start of 1.4 overlaps the range 0-1.5 and is still stored. The emptied level becomes 0,
    // because the stored 12.3 is not a Null that could be kept.
    EXPECT_TRUE(e.Modify({"1.4", "3.2", "90", ""}));
    EXPECT_EQ(shown(e), "黒'川 1.4-3.2 90 0");
    EXPECT_EQ(ranges(*r.state.gdbResult), "101:0-1.5 102:1.4-3.2 103:3.2-4 ");
}

TEST_F(RyuryoEditorTest, OnlyTheFirstOrLastRangeIsDeleted)
{
    pellock::RyuryoEditor e(r.state, river, fixture::kMainRiver);
    e.Open();
    msg::ScriptedMessages boxes;
    e.Up();
    EXPECT_FALSE(e.Delete());
    EXPECT_EQ(boxes.last().prompt, "このデータは削除できません");
    e.Up();
    // The No belongs to the first Delete below and the Yes to the second; the refused Delete above
    // asked no question.
    boxes.answer(msg::No).answer(msg::Yes);
    EXPECT_FALSE(e.Delete());
    EXPECT_EQ(ranges(*r.state.gdbResult), "101:0-1.5 102:1.5-3.2 103:3.2-4 ");
    // The last goes; the one before it is shown.
    EXPECT_TRUE(e.Delete());
    EXPECT_EQ(shown(e), "黒'川 1.5-3.2 100 12.3");
    EXPECT_EQ(ranges(*r.state.gdbResult), "101:0-1.5 102:1.5-3.2 ");
    // The first goes; the next is shown. Then the only one goes.
    e.Down();
    // The first Yes removes 101 and leaves 102, which is then both the lowest and the highest id,
    // so the second Yes may remove it too.
    boxes.answer(msg::Yes).answer(msg::Yes);
    EXPECT_TRUE(e.Delete());
    EXPECT_EQ(shown(e), "黒'川 1.5-3.2 100 12.3");
    EXPECT_TRUE(e.Delete());
    EXPECT_EQ(shown(e), "黒'川 -  ");
    EXPECT_FALSE(e.Model().HasCurrent());
    // The master rows must be gone as well, not just the distribution rows the copy is made from.
    EXPECT_EQ(r.state.gdbMaster->scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = ?", {river}).toLong(), 0);
}

TEST_F(RyuryoEditorTest, AFailureMidCommandLeavesBothDatabasesUnchanged)
{
    pellock::RyuryoEditor e(r.state, river, fixture::kMainRiver);
    e.Open();
    auto& m = *r.state.gdbMaster;
    auto& result = *r.state.gdbResult;
    const std::string master = PellockRoot::dump(m, "河川マスターテーブル") + PellockRoot::dump(m, "流量配分テーブル");
    const std::string copy = PellockRoot::dump(result, "流量配分テーブル");
    // The master row goes in, then the range fails; for a delete, the range's delete fails.
    PellockRoot::exec(m, "CREATE TRIGGER fail BEFORE INSERT ON 流量配分テーブル BEGIN SELECT RAISE(ABORT, 'injected'); END");
    PellockRoot::exec(m, "CREATE TRIGGER fail2 BEFORE DELETE ON 流量配分テーブル BEGIN SELECT RAISE(ABORT, 'injected'); END");
    msg::ScriptedMessages boxes;
    // The start meets the chain's end, so the command passes its checks and gets as far as the
    // failing write.
    EXPECT_FALSE(e.New({"4.0", "5.0", "1", "1"}));
    EXPECT_NE(boxes.last().prompt.find("cmdNew_Click"), std::string::npos);
    // The editor still stands on range 101, the lowest id, so Delete gets past its refusal and
    // asks its question before the trigger stops it.
    boxes.answer(msg::Yes);
    EXPECT_FALSE(e.Delete());
    EXPECT_NE(boxes.last().prompt.find("cmdDelete_Click"), std::string::npos);
    EXPECT_EQ(PellockRoot::dump(m, "河川マスターテーブル") + PellockRoot::dump(m, "流量配分テーブル"), master);
    EXPECT_EQ(PellockRoot::dump(result, "流量配分テーブル"), copy);
    EXPECT_EQ(shown(e), "黒'川 0-1.5 100 12.3");
}

// With Valmora open and idle on the root, and a second Pellock too, each holding the master and
// the result database: 新規, 修正 and 削除 each save, the master and the copy alike.
TEST_F(RyuryoEditorTest, EditsSaveWhileOtherProgramsHoldBothDatabases)
{
    std::vector<pid_t> others;
    for (const char* program : {"valmora", "pellock"})
        others.push_back(testsupport::HoldInAnotherProgram(program, [&](const std::function<void()>& held) {
            // Each process opens its own handles and reports through held once both are open, so
            // the edits start with the files already in use. It then sleeps until it is killed at
            // the end.
            auto master = jet::Database::open(r.state.gdbMaster->path());
            auto result = jet::Database::open(r.state.gdbResult->path());
            held();
            ::pause();
        }));
    pellock::RyuryoEditor e(r.state, river, fixture::kMainRiver);
    e.Open();
    msg::ScriptedMessages boxes;
    EXPECT_TRUE(e.New({"4.0", "5.5", "80", ""}));
    // The new range left the editor on 101, so this corrects 0-1.5 and keeps its distances, which
    // the check for a same range must allow.
    EXPECT_TRUE(e.Modify({"0", "1.5", "90", "1"}));
    // Three Ups from the first of four ranges reach 104, the last, which may be deleted.
    e.Up();
    e.Up();
    e.Up();
    boxes.answer(msg::Yes);
    EXPECT_TRUE(e.Delete());
    // The one prompt is the question of Delete; a box for waiting or for a failed write would
    // raise the count.
    EXPECT_EQ(boxes.prompts().size(), 1u) << boxes.prompts().back();
    for (const pid_t other : others) {
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
    }
    EXPECT_EQ(ranges(*r.state.gdbResult), "101:0-1.5 102:1.5-3.2 103:3.2-4 ");
    EXPECT_EQ(r.state.gdbMaster->scalar("SELECT COUNT(*) FROM 流量配分テーブル WHERE レコード情報 > 100").toLong(), 3);
    EXPECT_EQ(r.state.gdbMaster->scalar("SELECT 流量 FROM 流量配分テーブル WHERE レコード情報 = 101").toLong(), 90);
}

// Another program writing the master (an import, say) for a moment: 新規 and 修正 wait for it
// with the box and then store, the new range under the id after the one the other wrote.
TEST_F(RyuryoEditorTest, NewAndModifyWaitOutAnotherProgramsWrite)
{
    pellock::RyuryoEditor e(r.state, river, fixture::kMainRiver);
    e.Open();
    const std::string master = r.state.gdbMaster->path();
    // The other process inserts a row and reports while its transaction is still open, so the
    // command that follows meets a held write. It commits after 1.5 seconds.
    const auto writeAMoment = [&](int id) {
        return testsupport::HoldInAnotherProgram("pellock", [&, id](const std::function<void()>& held) {
            auto db = jet::Database::open(master);
            jet::Transaction trans(*db);
            db->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 情報管理フラグ) VALUES (?, 'other', 2)", {id});
            held();
            ::usleep(1500 * 1000);
            EXPECT_TRUE(trans.commit().durable());
        });
    };
    msg::ScriptedMessages boxes;
    pid_t other = writeAMoment(200);
    ASSERT_GT(other, 0);
    // The id is drawn after the wait, so the new range gets 201, the one after the other program's
    // 200, and not 104.
    EXPECT_TRUE(e.New({"4.0", "5.5", "80", ""}));
    ::waitpid(other, nullptr, 0);
    other = writeAMoment(300);
    ASSERT_GT(other, 0);
    EXPECT_TRUE(e.Modify({"0", "1.5", "90", "1"}));
    ::waitpid(other, nullptr, 0);
    // One box for each command, and the loop below requires both to be wait boxes, so neither
    // command failed or asked anything.
    ASSERT_EQ(boxes.shown().size(), 2u) << boxes.last().prompt;
    for (const auto& box : boxes.shown())
        EXPECT_TRUE(box.isWait) << box.prompt;
    EXPECT_EQ(ranges(*r.state.gdbResult), "101:0-1.5 102:1.5-3.2 103:3.2-4 201:4-5.5 ");
    EXPECT_EQ(r.state.gdbMaster->scalar("SELECT 流量 FROM 流量配分テーブル WHERE レコード情報 = 101").toLong(), 90);
}

} // namespace
