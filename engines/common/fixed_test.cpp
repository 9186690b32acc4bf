#include "engines/common/fixed.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using eng::FixedRecord;

TEST(FixedRead, FieldsFollowTheFortranRules)
{
    //             I5   I4   F6    F7     F8
    FixedRecord r("   12 1 2   1.5  12345  -3.0E2", "data721.dat", 4);
    EXPECT_EQ(r.integer(1, 5), 12);
    EXPECT_EQ(r.integer(6, 4), 12);             // blanks inside count as nothing
    EXPECT_FLOAT_EQ(r.real(10, 6), 1.5f);
    EXPECT_FLOAT_EQ(r.real(16, 7, 3), 12.345f); // no decimal point: three implied decimals
    EXPECT_FLOAT_EQ(r.real(16, 7, 0), 12345.0f);
    EXPECT_FLOAT_EQ(r.real(23, 8), -300.0f);
    EXPECT_EQ(r.integer(40, 10), 0);            // past the end of the line: padded, reads 0
    EXPECT_FLOAT_EQ(r.real(31, 10), 0.0f);
    EXPECT_TRUE(r.isBlank(40, 5));
}

TEST(FixedRead, BadFieldNamesFileLineAndColumns)
{
    FixedRecord r("  1x3", "data721.dat", 7);
    try {
        r.integer(1, 5);
        FAIL();
    } catch (const eng::InputError& e) {
        EXPECT_STREQ(e.what(), "data721.dat 7 行目 1-5 桁: \"  1x3\" は数値ではありません");
    }
    EXPECT_THROW(r.real(1, 5), eng::InputError);
    EXPECT_THROW(FixedRecord(" .").real(1, 2), eng::InputError);
    // A field cut by the end of the line is quoted with its padding, as the field reads.
    try {
        FixedRecord("  1x", "data721.dat", 8).real(1, 6);
        FAIL();
    } catch (const eng::InputError& e) {
        EXPECT_STREQ(e.what(), "data721.dat 8 行目 1-6 桁: \"  1x  \" は数値ではありません");
    }
}

// A value that is not finite in its type is bad input, never an infinity carried on.
TEST(FixedRead, ValuesBeyondTheirTypeAreInputErrors)
{
    struct Case {
        const char* field;
        bool asFloat;
        const char* message;
    } cases[] = {
        {"     1E999", false, "f.dat 3 行目 1-10 桁: \"     1E999\" は範囲外の値です"},
        {"    -1E999", false, "f.dat 3 行目 1-10 桁: \"    -1E999\" は範囲外の値です"},
        {"    1E+400", false, "f.dat 3 行目 1-10 桁: \"    1E+400\" は範囲外の値です"},
        {"1E99999999", false, "f.dat 3 行目 1-10 桁: \"1E99999999\" は範囲外の値です"},
        {"     1E039", true, "f.dat 3 行目 1-10 桁: \"     1E039\" は範囲外の値です"},
        {"    -4E+38", true, "f.dat 3 行目 1-10 桁: \"    -4E+38\" は範囲外の値です"},
    };
    for (const Case& c : cases) {
        FixedRecord r(c.field, "f.dat", 3);
        try {
            if (c.asFloat)
                r.real(1, 10);
            else
                r.real8(1, 10);
            ADD_FAILURE() << c.field;
        } catch (const eng::InputError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // The edges of the range still read.
    EXPECT_DOUBLE_EQ(FixedRecord("     1E308").real8(1, 10), 1e308);
    EXPECT_FLOAT_EQ(FixedRecord("   3.4E+38").real(1, 10), 3.4e38f);
    EXPECT_EQ(FixedRecord("  1E-99999").real8(1, 10), 0.0);
    EXPECT_EQ(FixedRecord("2147483647").integer(1, 10), 2147483647);
    EXPECT_THROW(FixedRecord("2147483648").integer(1, 10), eng::InputError);
    EXPECT_THROW(eng::parseFixedInt32("4294967297", "VISTEL.INP line 2"), eng::InputError);
}

TEST(FixedRead, TextFieldsAreCp932Bytes)
{
    std::string bytes = cp932::fromUtf8("本川               12.500");
    FixedRecord r(bytes);
    EXPECT_EQ(r.raw(1, 19).size(), 19u);
    EXPECT_EQ(r.trimmed(1, 19), "本川");
    EXPECT_FLOAT_EQ(r.real(20, 10), 12.5f);
    EXPECT_EQ(r.text(1, 1), "?"); // half a double-byte character
}

// Fw.d against the exact decimal expansion of the binary value, over small and large values
// (small ones take the integer path, large ones the long expansion).
TEST(FixedWrite, RoundsTheExactBinaryValue)
{
    auto exact = [](double v, int d) {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%.60f", std::fabs(v));
        std::string s = buf;
        std::size_t dot = s.find('.');
        std::string digits = s.substr(0, dot) + s.substr(dot + 1, static_cast<std::size_t>(d));
        bool up = s[dot + 1 + static_cast<std::size_t>(d)] >= '5';
        unsigned long long n = std::stoull(digits) + (up ? 1 : 0);
        std::string whole = std::to_string(n / static_cast<unsigned long long>(std::pow(10, d)));
        std::string frac = d ? std::to_string(n % static_cast<unsigned long long>(std::pow(10, d))) : "";
        frac = std::string(static_cast<std::size_t>(d) - frac.size(), '0') + frac;
        return (v < 0 && n != 0 ? "-" : "") + whole + "." + frac;
    };
    for (int k = -20000; k <= 20000; k += 7)
        for (double v : {k * 0.0005, static_cast<double>(static_cast<float>(k * 0.001f)), k * 0.125, k * 123.4567,
                         k * 1.0e7 + 0.5})
            for (int d : {0, 1, 2, 3}) {
                const std::string got = eng::fmtF(v, 30, d).text();
                EXPECT_EQ(got.substr(got.find_first_not_of(' ')), exact(v, d)) << v << " " << d;
            }
}

TEST(FixedWrite, EditDescriptors)
{
    struct Case { eng::Formatted got; std::string want; } cases[] = {
        {eng::fmtF(12.3456, 10, 3), "    12.346"},
        {eng::fmtF(-0.5, 10, 3), "    -0.500"},
        {eng::fmtF(0.0625, 6, 3), " 0.063"},          // tie rounds away from zero
        {eng::fmtF(-0.0625, 6, 3), "-0.063"},
        {eng::fmtF(0.5, 4, 3), ".500"},               // no room for the leading zero
        {eng::fmtF(-0.0001, 10, 3), "     0.000"},
        {eng::fmtF(620.0, 10, 0), "      620."},
        {eng::fmtF(-999.0, 10, 0), "     -999."},
        {eng::fmtF(1234567.891, 10, 3), "**********"}, // never cut to its right part
        {eng::fmtF(-99999.0, 8, 3), "********"},
        {eng::fmtF(99.9996, 8, 3), " 100.000"},
        {eng::fmtF(std::nan(""), 6, 1), "******"},
        {eng::fmtI(42, 5), "   42"},
        {eng::fmtI(-7, 2), "-7"},
        {eng::fmtI(123456, 5), "*****"},
        {eng::fmtFAtLeast(99.9, 4, 1), "99.9"},         // a label keeps its width when the value fits
        {eng::fmtFAtLeast(10000.0, 4, 1), "10000.0"},   // and grows when it does not
        {eng::fmtFAtLeast(-1000.0, 4, 1), "-1000.0"},
        {eng::fmtFAtLeast(-0.5, 2, 1), "-0.5"},
        {eng::fmtFAtLeast(std::nan(""), 4, 1), "****"},
        {eng::fmtIAtLeast(1000, 3), "1000"},
        {eng::fmtIAtLeast(-1000, 3), "-1000"},
        {eng::fmtIAtLeast(7, 3), "  7"},
        {eng::fmtFFitted(1200.0f, 8, 1, 3, 1), "  1200.0"}, // a work file keeps its look where the digits allow
        {eng::fmtFFitted(0.149f, 8, 1, 3, 1), "   0.149"},  // and carries the digits a value has
        {eng::fmtFFitted(0.15f, 8, 1, 3, 1), "    0.15"},
        {eng::fmtFFitted(0.05f, 8, 1, 3, 1), "    0.05"},
        {eng::fmtFFitted(14.505f, 7, 2, 3, 2), " 14.505"},
        {eng::fmtFFitted(1000.125, 7, 2, 3, 2), "1000.13"}, // the layout's own decimals where the width has no room for more
        {eng::fmtFFitted(10000.0f, 8, 3, 3, 3), "********"}, // never fewer than the layout's
        {eng::fmtFFitted(-1000.0f, 8, 3, 3, 3), "********"},
        {eng::fmtFFitted(10000.0f, 8, 3, 3, 2), "10000.00"}, // down to the fewest a field allows
        {eng::fmtFFitted(100000.0f, 7, 1, 3, 0), "100000."},
        {eng::fmtFFitted(-1000000.0, 10, 3, 3, 1), "-1000000.0"},
        {eng::fmtFFitted(-10000000.0, 10, 3, 3, 1), "**********"},
        {eng::fmtFFitted(99999999.0, 8, 3, 3, 0), "********"},
        {eng::fmtE(3600.0, 12, 5), "  .36000E+04"},
        {eng::fmtE(0.55, 10, 4), " .5500E+00"},
        {eng::fmtE(-0.00012346, 11, 4), " -.1235E-03"},
        {eng::fmtE(0.0, 10, 4), " .0000E+00"},
        {eng::fmtE(9.99996, 10, 4), " .1000E+02"},
        {eng::fmtA("本川", 6), "本川  "},
        {eng::fmtA("一二三四五六七八九十", 19), "一二三四五六七八九 "},
        {eng::fmtAR("ab", 4), "  ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got.text(), c.want);
}

TEST(FixedRead, RecordsOutliveTheirFile)
{
    testsupport::ScratchDir dir("fixed");
    testsupport::WriteFile(dir / "a.dat", "   1.5\r\n  -2.25\r\n");
    FixedRecord kept;
    {
        eng::FixedFile f = eng::FixedFile::read((dir / "a.dat").string());
        kept = f[1];
    }
    EXPECT_EQ(kept.bytes(), "  -2.25");
    EXPECT_FLOAT_EQ(kept.real(1, 7), -2.25f);
    EXPECT_EQ(kept.where(1, 7), (dir / "a.dat").string() + " 2 行目 1-7 桁");
}

TEST(FixedWrite, LinesAreCp932WithCrLfAndReadBack)
{
    testsupport::ScratchDir scratch("fixed");
    auto path = (scratch / "lines.dat").string();
    {
        eng::LineWriter w(path);
        w.line(eng::fmtA("支川", 19) + eng::fmtF(1.25, 10, 3));
        w.line("");
    }
    EXPECT_EQ(testsupport::ReadFile(path), cp932::fromUtf8("支川                    1.250") + "\r\n\r\n");
    eng::FixedFile f = eng::FixedFile::read(path);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].trimmed(1, 19), "支川");
    EXPECT_FLOAT_EQ(f.next().real(20, 10), 1.25f);
    f.next();
    EXPECT_THROW(f.next(), eng::InputError);
    std::filesystem::remove(path);
    EXPECT_THROW(eng::FixedFile::read(path), eng::InputError);
}

TEST(FixedWrite, LinesConvertAsAWhole)
{
    // Runs of other characters between ASCII, repeated (converted once, then reused), an
    // unmappable character, and a sequence cut short before ASCII: each line's bytes are those
    // of converting the line in one piece.
    const std::string cut = "\xE6\x9C";
    const std::vector<std::string> lines{"河積    1.25河積 2.50", "水位 本川 ", "河積", "x\u00e9y\U0001F600z", "a" + cut + "bc", ""};
    testsupport::ScratchDir dir("fixed");
    {
        eng::LineWriter w((dir / "w.dat").string());
        for (const std::string& l : lines)
            w.line(l);
    }
    std::string want;
    for (const std::string& l : lines)
        want += cp932::fromUtf8(l) + "\r\n";
    EXPECT_EQ(testsupport::ReadFile(dir / "w.dat"), want);
}

TEST(FixedWrite, AFileThatCannotBeWrittenFailsNamingIt)
{
    // A full disk: a short file fails when it is closed, a long one while its lines are written.
    testsupport::ScratchDir dir("fixed");
    const std::filesystem::path full = dir / "full.dat";
    std::filesystem::create_symlink("/dev/full", full);
    for (const std::size_t length : {std::size_t(10), std::size_t(1) << 20}) {
        eng::LineWriter w(full.string());
        try {
            w.line(std::string(length, '1'));
            w.close();
            ADD_FAILURE() << length << " bytes written to a full disk";
        } catch (const eng::InputError& e) {
            EXPECT_EQ(std::string(e.what()), full.string() + ": ファイルに書き込めません。ディスクの空き領域が不足しています。");
        }
        EXPECT_FALSE(w.isOpen());
    }
}

// Asterisks are the layout's sign of a value too wide for its field: a result line that
// carries them is written and then stops the run naming the line, the columns and the values,
// whatever was formatted or written between; a log keeps them, and asterisks that are text stay.
TEST(FixedWrite, AFieldTooWideForItsWidthStopsTheWriter)
{
    testsupport::ScratchDir dir("fixed");
    const std::string path = (dir / "r.dat").string();
    // Lines formatted first and written later, as writers that build a file's lines before
    // writing them do: each keeps its own fields of asterisks.
    const eng::Formatted lines[] = {
        " 河川" + eng::fmtF(12.5, 10, 3) + eng::fmtF(1.0e9, 10, 3),
        eng::fmtI(123456, 5),
        "  " + eng::fmtE(1.0e120, 12, 5),
        eng::fmtF(std::nan(""), 8, 2),
        (eng::fmtF(1.0, 6, 2) + eng::fmtF(-1.0e7, 8, 1) + eng::fmtI(1234, 3)).substr(3, 12),
        eng::fmtF(1.0e8, 14, 6).substr(0, 8),
        " **********" + eng::fmtF(1.0, 10, 3),
    };
    const std::string messages[] = {
        " 2 行目 16-25 桁: 値 1E+09 が 10 桁の欄に収まりません",
        " 2 行目 1-5 桁: 値 123456 が 5 桁の欄に収まりません",
        " 2 行目 3-14 桁: 値 1E+120 が 12 桁の欄に収まりません",
        " 2 行目 1-8 桁: 値 NAN が 8 桁の欄に収まりません",
        " 2 行目 4-11 桁: 値 -1E+07, 1234 が 8 桁の欄に収まりません", // cut to its last field's first column
        " 2 行目 1-8 桁: 値 1E+08 が 8 桁の欄に収まりません",
        "",
    };
    for (std::size_t k = 0; k < std::size(lines); ++k) {
        eng::LineWriter w(path);
        w.line("first");
        try {
            w.line(lines[k]);
            w.close();
            EXPECT_EQ(messages[k], "") << k << " written";
        } catch (const eng::InputError& e) {
            EXPECT_EQ(std::string(e.what()), path + messages[k]);
            EXPECT_FALSE(w.isOpen());
        }
        // The line stands in the file as the layout has it; whether the file stays is the run's rule.
        EXPECT_EQ(testsupport::ReadFile(path), "first\r\n" + cp932::fromUtf8(lines[k].text()) + "\r\n") << k;
    }
    eng::LineWriter log((dir / "r.log").string(), eng::LineWriter::Overflow::Written);
    log.line(" 値" + eng::fmtF(1.0e9, 10, 3));
    log.close();
    EXPECT_EQ(testsupport::ReadFile(dir / "r.log"), " \x92\x6c**********\r\n");
}

// A folder named where an input belongs is named as one, not read as a file of 2^63 bytes.
TEST(FixedRead, AFolderIsNoInputFile)
{
    testsupport::ScratchDir dir("fixed");
    try {
        eng::FixedFile::read(dir.path().string());
        ADD_FAILURE() << "a folder was read";
    } catch (const eng::InputError& e) {
        EXPECT_EQ(std::string(e.what()), dir.path().string() + ": ファイルではなくフォルダです");
    }
}
