/*
 * Checks the settings functions against real files in a scratch folder. The fixture points
 * VALMORA_WINDIR at a folder of its own, so names without a slash land there and no test touches
 * the user's settings. Tests either place exact bytes and read them through the settings calls, or
 * write through those calls and compare the whole file, since line ends, order and spelling matter
 * as much as the values.
 */
#include "platform/settings/settings.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ReadFile;

namespace {

void spit(const fs::path& p, const std::string& bytes)
{
    // The temporary stream is closed at the end of the statement, so the bytes are in the file
    // before the caller goes on.
    std::ofstream(p, std::ios::binary) << bytes;
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scratch = std::make_unique<testsupport::ScratchDir>("vsettings");
        root = scratch->path();
        fs::create_directories(root / "win");
        ::setenv("VALMORA_WINDIR", (root / "win").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("VALMORA_WINDIR");
        // Dropped here rather than with the fixture object, after the variable that points into
        // the folder is gone.
        scratch.reset();
    }
    std::unique_ptr<testsupport::ScratchDir> scratch;
    fs::path root;
};

} // namespace

TEST_F(SettingsTest, WrittenFileReadsBackInAnotherProcess)
{
    // The child does the writing, so the parent can get the values from nothing but the file.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves by _exit, so it neither runs the rest of the test nor flushes output
    // buffers copied from the parent. Its exit code carries the result of both writes.
    if (child == 0) {
        const bool ok = settings::writeString("davidaz.ini", "DUZOZ", "ROOT_DIR", "/home/u/Corlenta") &&
                        settings::writeString("davidaz.ini", "RyukaRyuryo", "河川名", "第一川");
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(settings::readString("davidaz.ini", "DUZOZ", "ROOT_DIR", ""), "/home/u/Corlenta");
    // The section was written in mixed case and is asked for in lower case.
    EXPECT_EQ(settings::readString("davidaz.ini", "ryukaryuryo", "河川名", ""), "第一川");
    EXPECT_EQ(ReadFile(root / "win/davidaz.ini"),
              cp932::fromUtf8("[DUZOZ]\r\nROOT_DIR=/home/u/Corlenta\r\n[RyukaRyuryo]\r\n河川名=第一川\r\n"));
}

TEST_F(SettingsTest, ReadsWithoutRegardToCaseAndFallsBackToTheDefault)
{
    // The file has bare LF line ends and a mixed-case name, and a second section that differs from
    // the first only in case.
    spit(root / "win/Viewer.INI",
         cp932::fromUtf8("; 設定\n[Print]\n  Scale = 2.5  \nTitle=\"  縦断図 \"\nEmpty=\n;Hidden=1\n[print]\nScale=9\n"));
    // The folder is spelt in the wrong case too, so the lookup has to match more than the last
    // part of the path.
    const std::string fullPath = (root / "WIN/viewer.ini").string();
    struct Case {
        const char *file, *section, *key, *def, *expected;
    } cases[] = {
        {"viewer.ini", "PRINT", "scale", "x", "2.5"},          // first section of the name wins
        {"VIEWER.ini", "Print", "TITLE", "", "  縦断図 "},       // quotes keep the blanks inside
        {"viewer.ini", "Print", "Empty", "d", ""},              // present but empty is not absent
        {"viewer.ini", "Print", "Hidden", "d", "d"},            // comment lines hold no keys
        {"viewer.ini", "Print", "Absent", "d", "d"},
        {"viewer.ini", "Other", "Scale", "d", "d"},
        {"missing.ini", "Print", "Scale", "d", "d"},
        {fullPath.c_str(), "print", "Scale", "", "2.5"}, // a full path, case-blind
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings::readString(c.file, c.section, c.key, c.def), c.expected) << c.section << "." << c.key;
}

TEST_F(SettingsTest, WriteKeepsEveryOtherLine)
{
    const std::string before = cp932::fromUtf8("; 河道の設定\r\n[A]\r\nkey1=1\r\nKey2=old\r\n\r\n[B]\r\nx=1\r\n");
    spit(root / "win/s.ini", before);
    // The line keeps the spelling "Key2" from the file, though the call says "KEY2".
    EXPECT_TRUE(settings::writeString("s.ini", "a", "KEY2", "新しい値"));
    // The section's last non-blank line is Key2, so key3 goes right after it and the blank line
    // before [B] stays.
    EXPECT_TRUE(settings::writeString("s.ini", "A", "key3", "3"));
    // An empty value still writes a line, "y=", below a header added at the end.
    EXPECT_TRUE(settings::writeString("s.ini", "C", "y", ""));
    EXPECT_EQ(ReadFile(root / "win/s.ini"),
              cp932::fromUtf8("; 河道の設定\r\n[A]\r\nkey1=1\r\nKey2=新しい値\r\nkey3=3\r\n\r\n[B]\r\nx=1\r\n[C]\r\ny=\r\n"));
}

// Several keys in one replacement of the file: the same lines as key by key, one flush.
TEST_F(SettingsTest, SeveralKeysGoInOneReplacementOfTheFile)
{
    spit(root / "win/s.ini", cp932::fromUtf8("[A]\r\nkey1=1\r\nKey2=old\r\n\r\n[B]\r\nx=1\r\n"));
    // The counter runs for the whole process, so only the difference across the call says
    // anything.
    const unsigned long before = files::flushesMade();
    // Mixes replaced keys with a new one, and names key1 last although it stands first in the
    // file: the order of the list does not move existing lines.
    EXPECT_TRUE(settings::writeStrings("s.ini", "a", {{"KEY2", "新しい値"}, {"key3", "3"}, {"key1", "one"}}));
    EXPECT_EQ(files::flushesMade() - before, 2u); // the new file, then its folder
    // The section does not exist yet: the first key adds it and the second must find it in the
    // lines not yet written.
    EXPECT_TRUE(settings::writeStrings("s.ini", "C", {{"y", ""}, {"z", "2"}}));
    EXPECT_EQ(ReadFile(root / "win/s.ini"),
              cp932::fromUtf8("[A]\r\nkey1=one\r\nKey2=新しい値\r\nkey3=3\r\n\r\n[B]\r\nx=1\r\n[C]\r\ny=\r\nz=2\r\n"));
}

// A value is never read with '?' for bytes that are no CP932 text, nor is such a file
// rewritten: the error names the file, the line and the column.
TEST_F(SettingsTest, BytesThatAreNotCp932AreAnErrorNamingFileAndLine)
{
    // 0x7f cannot be the second byte of a CP932 character. Columns count bytes from 1: "ROOT_DIR="
    // takes 9, "/home/a/" 8 and the kanji 2, so the bad byte is at 9 + 8 + 2 + 1 = 20.
    const std::string bytes = "[DUZOZ]\r\nROOT_DIR=/home/a/" + cp932::fromUtf8("河") + "\x81\x7f\r\nX=1\r\n";
    spit(root / "win/bad.ini", bytes);
    const std::string where = "ファイル '" + (root / "win/bad.ini").string() + "' の 2 行目 20 桁目は CP932 のテキストではありません。";
    // Each throws before it has a result.
    for (const auto& action : {std::function<void()>([] { settings::readString("bad.ini", "DUZOZ", "ROOT_DIR", "none"); }),
                               std::function<void()>([] { settings::readString("bad.ini", "DUZOZ", "X", "none"); }),
                               std::function<void()>([] { static_cast<void>(settings::writeString("bad.ini", "DUZOZ", "X", "2")); })}) {
        // Asking for X fails as well, although its own line is good, because the scan passes the
        // bad line on the way to it.
        try {
            action();
            ADD_FAILURE() << "no error";
        } catch (const settings::BadText& e) {
            EXPECT_NE(std::string(e.what()).find(where), std::string::npos) << e.what();
        }
    }
    // The attempted write threw before the replacement began, so the file still has its old bytes.
    EXPECT_EQ(ReadFile(root / "win/bad.ini"), bytes);
}

TEST_F(SettingsTest, BufferCutsLongValuesWithoutHalvingACharacter)
{
    const std::string ascii(300, 'a');
    ASSERT_TRUE(settings::writeString("s.ini", "S", "ascii", ascii));
    // A buffer of 255 leaves 254 bytes for text, one less than its size.
    EXPECT_EQ(settings::readString("s.ini", "S", "ascii", "", 255), std::string(254, 'a'));
    EXPECT_EQ(settings::readString("s.ini", "S", "ascii", ""), ascii);
    std::string wide = "a";
    for (int i = 0; i < 150; ++i)
        wide += "川"; // 1 + 300 bytes: byte 254 would split a character
    ASSERT_TRUE(settings::writeString("s.ini", "S", "wide", wide));
    const std::string got = settings::readString("s.ini", "S", "wide", "", 255);
    // One byte for "a" and 126 characters of two bytes make 253; one more would need 255, over the
    // limit of 254.
    EXPECT_EQ(cp932::byteWidth(got), 253u);
    // The default goes through the same cut: 260 bytes become 254.
    EXPECT_EQ(settings::readString("s.ini", "S", "absent", std::string(260, 'd'), 255).size(), 254u);
}

TEST_F(SettingsTest, WindowsDirectoryAndFailedWrites)
{
    EXPECT_EQ(settings::windowsDirectory(), (root / "win").string());
    ::unsetenv("VALMORA_WINDIR");
    ::setenv("XDG_CONFIG_HOME", (root / "cfg").c_str(), 1);
    EXPECT_EQ(settings::windowsDirectory(), (root / "cfg/valmora").string());
    // The configuration folder does not exist before this call.
    EXPECT_TRUE(settings::writeString("davidaz.ini", "S", "k", "v")); // the folder is made for it
    EXPECT_TRUE(fs::exists(root / "cfg/valmora/davidaz.ini"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(settings::windowsDirectory(), std::string(std::getenv("HOME")) + "/.config/valmora");
    // A path with a slash gets no folders made for it, so the replacement fails and the call
    // returns false.
    EXPECT_FALSE(settings::writeString((root / "no/such/dir/x.ini").string(), "S", "k", "v"));
}

TEST_F(SettingsTest, TemporaryFileNames)
{
    const std::string folder = root.string();
    const std::string a = settings::tempFileName(folder, "qdtmp", 0);
    const std::string b = settings::tempFileName(folder, "qdtmp", 0);
    // The first file still exists when the second name is chosen, so its number is taken.
    EXPECT_NE(a, b);
    for (const std::string& name : {a, b}) {
        // The third character of the prefix is kept too, giving "qdt" before the number.
        EXPECT_EQ(fs::path(name).filename().string().substr(0, 2), "qd");
        EXPECT_TRUE(fs::exists(name));
        EXPECT_EQ(fs::file_size(name), 0u);
    }
    // The low 16 bits of 0x1B3B0 are 0xB3B0, and a prefix shorter than three characters is used
    // whole.
    EXPECT_EQ(settings::tempFileName(folder, "qd", 0x1B3B0), folder + "/qdB3B0.tmp");
    EXPECT_FALSE(fs::exists(folder + "/qdB3B0.tmp"));
    // Opening fails for want of the folder, not because the name is taken, so the search gives up
    // with an empty name.
    EXPECT_EQ(settings::tempFileName(folder + "/absent", "qd", 0), "");
    ::setenv("TMPDIR", folder.c_str(), 1);
    EXPECT_EQ(settings::tempFolder(), folder + "/");
    ::unsetenv("TMPDIR");
    EXPECT_EQ(settings::tempFolder(), "/tmp/");
}
