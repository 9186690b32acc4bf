#include "shared/store/dbaccess.h"
#include "platform/jet/testing/pragma.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/testing/rangetest.h"

#include "platform/testing/otherprogram.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using storetest::RangeTest;

namespace {

std::vector<std::string> row(const clsKeisanKukan& k, int r)
{
    return {k.cell(r, 0), k.cell(r, 1), k.cell(r, 2)};
}

} // namespace

TEST_F(RangeTest, ChoosingARiverSystemListsItsPresentSectionRanges)
{
    msg::ScriptedMessages boxes;
    result->execute("INSERT INTO 本川計算区間テーブル VALUES ('x', 0, 1)");
    index->execute("INSERT INTO 計算区間テーブル VALUES ('old', 0, 1, 0)");
    // A statement left by an earlier failure does not stop the emptying.
    index->createQueryDef("Delete Grid1", "DELETE * FROM 計算区間テーブル");
    EXPECT_TRUE(ranges->DBList1_Click(fixture::kMainRiver));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(count(*result, "本川計算区間テーブル"), 0);
    // Lowest to highest present section over all survey years, by river name; 選択 1
    // everywhere.
    EXPECT_EQ(ranges->rowCount(), 8);
    EXPECT_EQ(ranges->rowsInUse(), 2);
    EXPECT_EQ(row(*ranges, 0), (std::vector<std::string>{fixture::kTributary, "0", "3"}));
    EXPECT_EQ(row(*ranges, 1), (std::vector<std::string>{fixture::kMainRiver, "0", "10.5"}));
    EXPECT_EQ(row(*ranges, 2), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(index->scalar("SELECT COUNT(*) FROM 計算区間テーブル WHERE 選択 = 1").toInt(), 2);
    EXPECT_EQ(ranges->selection().first, clsKeisanKukan::kParkColumn);
    // Choosing from the tributary's name finds only its own rows.
    EXPECT_TRUE(ranges->DBList1_Click(fixture::kTributary));
    EXPECT_EQ(ranges->rowsInUse(), 1);
    EXPECT_EQ(row(*ranges, 1), (std::vector<std::string>{"", "", ""}));
    EXPECT_TRUE(ranges->DBList1_Click(""));
    EXPECT_EQ(ranges->rowsInUse(), 1);
}

TEST_F(RangeTest, GridGrowsPastEightRowsAndWarnsWithoutPresentSections)
{
    msg::ScriptedMessages boxes;
    for (int i = 0; i < 12; ++i)
        master->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 測量年度, 情報管理フラグ) "
                        "VALUES (?, ?, '大川', ?, 2004, 3)",
                        {1000 + i, "支川" + std::to_string(10 + i), 0.5 * i});
    EXPECT_TRUE(ranges->DBList1_Click("大川"));
    EXPECT_EQ(ranges->rowCount(), 12);
    EXPECT_EQ(ranges->rowsInUse(), 12);
    EXPECT_TRUE(boxes.shown().empty());

    master->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 測量年度, 情報管理フラグ) "
                    "VALUES (2000, '計画川', '計画川', 1, 2004, 2)");
    EXPECT_TRUE(ranges->DBList1_Click("計画川"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt, "計画川の現況河道断面データを\r河道データベースに登録してください。");
    EXPECT_EQ(boxes.last().title, "警告");
    EXPECT_EQ(ranges->rowsInUse(), 0);
    EXPECT_EQ(row(*ranges, 0), (std::vector<std::string>{"", "", ""}));
}

// Another program writing the master (its commit under way): choosing a river reads the master
// and waits, with a box naming that program. Cancelled, the choice ends with the one box of the
// lock, no word of missing sections, and the range table as it was; the master was never
// locked for writing, and once the other is done the same choice fills the ranges.
TEST_F(RangeTest, ALockMetWhileChoosingARiverEndsTheChoiceWithOneBox)
{
    index->execute("INSERT INTO 計算区間テーブル VALUES ('old', 0, 1, 0)");
    const std::string path = master->path();
    const pid_t other = testsupport::HoldInAnotherProgram("pellock", [&](const std::function<void()>& held) {
        // Its lock stays exclusive past its commit.
        auto db = jet::Database::open(path);
        jet::testing::Pragma(*db, "locking_mode = EXCLUSIVE");
        jet::Transaction trans(*db);
        db->execute("UPDATE 河川マスターテーブル SET 測量年度 = 測量年度");
        EXPECT_TRUE(trans.commit().durable());
        held();
        ::pause();
    });
    ASSERT_GT(other, 0);
    {
        msg::ScriptedMessages boxes;
        boxes.cancelWait();
        EXPECT_FALSE(ranges->DBList1_Click(fixture::kMainRiver));
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_TRUE(boxes.shown()[0].isWait);
        EXPECT_NE(boxes.shown()[0].prompt.find("pellock (PID " + std::to_string(other) + ")"), std::string::npos);
        EXPECT_NE(boxes.last().prompt.find("(No.3186)"), std::string::npos) << boxes.last().prompt;
        EXPECT_EQ(ranges->rowsInUse(), 0);
        EXPECT_EQ(index->scalar("SELECT 支流河川名 FROM 計算区間テーブル").toString(), "old");
    }
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
    msg::ScriptedMessages boxes;
    EXPECT_TRUE(ranges->DBList1_Click(fixture::kMainRiver));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(ranges->rowsInUse(), 2);
}

// A river chosen while another program keeps a write of the master open (an import under
// way): the ranges fill at once, without a wait.
TEST_F(RangeTest, ChoosingARiverTakesNoWriteLockOnTheMaster)
{
    const std::string path = master->path();
    const pid_t other = testsupport::HoldInAnotherProgram("pellock", [&](const std::function<void()>& held) {
        auto db = jet::Database::open(path);
        jet::Transaction trans(*db);
        db->execute("UPDATE 河川マスターテーブル SET 測量年度 = 測量年度");
        held();
        ::pause();
    });
    ASSERT_GT(other, 0);
    msg::ScriptedMessages boxes;
    EXPECT_TRUE(ranges->DBList1_Click(fixture::kMainRiver));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
    EXPECT_EQ(ranges->rowsInUse(), 2);
    ::kill(other, SIGKILL);
    ::waitpid(other, nullptr, 0);
}

TEST_F(RangeTest, EditingARange)
{
    msg::ScriptedMessages boxes;
    EXPECT_TRUE(ranges->DBList1_Click(fixture::kMainRiver));
    EXPECT_FALSE(ranges->Grid1_SelChange(4)); // beyond the filled rows: nothing opens
    EXPECT_FALSE(ranges->dialogVisible);

    ASSERT_TRUE(ranges->Grid1_SelChange(0));
    EXPECT_EQ(ranges->from, "0");
    EXPECT_EQ(ranges->to, "3");
    EXPECT_FALSE(ranges->gridEnabled());
    // Spinning works on the value the dialog opened with, not on what was typed.
    ranges->from = "1.7";
    ranges->FromUp();
    EXPECT_EQ(ranges->from, "1");
    ranges->from = "2.0";
    ranges->to = "2.0";
    ranges->Command1_Click();
    ranges->RangeDialogClosed();
    jet::Recordset rs = index->openRecordset("SELECT * FROM 計算区間テーブル WHERE 支流河川名 = ?", jet::RecordsetType::Snapshot,
                                             {fixture::kTributary});
    EXPECT_EQ(rs["区間始点"].toDouble(), 2.0);
    EXPECT_EQ(rs["選択"].toInt(), 0); // FROM equal to TO leaves the tributary out
    EXPECT_EQ(row(*ranges, 0), (std::vector<std::string>{fixture::kTributary, "2", "2"})); // as stored

    // An empty TO stores 0 without a message; a text that is no number is refused.
    ASSERT_TRUE(ranges->Grid1_SelChange(1));
    ranges->to = "";
    ranges->Command1_Click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(index->scalar("SELECT 区間終点 FROM 計算区間テーブル WHERE 支流河川名 = ?", {fixture::kMainRiver}).toDouble(), 0.0);
    ASSERT_TRUE(ranges->Grid1_SelChange(1));
    ranges->from = "1.5km";
    ranges->Command1_Click();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt, "支流始点距離 数値チェックエラー");
    ranges->from = "1";
    ranges->to = "x";
    ranges->Command1_Click();
    EXPECT_EQ(boxes.last().prompt, "支流終点距離 数値チェックエラー");
    EXPECT_EQ(index->scalar("SELECT 区間始点 FROM 計算区間テーブル WHERE 支流河川名 = ?", {fixture::kMainRiver}).toDouble(), 0.0);
    EXPECT_EQ(row(*ranges, 1)[1], "0");

    ranges->Grid1_SelChange(1);
    ranges->Command2_Click();
    EXPECT_FALSE(ranges->dialogVisible);
    EXPECT_EQ(ranges->selection().first, clsKeisanKukan::kParkColumn);
}

// What the grid shows is what was stored: "1,500" reopens as 1500 and an untouched ＯＫ stores it
// again; a value beyond a single is refused with the box and stores nothing.
TEST_F(RangeTest, ARangeReopensAsStoredAndAnUntouchedOkKeepsIt)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(ranges->DBList1_Click(fixture::kMainRiver));
    auto stored = [&](const char* column) {
        return index->scalar(std::string("SELECT ") + column + " FROM 計算区間テーブル WHERE 支流河川名 = ?",
                             {fixture::kMainRiver}).toDouble();
    };
    ASSERT_TRUE(ranges->Grid1_SelChange(1));
    ranges->from = "1,500";
    ranges->to = "1.2345678";
    ranges->Command1_Click();
    EXPECT_EQ(row(*ranges, 1)[1], "1500");
    for (int untouched = 0; untouched < 2; ++untouched) {
        ASSERT_TRUE(ranges->Grid1_SelChange(1));
        EXPECT_EQ(ranges->from, "1500");
        ranges->Command1_Click();
        EXPECT_EQ(stored("区間始点"), 1500.0);
        EXPECT_EQ(stored("区間終点"), double(1.2345678f));
    }
    for (const char* beyond : {"1e39", "-1e39", "1e-50"}) {
        ASSERT_TRUE(ranges->Grid1_SelChange(1));
        ranges->to = beyond;
        ranges->Command1_Click();
        EXPECT_EQ(boxes.last().prompt, "支流終点距離 数値チェックエラー") << beyond;
        EXPECT_EQ(stored("区間終点"), double(1.2345678f)) << beyond;
        ranges->Command2_Click();
    }
    EXPECT_EQ(boxes.shown().size(), 3u);
}

TEST_F(RangeTest, SectionAtADistance)
{
    struct Case {
        int flag;
        float km;
        float found; // -1: none
    };
    for (const Case& c : {Case{2, 2.3f, 2.0f}, Case{2, 2.0f, 2.0f}, Case{2, 1.9995f, 2.0f}, Case{2, 10.9f, 10.0f},
                          Case{2, 11.5f, -1.0f}, Case{3, 10.6f, 10.5f}, Case{2, -0.5f, -1.0f}}) {
        store::SectionRef s = store::SectionAtDistance(*master, fixture::kMainRiver, c.flag, c.km);
        EXPECT_EQ(s.found() ? s.km : -1.0f, c.found) << c.km;
    }
    EXPECT_TRUE(store::SectionExactlyAt(*master, fixture::kTributary, 2, 1.5f).found());
    EXPECT_FALSE(store::SectionExactlyAt(*master, fixture::kTributary, 2, 1.501f).found());
    store::SectionRef s = store::SectionExactlyAt(*master, fixture::kTributary, 2, 1.49995f);
    EXPECT_EQ(master->scalar("SELECT 距離標 FROM 河川マスターテーブル WHERE レコード情報 = ?", {s.id}).toSingle(), 1.5f);
}
