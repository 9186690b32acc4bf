/*
 * Pins the string routines of basString2 by exact results: ten-column number pictures, fields
 * counted in Shift_JIS bytes, searching and splitting, width and code page conversion. The number
 * cases run from one table through a function pointer; the others are direct calls. The unit
 * matters: the Ansi routines count bytes, two to a kanji, while AlignRight and InStrNoCase count
 * characters.
 */
#include "shared/common/basString2.h"

#include <gtest/gtest.h>

namespace {
struct FormatCase {
    std::string (*format)(double);
    const char* name;
    double x;
    const char* expected;
};
} // namespace

// The sign takes a column too, so it helps choose the picture: with three decimals -123456.7 would
// need 11 characters, so it gets two and fills the ten. The choice is made before rounding:
// 99999999.96 keeps a decimal that 1e8 no longer has.
TEST(Format10Col, PicturesChosenByRange)
{
    using namespace basString2;
    const FormatCase cases[] = {
        {Format10Col3, "Col3", 12.3456, "    12.346"},
        {Format10Col3, "Col3", 0, "     0.000"},
        {Format10Col3, "Col3", -123456.7, "-123456.70"},
        {Format10Col3, "Col3", 2500000, "2500000.00"},
        {Format10Col3, "Col3", -1.5, "    -1.500"},
        {Format10Col3, "Col3", -100000, "-100000.00"},   // closed upper end of a negative range
        {Format10Col3, "Col3", -1000000, "-1000000.0"},
        {Format10Col3, "Col3", 1e8, " 100000000"},       // closed lower end of a positive range
        {Format10Col3, "Col3", 99999999.96, "100000000.0"}, // rounds past the field: shown whole
        {Format10Col3, "Col3", 1e10, "10000000000.000"}, // beyond every range: the ordinary picture
        {Format10Col8, "Col8", 1.5, "1.50000000"},
        {Format10Col8, "Col8", 0.05, "0.05000000"},
        {Format10Col8, "Col8", -0.5, "-0.5000000"},
        {Format10Col8, "Col8", 12345.678, "12345.6780"},
        {Format10Col8, "Col8", -0.05, "-0.0500000"},
        {Format10Col8, "Col8", -5, " -5.000000"}, // its negative picture has six decimals
        {Format10Col8, "Col8", -50, "-50.000000"},
        {Format10Col8, "Col8", 0, "0.00000000"},
        {Format10Col1, "Col1", 123.44, "     123.4"},
        {Format10Col1, "Col1", 12345678, "12345678.0"},
        {Format10Col1, "Col1", -2e7, " -20000000"},
        {Format10Col1, "Col1", 0.05, "       0.1"},     // tie rounds away from zero
        {Format10Col1, "Col1", -0.05, "      -0.1"},
        {Format10Col5, "Col5", 1.5, "   1.50000"},
        {Format10Col5, "Col5", -2000, "-2000.0000"},
        {Format10Col5, "Col5", 54321.123456, "54321.1235"},
        {Format10Col5, "Col5", -0.000001, "  -0.00000"}, // sign kept, as the old runtime did
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(c.format(c.x), c.expected) << c.name << "(" << c.x << ")";
}

TEST(BasString2, ByteCountedFieldsOfShiftJisRecords)
{
    using namespace basString2;
    EXPECT_EQ(PadLeftAnsi("河川名", 10), "河川名    ");
    EXPECT_EQ(PadLeftAnsi("ｶﾜ", 4), "ｶﾜ  "); // half-width katakana take one byte
    EXPECT_EQ(PadLeftAnsi("とても長い河川の名前です", 19), "とても長い河川の名前です"); // never cut
    EXPECT_EQ(LenAnsi("A川ｱ"), 4);

    const std::string river = "第一支川大野川下流"; // 18 bytes
    // The name is 18 + 1 = 19 bytes and gets no padding, so the number starts at byte 20 and the
    // record ends at 19 + 10 = 29.
    const std::string record = PadLeftAnsi(river + "A", 19) + Format10Col3(123.456);
    ASSERT_EQ(LenAnsi(record), 29);
    EXPECT_EQ(MidAnsi(record, 1, 19), river + "A");
    EXPECT_EQ(MidAnsi(record, 20, 10), "   123.456");
    EXPECT_EQ(MidAnsi(record, 20), "   123.456");
    // A range that splits a double-byte character keeps only whole characters.
    EXPECT_EQ(MidAnsi("川AB", 2, 2), "A");
    // Bytes 1 and 2 are A and the first half of 川; the half is dropped.
    EXPECT_EQ(MidAnsi("A川B", 1, 2), "A");
    EXPECT_EQ(LeftAnsi("河川名", 5), "河川");
    EXPECT_EQ(LeftAnsi("河川", 10), "河川");
    EXPECT_EQ(AlignRight("12", 5), "   12");
    EXPECT_EQ(AlignRight("川", 3), "  川"); // characters, not bytes
    EXPECT_EQ(AlignRight("123456", 3), "123456");
}

TEST(BasString2, TextRoutines)
{
    using namespace basString2;
    EXPECT_EQ(ReplaceText("aXbXc", "X", "YY"), "aYYbYYc");
    EXPECT_EQ(ReplaceText("aXa", "a", "aa"), "aaXaa"); // replacement never searched again
    // Starts true so that the check below proves the flag is cleared when nothing matches, not
    // just left alone.
    bool changed = true;
    EXPECT_EQ(ReplaceTextFlag("abc", "x", "y", changed), "abc");
    EXPECT_FALSE(changed);
    ReplaceTextFlag("abc", "b", "y", changed);
    EXPECT_TRUE(changed);

    std::string front, back;
    // The cut is at the last separator, which stays with the front; the outer blank and line end
    // are dropped.
    EXPECT_TRUE(SplitFirst(" /a/b.mdb\r\n", '/', front, back));
    EXPECT_EQ(front, "/a/");
    EXPECT_EQ(back, "b.mdb");
    // Without a separator the whole text is the back, and the front left by the call before is
    // emptied.
    SplitFirst("b.mdb", '/', front, back);
    EXPECT_EQ(front, "");
    EXPECT_EQ(back, "b.mdb");

    EXPECT_EQ(ToKey(42), "Key42");
    EXPECT_EQ(FromKey("Key42"), 42);
    EXPECT_EQ(FromKey("xyz7"), 7);

    // Overlapping matches count: aa is found at characters 1 and 2.
    EXPECT_EQ(CountOf("aaa", "aa"), 2);
    EXPECT_EQ(CountOf("川川川", "川川"), 2);
    EXPECT_EQ(CountOf("", "a"), 0);
    EXPECT_EQ(SplitToArray("a,b,,c", ","), (std::vector<std::string>{"a", "b", "", "c"}));
    // Empty text gives no element at all, not one empty element.
    EXPECT_TRUE(SplitToArray("", ",").empty());

    EXPECT_EQ(InStrNoCase("Simulate/SELMAR.inp", "selmar"), 10);
    EXPECT_EQ(InStrNoCase(11, "Simulate/SELMAR.inp", "selmar"), 0);
    EXPECT_EQ(InStrNoCase(1, "河川abc", "ABC", 0), 0);
    // The last argument 1 ignores case, 0 does not; the result 3 counts 河 and 川 as one position
    // each.
    EXPECT_EQ(InStrNoCase(1, "河川abc", "ABC", 1), 3);

    EXPECT_EQ(Unquote("  \"say \"\"hi\"\"\" "), "say \"hi\"");
    EXPECT_EQ(Unquote(" plain "), "plain");
    // The length is passed because construction from the bare literal would already stop at the
    // NUL.
    EXPECT_EQ(CutAtNul(std::string("ab\0cd", 5)), "ab");
    EXPECT_EQ(FirstChar("川a"), "川");
    EXPECT_EQ(DropFirstChar("川a"), "a");
    EXPECT_EQ(DropFirstChar("川"), "");
    EXPECT_EQ(ReverseText("ab川"), "川ba");

    EXPECT_TRUE(IsAsciiChar("a川"));
    EXPECT_FALSE(IsAsciiChar("川"));
    EXPECT_FALSE(IsAsciiChar("ｱ"));
    EXPECT_FALSE(IsAsciiChar(""));
    // One single-byte character in front is not enough: "a" and "a川" answer false, "ab川" and the
    // empty text true.
    EXPECT_TRUE(IsSingleByteHead(""));
    EXPECT_FALSE(IsSingleByteHead("a"));
    EXPECT_TRUE(IsSingleByteHead("ab川"));
    EXPECT_FALSE(IsSingleByteHead("a川"));
    EXPECT_TRUE(IsEmptyText(""));
    EXPECT_FALSE(IsEmptyText(" "));
}

TEST(BasString2, WidthAndCodePageConversions)
{
    using namespace basString2;
    // A half-width kana and its voicing mark are two characters that must merge into one; Narrow
    // splits them again.
    EXPECT_EQ(StrConvVar("ｶﾞｯｺｳ A1", Wide), "ガッコウ　Ａ１");
    EXPECT_EQ(StrConvVar("ﾊﾟﾋﾟｳﾞ", Wide), "パピヴ");
    EXPECT_EQ(StrConvVar("ガッコウ　Ａ１パヴ", Narrow), "ｶﾞｯｺｳ A1ﾊﾟｳﾞ");
    EXPECT_EQ(StrConvVar("ひらがな", Narrow), "ひらがな");
    const std::string bytes = StrConvVar("川～", ToAnsi);
    // Shift_JIS tables differ on the character for 81 60, so the round trip pins the one in use.
    EXPECT_EQ(bytes, "\x90\xEC\x81\x60");
    EXPECT_EQ(StrConvVar(bytes, FromAnsi), "川～");
}
