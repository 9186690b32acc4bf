/*
 * Runs the start-up and quit rules against scratch data directories, with no window on screen. A
 * start-up test builds a TestRoot, prepares or damages files in it, calls mdlKadoMain::Main with a
 * Shell and a RecordingHost, and checks the outcome, the messages caught, the host's calls and the
 * files left. The message script has to exist before Main or ConfirmQuit is called, with its
 * answers already queued. Quit tests first start a shell in a block that keeps those messages
 * apart. The environment and the file observer belong to the whole process, so they are put back
 * or changed in a child.
 */
#include "shared/testing/testroot.h"
#include "shared/store/casejournal.h"
#include "valmora/shell/rules/shell.h"

#include "platform/files/files.h"
#include "platform/jet/testing/pragma.h"
#include "shared/common/apppaths.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/otherprogram.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Records what start-up and quit ask of the windows.
struct RecordingHost : StartupHost {
    std::vector<std::string> calls;
    void PlaceAndShowMainWindow() override { calls.push_back("place"); }
    void ShowIndexMap() override { calls.push_back("map"); }
    void DisableIndexMap() override { calls.push_back("disable map"); }
    void SetBusy(bool busy) override { calls.push_back(busy ? "busy" : "idle"); }
    void UnloadAllForms() override { calls.push_back("unload"); }
};

long rows(jet::Database& db, const std::string& table)
{
    return long(db.scalar("SELECT COUNT(*) FROM " + jet::quoteName(table)).toLong());
}

} // namespace

TEST(Startup, AMissingRootOrMasterDatabaseEndsWithOneWarning)
{
    struct Case {
        const char* name;
        TestRoot::Databases databases;
        bool removeRoot;
        std::string expected; // "<root>" stands for the root
        bool unfinished = false; // the mark of a set-up cut short
    } cases[] = {
        {"noroot", TestRoot::All, true,
         "指定ディレクトリ：<root> が存在しません\r\n\r\nValmoraを終了します\r\n"
         "データディレクトリは次のコマンドで作成できます： valmora-setup <root>"},
        {"nomaster", TestRoot::NoMaster, false,
         "マスターＤ／Ｂが存在しません\r\n\r\nValmoraを終了します\r\n<root>/Master/Master.MDB"},
        {"unfinished", TestRoot::All, false,
         "データディレクトリ：<root> は作成の途中です\r\n\r\nValmoraを終了します\r\n"
         "次のコマンドで作成を終えられます： valmora-setup --sample <root>",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRoot root(c.name, c.databases);
        if (c.removeRoot)
            std::filesystem::remove_all(root.root);
        if (c.unfinished)
            std::ofstream(root.root / ".sample-unfinished");
        msg::ScriptedMessages messages;
        Shell shell;
        RecordingHost host;
        EXPECT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Ended);
        std::string expected = c.expected;
        // Runs until no mark is left, as the first and third texts hold it twice. 6 is the length
        // of "<root>"; the loop ends because the path put in does not contain the mark itself.
        for (std::size_t at; (at = expected.find("<root>")) != std::string::npos;)
            expected.replace(at, 6, root.root.string());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().prompt, expected);
        EXPECT_EQ(messages.last().title, "警告");
        EXPECT_EQ(messages.last().style, msg::Exclamation);
        EXPECT_TRUE(host.calls.empty());
        EXPECT_FALSE(shell.gdbMaster);
    }
}

TEST(Startup, WithoutSettingsFileTheRootIsTheDefault)
{
    // The object is needed although its databases are not: it supplies the windir whose settings
    // file is removed.
    TestRoot root("default");
    std::filesystem::remove(root.windir / "davidaz.ini");
    EXPECT_EQ(inifile::ReadIni(), apppaths::DefaultRootDir());
}

TEST(Startup, OpensTheDatabasesAndPreparesTheShell)
{
    TestRoot root("main");
    // A work database of an older release, without the column 植生.
    const std::string workPath = files::resolve(apppaths::GetWorkMdbPath(root.root.string()));
    std::filesystem::remove(workPath);
    // The handle from create() is a temporary, released at the end of the statement, so the file
    // is closed again before Main opens it.
    jet::createTable(*jet::Database::create(workPath), "支流条件テーブル", {{"支流名", "TEXT(19)"}});
    std::ofstream(files::resolve(root.path("河道データ/WorkData/SimEnd.DAT"))) << "end";
    msg::ScriptedMessages messages;
    Shell shell;
    RecordingHost host;
    ASSERT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Running);
    EXPECT_TRUE(messages.shown().empty());
    // The map is shown before the busy state begins and disabled inside it, and idle comes last.
    // An extra or reordered call fails the comparison.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"place", "map", "busy", "disable map", "idle"}));
    EXPECT_EQ(shell.gstrRootDir(), root.root.string());
    for (auto* db : {&shell.gdbMaster, &shell.gdbWork, &shell.dbIndex, &shell.dbResult})
        EXPECT_TRUE(*db && (*db)->isOpen());
    EXPECT_EQ(rows(*shell.dbIndex, "計算区間テーブル"), 0);
    EXPECT_EQ(rows(*shell.dbIndex, "一覧表テーブル"), 0);
    EXPECT_FALSE(shell.dbIndex->queryDefExists("Delete Grid1"));
    EXPECT_FALSE(files::exists(files::resolve(root.path("河道データ/WorkData/SimEnd.DAT"))));
    bool plant = false;
    for (const auto& f : shell.gdbWork->fields("支流条件テーブル"))
        plant = plant || f.name == "植生";
    EXPECT_TRUE(plant);
    EXPECT_EQ(shell.GetDanmenKind(), std::nullopt);
    EXPECT_EQ(shell.state.SectionEditMode, -1);
    // Only a lower bound, so the test does not depend on the year in which it runs.
    EXPECT_GE(shell.state.gintCurrentYear, 2024);
    EXPECT_EQ(shell.forms.genkyoBankStructure[1].items, (std::vector<std::string>{"芝", "土", "石", "ブロック"}));
    EXPECT_EQ(shell.forms.form10Side.text, "左");
    // Nothing loaded: save, the display and edit menus and the calculation items are off.
    for (const char* off : {"menuWrite", "menuDisp", "menuEdit", "menuHutouryu", "mnuKasyo", "mnuSodoChg"})
        EXPECT_FALSE(shell.menus.Enabled(off)) << off;
    for (const char* on : {"menuRead", "menuQuit", "menuSim", "menuCondCalc", "mnuCondKasen", "menuDisply",
                           "mnuFutoList", "menuKyoriPitch", "menuGenDisp"})
        EXPECT_TRUE(shell.menus.Enabled(on)) << on;
}

TEST(Startup, AMissingWorkDatabaseIsReportedAndStartUpGoesOn)
{
    TestRoot root("nowork", TestRoot::NoWork);
    msg::ScriptedMessages messages;
    Shell shell;
    RecordingHost host;
    ASSERT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Running);
    ASSERT_GE(messages.shown().size(), 1u);
    // rfind with position 0 can match only at the start, so this tests the prefix; the rest of the
    // text is left open.
    EXPECT_EQ(messages.shown()[0].prompt.rfind("実行中にエラー (No.3024) が発生しました。Main\r\n", 0), 0u)
        << messages.shown()[0].prompt;
    EXPECT_EQ(messages.shown()[0].title, "警告");
    EXPECT_FALSE(shell.gdbWork);
    EXPECT_TRUE(shell.dbIndex && shell.dbResult);
    EXPECT_EQ(host.calls.front(), "place");
}

TEST(Startup, IdsThatOlderCodeGaveTwoRowsAreNamedOnceAndLeftAsTheyAre)
{
    TestRoot root("dupes");
    const std::string rootDir = root.root.string();
    std::vector<std::string> before;
    for (const std::string& path : {apppaths::GetMasterMdbPath(rootDir), apppaths::GetWorkMdbPath(rootDir)}) {
        // db closes at the end of each pass, so neither file is held when Main opens it.
        auto db = jet::Database::open(files::resolve(path));
        // The master gets id 9 twice and the work database id 5 twice, with flags 2 and 6 telling
        // the two rows apart.
        const int id = path == apppaths::GetMasterMdbPath(rootDir) ? 9 : 5;
        for (int flag : {2, 6})
            db->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (?, '青葉川', 1, ?)", {id, flag});
        // The pairs of the added rows read 9:2 and 9:6 in the master. Taken again after start-up,
        // the text shows a deleted, renumbered or reflagged row alike.
        before.push_back(db->scalar("SELECT GROUP_CONCAT(レコード情報 || ':' || 情報管理フラグ) FROM 河川マスターテーブル").toString());
    }
    msg::ScriptedMessages messages;
    Shell shell;
    RecordingHost host;
    ASSERT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Running);
    ASSERT_EQ(messages.shown().size(), 1u);
    const std::string& text = messages.last().prompt;
    EXPECT_NE(text.find("同じレコード情報を持つ行があります"), std::string::npos) << text;
    // The colon before and the line break after pin the whole number, so 19 or 90 would not match.
    EXPECT_NE(text.find("：9\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("：5\r\n"), std::string::npos) << text;
    EXPECT_EQ(messages.last().style, msg::Exclamation);
    std::vector<std::string> after;
    for (auto* db : {&shell.gdbMaster, &shell.gdbWork})
        after.push_back((*db)->scalar("SELECT GROUP_CONCAT(レコード情報 || ':' || 情報管理フラグ) FROM 河川マスターテーブル").toString());
    EXPECT_EQ(after, before);
}

// What killed runs left beside the databases and the case folders goes at the next start:
// a compaction's copy and its journal, a copy of the riverbed inputs cut short, a commit's
// record cut short and SQLite's super-journal of a read, journals SQLite ignores, a case
// file's replacement cut short before any record named it, a case's previous folder that no
// record names (its condition set joins the case), and the earlier result a flow run's
// clean-up was removing.
TEST(Startup, LeftoversOfKilledRunsAreRemoved)
{
    TestRoot root("leftovers");
    const std::string work = files::resolve(root.path("河道データ/WorkData"));
    const std::string caseDir = files::resolve(root.path("河道データ")) + "/data_03";
    const std::string leftovers[] = {work + "/index.MDB.replacing-a1B2c3-journal", work + "/result.MDB.replacing-x9Y8z7",
                                     work + "/result.MDB.replacing-x9Y8z7-journal", work + "/Kasen.mdb.replacing-Q1w2E3",
                                     work + "/result.MDB.commit.replacing-Ab12Cd",
                                     files::resolve(root.path("Master/Master.MDB")) + "-mj0A1B2C93D",
                                     caseDir + "/data7311.dat.replacing-Zz9900", work + "/work.MDB-journal",
                                     files::resolve(root.path("Master/Master.MDB")) + "-journal", caseDir + "/data7312.dat",
                                     caseDir + "/flow.dsk", root.path("simulate/earlier.removing")};
    // Back-dated by an hour, so the leftovers look like those of an earlier run and not like files
    // being written now.
    const auto earlier = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (const std::string& path : leftovers) {
        // SQLite does not roll back a journal whose header is zeroed, so 512 zero bytes make a
        // journal that is merely in the way. The other files need only some content.
        testsupport::WriteFile(path, path.ends_with("-journal") ? std::string(512, '\0') : "left");
        std::filesystem::last_write_time(path, earlier);
    }
    // Written again after the loop, because this file has to name, one per line, the two results
    // whose removal was cut short. Those two sit in the case folder among the leftovers.
    testsupport::WriteFile(root.path("simulate/earlier.removing"), caseDir + "/data7312.dat\n" + caseDir + "/flow.dsk\n");
    testsupport::WriteFile(caseDir + "/Data711.dat", "case");
    // The folder's Data711.dat differs from the current one to show which survives: the case keeps
    // its own text, while the condition set, which only the previous folder has, moves into the
    // case.
    testsupport::WriteFile(caseDir + ".save1/Data711.dat", "previous");
    testsupport::WriteFile(caseDir + ".save1/ZvC00002/ZvC.mdb", "set");
    msg::ScriptedMessages messages;
    Shell shell;
    RecordingHost host;
    ASSERT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Running);
    EXPECT_TRUE(messages.shown().empty());
    for (const std::string& path : leftovers)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_FALSE(std::filesystem::exists(caseDir + ".save1"));
    EXPECT_EQ(testsupport::ReadFile(caseDir + "/ZvC00002/ZvC.mdb"), "set");
    EXPECT_EQ(testsupport::ReadFile(caseDir + "/Data711.dat"), "case");
}

// A read of a reach writes the work and the index database in one commit of the work
// database's connection, under SQLite's super-journal. Killed at any step of that journal, one
// start leaves no journal of it and both databases old or both new, whole.
TEST(Startup, AReadKilledAtItsSuperJournalLeavesNothingAfterOneStart)
{
    // Each row picks one moment: the first change of kind what whose path contains at. "-mj"
    // matches SQLite's super-journal, which is named after the database with that suffix.
    const struct {
        const char* name;
        files::Change what;
        const char* at;
    } kills[] = {
        {"the super-journal on the disk", files::Change::Flushed, "-mj"},
        {"the index's journal naming it, its header not yet written", files::Change::Flushed, "index.MDB-journal"},
        {"both journals naming it, before it goes", files::Change::Removed, "-mj"},
    };
    for (const auto& k : kills) {
        SCOPED_TRACE(k.name);
        TestRoot root("superjournal");
        const std::string work = files::resolve(apppaths::GetWorkMdbPath(root.root.string()));
        const std::string index = files::resolve(apppaths::GetIndexMdbPath(root.root.string()));
        // The commit has to die as a killed process does, with no destructor or rollback, so it
        // runs in a child. The database is opened there and not before the fork, because an SQLite
        // connection must not be carried across one.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto killAt = [&](const files::ChangeEvent& e) {
                if (e.what == k.what && e.path.find(k.at) != std::string::npos)
                    ::raise(SIGKILL);
            };
            // The first callback returns an error number, 0 for none, so the comma runs the kill
            // check and then lets the change go on.
            files::observeChanges({[&](const files::ChangeEvent& e) { return killAt(e), 0; }, killAt});
            auto db = jet::Database::open(work);
            jet::Transaction trans(*db);
            db->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名) VALUES (990001, '新')");
            // The IN clause sends the row to the index database through the work database's
            // connection, so one transaction spans two files and SQLite needs a super-journal.
            db->execute("INSERT INTO 一覧表テーブル IN " + jet::quoteFile(index) + " (支流名) VALUES ('新')");
            EXPECT_TRUE(trans.commit().durable());
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that reached its _exit(0) was not killed, which means that no event matched the
        // row and the case tested nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "not killed";
        msg::ScriptedMessages messages;
        {
            // The block closes the shell and its databases before the folder is searched, so a
            // journal found there is a real leftover.
            Shell shell;
            RecordingHost host;
            ASSERT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Running);
            EXPECT_TRUE(messages.shown().empty());
            const long inWork = long(shell.gdbWork->scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = '新'").toLong());
            const long inIndex = long(shell.dbIndex->scalar("SELECT COUNT(*) FROM 一覧表テーブル WHERE 支流名 = '新'").toLong());
            // Both outcomes are allowed, 0 and 0 for the old state or 1 and 1 for the new. A row
            // in one database and not in the other fails.
            EXPECT_EQ(inWork, inIndex) << "the work database and the index database disagree";
            for (auto* db : {&shell.gdbWork, &shell.dbIndex})
                EXPECT_EQ(jet::testing::Pragma(**db, "integrity_check").toString(), "ok") << (*db)->path();
        }
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(work).parent_path()))
            if (e.path().filename().string().find("-mj") != std::string::npos ||
                e.path().filename().string().find("-journal") != std::string::npos)
                left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}

// A recorded step the start cannot finish (a delete whose folder cannot be removed) is
// named with its file and cause, and start-up goes on.
TEST(Startup, AStepTheStartCannotFinishIsNamedWithItsCause)
{
    TestRoot root("unfinished");
    const std::string aside = files::resolve(root.path("河道データ")) + "/data_04.delete";
    testsupport::WriteFile(aside + "/Data711.dat", "deleted");
    // A written record of the deletion of case 4, with its folder already moved aside, is what a
    // run stopped during the delete leaves.
    casejournal::Entry entry{casejournal::Entry::Phase::Written, "data_04.delete", {}, casejournal::Entry::Kind::Delete};
    entry.row.caseNo = 4;
    casejournal::Write(root.root.string(), entry);
    // Returning EACCES makes the removal fail without touching permissions, so it also fails for
    // root, whom permission bits do not stop. The closing slash limits it to what lies inside the
    // folder.
    files::observeChanges({[](const files::ChangeEvent& e) {
                               return e.what == files::Change::Removed && e.path.find("data_04.delete/") != std::string::npos ? EACCES : 0;
                           },
                           {}});
    msg::ScriptedMessages messages;
    Shell shell;
    RecordingHost host;
    // Kept in a variable so that the observer is cleared before the assertion, which may leave the
    // test; a later test would otherwise still be refused such removals.
    const auto started = mdlKadoMain::Main(shell, host);
    files::observeChanges({});
    ASSERT_EQ(started, mdlKadoMain::Started::Running);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().prompt, "ケース番号4の削除を完了できません。\r\nファイル '" + aside +
                                          "' に書き込めません。このフォルダーに書き込む権限がありません。");
    EXPECT_EQ(messages.last().title, "警告");
    EXPECT_TRUE(std::filesystem::exists(casejournal::PathOf(root.root.string(), 4)));
}

// A database another program holds ends start-up with a box naming it and saying why, and
// nothing else: no statement of the program's own.
TEST(Startup, ADatabaseAnotherProgramHoldsEndsStartUpNamingIt)
{
    TestRoot root("locked");
    const std::string master = files::resolve(apppaths::GetMasterMdbPath(root.root.string()));
    const std::string index = files::resolve(apppaths::GetIndexMdbPath(root.root.string()));
    // The other connection, and its write under way when it has one.
    struct Held {
        // Order matters: members are destroyed in reverse, so the open transaction ends before its
        // database handle is let go.
        std::shared_ptr<jet::Database> db;
        std::optional<jet::Transaction> writing;
    };
    struct Holder {
        std::string held;
        std::string reason;
        // Called inside the loop and not while the table is built, so only one of the two files is
        // locked at a time and is let go at the end of the pass.
        std::function<std::unique_ptr<Held>()> hold;
    };
    const Holder holders[] = {
        {master, "を使用できません。既に使用中です。",
         [&] {
             auto held = std::make_unique<Held>();
             held->db = jet::Database::open(master, jet::Database::Mode::Exclusive);
             return held;
         }},
        {index, "は別のプログラムがロックしています。",
         [&] {
             auto held = std::make_unique<Held>();
             held->db = jet::Database::open(index);
             held->writing.emplace(*held->db);
             // Beginning a transaction alone need not lock anything in SQLite; the DELETE makes it
             // take the write lock, and leaving it uncommitted keeps that lock.
             held->db->execute("DELETE FROM 計算区間テーブル");
             return held;
         }},
    };
    for (const auto& [held, reason, hold] : holders) {
        auto holder = hold();
        msg::ScriptedMessages messages;
        // A write waits for the holder until キャンセル.
        if (held == index)
            messages.cancelWait();
        Shell shell;
        RecordingHost host;
        EXPECT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Ended) << held;
        // The index database shows the waiting box first and then the ending one; the master,
        // opened exclusively elsewhere, is refused with one box and no wait.
        ASSERT_EQ(messages.shown().size(), held == index ? 2u : 1u) << held;
        EXPECT_EQ(messages.last().prompt,
                  "データベースを開けません\r\nファイル '" + held + "' " + reason + "\r\n\r\nValmoraを終了します");
        EXPECT_EQ(messages.last().title, "警告");
        EXPECT_TRUE(host.calls.empty()) << held;
    }
}

// キャンセル of the wait for another program ends start-up with a box naming the program the
// wait's box named.
TEST(Startup, TheEndingBoxAfterCancelNamesTheProgramTheWaitNamed)
{
    TestRoot root("lockedbyother");
    const std::string index = files::resolve(apppaths::GetIndexMdbPath(root.root.string()));
    // held() is called after the DELETE, when the lock is in place, so the start below cannot get
    // in first. The process then pauses with the transaction open.
    testsupport::OtherProgram other(testsupport::HoldInAnotherProgram("pellock", [&](const std::function<void()>& held) {
        auto db = jet::Database::open(index);
        jet::Transaction trans(*db);
        db->execute("DELETE FROM 計算区間テーブル");
        held();
        ::pause();
    }));
    ASSERT_GT(other.pid(), 0);
    const std::string holder = "pellock (PID " + std::to_string(other.pid()) + ")";
    msg::ScriptedMessages messages;
    messages.cancelWait();
    Shell shell;
    RecordingHost host;
    EXPECT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Ended);
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.shown()[0].prompt, "ファイル '" + index + "' は " + holder + " が使用中です。処理が終わるまで待っています。");
    EXPECT_EQ(messages.last().prompt, "データベースを開けません\r\nファイル '" + index +
                                          "' は別のプログラムがロックしています。ロックしているプログラム： " + holder +
                                          "。\r\n\r\nValmoraを終了します");
}

// The lock is the root's own: another spelling of the root, or another user's runtime
// folder (another user, another machine), is refused all the same, naming who holds it.
TEST(Startup, ASecondProgramOnTheSameRootIsRefusedNamingTheHolderUntilTheFirstEnds)
{
    TestRoot root("twice");
    // On the heap so that the first program can be ended in the middle of the test, which releases
    // the root.
    auto first = std::make_unique<Shell>();
    RecordingHost host;
    {
        msg::ScriptedMessages messages;
        ASSERT_EQ(mdlKadoMain::Main(*first, host), mdlKadoMain::Started::Running);
    }
    char hostName[256] = {};
    // One byte less than the buffer is offered, so the zero at its end survives a name that is cut
    // off, which gethostname need not terminate.
    ASSERT_EQ(::gethostname(hostName, sizeof hostName - 1), 0);
    // Both programs run in this one process, so the holder's user, host and process number are the
    // test's own.
    const std::string holder = "別のValmora（ユーザー " + std::string(::getpwuid(::geteuid())->pw_name) + "、ホスト " +
                               hostName + "、プロセス " + std::to_string(::getpid()) + "）";
    const std::filesystem::path otherRuntime = root.root.parent_path() / "runtime-of-another-user";
    std::filesystem::create_directories(otherRuntime);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which can invalidate the pointer getenv gave. The pointer is
    // afterwards only tested for null, to tell an unset variable from an empty one.
    const std::string ownRuntime = runtime ? runtime : "";
    // A lock keyed on the path's spelling would let the second row through, and one kept in the
    // runtime folder the third.
    const std::pair<std::string, std::string> starts[] = {
        {root.root.string(), ownRuntime},
        {root.root.string() + "/", ownRuntime},
        {root.root.string(), otherRuntime.string()},
    };
    for (const auto& [spelling, runtimeDir] : starts) {
        SCOPED_TRACE(spelling + " " + runtimeDir);
        ::setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
        std::ofstream(root.windir / "davidaz.ini") << "[DUZOZ]\r\nROOT_DIR=" << spelling << "\r\n";
        msg::ScriptedMessages messages;
        Shell second;
        RecordingHost secondHost;
        EXPECT_EQ(mdlKadoMain::Main(second, secondHost), mdlKadoMain::Started::Ended);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().prompt,
                  "データディレクトリ：" + spelling + " は、起動中の" + holder + "が使用しています\r\n\r\nValmoraを終了します");
        EXPECT_TRUE(secondHost.calls.empty());
        EXPECT_FALSE(second.dbIndex);
    }
    if (runtime)
        ::setenv("XDG_RUNTIME_DIR", ownRuntime.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    // The last row left the plain spelling in the settings file, so the start below asks for the
    // very root just released.
    first.reset();
    msg::ScriptedMessages messages;
    Shell again;
    EXPECT_EQ(mdlKadoMain::Main(again, host), mdlKadoMain::Started::Running);
    EXPECT_TRUE(messages.shown().empty());
}

TEST(Quit, NoKeepsEverythingOpenAndYesCompactsIndexAndResult)
{
    TestRoot root("quit");
    Shell shell;
    RecordingHost host;
    {
        msg::ScriptedMessages quiet;
        ASSERT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Running);
    }
    // Grow the index database so that compaction shows.
    shell.dbIndex->execute("CREATE TABLE 仮 (x TEXT)");
    // About 200,000 bytes go in. The DELETE then marks the pages free without, by default,
    // shrinking the file, so the size taken below is well above what compaction leaves.
    for (int i = 0; i < 200; ++i)
        shell.dbIndex->execute("INSERT INTO 仮 (x) VALUES (?)", {std::string(1000, 'x')});
    shell.dbIndex->execute("DELETE FROM 仮");
    const std::string indexPath = shell.dbIndex->path();
    const auto before = std::filesystem::file_size(indexPath);
    host.calls.clear();
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::No);
        EXPECT_FALSE(fmdiMainRules::ConfirmQuit(shell, host));
        EXPECT_EQ(messages.last().prompt, "Valmoraを終了しますか ?");
        EXPECT_EQ(messages.last().title, "選択");
        EXPECT_EQ(messages.last().style, msg::Question | msg::YesNo);
    }
    EXPECT_TRUE(host.calls.empty());
    EXPECT_TRUE(shell.dbIndex && shell.dbIndex->isOpen());
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::Yes);
        EXPECT_TRUE(fmdiMainRules::ConfirmQuit(shell, host));
        EXPECT_EQ(messages.shown().size(), 1u);
    }
    EXPECT_EQ(host.calls, std::vector<std::string>{"unload"});
    EXPECT_FALSE(shell.dbIndex);
    EXPECT_FALSE(shell.dbResult);
    EXPECT_LT(std::filesystem::file_size(indexPath), before);
    EXPECT_TRUE(jet::isSqliteFile(indexPath));
}

// The quit question says when an edit since the read, open or save goes with the program; a
// reach as read is read again from the master, so its question is the plain one.
TEST(Quit, TheQuestionSaysWhenTheOpenCaseHoldsChangesNotSaved)
{
    TestRoot root("quitunsaved");
    Shell shell;
    RecordingHost host;
    {
        msg::ScriptedMessages quiet;
        ASSERT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Running);
    }
    host.calls.clear();
    const std::string plain = "Valmoraを終了しますか ?", unsaved = "保存されていない変更があります。\r\n" + plain;
    const struct {
        const char* what;
        std::function<void(OpenCase&)> step;
        // A reference to one of the two strings above, not a copy, because the default button is
        // later derived from which string it refers to.
        const std::string& asked;
    } steps[] = {
        {"reach read", [](OpenCase& c) {
             c.ReachRead(SectionKind::Present);
             c.ReadCompleted();
         }, plain},
        {"reach edited", [](OpenCase& c) { c.WorkChanged(); }, unsaved},
        {"saved", [](OpenCase& c) { c.SavedAs(3); }, plain},
        {"case edited", [](OpenCase& c) { c.WorkChanged(); }, unsaved},
    };
    msg::ScriptedMessages messages;
    // The steps share one open case and build on each other: read, edited, saved, edited again.
    // Their order cannot be changed without changing the expected texts.
    for (const auto& s : steps) {
        s.step(shell.state.openCase);
        messages.answer(msg::No);
        EXPECT_FALSE(fmdiMainRules::ConfirmQuit(shell, host)) << s.what;
        EXPECT_EQ(messages.last().prompt, s.asked) << s.what;
        // Compares addresses, not texts. Buttons count from 0, so with unsaved changes the default
        // is 1, the No of Yes and No, and otherwise 0, the Yes.
        EXPECT_EQ(msg::defaultButtonOf(messages.last().style), &s.asked == &unsaved ? 1 : 0) << s.what;
    }
    EXPECT_TRUE(host.calls.empty());
}

TEST(Quit, ACompactionThatFailsIsReportedAndTheFileKept)
{
    TestRoot root("quitfail");
    Shell shell;
    RecordingHost host;
    {
        msg::ScriptedMessages quiet;
        ASSERT_EQ(mdlKadoMain::Main(shell, host), mdlKadoMain::Started::Running);
    }
    const std::string resultPath = shell.dbResult->path();
    // The shell's own handle would stand in the way of the exclusive open on the next line.
    shell.dbResult->close(); // another program takes the file for itself
    auto other = jet::Database::open(resultPath, jet::Database::Mode::Exclusive);
    // Stays open until the test ends. Closing any descriptor of a file drops the POSIX locks the
    // process holds on it, and SQLite relies on those, so closing it early could undo the other
    // connection's hold.
    std::ifstream in(resultPath, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    msg::ScriptedMessages messages;
    messages.answer(msg::Yes);
    // A failed compaction does not stop the quit: the answer is still true, and the warning
    // follows the question.
    EXPECT_TRUE(fmdiMainRules::ConfirmQuit(shell, host));
    ASSERT_EQ(messages.shown().size(), 2u);
    EXPECT_EQ(messages.last().title, "警告");
    EXPECT_EQ(messages.last().prompt.rfind("mdlDb.DB_Compact\r\n3045 : ", 0), 0u) << messages.last().prompt;
    other.reset();
    std::ifstream after(resultPath, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes);
}
