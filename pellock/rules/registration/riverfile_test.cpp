#include "pellock/rules/registration/riverfile.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"
#include "platform/msg/trapped.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

TEST(RiverFile, RealsAreRightAlignedAndNeverCut)
{
    const std::pair<float, const char*> cases[] = {
        {12.346f, "    12.346"}, {0.0f, "     0.000"},      {-5.0f, "    -5.000"},
        {999999.0f, "999999.000"}, {1234567.5f, "1234567.50"}, {-100000.5f, "-100000.50"},
        {12345678.0f, "12345678.0"},
        // The decimals a value has: a roughness, a level, a slope of 1/1500.
        {0.0345f, "    0.0345"}, {0.0004f, "    0.0004"}, {0.00001f, "   0.00001"}, {12.3456f, "   12.3456"},
        {1.0f / 1500.0f, "0.00066667"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(riverfile::Real10(value, {}), text) << value;

    // No form of 10 characters reads back as this value, or one written as 0 is not: the write
    // fails and says where.
    for (float wide : {1.5e12f, 1e-12f, -4e-10f})
        try {
            riverfile::Real10(wide, {"青葉川", "2.000", "流量"});
            FAIL() << "a value that does not fit was written: " << wide;
        } catch (const msg::NumberedError& e) {
            EXPECT_NE(std::string(e.what()).find("流量"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find("青葉川"), std::string::npos);
            EXPECT_NE(std::string(e.what()).find("2.000"), std::string::npos);
        }
}

// A field is read as a box reads its text: thousands grouped properly, no decimal comma, and
// no value a single would hold as another (1e-400 is not 0).
TEST(RiverFile, NumberGrammar)
{
    const std::pair<const char*, bool> cases[] = {
        {"      12.5", true}, {"        -5", true}, {"       +.5", true}, {"       1E3", true}, {"    2.5d-1", true},
        {"        7.", true}, {"   abc    ", false}, {"         -", false}, {"         .", false}, {"     1.2.3", false},
        {"       1 2", false}, {"       1,5", false}, {"        1E", false}, {"       12a", false}, {"         +", false},
        {"       +-5", false}, {"    1.5D+2", true}, {"    1e-400", false}, {"     1e400", false}, {"     1e-50", false}};
    for (const auto& [text, numeric] : cases)
        EXPECT_EQ(riverfile::NumberAt(text, 1).numeric, numeric) << text;
    // Read as written: a plus sign, a Fortran D exponent, a trailing point, thousands.
    for (const auto& [text, value] : {std::pair{"    2.5d-1", 0.25}, {"      +.5 ", 0.5}, {"    1.5D+2", 150.0},
                                      {"       -7.", -7.0}, {"     1,500", 1500.0}, {" 1,500.25 ", 1500.25}})
        EXPECT_DOUBLE_EQ(riverfile::NumberAt(text, 1).value, value) << text;
}

TEST(RiverFile, FieldsAreCutAtByteColumns)
{
    // A kanji river name of 9 characters fills 18 of the 19 bytes.
    std::string line = "1" + cp932::fromUtf8(riverfile::RiverField("青葉川青葉川青葉川")) + "     1.500     3.200";
    riverfile::FieldCutter cut(line);
    EXPECT_EQ(cut.Division(), "1");
    EXPECT_EQ(cut.RiverName(), "青葉川青葉川青葉川");
    EXPECT_FLOAT_EQ(cut.Number(21).single(), 1.5f);
    EXPECT_FLOAT_EQ(cut.Number(31).single(), 3.2f);
    // Fields the line does not reach read as zero; a field cut short in its blanks does not.
    EXPECT_TRUE(cut.Number(41).numeric);
    EXPECT_EQ(cut.Number(41).value, 0);
    riverfile::FieldCutter shortBlank(line + "   ");
    EXPECT_FALSE(shortBlank.Number(41).numeric);
    riverfile::FieldCutter tenBlanks(line + std::string(10, ' '));
    EXPECT_TRUE(tenBlanks.Number(41).numeric);
    // A number no Single column can hold, or one it would hold as 0, is no number of the file.
    for (const auto& [field, numeric] : {std::pair{"     1E+39", false}, {"   3.5E+38", false}, {"  -3.5E+38", false},
                                         {" 1E+999999", false}, {"   3.4E+38", true}, {"    1E-300", false}})
        EXPECT_EQ(riverfile::FieldCutter(line + field).Number(41).numeric, numeric) << field;
    EXPECT_EQ(riverfile::FieldCutter(" x").Division(), "0");
    EXPECT_EQ(riverfile::FieldCutter("").Division(), "0");
}

TEST(RiverFile, RiverFieldIsNineteenBytesWithoutHalfCharacters)
{
    EXPECT_EQ(riverfile::RiverField("AOBAGAWA"), "AOBAGAWA           ");
    EXPECT_EQ(riverfile::RiverField("ABCDEFGHIJKLMNOPQRSTU"), "ABCDEFGHIJKLMNOPQRS");
    std::string tenKanji = "一二三四五六七八九十";
    EXPECT_EQ(riverfile::RiverField(tenKanji), "一二三四五六七八九 ");
    EXPECT_EQ(cp932::byteWidth(riverfile::RiverField(tenKanji)), 19u);
}

TEST(RiverFile, LinesEndInCrLfCrOrLf)
{
    EXPECT_EQ(riverfile::SplitLines("a\r\nb\rc\nd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(riverfile::SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
    EXPECT_TRUE(riverfile::SplitLines("").empty());

    // A file read in place gives the same lines; an empty one none; a missing one fails
    // naming the file.
    testsupport::ScratchDir dir;
    for (const char* bytes : {"a\r\nb\rc\nd", "x\r\n\r\n", ""}) {
        testsupport::WriteFile(dir.str() + "/in.txt", bytes);
        EXPECT_EQ(riverfile::ReadLines(dir.str() + "/in.txt"), riverfile::SplitLines(bytes)) << bytes;
    }
    try {
        riverfile::ReadLines(dir.str() + "/missing.txt");
        ADD_FAILURE() << "a missing file was read";
    } catch (const msg::NumberedError& e) {
        EXPECT_EQ(e.number(), 53);
        EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos);
    }
}

TEST(RiverFile, ReplaceFileKeepsTheOldFileOnFailureAndItsModeOnSuccess)
{
    testsupport::ScratchDir dir;
    const std::string path = dir.str() + "/out.txt";
    testsupport::WriteFile(path, "old");
    ::chmod(path.c_str(), 0640);
    riverfile::ReplaceFile(path, {"一行目", "2"});
    EXPECT_EQ(testsupport::ReadFile(path), cp932::fromUtf8("一行目") + "\r\n2\r\n");
    struct stat st {};
    ::stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_THROW(riverfile::ReplaceFile(dir.str() + "/no/such/folder/out.txt", {"x"}), msg::NumberedError);
}

} // namespace
