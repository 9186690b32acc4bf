/*
 * Tests settings keys and temporary names against real files in a scratch folder, and the day
 * number and view pitch without one. The fixture points the environment at the scratch folder
 * before each test and clears it afterwards, so the functions under test must look the variables
 * up at run time.
 */
#include "shared/common/profile.h"

#include "platform/settings/settings.h"
#include "platform/testing/scratch.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<testsupport::ScratchDir>("vprofile");
        root = scratch->path();
        // TempFileName creates its file, so this folder has to exist before a test asks for a
        // name.
        fs::create_directories(root / "tmp");
        ::setenv("VALMORA_WINDIR", root.c_str(), 1);
        ::setenv("TMPDIR", (root / "tmp").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("VALMORA_WINDIR");
        ::unsetenv("TMPDIR");
        scratch.reset();
    }
    std::unique_ptr<testsupport::ScratchDir> scratch;
    fs::path root;
};

TEST_F(ProfileTest, ReadAndWriteKeys)
{
    using namespace basPrivateProfile;
    // Nothing has been written yet, so the default comes back.
    EXPECT_EQ(ReadProfile("DUZOZ", "ROOT_DIR", "/home/u/Corlenta", "davidaz.ini"), "/home/u/Corlenta");
    // A number picks the template overload, which turns 10 into the text "10" before writing.
    EXPECT_TRUE(WriteProfile("davidaz.ini", "RyukaRyuryo", "PitchUpper", 10));
    EXPECT_TRUE(WriteProfile("davidaz.ini", "RyukaRyuryo", "Rate", 0.05));
    EXPECT_TRUE(WriteProfile("davidaz.ini", "RyukaRyuryo", "Name", "河川 名   "));
    // The explicit length 5 carries the NUL and the "cd" behind it into the string; a plain
    // literal would already end at "ab" and the cut would go untested.
    EXPECT_TRUE(WriteProfile("davidaz.ini", "RyukaRyuryo", "Cut", std::string("ab\0cd", 5)));
    EXPECT_TRUE(WriteProfile("davidaz.ini", "RyukaRyuryo", "Empty", ""));
    // Section, key and file name are spelled in another case here and must still find the value.
    EXPECT_EQ(ReadProfile("ryukaryuryo", "pitchupper", "", "DAVIDAZ.INI"), "10");
    EXPECT_EQ(ReadProfile("RyukaRyuryo", "Rate", "", "davidaz.ini"), "0.05");
    EXPECT_EQ(ReadProfile("RyukaRyuryo", "Name", "", "davidaz.ini"), "河川 名"); // trailing blanks gone
    EXPECT_EQ(ReadProfile("RyukaRyuryo", "Cut", "", "davidaz.ini"), "ab");
    // A written empty value is not the default; an absent key is.
    EXPECT_EQ(ReadProfile("RyukaRyuryo", "Empty", "x", "davidaz.ini"), "");
    EXPECT_EQ(ReadProfile("RyukaRyuryo", "Absent", "x", "davidaz.ini"), "x");
    // Longer than 254 characters: cut to what the buffer holds.
    EXPECT_TRUE(WriteProfile("davidaz.ini", "S", "Long", std::string(300, '7')));
    // 254 of the 300 characters come back, one fewer than the buffer size of 255 passed by
    // ReadProfile.
    EXPECT_EQ(ReadProfile("S", "Long", "", "davidaz.ini"), std::string(254, '7'));
}

TEST_F(ProfileTest, TemporaryNames)
{
    using namespace mdlFunctions;
    const std::string a = TempFileName("qd");
    const std::string b = TempFileName("qd");
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::exists(a) && fs::exists(b));
    EXPECT_EQ(fs::path(a).parent_path(), root / "tmp");
    const std::string n1 = TempFileNameNoCreate("qd");
    const std::string n2 = TempFileNameNoCreate("qd");
    // Both calls pass the same day number, and no file is created that would force another name.
    EXPECT_EQ(n1, n2);
    EXPECT_FALSE(fs::exists(n1));
    EXPECT_EQ(fs::path(n1).filename().string().substr(0, 2), "qd");
    ::setenv("TMPDIR", (root / "absent").c_str(), 1);
    EXPECT_EQ(TempFileName("qd"), "");
}

// The zone is fixed to UTC so that the local offset added by DayNumber is 0. 13:00 is 0.54 of a
// day, so 25569.54 rounds up to 25570.
TEST(DayNumber, CountsDaysOfTheOldDateSerial)
{
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    EXPECT_EQ(mdlFunctions::DayNumber(0), 25569);              // 1970-01-01 00:00
    EXPECT_EQ(mdlFunctions::DayNumber(11 * 3600), 25569);      // before noon
    EXPECT_EQ(mdlFunctions::DayNumber(13 * 3600), 25570);      // after noon: the next day
    EXPECT_EQ(mdlFunctions::DayNumber(1765584000), 46004);     // 2025-12-13
    ::unsetenv("TZ");
    ::tzset();
}

TEST(ClsView, PitchStartsAtOne)
{
    clsView view;
    EXPECT_EQ(view.KyoriPitch(), 1);
    view.KyoriPitch(5);
    EXPECT_EQ(view.KyoriPitch(), 5);
    // A fresh object starts at 1 again: the pitch belongs to the object and is not shared.
    EXPECT_EQ(clsView().KyoriPitch(), 1);
}
