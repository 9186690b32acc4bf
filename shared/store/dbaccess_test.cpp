#include "shared/store/dbaccess.h"
#include "shared/common/messages.h"
#include "platform/files/files.h"
#include "platform/jet/testing/commitfault.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/testing/testdb.h"
#include "platform/testing/scratch.h"

#include <fstream>
#include <optional>
#include <sstream>

using namespace store;
using storetest::DbTest;

TEST_F(DbTest, FreeIdentifierSearch)
{
    auto kasen = make(DbKind::Kasen, "Kasen.mdb");
    auto work = make(DbKind::Work, "work.mdb");
    struct Case {
        std::vector<int> taken;
        int start, lowest, highest, expected;
    };
    const std::vector<Case> cases = {
        {{}, 1, 1, 2147483647, 1},        // empty table: the start value
        {{1, 2, 4}, 1, 1, 2147483647, 3}, // the smallest free value, not the largest + 1
        {{1, 2, 3}, 1, 1, 3, 0},          // all taken: lowest − 1 after one full turn
        {{2, 3}, 3, 1, 3, 1},             // turns from highest back to lowest
        {{5}, 7, 1, 2147483647, 7},
    };
    for (const auto& c : cases) {
        kasen->execute("DELETE FROM ハイドロ");
        work->execute("DELETE FROM 河川マスターテーブル");
        for (int id : c.taken) {
            kasen->execute("INSERT INTO ハイドロ (ID) VALUES (?)", {id});
            work->execute("INSERT INTO 河川マスターテーブル (レコード情報) VALUES (?)", {id});
        }
        EXPECT_EQ(mdlDb::FreeIdBySeek(c.start, c.lowest, c.highest, *kasen, "ハイドロ"), c.expected) << c.start;
        EXPECT_EQ(mdlDb::FreeIdBySql(c.start, c.lowest, c.highest, *work, "[河川マスターテーブル]", "[レコード情報]"),
                  c.expected)
            << c.start;
    }
    EXPECT_EQ(mdlDb::FreeIdBySeek(1, 1, 9, *kasen, "無いテーブル"), 0);
    EXPECT_EQ(mdlDb::FreeIdBySql(1, 1, 9, *work, "無いテーブル", "ID"), 0);
}

TEST_F(DbTest, CompactionOfAFileOpenElsewhereFailsWithTheBox)
{
    auto index = make(DbKind::Index, "index.mdb");
    std::ifstream in(file("index.mdb"), std::ios::binary);
    std::stringstream before;
    before << in.rdbuf();
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(mdlDb::DB_Compact(file("index.mdb")));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().title, "警告");
    EXPECT_EQ(boxes.last().prompt.rfind("mdlDb.DB_Compact\r\n3045 : ", 0), 0u) << boxes.last().prompt;
    std::ifstream again(file("index.mdb"), std::ios::binary);
    std::stringstream after;
    after << again.rdbuf();
    EXPECT_EQ(after.str(), before.str());
    index->close();
    EXPECT_TRUE(mdlDb::DB_Compact(file("index.mdb")));
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(DbTest, NamedQueriesTablesAndTransactions)
{
    auto work = make(DbKind::Work, "work.mdb");
    work->execute("INSERT INTO 係数テーブル (項目1) VALUES (1)");
    EXPECT_EQ(mdlDb::ExecuteNamedQuery(*work, "Delete Tbl1", "DELETE * FROM 係数テーブル"), 1);
    EXPECT_FALSE(work->queryDefExists("Delete Tbl1"));
    // A failing step leaves its query behind; the next append of that name fails.
    EXPECT_THROW(mdlDb::ExecuteNamedQuery(*work, "Delete Tbl1", "DELETE * FROM 無いテーブル"), jet::Error);
    EXPECT_THROW(mdlDb::ExecuteNamedQuery(*work, "Delete Tbl1", "DELETE * FROM 係数テーブル"), jet::Error);
    EXPECT_TRUE(mdlDb::DeleteQueryIfExists(*work, "Delete Tbl1"));
    EXPECT_FALSE(mdlDb::DeleteQueryIfExists(*work, "Delete Tbl1"));
    // A named copy into another file leaves the database it runs in as it was: appending and
    // deleting the query around it would write that file too, and make a commit of two files.
    make(DbKind::Work, "other.mdb")->close();
    work->execute("INSERT INTO 係数テーブル (項目1) VALUES (2)");
    const std::string workBytes = testsupport::ReadFile(file("work.mdb"));
    EXPECT_EQ(mdlDb::ExecuteNamedQuery(*work, "Insert Tbl1",
                                       "INSERT INTO 係数テーブル IN " + jet::quoteFile(file("other.mdb")) + " SELECT * FROM 係数テーブル"),
              1);
    EXPECT_EQ(testsupport::ReadFile(file("work.mdb")), workBytes);

    EXPECT_TRUE(mdlDb::TableExists(*work, "係数テーブル"));
    mdlDb::DropTableIfExists(*work, "係数テーブル");
    mdlDb::DropTableIfExists(*work, "係数テーブル");
    EXPECT_FALSE(mdlDb::TableExists(*work, "係数テーブル"));

    work->execute("INSERT INTO 属性テーブル VALUES ('a', 'b')");
    jet::Recordset rs = work->openRecordset("SELECT * FROM 属性テーブル WHERE Key = 'a'");
    EXPECT_EQ(mdlDb::FieldNames(rs), "Key\tValue\t");
    EXPECT_EQ(mdlDb::FieldValues(rs), "a\tb\t");
    EXPECT_EQ(mdlDb::RecordCount(rs), 1);
    jet::Recordset none = work->openRecordset("SELECT * FROM 属性テーブル WHERE Key = 'z'");
    EXPECT_EQ(mdlDb::RecordCount(none), 0);

    work->close();
    jet::Workspace ws;
    auto db = ws.openDatabase(file("work.mdb"));
    {
        jet::Transaction outer(ws, jet::lockingEveryFile);
        db->execute("DELETE FROM 属性テーブル");
        jet::Transaction inner(ws, jet::lockingEveryFile);
        EXPECT_EQ(ws.depth(), 2);
        EXPECT_TRUE(inner.commit().durable());
    }
    EXPECT_EQ(ws.depth(), 0);
    EXPECT_EQ(count(*db, "属性テーブル"), 4);
}

// An action is told what its commit left in the database: stored (and durable or not, the
// warning saying which file was stored) or not stored (the error box, the old data); the box
// says stored if and only if the database holds the change.
TEST_F(DbTest, AnActionIsToldWhatItsCommitStored)
{
    struct Case {
        const char* what;
        const char* failingFlush; // of "work.mdb" + this, before the commit point; null for none
        bool afterPoint;          // the folder's flush once the journal has gone fails
        jet::CommitOutcome::State outcome;
        const char* box; // a part of the one box shown, "" for none
    };
    const char* const refused = "実行中にエラー (No.3000) が発生しました。Test Cmd1";
    const Case cases[] = {
        {"nothing fails", nullptr, false, jet::CommitOutcome::State::Committed, ""},
        {"the journal's flush fails", "-journal", false, jet::CommitOutcome::State::NotCommitted, refused},
        {"the database's flush fails", "", false, jet::CommitOutcome::State::NotCommitted, refused},
        {"the folder's flush after the journal's removal fails", nullptr, true, jet::CommitOutcome::State::NotDurable,
         "への変更は保存されました。ただし、その書き込みでディスクがエラーを報告しました。"},
    };
    make(DbKind::Work, "work.mdb")->close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg::ScriptedMessages boxes;
        jet::Workspace ws;
        auto work = ws.openDatabase(file("work.mdb"));
        work->execute("DELETE FROM 係数テーブル");
        jet::CommitOutcome outcome = jet::StoredCommit::committed();
        {
            std::optional<jet::testing::FailingCommitFlush> afterPoint;
            if (c.afterPoint)
                afterPoint.emplace("work.mdb");
            else if (c.failingFlush)
                files::observeChanges({[&](const files::ChangeEvent& e) {
                                           return e.what == files::Change::Flushed && e.path == file("work.mdb") + c.failingFlush ? EIO : 0;
                                       },
                                       {}});
            outcome = mdlDb::RunAction(ws, "Test Cmd1", [&] { work->execute("INSERT INTO 係数テーブル (項目1) VALUES (7)"); },
                                       {work.get()});
            files::observeChanges({});
        }
        EXPECT_EQ(outcome.state(), c.outcome);
        work->close();
        const bool held = count(*jet::Database::open(file("work.mdb")), "係数テーブル") == 1;
        EXPECT_EQ(held, outcome.stored());
        if (*c.box) {
            ASSERT_EQ(boxes.prompts().size(), 1u);
            EXPECT_NE(boxes.last().prompt.find(c.box), std::string::npos) << boxes.last().prompt;
            EXPECT_EQ(boxes.last().prompt.find("保存されました") != std::string::npos, held) << boxes.last().prompt;
        } else {
            EXPECT_TRUE(boxes.prompts().empty());
        }
    }
}

// The same at every file call of an action over two databases, before and after its commit
// point: whatever call fails, the action is told stored if and only if both databases hold the
// change after they are opened again, and its box says so.
TEST_F(DbTest, AnActionFailingAtAnyCallIsToldWhatItsDatabasesHold)
{
    make(DbKind::Work, "work.mdb")->close();
    make(DbKind::Result, "result.mdb")->close();
    bool walked = false;
    for (int n = 1; !walked; ++n) {
        SCOPED_TRACE("call " + std::to_string(n));
        msg::ScriptedMessages boxes;
        jet::CommitOutcome outcome = jet::StoredCommit::committed();
        {
            jet::Workspace ws;
            auto work = ws.openDatabase(file("work.mdb"));
            auto result = ws.openDatabase(file("result.mdb"));
            jet::testing::FailingFileCall fault(n);
            outcome = mdlDb::RunAction(ws, "Test Cmd1", [&] {
                work->execute("INSERT INTO 係数テーブル (項目1) VALUES (?)", {n});
                result->execute("INSERT INTO 本川計算区間テーブル (支流河川名) VALUES (?)", {"call" + std::to_string(n)});
            }, {work.get(), result.get()});
            walked = fault.calls() < n;
            EXPECT_EQ(fault.failedCall().empty(), walked);
        }
        const bool inWork = jet::Database::open(file("work.mdb"))->scalar("SELECT COUNT(*) FROM 係数テーブル WHERE 項目1 = ?", {n}).toLong() == 1;
        const bool inResult =
            jet::Database::open(file("result.mdb"))->scalar("SELECT COUNT(*) FROM 本川計算区間テーブル WHERE 支流河川名 = ?", {"call" + std::to_string(n)}).toLong() == 1;
        EXPECT_EQ(inWork, inResult) << "one commit over both files";
        EXPECT_EQ(outcome.stored(), inWork);
        const bool saidStored = boxes.prompts().empty() || boxes.last().prompt.find("保存されました") != std::string::npos;
        EXPECT_EQ(saidStored, inWork) << (boxes.prompts().empty() ? std::string() : boxes.last().prompt);
    }
}

// A write outside any transaction commits by itself: one the database kept while the disk
// failed the flush that makes it durable is stored, so the trap finishes its action as stored
// (no undo, no error box), whether the action answers with an outcome, with bool or with
// nothing, and the warning names the file; a write refused before its commit point is the
// action's failure, its box and its undo. A named step's query stays only after a failure.
TEST_F(DbTest, AWriteByItselfStoredButNotDurableIsFinishedAsStored)
{
    make(DbKind::Work, "work.mdb")->close();
    struct Case {
        const char* what;
        bool afterPoint;  // else the journal's flush fails, before the commit point
        bool callerWarns; // the action answers its outcome: its caller warns, as RunAction does
        std::function<bool(const std::function<void()>& write, const std::function<void()>& undo)> trapped;
    };
    const auto outcomeOf = [](const std::function<void()>& write, const std::function<void()>& undo) {
        return mdlMsgBox::Trapped("Test Cmd1", "警告", [&] {
                   write();
                   return jet::StoredCommit::committed();
               }, undo).stored();
    };
    const auto boolOf = [](const std::function<void()>& write, const std::function<void()>& undo) {
        return mdlMsgBox::Trapped("Test Cmd1", "警告", [&] {
            write();
            return true;
        }, undo);
    };
    const auto voidOf = [](const std::function<void()>& write, const std::function<void()>& undo) {
        return mdlMsgBox::Trapped("Test Cmd1", "警告", [&] { write(); }, undo);
    };
    const Case cases[] = {
        {"an action answering its outcome, after the point", true, true, outcomeOf},
        {"an action answering bool, after the point", true, false, boolOf},
        {"an action answering nothing, after the point", true, false, voidOf},
        {"an action answering its outcome, before the point", false, true, outcomeOf},
        {"an action answering nothing, before the point", false, false, voidOf},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg::ScriptedMessages boxes;
        bool undone = false;
        bool stored = false;
        {
            auto work = jet::Database::open(file("work.mdb"));
            work->execute("DELETE FROM 係数テーブル");
            std::optional<jet::testing::FailingCommitFlush> afterPoint;
            std::optional<jet::testing::FailingJournalFlush> beforePoint;
            if (c.afterPoint)
                afterPoint.emplace("work.mdb");
            else
                beforePoint.emplace("work.mdb");
            stored = c.trapped([&] { mdlDb::ExecuteNamedQuery(*work, "Insert 1", "INSERT INTO 係数テーブル (項目1) VALUES (7)"); },
                               [&] { undone = true; });
        }
        const auto reopened = jet::Database::open(file("work.mdb"));
        const bool held = count(*reopened, "係数テーブル") == 1;
        // A named step's query stays only where its statement did not take effect.
        EXPECT_EQ(reopened->queryDefExists("Insert 1"), !held);
        if (reopened->queryDefExists("Insert 1"))
            reopened->deleteQueryDef("Insert 1");
        EXPECT_EQ(held, c.afterPoint);
        EXPECT_EQ(stored, held);
        EXPECT_EQ(undone, !held);
        if (!held) {
            ASSERT_EQ(boxes.prompts().size(), 1u);
            EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.3000) が発生しました。Test Cmd1", 0), 0u) << boxes.last().prompt;
            continue;
        }
        if (c.callerWarns) {
            EXPECT_TRUE(boxes.prompts().empty());
            continue;
        }
        ASSERT_EQ(boxes.prompts().size(), 1u);
        EXPECT_EQ(boxes.last().prompt.rfind("ファイル '" + file("work.mdb") + "' への変更は保存されました。ただし、", 0), 0u)
            << boxes.last().prompt;
    }
}

TEST_F(DbTest, IndexDatabaseReaders)
{
    auto index = make(DbKind::Index, "index.mdb");
    index->execute("INSERT INTO バックアップテーブル (ケース番号, 断面種類) VALUES (3, 1)");
    index->execute("INSERT INTO 計算区間測量年度テーブル VALUES (?, 1.5, 9.25, 2004, 0, 0)", {"本川"});
    index->execute("INSERT INTO 計算区間測量年度テーブル VALUES (?, 2.5, 3.5, 2004, 0, 0)", {"本川"});
    EXPECT_EQ(mdlIndexMdb::IdxDistBegin(*index, "本川"), 1.5f);
    EXPECT_EQ(mdlIndexMdb::IdxDistEnd(*index, "本川"), 9.25f);
    EXPECT_EQ(mdlIndexMdb::IdxDistBegin(*index, "無い川"), std::nullopt);
    EXPECT_EQ(mdlIndexMdb::IdxDistEnd(*index, "無い川"), std::nullopt);
    EXPECT_TRUE(mdlIndexMdb::CaseExists(*index, 3));
    EXPECT_FALSE(mdlIndexMdb::CaseExists(*index, 4));
    index->execute("INSERT INTO バックアップテーブル (ケース番号, 断面種類) VALUES (5, 7)");
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(mdlIndexMdb::IdxDanmenKindInt(*index, 3));
    EXPECT_EQ(mdlIndexMdb::IdxDanmenKindInt(*index, 3)->kind, SectionKind::Present);
    ASSERT_TRUE(mdlIndexMdb::IdxDanmenKindInt(*index, 5));
    EXPECT_EQ(mdlIndexMdb::IdxDanmenKindInt(*index, 5)->kind, std::nullopt);
    EXPECT_TRUE(boxes.shown().empty());
    // A row that cannot be read is no kind at all: never the planned kind a caller would use.
    EXPECT_FALSE(mdlIndexMdb::IdxDanmenKindInt(*index, 4));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt, "IdxDanmenKindInt.IdxDanmenKindInt\r\n3021 : カレント レコードがありません。");
}

TEST_F(DbTest, CaseListLine)
{
    Module3::CaseLine line{3, "2004/07/18", "2004", "本川", 0.0f, 12.25f, SectionKind::Planned, "メモ"};
    const auto expected = [](const std::string& marks) {
        return "   3  2004/07/18  2004  " + std::string(12, ' ') + "本川" + std::string(8, ' ') + "  0.0  " + " 12.3   " +
               "  計画    " + marks + "メモ" + std::string(21, ' ');
    };
    using Module3::RunMark;
    EXPECT_EQ(Module3::CaseListLine(line, {RunMark::Ended, RunMark::None}), expected("○     "));
    // A run that stopped is told from one never run, in the same two bytes.
    EXPECT_EQ(Module3::CaseListLine(line, {RunMark::Stopped, RunMark::Ended}), expected("止 ○  "));
    EXPECT_EQ(Module3::CaseListLine(line, {RunMark::None, RunMark::Stopped}), expected("   止  "));
    // A name of 16 bytes or more gets no blanks by byte count, only those by width.
    line.mainRiver = "あいうえおかきくけこ";
    line.kind = SectionKind::Present;
    std::string wide = Module3::CaseListLine(line, {});
    EXPECT_NE(wide.find("2004  あいうえおかきくけこ        "), std::string::npos) << wide;
    EXPECT_NE(wide.find("  現況       "), std::string::npos);
    // A proportional font: blanks are added until name + blank is wider than the sample.
    auto width = [](const std::string& s) {
        int w = 0;
        for (unsigned char c : s)
            w += c == ' ' ? 1 : (c & 0xC0) != 0x80 ? 3 : 0;
        return w;
    };
    line.mainRiver = "本川";
    std::string proportional = Module3::CaseListLine(line, {}, width);
    EXPECT_NE(proportional.find("2004  " + std::string(18, ' ') + "本川        "), std::string::npos) << proportional;
}
