/*
 * Runs the vegetation import and writer against a test master database and compares the stored
 * patches and written lines with expected text. Test files are built from line(), and patches()
 * condenses the stored result into one string. The fixture holds one import object for a whole
 * test, so a delete year set on it stays in force for later imports until it is changed.
 */
#include "pellock/rules/registration/vegetation.h"

#include "platform/text/cp932.h"
#include "pellock/testing/kindfiles.h"
#include "platform/msg/testing/msg_script.h"
#include "pellock/rules/registration/riverfile.h"
#include "fixtures/river/river.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pellocktest::KindFiles;

// Distance and year must arrive padded to ten columns, or the fields after them shift. The patch
// is always on bank 0 at 12.500.
std::string line(const std::string& distance, const std::string& year)
{
    return "0" + riverfile::RiverField(fixture::kMainRiver) + distance + "         0    12.500    10.000" +
           "    20.000     5.000     1.000         1         2" + year;
}

std::string patches(jet::Database& m)
{
    // Each patch of the main river becomes "distance/year/position " with a trailing space, in
    // order of record id, for example "4/2004/-12.5 ".
    auto rs = m.openRecordset("SELECT 距離標, 測量年度, 横断位置 FROM 河川マスターテーブル JOIN 植生テーブル USING (レコード情報) "
                              "WHERE 支流名 = ? ORDER BY レコード情報",
                              jet::RecordsetType::Snapshot, {fixture::kMainRiver});
    std::string out;
    for (; !rs.isEOF(); rs.MoveNext())
        out += rs.field(0).toString() + "/" + rs.field(1).toString() + "/" + rs.field(2).toString() + " ";
    return out;
}

struct VegetationFile : ::testing::Test {
    KindFiles f;
    std::optional<std::int16_t> nendo;
    int asked = 0;
    // Stands in for the year form: it counts its calls and returns whatever the test has put in
    // nendo, where empty means 9999 stays.
    pellock::VegetationImport kind{[this] {
        ++asked;
        return nendo;
    }};
};

TEST_F(VegetationFile, BankSignRoundTripAndFileYears)
{
    msg::ScriptedMessages boxes;
    // A negative position makes the writer use bank 1, so both halves of the sign conversion are
    // exercised.
    f.master().execute("UPDATE 植生テーブル SET 横断位置 = -12.5");
    const auto lines = f.Export(pellock::WriteSyokusei, fixture::kMainRiver);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "0" + riverfile::RiverField(fixture::kMainRiver) +
                            "     4.000         1    12.500    12.000   200.000     6.000     2.000         2         3      2004");
    const std::string path = f.Write("syokusei.txt", lines);
    ASSERT_TRUE(f.Import(kind, path, fixture::kMainRiver));
    EXPECT_EQ(patches(f.master()), "4/2004/-12.5 ");
    EXPECT_EQ(f.Export(pellock::WriteSyokusei, fixture::kMainRiver), lines);
    // Without a river name the stored patch is kept and has to be recognised by Match; the import
    // above replaced the river's patches instead.
    ASSERT_TRUE(f.Import(kind, path, "")); // the same patch is not stored twice
    EXPECT_EQ(patches(f.master()), "4/2004/-12.5 ");
    std::vector<std::string> file;
    // FileYears is called directly, so the lines are converted by hand. A kanji takes two bytes in
    // CP932 but three in UTF-8, which would shift the columns after a river name.
    for (const auto& l : {line("     1.000", "      2001"), line("     2.000", "      2005"), line("     3.000", "      2001")})
        file.push_back(cp932::fromUtf8(l));
    EXPECT_EQ(pellock::FileYears(file, fixture::kMainRiver),
              (std::vector<std::string>{"2001", "2005"}));
}

// A patch at its bank's pile is at 0, on the left bank, whichever bank the file gives: it
// goes out and comes back in as it is.
TEST_F(VegetationFile, APatchAtThePileIsStoredAt0)
{
    msg::ScriptedMessages boxes;
    f.master().execute("UPDATE 植生テーブル SET 横断位置 = 0");
    const auto lines = f.Export(pellock::WriteSyokusei, fixture::kMainRiver);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(f.Import(kind, f.Write("syokusei.txt", lines), fixture::kMainRiver));
    EXPECT_EQ(patches(f.master()), "4/2004/0 ");
    EXPECT_EQ(f.Export(pellock::WriteSyokusei, fixture::kMainRiver), lines);
    std::string right = line("     1.000", "      2004");
    // Swaps two whole fields, twenty characters for twenty, so the columns behind them stay in
    // place: bank 0 at 12.500 becomes bank 1 at 0.000.
    right.replace(right.find("         0    12.500"), 20, "         1     0.000");
    ASSERT_TRUE(f.Import(kind, f.Write("right.txt", {right}), fixture::kMainRiver));
    EXPECT_EQ(patches(f.master()), "1/2004/0 ");
    // Negative zero equals 0 in comparisons, so the sign bit is checked separately.
    EXPECT_FALSE(std::signbit(f.master().scalar("SELECT 横断位置 FROM 植生テーブル").toSingle()));
}

TEST_F(VegetationFile, ReplaceDeletesTheChosenYearOnly)
{
    msg::ScriptedMessages boxes;
    std::vector<std::string> ten;
    // Distances 0 to 4 get the year 2001 and 5 to 9 get 2005, five patches each.
    for (int i = 0; i < 10; ++i)
        ten.push_back(line("     " + std::to_string(i) + ".000", i < 5 ? "      2001" : "      2005"));
    ASSERT_TRUE(f.Import(kind, f.Write("ten.txt", ten), fixture::kMainRiver));
    kind.SetDeleteYear("2001");
    // Only the five patches of 2001 are deleted before the three lines are added, leaving 3 of
    // 2001 and all 5 of 2005.
    ASSERT_TRUE(f.Import(kind, f.Write("three.txt", {ten[0], ten[1], ten[2]}), fixture::kMainRiver));
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 5 AND 測量年度 = 2001").toLong(), 3);
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 5 AND 測量年度 = 2005").toLong(), 5);
    // With no year the replacement clears both years, so just the three new patches remain.
    kind.SetDeleteYear("");
    ASSERT_TRUE(f.Import(kind, f.Write("three.txt", {ten[0], ten[1], ten[2]}), fixture::kMainRiver));
    EXPECT_EQ(f.master().scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 5").toLong(), 3 + 0 + 0);
    // In turn: a fraction, a year before 1900, a value beyond a 16-bit Integer column, and
    // full-width digits.
    for (const char* year : {"2001.5", "1899", "40000", "２００１"})
        EXPECT_FALSE(pellock::VegetationImport::YearAcceptable(year)) << year;
    EXPECT_TRUE(pellock::VegetationImport::YearAcceptable(""));
}

TEST_F(VegetationFile, Year9999IsAskedOnce)
{
    const auto file = f.Write("y.txt", {line("     1.000", "      9999"), line("     2.000", "      9999"), line("     3.000", "      9999")});
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        // Three lines carry 9999, yet one prompt and one entered year cover them all.
        nendo = 2003;
        ASSERT_TRUE(f.Import(kind, file, fixture::kMainRiver));
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"測量年度に9999年がありました。\r測量年度を変更しますか？"});
    }
    EXPECT_EQ(patches(f.master()), "1/2003/12.5 2/2003/12.5 3/2003/12.5 ");
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::No);
        // A new import asks again. After No the form is not run, so 9999 is stored and the count
        // of form calls stays at 1.
        ASSERT_TRUE(f.Import(kind, file, fixture::kMainRiver));
        EXPECT_EQ(boxes.shown().size(), 1u);
    }
    EXPECT_EQ(patches(f.master()), "1/9999/12.5 2/9999/12.5 3/9999/12.5 ");
    EXPECT_EQ(asked, 1);
}

} // namespace
