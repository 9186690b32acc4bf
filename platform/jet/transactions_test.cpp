#include "platform/jet/testing/jettest.h"
#include "platform/jet/testing/commitfault.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/jet/testing/pragma.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/testing/synccalls.h"

#include <algorithm>
#include <optional>
#include <tuple>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using jettest::JetTest;
using testsupport::ReadFile;
using namespace jet;

TEST_F(JetTest, NestedTransactionRolledBackInsideCommittedOne)
{
    riverDb("a.mdb")->close();
    riverDb("b.mdb")->close();
    riverDb("c.mdb")->close();
    Workspace ws;
    auto a = ws.openDatabase(file("a.mdb"));
    auto b = ws.openDatabase(file("b.mdb"));
    std::string c = file("c.mdb");
    {
        Transaction outer(ws, lockingEveryFile);
        addRiver(*a, 1, "kept", 0);
        addRiver(*b, 1, "kept", 0);
        a->execute("INSERT INTO 河川 IN \"" + c + "\" SELECT * FROM 河川");
        {
            Transaction inner(ws, lockingEveryFile);
            EXPECT_EQ(ws.depth(), 2);
            addRiver(*a, 2, "dropped", 0);
            addRiver(*b, 3, "dropped", 0);
            a->execute("INSERT INTO 河川 IN \"" + c + "\" SELECT * FROM 河川 WHERE レコード情報 = 2");
            inner.rollback();
        }
        addRiver(*b, 4, "kept", 0);
        EXPECT_TRUE(outer.commit().durable());
        EXPECT_THROW(std::ignore = outer.commit(), Error);
    }
    EXPECT_EQ(ws.depth(), 0);
    EXPECT_EQ(count(*a, "河川"), 1);
    EXPECT_EQ(count(*b, "河川"), 2);
    EXPECT_EQ(b->scalar("SELECT COUNT(*) FROM 河川 WHERE 支流名 = 'dropped'").toInt(), 0);
    EXPECT_EQ(count(*Database::open(c), "河川"), 1);

    // A rollback of the outer transaction takes the inner committed work with it.
    {
        Transaction outer(*a);
        addRiver(*a, 5, "gone", 0);
        Transaction inner(*a);
        addRiver(*a, 6, "gone", 0);
        EXPECT_TRUE(inner.commit().durable());
    }
    EXPECT_EQ(count(*a, "河川"), 1);

    // A rolled-back outermost transaction leaves the file byte for byte as it was.
    const std::string bytes = ReadFile(file("a.mdb"));
    {
        Transaction trans(ws, lockingEveryFile);
        a->execute("DELETE FROM 河川");
        addRiver(*a, 7, "gone", 0);
    }
    EXPECT_TRUE(ReadFile(file("a.mdb")) == bytes);
    EXPECT_EQ(count(*a, "河川"), 1);

    // Closing ends the transaction: a later rollback has none to end.
    {
        Transaction trans(*a);
        addRiver(*a, 8, "gone", 0);
        a->close();
        EXPECT_THROW(trans.rollback(), Error);
    }
    EXPECT_EQ(count(*Database::open(file("a.mdb")), "河川"), 1);
}

// A disk that fills up inside a transaction: the engine rolls the whole transaction back,
// and nothing the program does after the error is kept outside it; the error names the file
// and the cause.
TEST_F(JetTest, AFullDiskInsideATransactionKeepsNothingOfIt)
{
    auto db = riverDb("work.mdb");
    addRiver(*db, 1, "kept", 0);
    const long pages = long(jet::testing::Pragma(*db, "page_count").toLong());
    jet::testing::Pragma(*db, "max_page_count = " + std::to_string(pages + 2));
    {
        Transaction trans(*db);
        try {
            for (int id = 2; id < 100000; ++id)
                addRiver(*db, id, std::string(200, 'x'), id);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル '" + file("work.mdb") + "' に書き込めません。ディスクの空き領域が不足しています。");
        }
        EXPECT_THROW(addRiver(*db, 200000, "after", 0), Error);
        EXPECT_THROW(db->execute("DELETE FROM 河川"), Error);
        EXPECT_THROW(std::ignore = trans.commit(), Error);
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_EQ(count(*db, "河川"), 1);
    addRiver(*db, 2, "next", 0);
    EXPECT_EQ(count(*db, "河川"), 2) << "the next transaction works as ever";
}

// A commit is reported as what the database kept. Its journal gone with every call before it
// done, it is kept whatever the disk reports as the removal is made durable: NotDurable with the
// file, the guard has nothing left to roll back. A write, flush or removal that the disk refuses
// before that point has SQLite roll the commit back and remove the journal itself: not
// committed, the file named with the disk's own cause. Either way the next transaction works.
TEST_F(JetTest, ACommitIsReportedAsWhatTheDatabaseKept)
{
    struct Case {
        const char* what;
        const char* failing; // the file whose commit meets the fault
        std::vector<const char*> written;
        std::function<StoredCommit(Workspace&, Database&, Database&)> write;
    };
    const std::string other = file("other.mdb");
    // A statement that commits by itself hears of a commit kept but not made durable as an error.
    const auto byItself = [](const std::function<void()>& statement) {
        try {
            statement();
            return StoredCommit::committed();
        } catch (const NotDurable& kept) {
            return kept.outcome();
        }
    };
    const Case cases[] = {
        {"a transaction of one database", "a.mdb", {"a.mdb"},
         [](Workspace&, Database& a, Database&) {
             Transaction trans(a);
             a.execute("UPDATE 河川 SET 支流名 = 'new'");
             return trans.commit();
         }},
        {"a statement outside any transaction", "a.mdb", {"a.mdb"},
         [&](Workspace&, Database& a, Database&) { return byItself([&] { a.execute("UPDATE 河川 SET 支流名 = 'new'"); }); }},
        {"a workspace's transaction writing one file", "b.mdb", {"b.mdb"},
         [](Workspace& ws, Database&, Database& b) {
             Transaction trans(ws, std::vector<Database*>{&b});
             b.execute("UPDATE 河川 SET 支流名 = 'new'");
             return trans.commit();
         }},
        {"a workspace's commit over two files", "a.mdb", {"a.mdb", "b.mdb"},
         [](Workspace& ws, Database& a, Database& b) {
             Transaction trans(ws, std::vector<Database*>{&a, &b});
             a.execute("UPDATE 河川 SET 支流名 = 'new'");
             b.execute("UPDATE 河川 SET 支流名 = 'new'");
             return trans.commit();
         }},
        // The attached file is made durable as the main one is.
        {"a write through an attached file", "other.mdb", {"other.mdb"},
         [&](Workspace&, Database& a, Database&) {
             return byItself([&] { a.execute("UPDATE 河川 IN " + quoteFile(other) + " SET 支流名 = 'new'"); });
         }},
        // Its commit point is the removal of the super-journal named after the main file.
        {"a commit over a file and an attached one", "a.mdb", {"a.mdb", "other.mdb"},
         [&](Workspace&, Database& a, Database&) {
             Transaction trans(a);
             a.execute("UPDATE 河川 SET 支流名 = 'new'");
             a.execute("UPDATE 河川 IN " + quoteFile(other) + " SET 支流名 = 'new'");
             return trans.commit();
         }},
    };
    // Each fault fails the first call of its kind on the failing file's name (its own, its
    // journal's, or any of the names its commit point may take); none but the first is after
    // the commit point.
    struct Fault {
        const char* what;
        files::Change call;
        std::vector<std::string> suffixes; // of the failing file's path
        int error;
        const char* cause; // what the box says of it
    };
    const Fault faults[] = {
        {"the folder's flush once the journal has gone", files::Change::Flushed, {}, EIO, "デバイス I/O エラーです。"},
        {"the journal's removal", files::Change::Removed, {"-journal", "-journal.held", "-mj"}, EIO, "デバイス I/O エラーです。"},
        {"the journal's flush", files::Change::Flushed, {"-journal"}, EIO, "デバイス I/O エラーです。"},
        {"the database's flush", files::Change::Flushed, {""}, EIO, "デバイス I/O エラーです。"},
        {"a full disk as the database grows", files::Change::Written, {""}, ENOSPC, "ディスクの空き領域が不足しています。"},
    };
    const jet::testing::LockWaitLimit limit(std::chrono::milliseconds(500));
    for (const Case& c : cases)
        for (const Fault& fault : faults) {
            const bool afterPoint = &fault == &faults[0];
            SCOPED_TRACE(std::string(c.what) + ", " + fault.what);
            for (const char* name : {"a.mdb", "b.mdb", "other.mdb"}) {
                std::filesystem::remove(file(name));
                auto db = riverDb(name);
                addRiver(*db, 1, "old", 0);
            }
            Workspace ws;
            auto a = ws.openDatabase(file("a.mdb"));
            auto b = ws.openDatabase(file("b.mdb"));
            const std::string failing = file(c.failing);
            try {
                std::optional<StoredCommit> outcome;
                if (afterPoint) {
                    jet::testing::FailingCommitFlush failure(c.failing);
                    outcome = c.write(ws, *a, *b);
                    EXPECT_GE(failure.failed(), 1);
                } else {
                    int met = 0;
                    files::observeChanges({[&](const files::ChangeEvent& e) {
                                               const bool named = std::any_of(
                                                   fault.suffixes.begin(), fault.suffixes.end(), [&](const std::string& suffix) {
                                                       return suffix == "-mj" ? e.path.rfind(failing + suffix, 0) == 0
                                                                              : e.path == failing + suffix;
                                                   });
                                               return e.what == fault.call && named && met++ == 0 ? fault.error : 0;
                                           },
                                           {}});
                    outcome = c.write(ws, *a, *b);
                    files::observeChanges({});
                    EXPECT_EQ(met, 0) << "the commit met no such call";
                }
                EXPECT_EQ(outcome->state(), afterPoint ? CommitOutcome::State::NotDurable : CommitOutcome::State::Committed);
                EXPECT_EQ(outcome->file(), afterPoint ? failing : "");
                EXPECT_EQ(outcome->diskText(), afterPoint ? std::string("ただし、その書き込みでディスクがエラーを報告しました。") + fault.cause +
                                                                "ディスクが直るまでに電源が切れると、この変更が失われることがあります。"
                                                          : "");
            } catch (const Error& e) {
                files::observeChanges({});
                EXPECT_FALSE(afterPoint) << e.what();
                const std::string text = e.what();
                EXPECT_EQ(text.find("保存されました"), std::string::npos) << text;
                EXPECT_NE(text.find(fault.cause), std::string::npos) << text;
                EXPECT_NE(text.find("ファイル '" + failing), std::string::npos) << text;
            }
            EXPECT_EQ(ws.depth(), 0);
            EXPECT_EQ(a->transactionDepth(), 0);
            EXPECT_EQ(b->transactionDepth(), 0);
            const char* const stored = afterPoint ? "new" : "old";
            for (const char* name : c.written)
                EXPECT_EQ(Database::open(file(name))->scalar("SELECT 支流名 FROM 河川").toString(), stored) << name;
            try {
                Transaction next(ws, lockingEveryFile);
                addRiver(*a, 2, "next", 0);
                addRiver(*b, 2, "next", 0);
                EXPECT_TRUE(next.commit().durable());
            } catch (const Error& e) {
                ADD_FAILURE() << e.what();
            }
            EXPECT_EQ(count(*a, "河川"), 2) << "the next transaction works as ever";
        }
}

// The same on a real small file system, where the superuser may mount one (in a child of its
// own mount namespace, so nothing stays mounted whatever happens): a commit the full disk cuts
// short is rolled back by SQLite, which removes its journal; that is no commit, and the box
// says the disk is full, whatever room was left for the journal.
TEST_F(JetTest, ACommitOnAFullDiskIsNotCommitted)
{
    enum { Refused = 0, NotPermitted = 77, Stored = 1, WrongCause = 2, Changed = 3, NoOutcome = 4 };
    fs::create_directories(file("small"));
    for (const unsigned long roomLeft : {0ul, 16ul << 10, 64ul << 10, 256ul << 10}) {
        SCOPED_TRACE(std::to_string(roomLeft) + " bytes left");
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const std::string small = file("small");
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=2m") != 0)
                ::_exit(NotPermitted);
            auto db = riverDb("small/a.mdb");
            addRiver(*db, 1, "old", 0);
            // The rest of the disk taken but for `roomLeft`.
            struct statvfs disk {};
            ::statvfs(small.c_str(), &disk);
            const unsigned long free = disk.f_bavail * disk.f_frsize;
            std::ofstream(small + "/filler", std::ios::binary) << std::string(free > roomLeft ? free - roomLeft : 0, 'f');
            try {
                Transaction trans(*db);
                for (int id = 2; id <= 3000; ++id)
                    db->execute("INSERT INTO 河川 (レコード情報, 支流名, メモ) VALUES (?, 'new', ?)", {id, std::string(250, 'm')});
                // Told it was stored, whether or not it was.
                ::_exit(trans.commit().durable() ? Stored : NoOutcome);
            } catch (const NotDurable&) {
                ::_exit(Stored);
            } catch (const Error& e) {
                if (std::string(e.what()) != "ファイル '" + small + "/a.mdb' に書き込めません。ディスクの空き領域が不足しています。")
                    ::_exit(WrongCause);
            }
            db->close();
            ::_exit(count(*Database::open(small + "/a.mdb"), "河川") == 1 ? Refused : Changed);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == NotPermitted)
            GTEST_SKIP() << "no small file system can be mounted here";
        EXPECT_EQ(WEXITSTATUS(status), Refused)
            << "1 reported as stored, 2 not reported as a full disk, 3 the database changed, 4 neither stored nor refused";
    }
}

// Only the guard opens a transaction: one left open by a forgotten commit or rollback could
// not happen.
template <typename T>
concept OpensTransactions = requires(T& t) { t.beginTrans(); } || requires(T& t) { t.commitTrans(); } ||
                            requires(T& t) { t.rollback(); };
static_assert(!OpensTransactions<Database>);
static_assert(!OpensTransactions<Workspace>);

TEST_F(JetTest, AWorkspaceHearsOfEveryCommitThatChangedRowsWithTheFilesItWrote)
{
    riverDb("work.MDB")->close();
    riverDb("result.MDB")->close();
    Workspace ws;
    auto work = ws.openDatabase(file("work.MDB"));
    auto result = ws.openDatabase(file("result.MDB"));
    std::vector<std::vector<std::string>> heard;
    ws.onCommit([&](const std::vector<std::string>& files) {
        std::vector<std::string> names;
        for (const auto& f : files)
            names.push_back(fs::path(f).filename().string());
        heard.push_back(names);
    });
    const std::string resultIn = " IN " + quoteFile(file("result.MDB"));
    using Names = std::vector<std::vector<std::string>>;
    struct Case {
        const char* what;
        std::function<void()> act;
        Names expected;
    };
    const std::vector<Case> cases = {
        {"a row added outside a transaction", [&] { addRiver(*work, 1, "a", 1); }, {{"work.MDB"}}},
        {"a read", [&] { work->openRecordset("SELECT * FROM 河川", RecordsetType::Snapshot); }, {}},
        {"a transaction that took the write lock and wrote nothing",
         [&] {
             Transaction trans(*work);
             count(*work, "河川");
             EXPECT_TRUE(trans.commit().durable());
         },
         {}},
        {"an update that matched no row", [&] { work->execute("UPDATE 河川 SET 標高 = 1 WHERE レコード情報 = 99"); }, {}},
        {"a transaction rolled back", [&] {
             Transaction trans(*work);
             addRiver(*work, 2, "b", 2);
         }, {}},
        {"a copy into another file through this connection",
         [&] { work->execute("INSERT INTO 河川" + resultIn + " SELECT * FROM 河川"); }, {{"result.MDB"}}},
        {"a copy into this file through another connection",
         [&] { result->execute("INSERT INTO 河川 IN " + quoteFile(file("work.MDB")) + " (レコード情報, 支流名) VALUES (3, 'c')"); },
         {{"work.MDB"}}},
        {"a workspace transaction over both",
         [&] {
             Transaction trans(ws, lockingEveryFile);
             addRiver(*work, 4, "d", 4);
             addRiver(*result, 4, "d", 4);
             EXPECT_TRUE(trans.commit().durable());
         },
         {{"work.MDB"}, {"result.MDB"}}},
        {"every row deleted", [&] { work->execute("DELETE * FROM 河川"); }, {{"work.MDB"}}},
        {"every row of another file deleted in a transaction",
         [&] {
             Transaction trans(*work);
             work->execute("DELETE * FROM 河川" + resultIn);
             EXPECT_TRUE(trans.commit().durable());
         },
         {{"result.MDB"}}},
        {"an empty table emptied", [&] { work->execute("DELETE * FROM 河川"); }, {}},
    };
    for (const Case& c : cases) {
        heard.clear();
        c.act();
        Names got = heard;
        std::sort(got.begin(), got.end());
        Names expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.what;
    }
    // A database reopened through the workspace still reports; one opened alone does not.
    work->close();
    work = ws.openDatabase(file("work.MDB"));
    heard.clear();
    addRiver(*work, 5, "e", 5);
    EXPECT_EQ(heard, Names{{"work.MDB"}});
    heard.clear();
    addRiver(*Database::open(file("work.MDB")), 6, "f", 6);
    EXPECT_TRUE(heard.empty());
}

TEST_F(JetTest, TransactionGuardKeepsOnlyWhatItCommits)
{
    riverDb("a.mdb")->close();
    riverDb("b.mdb")->close();
    Workspace ws;
    auto a = ws.openDatabase(file("a.mdb"));
    auto b = ws.openDatabase(file("b.mdb"));
    // A failure midway: the guard unwinds and both databases are as they were.
    try {
        Transaction trans(ws, lockingEveryFile);
        addRiver(*a, 1, "gone", 0);
        addRiver(*b, 1, "gone", 0);
        addRiver(*b, 1, "duplicate", 0);
        EXPECT_TRUE(trans.commit().durable());
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), ErrDuplicateKey);
    }
    EXPECT_EQ(ws.depth(), 0);
    EXPECT_EQ(count(*a, "河川") + count(*b, "河川"), 0);

    // Nested guards: an inner one left without commit undoes its own writes only, and an
    // early return leaves nothing open.
    auto write = [&](bool keepInner) {
        Transaction outer(*a);
        addRiver(*a, 2, "kept", 0);
        {
            Transaction inner(*a);
            addRiver(*a, 3, "inner", 0);
            EXPECT_EQ(a->transactionDepth(), 2);
            if (keepInner) {
                EXPECT_TRUE(inner.commit().durable());
            }
        }
        EXPECT_TRUE(outer.commit().durable());
        EXPECT_FALSE(outer.open());
        EXPECT_THROW(std::ignore = outer.commit(), Error);
    };
    write(false);
    EXPECT_EQ(count(*a, "河川"), 1);
    a->execute("DELETE FROM 河川");
    write(true);
    EXPECT_EQ(count(*a, "河川"), 2);
    {
        Transaction early(*a);
        a->execute("DELETE FROM 河川");
    }
    EXPECT_EQ(a->transactionDepth(), 0);
    EXPECT_EQ(count(*a, "河川"), 2);
    // An explicit rollback ends it at once.
    Transaction now(*a);
    a->execute("DELETE FROM 河川");
    now.rollback();
    EXPECT_EQ(a->transactionDepth(), 0);
    EXPECT_EQ(count(*a, "河川"), 2);
}

// Only the guard begins and ends transactions, and only the layer attaches files and sets
// PRAGMAs: a statement of the caller's that would do either is refused however it is spelt or
// built, by every way of running SQL, inside a guard or not.
TEST_F(JetTest, TransactionFileAndPragmaStatementsOfCallersAreRefused)
{
    auto db = riverDb("a.mdb");
    riverDb("b.mdb")->close();
    const std::string statements[] = {
        "BEGIN", "\nBEGIN", "BEGIN -- x", "begin immediate transaction", "BEGIN EXCLUSIVE", "/* */ COMMIT", "END",
        "ROLLBACK", "SAVEPOINT s", "RELEASE s", "RELEASE SAVEPOINT s", "ROLLBACK TO s",
        std::string("BEG") + "IN; INSERT INTO 河川 (レコード情報) VALUES (9)",
        "ATTACH " + quoteFile(file("b.mdb")) + " AS b", "attach database ':memory:' as m", "DETACH b",
        "PRAGMA journal_mode = OFF", "pragma main.synchronous=0", "PRAGMA table_info(河川)",
    };
    const std::pair<const char*, std::function<void(const std::string&)>> ways[] = {
        {"execute", [&](const std::string& sql) { db->execute(sql); }},
        {"executeNamed", [&](const std::string& sql) { db->executeNamed(sql, {}); }},
        {"scalar", [&](const std::string& sql) { db->scalar(sql); }},
        {"openCursor", [&](const std::string& sql) { db->openCursor(sql).next(); }},
        {"prepare", [&](const std::string& sql) { db->prepare(sql).execute({}); }},
        {"queryDef", [&](const std::string& sql) { db->createQueryDef("", sql).execute(); }},
        {"openRecordset", [&](const std::string& sql) { db->openRecordset(sql); }},
    };
    auto other = Database::open(file("a.mdb"));
    for (const auto& sql : statements)
        for (const auto& [way, run] : ways) {
            SCOPED_TRACE(std::string(way) + ": " + sql);
            try {
                run(sql);
                ADD_FAILURE() << "ran";
            } catch (const Error& e) {
                EXPECT_EQ(e.number(), ErrNotSupported) << e.what();
            }
            // Nothing was left open: a write outside a guard is on the file at once.
            EXPECT_EQ(db->transactionDepth(), 0);
            addRiver(*db, 1, "outside", 0);
            EXPECT_EQ(count(*other, "河川"), 1);
            db->execute("DELETE FROM 河川");

            // Inside a guard, the guard's rollback still undoes what it wrote.
            {
                Transaction trans(*db);
                addRiver(*db, 2, "inside", 0);
                EXPECT_THROW(run(sql), Error);
                EXPECT_EQ(db->transactionDepth(), 1);
            }
            EXPECT_EQ(count(*db, "河川"), 0);
        }
}

// A transaction that rewrites far more pages than the page cache holds (a reach read over
// the previous one) syncs its journal at its commit only, as a small one does: pages written
// out before the commit would each time wait for the journal on the disk first.
TEST_F(JetTest, ALargeTransactionOverExistingPagesSyncsItsJournalOnlyAtItsCommit)
{
    auto db = riverDb("large.mdb");
    const auto fill = [&](int rows) {
        Transaction trans(*db);
        db->execute("DELETE FROM 河川");
        for (int id = 1; id <= rows; ++id)
            addRiver(*db, id, std::string(200, 'x'), id);
        EXPECT_TRUE(trans.commit().durable());
    };
    fill(40000); // about 10 MB, five times the page cache
    const auto journalSyncs = [&](int rows) {
        int syncs = 0;
        const std::string journal = fs::canonical(db->path()).string() + "-journal";
        const testsupport::SyncCalls calls([&](const testsupport::SyncCall& call) { syncs += call.path == journal; });
        fill(rows);
        return syncs;
    };
    const int small = journalSyncs(10);
    fill(40000);
    EXPECT_EQ(journalSyncs(40000), small);
}

// The commits of a database in a tree that goes to the disk in one pass wait for no flush.
TEST_F(JetTest, ACommitInATreeBeingMadeWaitsForNoFlush)
{
    fs::create_directories(dir / "root.making-Ab12cD");
    const auto commitRow = [&](Database& db) {
        int syncs = 0;
        const testsupport::SyncCalls calls([&](const testsupport::SyncCall&) { ++syncs; });
        Transaction trans(db);
        addRiver(db, 1, "本川", 1);
        EXPECT_TRUE(trans.commit().durable());
        return syncs;
    };
    auto making = riverDb("root.making-Ab12cD/making.mdb");
    EXPECT_EQ(commitRow(*making), 0);
    EXPECT_EQ(count(*making, "河川"), 1);
    auto elsewhere = riverDb("elsewhere.mdb");
    EXPECT_GT(commitRow(*elsewhere), 0);
}

// A file written by itself while another file's transaction is open keeps its change when that
// transaction is undone: the write is refused, naming both files, and the other file stays.
TEST_F(JetTest, AWriteOutsideTheOpenTransactionOfAnotherFileIsRefused)
{
    riverDb("a.mdb")->close();
    riverDb("b.mdb")->close();
    Workspace ws;
    auto a = ws.openDatabase(file("a.mdb"));
    auto b = Database::open(file("b.mdb"));
    addRiver(*b, 1, "before", 0);
    const std::pair<const char*, std::function<void()>> writes[] = {
        {"insert", [&] { addRiver(*b, 2, "new", 0); }},
        {"update", [&] { b->execute("UPDATE 河川 SET 支流名 = 'new'"); }},
        {"emptying", [&] { b->execute("DELETE * FROM 河川"); }},
        {"recordset", [&] {
             auto rs = b->openRecordset("河川", RecordsetType::Table);
             rs.Edit();
             rs.set("支流名", "new");
             rs.Update();
         }},
        {"prepared", [&] { b->prepare("UPDATE 河川 SET 支流名 = ?").execute({"new"}); }},
        {"another file's copy", [&] { b->execute("INSERT INTO 河川 IN " + quoteFile(file("c.mdb")) + " SELECT * FROM 河川"); }},
    };
    riverDb("c.mdb")->close();
    const std::pair<const char*, std::function<std::unique_ptr<Transaction>()>> opens[] = {
        {"one file's", [&] { return std::make_unique<Transaction>(*a); }},
        {"the workspace's", [&] { return std::make_unique<Transaction>(ws, lockingEveryFile); }},
    };
    for (const auto& [kind, open] : opens)
        for (const auto& [what, write] : writes) {
            SCOPED_TRACE(std::string(kind) + " / " + what);
            {
                auto trans = open();
                addRiver(*a, 9, "undone", 0);
                try {
                    write();
                    ADD_FAILURE() << "written";
                } catch (const Error& e) {
                    EXPECT_EQ(e.number(), ErrNotUpdatable);
                    const std::string text = e.what();
                    EXPECT_NE(text.find(file("a.mdb")), std::string::npos) << text;
                    EXPECT_NE(text.find(what == std::string("another file's copy") ? file("c.mdb") : file("b.mdb")),
                              std::string::npos)
                        << text;
                }
            }
            EXPECT_EQ(count(*a, "河川"), 0);
            EXPECT_EQ(b->scalar("SELECT 支流名 FROM 河川").toString(), "before");
            EXPECT_EQ(count(*b, "河川"), 1);
        }
    // Reads, and a table of the connection's own in no file, go on; once the transaction has
    // ended the file is written again.
    {
        Transaction trans(*a);
        EXPECT_EQ(count(*b, "河川"), 1);
        createTemporaryTable(*b, "控え", {{"番号", "LONG"}});
        EXPECT_NO_THROW(b->execute("INSERT INTO 控え (番号) VALUES (1)"));
        EXPECT_TRUE(trans.commit().durable());
    }
    addRiver(*b, 2, "after", 0);
    EXPECT_EQ(count(*b, "河川"), 2);
}

// SQLite's record locks belong to the process, and closing any descriptor of a file drops every
// one of them: nothing that opens and closes the file beside an open transaction may end its
// write lock, or another program could write under it.
TEST_F(JetTest, AnOpenTransactionKeepsItsLockWhateverElseOpensAndClosesItsFile)
{
    const std::string path = file("a.mdb");
    auto db = riverDb("a.mdb");
    riverDb("b.mdb")->close();
    // A description of its own, which sees the process's record locks; closed after the rest.
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    const auto writeLockHeld = [&] {
        struct flock reserved {};
        reserved.l_type = F_WRLCK;
        reserved.l_whence = SEEK_SET;
        reserved.l_start = off_t(0x40000001); // SQLite's reserved byte
        reserved.l_len = 1;
        return ::fcntl(probe, F_OFD_GETLK, &reserved) == 0 && reserved.l_type != F_UNLCK;
    };
    int written = 0;
    const std::vector<std::pair<const char*, std::function<void()>>> besides = {
        {"a second connection opens and closes it", [&] { Database::open(path)->close(); }},
        {"another database attaches it and ends", [&] {
             auto other = Database::open(file("b.mdb"));
             EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM 河川 IN \"" + path + "\"").toLong(), written - 1); // what is committed
             other->close();
         }},
        {"its header is read", [&] { EXPECT_TRUE(isSqliteFile(path)); }},
        {"it is read whole", [&] {
             std::string bytes;
             EXPECT_TRUE(files::readWhole(path, bytes));
         }},
        {"it is copied", [&] {
             std::ostringstream copy;
             files::copyInto(copy, path);
             EXPECT_TRUE(copy.good());
         }},
    };
    for (const auto& [what, action] : besides) {
        Transaction trans(*db);
        addRiver(*db, ++written, what, 0);
        ASSERT_TRUE(writeLockHeld());
        action();
        EXPECT_TRUE(writeLockHeld()) << what;
        EXPECT_TRUE(trans.commit().durable());
    }
    EXPECT_EQ(count(*db, "河川"), written);
    db->close();
    ::close(probe);
}

// A file changed while a transaction is open on the thread would keep its change when the
// transaction is undone: the file layer refuses it, naming why, and leaves the file as it was.
// The layer's own journals and commit records, and another thread's files, go on.
TEST_F(JetTest, AFileChangedInsideATransactionIsRefused)
{
    riverDb("a.mdb")->close();
    riverDb("b.mdb")->close();
    const std::string kept = file("kept.txt");
    std::ofstream(kept) << "before";
    const auto write = [&] {
        return files::replaceFile(kept, [](std::ostream& out) { out << "after"; }) == files::Replaced::Done;
    };
    const std::vector<std::pair<const char*, std::function<bool()>>> changes = {
        {"written", write},
        {"made", [&] { return files::makeDirectories(file("made")); }},
        {"renamed", [&] { return files::rename(kept, file("moved.txt")); }},
        {"removed", [&] { return files::remove(kept); }},
    };
    Workspace ws;
    auto a = ws.openDatabase(file("a.mdb"));
    auto b = ws.openDatabase(file("b.mdb"));
    {
        Transaction trans(ws, lockingEveryFile);
        addRiver(*a, 1, "a", 0);
        addRiver(*b, 1, "b", 0);
        for (const auto& [what, change] : changes) {
            EXPECT_FALSE(change()) << what;
            EXPECT_EQ(errno, EDEADLK) << what;
        }
        EXPECT_NE(files::notWrittenText(kept, EDEADLK).find("データベースの変更の途中"), std::string::npos);
        bool elsewhere = false;
        std::thread([&] { elsewhere = files::makeDirectories(file("elsewhere")); }).join();
        EXPECT_TRUE(elsewhere);
        EXPECT_TRUE(trans.commit().durable()); // a commit over both files, its records written and removed
    }
    EXPECT_EQ(ReadFile(kept), "before");
    EXPECT_FALSE(fs::exists(file("made")));
    EXPECT_EQ(count(*a, "河川") + count(*b, "河川"), 2);
    EXPECT_TRUE(write());
    EXPECT_EQ(ReadFile(kept), "after");
}
