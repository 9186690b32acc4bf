/*
 * Lays out a data folder in a scratch directory and checks the batch files found there: their
 * text, that a user's own version survives a second layout, and that running them starts the
 * engines in order. The second test replaces the engines with small scripts and runs the batches
 * through vcmd, so it needs VALMORA_BIN_DIR in the environment.
 */
#include "batchfiles.h"
#include "dataroot.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the CRLF line ends that the tests compare. A file that cannot be opened reads
// as an empty string.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BatchTest : public ::testing::Test {
protected:
    testsupport::ScratchDir scratch{"batches"};
    fs::path root = scratch.path();
    void SetUp() override
    {
        fs::create_directories(root / "win");
        ::setenv("VALMORA_WINDIR", (root / "win").c_str(), 1);
    }
    std::vector<std::string> layOut() { return setup::layOut({(root / "data").string(), "", (root / "win").string()}); }
};

TEST_F(BatchTest, InstalledOnceAndNeverOverwritten)
{
    layOut();
    const fs::path flow = root / "data/simulate/Flowbat.bat";
    EXPECT_EQ(readFile(flow), "@echo off\r\nrem Non-uniform flow: network, section tables, water levels\r\n"
                              "selmar\r\nruvane\r\npavlek\r\n");
    // Eleven characters are the first line with its CRLF.
    EXPECT_EQ(readFile(root / "data/simulate/Kasyo.Bat").substr(0, 11), "@echo off\r\n");

    // A batch the user changed (under another spelling) stays as it is; a second run
    // reports nothing for the batches.
    fs::remove(flow);
    std::ofstream(root / "data/simulate/FLOWBAT.BAT") << "rem mine\r\n";
    for (const auto& line : layOut())
        EXPECT_EQ(line.find(".bat"), std::string::npos) << line;
    // On a file system that tells case apart, a second layout that compared exact names would have
    // created this file beside the user's.
    EXPECT_FALSE(fs::exists(flow));
    EXPECT_EQ(readFile(root / "data/simulate/FLOWBAT.BAT"), "rem mine\r\n");
}

TEST_F(BatchTest, EachBatchRunsItsEnginesInOrderFromBin)
{
    layOut();
    // Stand-ins for the engines: each notes its name and working folder.
    for (const char* engine : {"selmar", "ruvane", "pavlek", "tobrin", "ostrin", "durnel"}) {
        const fs::path p = root / "data/Bin" / engine;
        // The scripts append, so ran.txt collects both batches in the order the engines ran.
        std::ofstream(p) << "#!/bin/sh\necho " << engine << " $(pwd) >> ran.txt\n";
        fs::permissions(p, fs::perms::owner_all);
    }
    const fs::path simulate = root / "data/simulate";
    const std::string vcmd = std::string(std::getenv("VALMORA_BIN_DIR")) + "/vcmd";
    for (const char* batch : {"Flowbat.bat", "Kasyo.Bat"}) {
        // Input from /dev/null lets a batch that waits for a key meet the end of input instead of
        // hanging the test.
        const std::string command = "cd '" + simulate.string() + "' && '" + vcmd + "' /c " + batch + " < /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    const std::string here = fs::canonical(simulate).string();
    EXPECT_EQ(readFile(simulate / "ran.txt"), "selmar " + here + "\nruvane " + here + "\npavlek " + here + "\ntobrin " +
                                                  here + "\nostrin " + here + "\ndurnel " + here + "\n");
}

} // namespace
