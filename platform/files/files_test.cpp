#include "platform/files/files.h"
#include "platform/testing/scratch.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(root / "Simulate" / "河道データ");
        std::ofstream(root / "Simulate" / "SELMAR.INP") << "x";
    }
    testsupport::ScratchDir scratch{"vfiles"};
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
    EXPECT_TRUE(files::rename((root / "simulate/selmar.inp").string(), (root / "simulate/moved.inp").string()));
    EXPECT_TRUE(fs::exists(root / "Simulate/moved.inp"));
    EXPECT_TRUE(files::remove((root / "SIMULATE/MOVED.INP").string()));
    EXPECT_FALSE(fs::exists(root / "Simulate/moved.inp"));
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
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.path == stuck.string() || e.path == (root / "stale").string() ? EACCES : 0;
                           },
                           {}});
    const files::Removal left = files::removeAll(tree.string());
    const int error = errno;
    errno = 0;
    const bool linkGone = files::remove((root / "stale").string());
    const int linkError = errno;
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
        EXPECT_TRUE(bytes.empty());
    }
}
