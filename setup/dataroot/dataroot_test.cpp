/*
 * Tests the setup both as a separate program and through layOut in the same process, on roots
 * inside a scratch folder. Most tests lay out a root, then age, damage or change something in it,
 * lay it out again and compare the report and the disk with what should have happened. Byte
 * snapshots show that a run changed nothing. The first test also needs the sqlite3 shell, and the
 * kill test starts the program and stops it with a signal.
 */
#include "setup/dataroot/dataroot.h"
#include "shared/store/pellockqueries.h"
#include "shared/store/schema.h"
#include "platform/files/files.h"
#include "platform/settings/settings.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class SetupTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"setup"};
    // Uses scratch, so it must be declared after it.
    fs::path dir = scratch.path();
    void SetUp() override
    {
        // The program started by a test inherits VALMORA_WINDIR and keeps its davidaz.ini in this
        // folder; the tests that call layOut pass the same folder in the options.
        fs::create_directories(dir / "win");
        ::setenv("VALMORA_WINDIR", (dir / "win").c_str(), 1);
    }
};

// Maps the path of each regular file to its bytes, so comparing two snapshots shows files changed,
// added or removed. Times, permissions and empty folders are not covered.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            files[e.path().string()] = s.str();
        }
    return files;
}

// Collects what the command prints on its standard output. The exit status is not looked at: a
// command that cannot start gives an empty string, which then fails the caller's comparison.
std::string run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    char buf[4096];
    std::size_t n;
    while (p && (n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    if (p)
        ::pclose(p);
    return out;
}

// Paths are relative to the root and pair each database with the layout it is checked against; a
// database added to layOut needs a line here to be covered.
const std::pair<const char*, store::DbKind> kDatabases[] = {
    {"Master/Master.MDB", store::DbKind::Master},        {"Master/Kasen.mdb", store::DbKind::Kasen},
    {"Master/ZvC.mdb", store::DbKind::ZvC},              {"Master/Exchange.mdb", store::DbKind::Exchange},
    {"Master/JACIC.mdb", store::DbKind::Jacic},
    {"河道データ/WorkData/work.MDB", store::DbKind::Work}, {"河道データ/WorkData/index.MDB", store::DbKind::Index},
    {"河道データ/WorkData/result.MDB", store::DbKind::Result}};

} // namespace

TEST_F(SetupTest, ProgramLaysOutARootAndChangesNothingOnASecondRun)
{
    const std::string program = SETUP_PROGRAM;
    const fs::path root = dir / "r";
    ASSERT_EQ(std::system((program + " " + root.string() + " > /dev/null").c_str()), 0);
    for (const char* folder : {"Master", "河道データ/WorkData", "simulate", "Bin"})
        EXPECT_TRUE(fs::is_directory(root / folder)) << folder;

    // Each database opens in the sqlite3 shell with its tables and columns in order.
    for (const auto& [file, kind] : kDatabases) {
        // Lines have the form table|column|type, since the sqlite3 shell puts a bar between
        // columns by default.
        std::string expected;
        for (const auto& t : store::tableLayouts(kind))
            for (const auto& c : t.columns)
                expected += t.name + "|" + c.name + "|" + c.type + "\n";
        // Sorting by rowid and cid gives tables and columns in the order they were created, so a
        // wrong order fails as well as a missing name. Tables starting with "jet" are left out
        // because the layout does not list them.
        std::string listed = run("sqlite3 '" + (root / file).string() +
                                 "' \"SELECT m.name, p.name, p.type FROM sqlite_master m, pragma_table_info(m.name) p "
                                 "WHERE m.type = 'table' AND m.name NOT LIKE 'jet%' ORDER BY m.rowid, p.cid\"");
        EXPECT_EQ(listed, expected) << file;
    }
    // Saved queries are rows of jet_querydefs, so this shows that the index database got its
    // queries and not just its tables.
    EXPECT_EQ(run("sqlite3 '" + (root / "河道データ/WorkData/index.MDB").string() +
                  "' \"SELECT Name FROM jet_querydefs WHERE Name = 'Q_ケースから断面種類'\""),
              "Q_ケースから断面種類\n");

    const std::string ini = (root / "Bin/Quillet.ini").string();
    EXPECT_EQ(settings::readString(ini, "HyoujiKoumoku", "RyuuryouMax", ""), "9999");
    EXPECT_EQ(settings::readString(ini, "HyoujiKoumoku", "KouzoubutuMeisyou", ""), "1");
    EXPECT_EQ(settings::readString((root / "Bin/Quillet.prm").string(), "Parameter", "DistEndMax", ""), "2000.0");
    EXPECT_EQ(settings::readString((root / "tarnel.ini").string(), "DUZOZ", "RYURYO_RATE", ""), "80,90,100,110,120");
    // The first plot of each kind finds its print area, with the items the display settings tick.
    const std::pair<const char*, const char*> printAreas[] = {
        {"prnarea1.dat", "     0.000     0.000\r\n  9999.000     0.000\r\n1111111111\r\n1\r\n"},
        {"prnarea2.dat", "     0.000     0.000\r\n1\r\n1\r\n"},
        {"prnarea3.dat", "     0.000     0.000\r\n  9999.000     0.000\r\n1\r\n1\r\n"},
        {"prnarea4.dat", "     0.000     0.000\r\n1\r\n"},
    };
    // Compared byte for byte, with the CR LF and the number fields of ten characters. The 9999.000
    // in two of the files is the RyuuryouMax that Quillet.ini starts from.
    for (const auto& [name, text] : printAreas)
        EXPECT_EQ(testsupport::ReadFile(root / "simulate" / name), text) << name;
    const std::string davidaz = (dir / "win/davidaz.ini").string();
    EXPECT_EQ(settings::readString(davidaz, "DUZOZ", "ROOT_DIR", ""), root.string());
    EXPECT_EQ(settings::readString(davidaz, "RyukaRyuryo", "CaseNumLower", ""), "2");

    // A changed value and a used database survive the second run untouched.
    ASSERT_TRUE(settings::writeString(ini, "HyoujiKoumoku", "AutoScale", "0"));
    // With a row in it, the database would show any rebuilding in the comparison below.
    ASSERT_EQ(std::system(("sqlite3 '" + (root / "河道データ/WorkData/work.MDB").string() +
                           "' \"INSERT INTO 係数テーブル (項目1) VALUES (0.05)\"")
                              .c_str()),
              0);
    // Taken of the whole scratch folder, so davidaz.ini under win is compared along with the root.
    auto before = snapshot(dir);
    ASSERT_EQ(std::system((program + " " + root.string() + " > /dev/null").c_str()), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print the contents of whole
    // databases.
    EXPECT_TRUE(before == snapshot(dir));
}

TEST_F(SetupTest, ProgramsAreInstalledIntoBinWhenTheyDiffer)
{
    fs::create_directories(dir / "built");
    std::ofstream(dir / "built/Pavlek") << "engine";
    std::ofstream(dir / "built/valmora-setup") << "self";
    // Group rights differ from the owner's, so the check below notices a copy that gets default
    // permissions instead of those of the source.
    fs::permissions(dir / "built/Pavlek", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    setup::Options o{(dir / "r").string(), (dir / "built").string(), (dir / "win").string()};
    setup::layOut(o);
    EXPECT_TRUE(fs::exists(dir / "r/Bin/Pavlek"));
    // Installed programs stay runnable.
    EXPECT_EQ(fs::status(dir / "r/Bin/Pavlek").permissions(),
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EXPECT_FALSE(fs::exists(dir / "r/Bin/valmora-setup"));
    // The bytes in Bin equal those of the source now, so nothing is copied and nothing is
    // reported.
    auto second = setup::layOut(o);
    EXPECT_TRUE(second.empty());
    // The new content makes the next run want to replace the installed copy.
    std::ofstream(dir / "built/Pavlek") << "engine 2";
    // A program that cannot be installed is named with the cause, and the old one stays.
    files::observeChanges({[](const files::ChangeEvent& e) { return e.what == files::Change::Written ? ENOSPC : 0; }, {}});
    // The observer set above answers a write with ENOSPC, which stands for a full disk.
    // ADD_FAILURE is reached only when layOut does not throw.
    try {
        setup::layOut(o);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "ファイル '" + (dir / "r/Bin/Pavlek").string() + "' に書き込めません。ディスクの空き領域が不足しています。");
    }
    // The observer has to go before the last run, which would otherwise fail in the same way.
    files::observeChanges({});
    EXPECT_EQ(testsupport::ReadFile(dir / "r/Bin/Pavlek"), "engine");
    // One line and no other: the run that failed left nothing else to be made up for.
    EXPECT_EQ(setup::layOut(o), std::vector<std::string>{"installed " + (dir / "r/Bin/Pavlek").string()});
}

// A batch left empty (what a power cut may leave of an install) is written again by the next
// run; one the user changed is kept.
TEST_F(SetupTest, AnEmptyBatchIsWrittenAgainAndAChangedOneKept)
{
    setup::Options o{(dir / "r").string(), "", (dir / "win").string()};
    setup::layOut(o);
    const fs::path flow = dir / "r/simulate/Flowbat.bat", kasyo = dir / "r/simulate/Kasyo.Bat";
    const std::string installed = testsupport::ReadFile(flow.string());
    ASSERT_FALSE(installed.empty());
    // Opening with trunc and closing at once leaves a file of zero bytes, the case in which the
    // installer writes over an existing name.
    std::ofstream(flow, std::ios::trunc).close();
    std::ofstream(kasyo, std::ios::trunc) << "@echo off\r\nrem mine\r\n";
    // Only the empty batch is reported. The changed one has a size above zero, which is all the
    // installer asks of it.
    EXPECT_EQ(setup::layOut(o), std::vector<std::string>{"installed " + flow.string()});
    EXPECT_EQ(testsupport::ReadFile(flow.string()), installed);
    EXPECT_EQ(testsupport::ReadFile(kasyo.string()), "@echo off\r\nrem mine\r\n");
}

TEST_F(SetupTest, AnOlderMasterGainsTheDataProgramsQueriesAndNothingElse)
{
    setup::Options o{(dir / "r").string(), "", (dir / "win").string()};
    setup::layOut(o);
    const std::string master = (dir / "r/Master/Master.MDB").string();
    {
        // As installed before the data program's queries existed, with a river row and
        // one query whose text its owner changed.
        auto db = jet::Database::open(master);
        // All the queries go, and then one comes back under its old name with another text, so the
        // next run finds exactly one name in place.
        for (const auto& q : store::pellockQueries())
            db->deleteQueryDef(q.name);
        db->createQueryDef("Q_河川検索", "SELECT 支流名 FROM 河川マスターテーブル", {});
        db->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名) VALUES (1, '青葉川')");
    }
    auto report = setup::layOut(o);
    // One fewer than the full set, because the query made by hand already has its name and is not
    // added again.
    EXPECT_EQ(report.size(), store::pellockQueries().size() - 1);
    auto db = jet::Database::open(master);
    for (const auto& q : store::pellockQueries())
        EXPECT_TRUE(db->queryDefExists(q.name)) << q.name;
    // Queries are matched by name alone, so the owner's text stays.
    EXPECT_EQ(db->queryDef("Q_河川検索").sql(), "SELECT 支流名 FROM 河川マスターテーブル");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM 河川マスターテーブル").toLong(), 1);
    // Closed before the snapshot, so that the files are read with no connection open on them.
    db->close();

    auto before = snapshot(dir);
    EXPECT_TRUE(setup::layOut(o).empty());
    EXPECT_TRUE(before == snapshot(dir));
}

TEST_F(SetupTest, AnOlderResultDatabaseGainsTheWorkSectionColumnsAndKeepsItsRows)
{
    setup::Options o{(dir / "r").string(), "", (dir / "win").string()};
    setup::layOut(o);
    const std::string result = (dir / "r/河道データ/WorkData/result.MDB").string();
    // The master's layout of this table lacks the further section columns, so it serves as the
    // older form of the result database's table.
    const auto& planned = store::tableLayout(store::DbKind::Master, "計画河道断面テーブル");
    {
        // The section table as installed before, with a row.
        auto db = jet::Database::open(result);
        // Dropped and made again with the older columns. The block closes the database before
        // layOut opens it.
        db->execute("DROP TABLE 計画河道断面テーブル");
        jet::createTable(*db, planned.name, planned.columns);
        db->execute("INSERT INTO 計画河道断面テーブル (レコード情報, 計画高水位) VALUES (7, 12.5)");
    }
    const auto report = setup::layOut(o);
    // The report has to name these four columns, in this order, and nothing else.
    std::vector<std::string> expected;
    for (const char* column : {"平均流速", "流量配分", "左岸死水域設定", "右岸死水域設定"})
        expected.push_back("added 計画河道断面テーブル." + std::string(column) + " to " + result);
    EXPECT_EQ(report, expected);
    auto db = jet::Database::open(result);
    // The field names are compared as a list with the work database's layout, so the added columns
    // must also stand in the same order.
    std::vector<std::string> names;
    for (const auto& f : db->fields("計画河道断面テーブル"))
        names.push_back(f.name);
    std::vector<std::string> work;
    for (const auto& c : store::tableLayout(store::DbKind::Work, "計画河道断面テーブル").columns)
        work.push_back(c.name);
    EXPECT_EQ(names, work);
    // 12.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(db->scalar("SELECT 計画高水位 FROM 計画河道断面テーブル WHERE レコード情報 = 7").toDouble(), 12.5);
    db->close();
    EXPECT_TRUE(setup::layOut(o).empty());
}

// The program killed at random moments while it lays out a root, then run again: every
// database ends with all its tables.
TEST_F(SetupTest, ARunKilledAnywhereIsMadeWholeByTheNextRun)
{
    const std::string program = SETUP_PROGRAM;
    // A full run is timed first, so that the kills below fall between the start and about the end
    // of a run, whatever the speed of the machine.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(std::system((program + " '" + (dir / "timed").string() + "' > /dev/null").c_str()), 0);
    const auto oneRun = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    // The fixed seed gives the same sequence of random numbers each time; the moments still scale
    // with the measured run.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<long> moment(0, long(oneRun.count()));
    for (int attempt = 1; attempt <= 16; ++attempt) {
        // Each attempt has a root of its own, so the program starts from nothing and can be
        // stopped in any of its steps.
        const std::string root = (dir / ("r" + std::to_string(attempt))).string();
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(root.c_str()), nullptr};
        pid_t child = 0;
        // Started without a shell, so child is the program itself and SIGKILL hits it directly.
        // The wait after the kill makes sure it is gone before layOut works on the same root; a
        // child that had already ended is simply collected.
        ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
        ::usleep(useconds_t(moment(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        setup::Options o{root, "", (dir / "win").string()};
        // The second run is done in this process, where an exception shows as a failure with the
        // number of the attempt.
        ASSERT_NO_THROW(setup::layOut(o)) << attempt;
        for (const auto& [file, kind] : kDatabases) {
            // Opening the database is part of the check, as a file cut short would fail here or
            // lack tables below.
            auto db = jet::Database::open((fs::path(root) / file).string());
            for (const auto& t : store::tableLayouts(kind))
                EXPECT_TRUE(db->tableExists(t.name)) << file << " " << t.name << ", attempt " << attempt;
        }
    }
}

TEST_F(SetupTest, ADatabaseWithoutItsTablesIsMadeAnewUnlessItHoldsRows)
{
    setup::Options o{(dir / "r").string(), "", (dir / "win").string()};
    setup::layOut(o);
    const std::string work = (dir / "r/河道データ/WorkData/work.MDB").string();
    const std::string index = (dir / "r/河道データ/WorkData/index.MDB").string();
    fs::remove(work);
    std::ofstream(work).close(); // empty, as a creation killed at once leaves it
    // The temporary handle is closed at the end of the statement. The index database holds no rows
    // at this point, so it may be made anew.
    jet::Database::open(index)->execute("DROP TABLE バックアップテーブル");
    // The work database comes first because layOut goes through its list in that order.
    EXPECT_EQ(setup::layOut(o), (std::vector<std::string>{"repaired " + work, "repaired " + index}));
    EXPECT_TRUE(jet::Database::open(work)->tableExists("係数テーブル"));
    EXPECT_TRUE(jet::Database::open(index)->tableExists("バックアップテーブル"));

    // Rows are never thrown away: the run stops and names the database and its lacks.
    {
        auto db = jet::Database::open(index);
        db->execute("DROP TABLE バックアップテーブル");
        // One row in another table is enough to keep the whole database from being replaced.
        db->execute("INSERT INTO 計算区間測量年度テーブル (支流河川名) VALUES ('青葉川')");
    }
    // Only the root is compared: the run has to stop before it changes a file there.
    const auto before = snapshot(dir / "r");
    try {
        setup::layOut(o);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The full text is compared, since it has to tell the user which database to move away and
        // which table it lacks.
        EXPECT_EQ(std::string(e.what()), index + " lacks the tables バックアップテーブル but holds data, so it is left as it is; move "
                                                  "it away and run valmora-setup again");
    }
    EXPECT_TRUE(before == snapshot(dir / "r"));
}
