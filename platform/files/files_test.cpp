/*
 * Runs the file layer on a real folder tree built anew for each test: lookups without regard to
 * case, removals, renames, whole reads, and descriptors that must not cost the process its record
 * locks. Outcomes on the disk are checked with std::filesystem and plain system calls, which match
 * names exactly. The lock tests ask through a separate probe descriptor, since a process's own
 * record locks never stand in its way. A test that installs a change observer takes it out again.
 */
#include "platform/files/files.h"
#include "platform/files/lockkeeping.h"
#include "platform/files/replace.h"
#include "platform/testing/scratch.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root / "Simulate" / "河道データ");
        std::ofstream(root / "Simulate" / "SELMAR.INP") << "x";
    }
    testsupport::ScratchDir scratch{"vfiles"};
    // Initialised from scratch, so it must stay declared after it: members are built in the order
    // of their declaration.
    fs::path root = scratch.path();
};

TEST_F(FilesTest, FindsExistingNamesWithoutRegardToCase)
{
    EXPECT_EQ(files::resolve((root / "simulate/selmar.inp").string()), (root / "Simulate/SELMAR.INP").string());
    EXPECT_EQ(files::resolve((root / "SIMULATE/河道データ").string()), (root / "Simulate/河道データ").string());
    EXPECT_TRUE(files::exists((root / "simulate/Selmar.Inp").string()));
}

TEST_F(FilesTest, NewNamesKeepTheirSpellingUnderTheResolvedFolder)
{
    EXPECT_EQ(files::resolve((root / "simulate/Selmar.err").string()), (root / "Simulate/Selmar.err").string());
    EXPECT_EQ(files::resolve((root / "none/a/B").string()), (root / "none/a/B").string());
}

TEST_F(FilesTest, RemoveAndRenameGoThroughTheResolver)
{
    // The folder of the new name resolves to Simulate while moved.inp matches nothing and stays as
    // spelled, so the next check finds Simulate/moved.inp by its exact name.
    EXPECT_TRUE(files::rename((root / "simulate/selmar.inp").string(), (root / "simulate/moved.inp").string()));
    EXPECT_TRUE(fs::exists(root / "Simulate/moved.inp"));
    EXPECT_TRUE(files::remove((root / "SIMULATE/MOVED.INP").string()));
    EXPECT_FALSE(fs::exists(root / "Simulate/moved.inp"));
    // A name that was not there counts as removed: success means nothing stays under it.
    EXPECT_TRUE(files::remove((root / "simulate/absent").string()));
}

TEST_F(FilesTest, RemovalsTakeLinksAwayAndLeaveWhatTheyPointAt)
{
    const fs::path outside = root / "outside", tree = root / "tree";
    fs::create_directories(outside / "inner");
    std::ofstream(outside / "inner" / "keep.dat") << "x";
    fs::create_directories(tree);
    fs::create_directory_symlink(outside, tree / "to-outside");
    fs::create_directory_symlink(outside / "inner", root / "link");
    // A link whose target is gone is still the name asked for, not another spelled alike.
    fs::create_symlink(root / "gone", root / "stale");
    std::ofstream(root / "STALE") << "x";

    EXPECT_TRUE(files::removeAll((root / "link").string()));
    EXPECT_TRUE(files::removeAll(tree.string()));
    EXPECT_TRUE(files::remove((root / "stale").string()));
    // symlink_status looks at the link itself; a plain exists would follow it and report a
    // dangling link as gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "link")));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "stale")));
    EXPECT_TRUE(fs::exists(root / "STALE"));
    EXPECT_TRUE(fs::exists(outside / "inner" / "keep.dat"));
}

TEST_F(FilesTest, RemovalsReportWhatStays)
{
    const fs::path tree = root / "tree", stuck = tree / "sub" / "stuck.dat";
    fs::create_directories(tree / "sub");
    std::ofstream(stuck) << "x";
    fs::create_symlink(root / "gone", root / "stale");
    // The errno returned here refuses the change, so the removal fails the same way for root, whom
    // permission bits would not stop.
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.path == stuck.string() || e.path == (root / "stale").string() ? EACCES : 0;
                           },
                           {}});
    const files::Removal left = files::removeAll(tree.string());
    // Copied at once, before a later call can overwrite it; errno is then cleared so that
    // linkError can come only from the second removal.
    const int error = errno;
    errno = 0;
    const bool linkGone = files::remove((root / "stale").string());
    const int linkError = errno;
    // Taken out before the checks: the lambda refers to this test's locals and must not outlive
    // them.
    files::observeChanges({});

    EXPECT_FALSE(left);
    EXPECT_EQ(left.stayed, stuck.string());
    EXPECT_EQ(left.error, EACCES);
    EXPECT_EQ(error, EACCES);
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_FALSE(linkGone);
    EXPECT_EQ(linkError, EACCES);
    EXPECT_TRUE(fs::is_symlink(root / "stale"));
}

// A read that fails after the open (a folder here; a /proc file whose process ended) is a
// false with its cause, never an exception.
TEST_F(FilesTest, WholeReadsGiveTheBytesOrTheCause)
{
    std::string bytes;
    EXPECT_TRUE(files::readWhole((root / "simulate/selmar.inp").string(), bytes));
    EXPECT_EQ(bytes, "x");
    EXPECT_TRUE(files::readWhole("/proc/self/cmdline", bytes));
    EXPECT_FALSE(bytes.empty()) << "read to the end, not to the size /proc tells";
    const struct {
        fs::path path;
        int cause;
    } failures[] = {{root / "missing", ENOENT}, {root / "Simulate", EISDIR}};
    for (const auto& f : failures) {
        SCOPED_TRACE(f.path.string());
        errno = 0;
        EXPECT_FALSE(files::readWhole(f.path.string(), bytes));
        EXPECT_EQ(errno, f.cause);
        // bytes still held the command line before the first failure, so this shows that a failed
        // read empties it.
        EXPECT_TRUE(bytes.empty());
    }
}

// A descriptor given back while another of the file is open stays open as a spare, its own locks
// given up, and is handed out again: closing it would drop the record locks of the process.
TEST_F(FilesTest, ADescriptorGivenBackBesideAnotherKeepsTheProcessLocks)
{
    const std::string path = files::resolve((root / "simulate/selmar.inp").string());
    // Closing this plain descriptor would itself drop the record lock under test, so it stays open
    // to the end.
    const int probe = ::open(path.c_str(), O_RDWR | O_CLOEXEC); // sees the process's locks as another's
    ASSERT_GE(probe, 0);
    // Tells whether a lock of this type on byte 0 would meet one held elsewhere; the kernel sets
    // l_type to F_UNLCK when none is in the way. Asked with F_RDLCK, only a write lock counts.
    const auto locked = [&](short type) {
        struct flock asked {};
        asked.l_type = type;
        asked.l_whence = SEEK_SET;
        asked.l_len = 1;
        return ::fcntl(probe, F_OFD_GETLK, &asked) == 0 && asked.l_type != F_UNLCK;
    };
    const int writing = files::openKeepingLocks(path, true);
    ASSERT_GE(writing, 0);
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    record.l_len = 1;
    ASSERT_EQ(::fcntl(writing, F_SETLK, &record), 0);

    const int reading = files::openKeepingLocks(path, false);
    ASSERT_GE(reading, 0);
    ASSERT_EQ(::flock(reading, LOCK_EX), 0);
    files::closeKeepingLocks(reading);
    EXPECT_TRUE(locked(F_RDLCK));
    // flock belongs to the open file, not the process, so one left on the spare would refuse this;
    // LOCK_NB makes that a failure instead of an endless wait.
    EXPECT_EQ(::flock(probe, LOCK_EX | LOCK_NB), 0) << "the spare kept its flock";
    ::flock(probe, LOCK_UN);
    std::string bytes;
    EXPECT_TRUE(files::readWhole(path, bytes));
    EXPECT_EQ(bytes, "x");
    EXPECT_TRUE(locked(F_RDLCK));

    EXPECT_EQ(files::openKeepingLocks(path, false), reading) << "a spare is handed out again";
    const int second = files::openKeepingLocks(path, true);
    EXPECT_NE(second, reading) << "a spare for reading only is not one for writing";
    // Three are in use here: the first two given back leave counts of 2 and 1 and become spares,
    // the third brings 0 and closes them all.
    files::closeKeepingLocks(second);
    files::closeKeepingLocks(reading);
    files::closeKeepingLocks(writing);
    for (int fd : {writing, reading, second})
        EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << fd << " stays open after the last was given back";
    ::close(probe);
}

// Every flush of the layer reaches a file through a descriptor kept for its locks: a database
// file flushed while its transaction is open keeps the record locks that transaction holds.
TEST_F(FilesTest, AFlushOfAFileBesideAnOpenTransactionKeepsItsLocks)
{
    const fs::path folder = root / "Simulate";
    const std::string path = files::resolve((folder / "SELMAR.INP").string());
    const int probe = ::open(path.c_str(), O_RDWR | O_CLOEXEC); // sees the process's locks as another's
    ASSERT_GE(probe, 0);
    // The database's own descriptor, and a record lock as SQLite takes one.
    const int database = files::openKeepingLocks(path, true);
    ASSERT_GE(database, 0);
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    // Byte 1073741824 lies far past the end of the one-byte file; a lock may cover bytes that do
    // not exist.
    record.l_start = 1 << 30;
    record.l_len = 1;
    ASSERT_EQ(::fcntl(database, F_SETLK, &record), 0);
    const auto stillLocked = [&] {
        struct flock asked = record;
        return ::fcntl(probe, F_OFD_GETLK, &asked) == 0 && asked.l_type != F_UNLCK;
    };
    // The batch gets the folder as its new folder, so its flush syncs the files in it too, not
    // just the folder's names.
    const struct {
        const char* verb;
        std::function<bool()> flush;
    } flushes[] = {
        {"flushFile", [&] { return files::flushFile(path); }},
        {"flushTree", [&] { return files::flushTree(folder.string()); }},
        {"a batch's flush", [&] { return !files::BatchedFlushes(folder.string()).flush(); }},
    };
    for (const auto& f : flushes) {
        // A flush that failed before opening the file would keep the lock and prove nothing, so
        // its success is checked as well.
        EXPECT_TRUE(f.flush()) << f.verb;
        EXPECT_TRUE(stillLocked()) << f.verb << " dropped the record lock";
    }
    files::closeKeepingLocks(database);
    ::close(probe);
}
