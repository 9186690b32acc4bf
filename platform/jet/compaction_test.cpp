#include "platform/jet/testing/jettest.h"
#include "platform/jet/testing/pragma.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"
#include "platform/testing/otherprogram.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using jettest::JetTest;
using testsupport::ReadFile;
using namespace jet;

TEST_F(JetTest, CompactionReplacesTheFileUnlessItIsOpenElsewhere)
{
    std::string path = thinnedRiverDb("index.mdb", 100, 10);
    std::string tmp = file("tmp");
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    {
        auto open = Database::open(path);
        std::string before = ReadFile(path);
        try {
            compact(path);
            FAIL();
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), ErrFileInUse);
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
        }
        EXPECT_EQ(ReadFile(path), before);
        EXPECT_EQ(count(*open, "河川"), 10);
    }
    // Open in another program (the main program at the data program's end): the box names it.
    {
        const pid_t other = testsupport::HoldInAnotherProgram("valmora", [&](const std::function<void()>& held) {
            auto open = Database::open(path);
            held();
            ::pause();
        });
        ASSERT_GT(other, 0);
        try {
            compact(path);
            ADD_FAILURE() << "compacted";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル '" + path + "' を使用できません。既に使用中です。使用しているプログラム： valmora (PID " +
                                                 std::to_string(other) + ")。");
        }
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
    }
    auto size = fs::file_size(path);
    fs::permissions(path, fs::perms(0640));
    compact(path);
    EXPECT_LT(fs::file_size(path), size);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
    EXPECT_TRUE(fs::is_empty(tmp));
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_TRUE(entry.path() == path || entry.path() == tmp) << entry.path();
    auto db = Database::open(path);
    EXPECT_EQ(count(*db, "河川"), 10);
    EXPECT_TRUE(db->queryDefExists("Q_kept"));
    ::unsetenv("TMPDIR");
}

// A disk that fills up while the compacted copy is written: the database stays whole and
// open-able, and nothing is left beside it.
TEST_F(JetTest, CompactionOntoAFullDiskLeavesTheDatabaseAsItWas)
{
    std::string path = thinnedRiverDb("case.mdb", 200, 1500);
    const std::string before = ReadFile(path);
    {
        testsupport::FileSizeLimit nearlyFull(64 * 1024);
        try {
            compact(path);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル '" + path + "' に書き込めません。ディスクの空き領域が不足しています。");
        }
    }
    EXPECT_EQ(ReadFile(path), before);
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_EQ(entry.path(), path);
    EXPECT_EQ(count(*Database::open(path), "河川"), 1500);
}

// The compacted copy a case save makes of the open work database: the source stays as it
// was, the target is replaced only whole, also when the disk fills up midway.
TEST_F(JetTest, CompactedCopyReplacesItsTargetOnlyWhole)
{
    files::BatchedFlushes batch; // a case save's flushes, which these checks do not need
    std::string path = thinnedRiverDb("work.mdb", 200, 1000);
    const std::string target = file("case.mdb");
    std::ofstream(target, std::ios::binary) << "the previous case";
    auto open = Database::open(path);
    const std::string source = ReadFile(path);
    {
        testsupport::FileSizeLimit nearlyFull(64 * 1024);
        EXPECT_THROW(compactCopy(path, target, batch), Error);
    }
    EXPECT_TRUE(ReadFile(target) == "the previous case");
    compactCopy(path, target, batch);
    EXPECT_TRUE(ReadFile(path) == source);
    EXPECT_EQ(count(*open, "河川"), 1000);
    EXPECT_LT(fs::file_size(target), source.size());
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_TRUE(entry.path() == path || entry.path() == target) << entry.path();
    auto copy = Database::open(target);
    EXPECT_EQ(jet::testing::Pragma(*copy, "freelist_count").toLong(), 0);
    EXPECT_EQ(count(*copy, "河川"), 1000);
    EXPECT_TRUE(copy->queryDefExists("Q_kept"));
}

// A copy that cannot be put in place says why, and the previous target stays.
TEST_F(JetTest, ACompactedCopyThatCannotBePlacedNamesTheCause)
{
    files::BatchedFlushes batch; // a case save's flushes, which these checks do not need
    std::string path = thinnedRiverDb("work.mdb", 200, 1000);
    const std::string target = file("data_01.MDB");
    std::ofstream(target, std::ios::binary) << "the previous case";
    files::observeChanges({[&](const files::ChangeEvent& e) { return e.what == files::Change::Renamed && e.to == target ? EIO : 0; }, {}});
    try {
        compactCopy(path, target, batch);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル '" + target + "' を置き換えられません。デバイス I/O エラーです。");
    }
    files::observeChanges({});
    EXPECT_TRUE(ReadFile(target) == "the previous case");
}

// A copy asked for while a transaction is open on the thread would outlive its undoing: it is
// refused before its temporary file, naming the cause, and the previous target stays.
TEST_F(JetTest, ACompactedCopyInsideATransactionNamesTheCause)
{
    files::BatchedFlushes batch; // a case save's flushes, which these checks do not need
    const std::string path = thinnedRiverDb("work.mdb", 200, 1000);
    riverDb("index.mdb")->close();
    const std::string target = file("data_01.MDB");
    std::ofstream(target, std::ios::binary) << "the previous case";
    auto index = Database::open(file("index.mdb"));
    Transaction trans(*index);
    addRiver(*index, 1, "a", 0);
    try {
        compactCopy(path, target, batch);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "ファイル '" + target + "' に書き込めません。データベースの変更の途中では、ファイルを変更できません。");
    }
    trans.rollback();
    EXPECT_TRUE(ReadFile(target) == "the previous case");
}

// A database without free pages is as small as a rebuild would make it: the copy is its
// bytes, and a full disk still leaves the previous target.
TEST_F(JetTest, ACompactedCopyOfADatabaseWithoutFreePagesIsItsBytes)
{
    files::BatchedFlushes batch; // a case save's flushes, which these checks do not need
    std::string path = thinnedRiverDb("work.mdb", 200, 2000);
    const std::string target = file("case.mdb");
    std::ofstream(target, std::ios::binary) << "the previous case";
    auto open = Database::open(path);
    ASSERT_EQ(jet::testing::Pragma(*open, "freelist_count").toLong(), 0);
    {
        testsupport::FileSizeLimit nearlyFull(64 * 1024);
        try {
            compactCopy(path, target, batch);
            ADD_FAILURE();
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "ファイル '" + target + "' に書き込めません。ディスクの空き領域が不足しています。");
        }
    }
    EXPECT_TRUE(ReadFile(target) == "the previous case");
    compactCopy(path, target, batch);
    EXPECT_TRUE(ReadFile(target) == ReadFile(path));
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        EXPECT_TRUE(entry.path() == path || entry.path() == target) << entry.path();
    auto copy = Database::open(target);
    EXPECT_EQ(count(*copy, "河川"), 2000);
    EXPECT_TRUE(copy->queryDefExists("Q_kept"));
    // Compacted in place, it is not even rewritten.
    copy.reset();
    struct stat before {}, after {};
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    compact(target);
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(JetTest, OpenRemovesTemporariesAKilledCompactionLeft)
{
    std::string path = file("work.mdb");
    {
        auto db = riverDb("work.mdb");
        addRiver(*db, 1, "本川", 1.5);
    }
    const std::string copy = ReadFile(path);
    auto write = [](const std::string& name, const std::string& bytes) { std::ofstream(name, std::ios::binary) << bytes; };
    write(path + ".replacing-a1B2c3", copy.substr(0, copy.size() / 2));
    write(path + ".compact~", copy);
    // Names that only look alike stay.
    const std::vector<std::string> kept = {path + ".bak", path + ".backup", path + ".a1B2c3", path + ".replacing-a1B2c3d",
                                           path + ".replacing-a1-2c3", file("other.mdb.replacing-a1B2c3")};
    for (const auto& name : kept)
        write(name, "x");
    auto db = Database::open(path);
    EXPECT_FALSE(fs::exists(path + ".replacing-a1B2c3"));
    EXPECT_FALSE(fs::exists(path + ".compact~"));
    for (const auto& name : kept)
        EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_EQ(count(*db, "河川"), 1);
    EXPECT_EQ(db->scalar("SELECT 支流名 FROM 河川").toString(), "本川");
}
