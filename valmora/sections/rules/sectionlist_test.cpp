// The section list of a saved case: which sections it lists, its cells, its CSV file and
// its printed pages.
#include "valmora/sections/rules/sectionlist.h"

#include "shared/common/apppaths.h"
#include "valmora/cases/testing/casestest.h"
#include "platform/text/cp932.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/common/numbers.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using sections::SectionList;

namespace {

// Gives the tests a saved case 1 to list. The work database is filled first and then copied to the
// case's path, so expected values can be read from the work database while Fill reads the copy.
class SectionListTest : public casetest::CaseTest {
protected:
    // A reach of present (kind 1) or planned sections read, its sections in the output
    // tables, the work database saved as case 1 with `kind` as its 断面種類.
    void saveCase(int kind)
    {
        readReach(2010, sectionkind::FromCaseCode(kind));
        // Fill reads the output tables, so the sections just read are copied there from the
        // working tables before the database file is copied.
        work->execute("INSERT INTO 河川マスター出力テーブル SELECT * FROM 河川マスターテーブル");
        work->execute("INSERT INTO 計画河道断面出力テーブル SELECT * FROM 計画河道断面テーブル");
        work->execute("INSERT INTO 現況河道断面出力テーブル SELECT * FROM 現況河道断面テーブル");
        std::filesystem::create_directories(caseDir(1));
        // Overwriting lets a test call saveCase again to get an intact case back.
        std::filesystem::copy_file(work->path(), caseDb(), std::filesystem::copy_options::overwrite_existing);
        // Emptying the index table first leaves case 1 as its single row, however often this is
        // called.
        index->execute("DELETE FROM バックアップテーブル");
        index->execute("INSERT INTO バックアップテーブル (ケース番号, 作成日付, 測量年度, 本流河川名, 区間始点, 区間終点, 断面種類, メモ) "
                       "VALUES (1, '2026/12/14', 2010, ?, 0, 10, ?, 'memo')",
                       {fixture::kMainRiver, kind});
    }
    std::string caseDb() const { return apppaths::GetCaseMdbPath(root, 1); }
    long count(const std::string& sql) { return long(work->scalar(sql).toLong()); }
};

// Rows of `rivers` rivers with `each` sections each.
SectionList listOf(int rivers, int each)
{
    // Rows of the same river stand next to each other and each river has its own name, so Pages
    // sees exactly one change per river.
    SectionList list;
    list.label = "case";
    for (int r = 0; r < rivers; ++r)
        for (int i = 0; i < each; ++i) {
            SectionList::Row row;
            row.fill("1");
            row[0] = "川" + std::to_string(r);
            list.rows.push_back(row);
        }
    return list;
}

// Data lines of each page: the lines after the ten of the page head.
std::vector<int> linesPerPage(const SectionList& list)
{
    std::vector<int> out;
    for (const std::string& page : list.Pages()) {
        int lines = 0;
        // Each line ends in CR LF, so counting the pairs counts the lines; the step of two moves
        // past the pair just found.
        for (std::size_t at = 0; (at = page.find("\r\n", at)) != std::string::npos; at += 2)
            ++lines;
        out.push_back(lines - 10);
    }
    return out;
}

} // namespace

TEST_F(SectionListTest, PresentCaseListsItsPresentSectionsInRiverAndDistanceOrder)
{
    msg::ScriptedMessages boxes;
    saveCase(1);
    SectionList list;
    ASSERT_TRUE(list.Fill(*index, caseDb(), 1));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    // Flag 3 marks the present sections in the master table, so the list must hold as many rows as
    // there are such records.
    ASSERT_EQ(long(list.rows.size()), count("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 3"));
    EXPECT_NE(list.label.find("memo"), std::string::npos);
    for (std::size_t i = 1; i < list.rows.size(); ++i) {
        const auto &a = list.rows[i - 1], &b = list.rows[i];
        // Distance marks are compared as numbers, since as text "10" would sort before "9".
        EXPECT_TRUE(a[0] < b[0] || (a[0] == b[0] && numbers::Val(a[1]) < numbers::Val(b[1]))) << i;
    }
    // The first row's cells are the plain texts of the stored values.
    const auto& first = list.rows.front();
    auto rs = work->openRecordset("SELECT 距離標, [左岸杭座標(X)], 左岸堤防天端高, 右岸堤防天端高, 現況川幅, 現況河床勾配 "
                                  "FROM 河川マスターテーブル INNER JOIN 現況河道断面テーブル ON 河川マスターテーブル.レコード情報 = "
                                  "現況河道断面テーブル.レコード情報 WHERE 支流名 = ? AND 情報管理フラグ = 3 ORDER BY 距離標",
                                  jet::RecordsetType::Snapshot, {first[0]});
    // Positions in a list row of the six fields selected above, in the same order; 8 and 9 are the
    // left and right crown heights.
    const std::size_t columns[] = {1, 2, 8, 9, 10, 14};
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(first[columns[f]], rs.field(f).toString()) << columns[f];

    // The CSV file: the header names column 0 河川名, then the cells as they are, CP932 CR LF.
    const std::string csv = (std::filesystem::path(root) / "list.csv").string();
    // An existing file shows that WriteCsv replaces the content and does not append to it.
    std::ofstream(csv) << "old content that is longer than nothing";
    list.WriteCsv(csv);
    // Converting the bytes back from CP932 checks the encoding together with the content.
    const std::string text = cp932::toUtf8(testsupport::ReadFile(csv));
    std::string expected = std::string(SectionList::CsvHeader()) + "\r\n";
    for (const auto& row : list.rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c)
            line += (c ? "," : "") + row[c];
        expected += line + "\r\n";
    }
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.rfind("河川名,距離標,左岸杭座標(X),", 0), 0u);
}

TEST_F(SectionListTest, OtherKindsListThePlannedSectionsWithOneCrownForBothBanks)
{
    msg::ScriptedMessages boxes;
    saveCase(0);
    // The change is made in the work database, after saveCase has made its copy, so the file has
    // to be copied once more for Fill to see it.
    work->execute("UPDATE 計画河道断面出力テーブル SET 余裕高 = NULL");
    std::filesystem::copy_file(work->path(), caseDb(), std::filesystem::copy_options::overwrite_existing);
    SectionList list;
    ASSERT_TRUE(list.Fill(*index, caseDb(), 1));
    // Flag 2 marks the planned sections.
    ASSERT_EQ(long(list.rows.size()), count("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 2"));
    for (const auto& row : list.rows) {
        EXPECT_EQ(row[8], row[9]);
        // An empty column leaves its cell empty and the list shown.
        EXPECT_EQ(row[7], "");
    }
}

TEST_F(SectionListTest, MissingCaseDatabaseIndexRowOrSections)
{
    saveCase(1);
    {
        msg::ScriptedMessages boxes;
        SectionList list;
        // Case 2 was never saved, so Fill stops at the missing file, before it looks in the index.
        EXPECT_FALSE(list.Fill(*index, apppaths::GetCaseMdbPath(root, 2), 2));
        // Now the database file exists but its index row is gone; this too returns false without a
        // message box.
        index->execute("DELETE FROM バックアップテーブル");
        EXPECT_FALSE(list.Fill(*index, caseDb(), 1));
        EXPECT_TRUE(boxes.shown().empty());
    }
    // Restores the index row, so that the empty section table is the one thing left to make Fill
    // fail.
    saveCase(1);
    auto db = jet::Database::open(caseDb());
    db->execute("DELETE FROM 現況河道断面出力テーブル");
    // Closed before Fill opens the same file itself.
    db->close();
    msg::ScriptedMessages boxes;
    SectionList list;
    list.label = "kept";
    EXPECT_FALSE(list.Fill(*index, caseDb(), 1));
    EXPECT_EQ(boxes.last().prompt, "河道断面データが存在しません。");
    EXPECT_EQ(boxes.last().title, "警告");
    EXPECT_EQ(list.label, "kept");
}

// A registry row whose case line cannot be made (a value missing) fills no list after the box.
TEST_F(SectionListTest, ACaseLineThatCannotBeReadFillsNoList)
{
    saveCase(1);
    // The sections themselves are intact, so Fill reads its rows and fails afterwards, on the case
    // line; the empty rows below show that they were dropped.
    index->execute("UPDATE バックアップテーブル SET メモ = NULL WHERE ケース番号 = 1");
    msg::ScriptedMessages boxes;
    SectionList list;
    list.label = "kept";
    EXPECT_FALSE(list.Fill(*index, caseDb(), 1));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("BackupDbListStr2"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(list.label, "kept");
    EXPECT_TRUE(list.rows.empty());
}

TEST(SectionListPages, PagesBreakAtTheirRowLimitAndAtEachRiver)
{
    // One river with 35 rows fills the first page with 34 and leaves one over. With 70 rows the
    // split is 34, 35 and 1, which shows the larger limit of later pages.
    EXPECT_EQ(linesPerPage(listOf(1, 35)), (std::vector<int>{34, 1}));
    EXPECT_EQ(linesPerPage(listOf(1, 70)), (std::vector<int>{34, 35, 1}));
    // Three rivers of two rows each take three pages, although all six rows would fit on one.
    EXPECT_EQ(linesPerPage(listOf(3, 2)), (std::vector<int>{2, 2, 2}));
    const SectionList three = listOf(3, 2);
    const auto pages = three.Pages();
    // The river's line starts with twelve blanks: the margin of ten and two more from the page
    // head.
    for (int r = 0; r < 3; ++r)
        EXPECT_NE(pages[std::size_t(r)].find("\r\n" + std::string(12, ' ') + "川" + std::to_string(r) + "\r\n"),
                  std::string::npos);
    // The first page's head ends with an empty line, later pages' with ten blanks.
    EXPECT_NE(pages[0].find("\r\n\r\n" + std::string(10, ' ') + "   " + std::string(5, ' ') + "1"), std::string::npos);
    EXPECT_NE(pages[1].find("\r\n" + std::string(10, ' ') + "\r\n"), std::string::npos);
}

TEST(SectionListPages, PrintedCellsAreNeverCut)
{
    // The width is tested on the rounded text, which can grow: 99.99999 becomes 100.0000, then
    // 100.000, and fits as 100.00. -123456.7 still needs seven characters without decimals, so it
    // prints as asterisks.
    const std::pair<const char*, const char*> cases[] = {
        {"0.5", "   0.5"},          {"12.345", "12.345"},      {"12.34567", "12.346"}, {"-12345.6", "-12346"},
        {"-123456.7", "******"},    {"1234567", "******"},     {"", "      "},          {"1.5e-05", "0.0000"},
        {"99.99999", "100.00"},
    };
    for (const auto& [text, printed] : cases)
        EXPECT_EQ(SectionList::PrintField(text), printed) << text;
}

TEST(SectionListCsv, AFolderThatIsNotThereIsAFailure)
{
    testsupport::ScratchDir dir("sectionlistcsv");
    SectionList list;
    // The missing folder must be reported and not created on the way, which the next check
    // confirms.
    EXPECT_THROW(list.WriteCsv((dir / "gone" / "list.csv").string()), std::exception);
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
}
