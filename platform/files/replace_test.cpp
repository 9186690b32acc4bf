#include "replace.h"

#include "scratch.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <ostream>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(ReplaceFile, AWriterThatThrowsMidwayLeavesTheOldFileAndNoTemporaryFile)
{
    testsupport::ScratchDir dir("replace");
    WriteFile(dir / "Result.prm", "old\r\n");
    EXPECT_THROW(files::replaceFile((dir / "Result.prm").string(),
                                    [](std::ostream& out) {
                                        out << std::string(100000, 'x');
                                        throw std::runtime_error("midway");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(ReadFile(dir / "Result.prm"), "old\r\n");
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"Result.prm"});
}

TEST(ReplaceFile, ReplacesWholeKeepingTheOldModeAndTheExistingSpelling)
{
    testsupport::ScratchDir dir("replace");
    WriteFile(dir / "RESULT.PRM", "old");
    ::chmod((dir / "RESULT.PRM").c_str(), 0640);
    EXPECT_EQ(files::replaceFile((dir / "result.prm").string(), [](std::ostream& out) { out << "new"; }),
              files::Replaced::Done);
    EXPECT_EQ(ReadFile(dir / "RESULT.PRM"), "new");
    EXPECT_EQ(modeOf(dir / "RESULT.PRM"), mode_t(0640));
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"RESULT.PRM"});
}

TEST(ReplaceFile, ANewFileGetsTheUsualModeNotThePrivateOneOfATemporaryFile)
{
    testsupport::ScratchDir dir("replace");
    const mode_t mask = ::umask(022);
    EXPECT_EQ(files::replaceFile((dir / "new.dat").string(), [](std::ostream& out) { out << "a"; }),
              files::Replaced::Done);
    ::umask(mask);
    EXPECT_EQ(modeOf(dir / "new.dat"), mode_t(0644));
}

TEST(ReplaceFile, FailuresAreReportedAndLeaveNothingBehind)
{
    testsupport::ScratchDir dir("replace");
    // A missing folder: nothing can be made there.
    EXPECT_EQ(files::replaceFile((dir / "no" / "file.dat").string(), [](std::ostream& out) { out << "a"; }),
              files::Replaced::NotCreated);
    // A folder in the target's place cannot be renamed over.
    fs::create_directories(dir / "target" / "inside");
    EXPECT_EQ(files::replaceFile((dir / "target").string(), [](std::ostream& out) { out << "a"; }),
              files::Replaced::NotRenamed);
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"target"});
    EXPECT_TRUE(fs::is_directory(dir / "target" / "inside"));
}
