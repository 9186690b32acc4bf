#include "platform/files/files.h"
#include "platform/testing/scratch.h"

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
