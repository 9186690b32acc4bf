#include "platform/jet/testing/jettest.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/jet/testing/commithook.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/otherprogram.h"

#include <sqlite3.h>

#include <algorithm>
#include <tuple>
#include <csignal>
#include <fstream>
#include <functional>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using jettest::JetTest;
using testsupport::ReadFile;
using namespace jet;

namespace {

// The first column of the first row of `sql`, read through SQLite alone as another program
// would; -1 when the read fails.
int rawScalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
}

} // namespace

// A change over two databases of a workspace takes effect in both or in neither: killed after
// either file has committed, or failing at the second, both files are as they were once opened
// again; whole, both hold it; nothing is left beside them.
TEST_F(JetTest, ACommitOverTwoDatabasesTakesEffectInBothOrNeither)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    const auto change = [&](Workspace& ws, int id) {
        auto master = ws.openDatabase(file("Master.MDB"));
        auto result = ws.openDatabase(file("result.MDB"));
        Transaction trans(ws, lockingEveryFile);
        addRiver(*master, id, "flow", 1);
        addRiver(*result, id, "flow", 1);
        EXPECT_TRUE(trans.commit().durable());
    };
    const auto rows = [&](const std::string& name) { return count(*Database::open(file(name)), "河川"); };
    // SQLite's own journals aside (a cold one may stay after a kill).
    const auto names = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find("-journal") == std::string::npos ||
                e.path().filename().string().find(".held") != std::string::npos)
                found.push_back(e.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const std::string killedAfter : {"Master.MDB", "result.MDB"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Workspace ws;
            setAfterEachCommit(ws, [&](const std::string& path) {
                if (fs::path(path).filename() == killedAfter)
                    ::raise(SIGKILL);
            });
            change(ws, 1);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << killedAfter;
        EXPECT_EQ(rows("result.MDB"), 0) << killedAfter;
        EXPECT_EQ(rows("Master.MDB"), 0) << killedAfter;
        EXPECT_EQ(names(), (std::vector<std::string>{"Master.MDB", "result.MDB"})) << killedAfter;
    }

    // The second file cannot be had (a reader holds it past the wait): neither changes.
    {
        const jet::testing::LockWaitLimit shortWait(std::chrono::milliseconds(300));
        Workspace readers;
        auto reader = readers.openDatabase(file("result.MDB"));
        Transaction reading(readers, lockingEveryFile);
        EXPECT_EQ(count(*reader, "河川"), 0);
        Workspace ws;
        EXPECT_THROW(change(ws, 2), Error);
    }
    EXPECT_EQ(rows("Master.MDB"), 0);
    EXPECT_EQ(rows("result.MDB"), 0);

    Workspace ws;
    change(ws, 3);
    EXPECT_EQ(rows("Master.MDB"), 1);
    EXPECT_EQ(rows("result.MDB"), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Master.MDB", "result.MDB"}));
}

// A power cut anywhere in a change over two databases in two folders (the data program's
// edit of the master and result databases), or in the finishing of it at the next open,
// leaves both files old or both new once they are opened again: every state the model of
// crashstates.h allows, SQLite's own journals and syncs included.
TEST_F(JetTest, APowerCutAnywhereInACommitOverTwoDatabasesLeavesBothOldOrBothNew)
{
    fs::create_directories(dir / "workdata");
    riverDb("Master.MDB")->close();
    riverDb("workdata/result.MDB")->close();
    std::vector<testsupport::CrashStates::State> states;
    {
        testsupport::RecordedFiles recorded(dir.string());
        Workspace ws;
        auto master = ws.openDatabase(file("Master.MDB"));
        auto result = ws.openDatabase(file("workdata/result.MDB"));
        Transaction trans(ws, lockingEveryFile);
        addRiver(*master, 1, "flow", 1);
        addRiver(*result, 1, "flow", 1);
        EXPECT_TRUE(trans.commit().durable());
        states = recorded.states();
    }
    std::cout << "a commit over two databases: " << states.size() << " crash states\n";
    testsupport::ScratchDir crash("crash");
    const std::string failures = testsupport::checkEachState(states, crash.path(), "root", [&](const std::string& root) {
        // Either file may be opened first.
        std::string found;
        for (const bool masterFirst : {true, false}) {
            const std::string copy = root + (masterFirst ? "" : ".copy");
            if (!masterFirst)
                fs::copy(root, copy, fs::copy_options::recursive);
            const std::vector<std::string> order = masterFirst ? std::vector<std::string>{"Master.MDB", "workdata/result.MDB"}
                                                               : std::vector<std::string>{"workdata/result.MDB", "Master.MDB"};
            std::map<std::string, std::shared_ptr<Database>> open;
            for (const std::string& name : order)
                open[name] = Database::open(copy + "/" + name);
            const long m = count(*open["Master.MDB"], "河川"), r = count(*open["workdata/result.MDB"], "河川");
            if (m != r)
                found += "master " + std::to_string(m) + ", result " + std::to_string(r) + (masterFirst ? " (master first) " : " (result first) ");
        }
        return found;
    });
    EXPECT_EQ(failures, "");
}

// A commit that has returned stays whatever power cut follows: in a database alone and over two,
// every state the model allows once the commit is done holds it at the next open.
TEST_F(JetTest, ACommitThatReturnedSurvivesAPowerCut)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    for (const bool both : {false, true}) {
        std::vector<testsupport::CrashStates::State> states;
        {
            testsupport::RecordedFiles recorded(dir.string());
            Workspace ws;
            auto master = ws.openDatabase(file("Master.MDB"));
            auto result = ws.openDatabase(file("result.MDB"));
            Transaction trans(ws, both ? std::vector<Database*>{master.get(), result.get()} : std::vector<Database*>{master.get()});
            addRiver(*master, both ? 2 : 1, "flow", 1);
            if (both)
                addRiver(*result, 2, "flow", 1);
            EXPECT_TRUE(trans.commit().durable());
            states = recorded.statesNow();
        }
        testsupport::ScratchDir crash("crash");
        const std::string failures = testsupport::checkEachState(states, crash.path(), "root", [&](const std::string& root) {
            const long m = count(*Database::open(root + "/Master.MDB"), "河川"), r = count(*Database::open(root + "/result.MDB"), "河川");
            return m == (both ? 2 : 1) && r == (both ? 1 : 0) ? std::string()
                                                              : "master " + std::to_string(m) + ", result " + std::to_string(r);
        });
        EXPECT_EQ(failures, "") << (both ? "over two" : "alone");
    }
}

// Other programs keep both files open, one idle and one reading both in one statement over and
// over: every commit over the two goes through, and the reader never sees one file new and the
// other old.
TEST_F(JetTest, ACommitOverTwoDatabasesGoesThroughWhileOtherProgramsHoldThem)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    const pid_t idle = testsupport::HoldInAnotherProgram("valmora", [&](const std::function<void()>& held) {
        auto master = Database::open(file("Master.MDB"));
        auto result = Database::open(file("result.MDB"));
        held();
        ::pause();
    });
    ASSERT_GT(idle, 0);
    const std::string stop = file("stop");
    const pid_t reader = testsupport::HoldInAnotherProgram("pellock", [&](const std::function<void()>& held) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(file("Master.MDB").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_busy_timeout(db, 60000);
        sqlite3_exec(db, ("ATTACH " + quoteFile(file("result.MDB")) + " AS r").c_str(), nullptr, nullptr, nullptr);
        sqlite3_stmt* both = nullptr;
        sqlite3_prepare_v2(db, "SELECT (SELECT COUNT(*) FROM main.河川), (SELECT COUNT(*) FROM r.河川)", -1, &both, nullptr);
        held();
        long reads = 0;
        while (!fs::exists(stop)) {
            if (sqlite3_step(both) != SQLITE_ROW || sqlite3_column_int(both, 0) != sqlite3_column_int(both, 1))
                ::_exit(2);
            sqlite3_reset(both);
            ++reads;
        }
        ::_exit(reads > 0 ? 0 : 3);
    });
    ASSERT_GT(reader, 0);
    Workspace ws;
    auto master = ws.openDatabase(file("Master.MDB"));
    auto result = ws.openDatabase(file("result.MDB"));
    for (int id = 1; id <= 100; ++id) {
        Transaction trans(ws, lockingEveryFile);
        addRiver(*master, id, "flow", 1);
        addRiver(*result, id, "flow", 1);
        ASSERT_NO_THROW(std::ignore = trans.commit()) << id;
    }
    std::ofstream(stop).put('x');
    int status = 0;
    ::waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader saw a mix or read nothing: " << status;
    ::kill(idle, SIGKILL);
    ::waitpid(idle, nullptr, 0);
    EXPECT_EQ(count(*master, "河川"), 100);
    EXPECT_EQ(count(*result, "河川"), 100);
}

// A program reading the master and then the result database in one transaction (or the other way
// round) over and over, while a workspace commits over both: the commit never waits for one file
// holding the other's lock, so neither waits on the other and nobody has to press キャンセル.
TEST_F(JetTest, ACommitOverTwoDatabasesAndAReaderOfBothInOneTransactionBothFinish)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(8));
    int rows = 0;
    for (const auto& [first, second] : {std::pair{"Master.MDB", "result.MDB"}, std::pair{"result.MDB", "Master.MDB"}}) {
        SCOPED_TRACE(first);
        const std::string stop = file(std::string("stop-") + first);
        // Started before this program opens the files: SQLite's record of this process's locks
        // would otherwise go with the fork.
        const pid_t reader = testsupport::HoldInAnotherProgram("valmora", [&, first, second](const std::function<void()>& held) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(file(first).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
            sqlite3_busy_timeout(db, 8000);
            sqlite3_exec(db, ("ATTACH " + quoteFile(file(second)) + " AS other").c_str(), nullptr, nullptr, nullptr);
            held();
            long reads = 0;
            for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30); !fs::exists(stop);) {
                if (std::chrono::steady_clock::now() > end)
                    ::_exit(4);
                sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
                const int a = rawScalar(db, "SELECT COUNT(*) FROM main.河川");
                ::usleep(2000); // the first file held while the commit wants both
                const int b = rawScalar(db, "SELECT COUNT(*) FROM other.河川");
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
                if (a < 0 || a != b)
                    ::_exit(2);
                ++reads;
            }
            ::_exit(reads > 0 ? 0 : 3);
        });
        ASSERT_GT(reader, 0);
        {
            Workspace ws;
            auto result = ws.openDatabase(file("result.MDB"));
            auto master = ws.openDatabase(file("Master.MDB"));
            msg::ScriptedMessages boxes;
            const auto started = std::chrono::steady_clock::now();
            try {
                for (int i = 0; i < 20; ++i, ++rows) {
                    Transaction trans(ws, lockingEveryFile);
                    addRiver(*master, rows + 1, "flow", 1);
                    addRiver(*result, rows + 1, "flow", 1);
                    EXPECT_TRUE(trans.commit().durable());
                }
            } catch (const Error& e) {
                ADD_FAILURE() << "commit " << rows + 1 << ": " << e.what();
            }
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
            std::ofstream(stop).put('x');
        }
        int status = 0;
        ::waitpid(reader, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader waited out, saw a mix or read nothing: " << status;
    }
    EXPECT_EQ(count(*Database::open(file("Master.MDB")), "河川"), 40);
    EXPECT_EQ(count(*Database::open(file("result.MDB")), "河川"), 40);
}

// A program that reads the file of a commit over two that has committed while the other has not:
// it waits until the whole commit has (it might yet be undone), and then reads it new.
TEST_F(JetTest, AReaderOfOneFileBetweenTheFilesOfACommitWaitsForTheWholeCommit)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    // Started before this program opens the files: SQLite's record of this process's locks
    // would otherwise go with the fork.
    const std::string go = file("go"), waiting = file("waiting"), through = file("through");
    const pid_t reader = testsupport::HoldInAnotherProgram("valmora", [&](const std::function<void()>& held) {
        held();
        while (!fs::exists(go))
            ::usleep(1000);
        std::string committed;
        std::ifstream(go) >> committed;
        sqlite3* db = nullptr;
        sqlite3_open_v2(file(committed).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // Tells the commit that the read is kept waiting.
        sqlite3_busy_handler(
            db,
            [](void* flag, int tries) {
                if (tries == 0)
                    std::ofstream(*static_cast<const std::string*>(flag)).put('x');
                ::usleep(1000);
                return tries < 10000 ? 1 : 0;
            },
            const_cast<std::string*>(&waiting));
        ::_exit(rawScalar(db, "SELECT COUNT(*) FROM 河川") == 1 && fs::exists(through) ? 0 : 2);
    });
    ASSERT_GT(reader, 0);
    Workspace ws;
    auto master = ws.openDatabase(file("Master.MDB"));
    auto result = ws.openDatabase(file("result.MDB"));
    std::string committedFirst;
    int status = 0;
    bool ended = false;
    setAfterEachCommit(ws, [&](const std::string& path) {
        if (!committedFirst.empty())
            return;
        committedFirst = fs::path(path).filename().string();
        std::ofstream(go) << committedFirst;
        // Until the reader is kept waiting, or has read (let in, it reads before the commit is through).
        while (!fs::exists(waiting) && !(ended = ::waitpid(reader, &status, WNOHANG) == reader))
            ::usleep(1000);
        std::ofstream(through).put('x');
    });
    Transaction trans(ws, lockingEveryFile);
    addRiver(*master, 1, "flow", 1);
    addRiver(*result, 1, "flow", 1);
    EXPECT_TRUE(trans.commit().durable());
    if (!ended)
        ::waitpid(reader, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader read " << committedFirst << " before the commit was through";
}

// A commit over two files killed after either file has committed, while another program has
// both open all along: that program reads both as they were, and so does a later one.
TEST_F(JetTest, ACommitOverTwoDatabasesCutByAKillIsUndoneForAProgramThatHadThemOpen)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    for (const std::string killedAfter : {"Master.MDB", "result.MDB"}) {
        int go[2], counts[2];
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(counts), 0);
        const pid_t holder = testsupport::HoldInAnotherProgram("valmora", [&](const std::function<void()>& held) {
            auto master = Database::open(file("Master.MDB"));
            auto result = Database::open(file("result.MDB"));
            held();
            char c = 0;
            if (::read(go[0], &c, 1) != 1)
                ::_exit(1);
            // The file committed first is read last, after the other's journal was seen.
            const long seen[2] = {count(*result, "河川"), count(*master, "河川")};
            if (::write(counts[1], seen, sizeof seen) != sizeof seen)
                ::_exit(1);
            ::_exit(0);
        });
        ASSERT_GT(holder, 0);
        const pid_t committer = ::fork();
        ASSERT_GE(committer, 0);
        if (committer == 0) {
            Workspace ws;
            setAfterEachCommit(ws, [&](const std::string& path) {
                if (fs::path(path).filename() == killedAfter)
                    ::raise(SIGKILL);
            });
            auto master = ws.openDatabase(file("Master.MDB"));
            auto result = ws.openDatabase(file("result.MDB"));
            Transaction trans(ws, lockingEveryFile);
            addRiver(*master, 1, "flow", 1);
            addRiver(*result, 1, "flow", 1);
            EXPECT_TRUE(trans.commit().durable());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(committer, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << killedAfter << ": not killed midway, " << status;
        ASSERT_EQ(::write(go[1], "x", 1), 1);
        long seen[2] = {-1, -1};
        ASSERT_EQ(::read(counts[0], seen, sizeof seen), ssize_t(sizeof seen));
        ::waitpid(holder, nullptr, 0);
        EXPECT_EQ(seen[0], 0) << killedAfter << ": result.MDB as the holder read it";
        EXPECT_EQ(seen[1], 0) << killedAfter << ": Master.MDB as the holder read it";
        EXPECT_EQ(count(*Database::open(file("Master.MDB")), "河川"), 0) << killedAfter;
        EXPECT_EQ(count(*Database::open(file("result.MDB")), "河川"), 0) << killedAfter;
        for (int fd : {go[0], go[1], counts[0], counts[1]})
            ::close(fd);
    }
}

// What a kill leaves of a commit's own steps goes at the next open of the file alone: a
// commit record cut short while being written, and SQLite's super-journal of a commit over
// attached files that no child journal names (one a child still names stays for its playback).
TEST_F(JetTest, OpenRemovesWhatAKilledCommitLeft)
{
    const std::string master = file("Master.MDB");
    riverDb("Master.MDB")->close();
    riverDb("work.mdb")->close();
    auto write = [](const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; };
    const std::string child = file("work.mdb") + "-journal";
    Workspace other;
    auto held = other.openDatabase(master);
    write(master + ".commit.replacing-a1B2c3", "work.mdb\n");
    write(master + "-mj0A1B2C93D", child + std::string(1, '\0'));
    write(master + "-mj7F00AA911", "");
    // A super-journal its child's journal still names, and names that only look alike.
    write(master + "-mj123456978", child + std::string(1, '\0'));
    write(child, std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + std::string(504, '\0') + "Master.MDB-mj123456978");
    const std::vector<std::string> kept = {master + "-mj123456978", master + "-mj12345678", master + "-mjZZZZZZZZZ",
                                           master + ".commit.replacing-a1B2c3d"};
    for (const auto& name : kept)
        if (!fs::exists(name))
            write(name, "x");
    Database::open(master)->close(); // another program holds it: nothing is touched
    EXPECT_TRUE(fs::exists(master + "-mj0A1B2C93D"));
    EXPECT_TRUE(fs::exists(master + ".commit.replacing-a1B2c3"));
    held->close();
    auto db = Database::open(master);
    for (const char* gone : {".commit.replacing-a1B2c3", "-mj0A1B2C93D", "-mj7F00AA911"})
        EXPECT_FALSE(fs::exists(master + gone)) << gone;
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(name)) << name;
}

// A commit over an attached file killed once SQLite's super-journal is on the disk, before any
// child journal names it: the next open alone removes the super-journal under SQLite's own name.
TEST_F(JetTest, OpenRemovesTheSuperJournalOfAKilledCommitOverAttachedFiles)
{
    riverDb("work.MDB")->close();
    riverDb("other.MDB")->close();
    const std::string work = file("work.MDB");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        files::observeChanges({{}, [](const files::ChangeEvent& e) {
                                   if (e.what == files::Change::Flushed && e.path.find("-mj") != std::string::npos)
                                       ::_exit(9);
                               }});
        try {
            auto db = Database::open(work);
            Transaction trans(*db);
            addRiver(*db, 1, "本川", 1);
            db->execute("INSERT INTO 河川 IN " + quoteFile(file("other.MDB")) + " (レコード情報, 支流名) VALUES (1, 'x')");
            EXPECT_TRUE(trans.commit().durable());
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the commit made no super-journal";
    const auto superJournals = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("work.MDB-mj", 0) == 0)
                found.push_back(e.path().filename().string());
        return found;
    };
    ASSERT_EQ(superJournals().size(), 1u);
    auto db = Database::open(work);
    EXPECT_TRUE(superJournals().empty());
    EXPECT_EQ(count(*db, "河川"), 0);
    EXPECT_EQ(count(*Database::open(file("other.MDB")), "河川"), 0);
}
