/*
 * Checks how a small grid comes out as text: a CP932 CSV file, the padded lines of a printed list
 * and the pages of its PDF. Each test has its own grid and scratch folder, adds rows through fgrd,
 * then looks at the grid's cells or reads the written file back. VALMORA_PRINT_TO and the
 * Printer() settings outlive a test, so the print tests set or unset the variable themselves.
 */
#include "shared/widgets/clsFGrd.h"

#include "shared/widgets/MSFlexGrid.h"
#include "platform/text/cp932.h"
#include "shared/widgets/listprint.h"
#include "platform/msg/testing/msg_script.h"

#include "shared/testing/testapp.h"
#include "platform/testing/scratch.h"

#include <QApplication>
#include <QPrinterInfo>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <unistd.h>

namespace {



class GridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = scratch.path();
        grid.Cols(3);
        const char* headings[] = {"距離標(km)", "B", "C"};
        for (int c = 0; c < 3; ++c)
            grid.TextMatrix(0, c, headings[c]);
        fgrd.fgrdObject = &grid;
    }
    testsupport::ScratchDir scratch{"grid"};
    std::filesystem::path dir;
    // Members are built in the order declared, so the application exists before the grid; they go
    // in reverse, so fgrd ends before the grid it points to.
    QApplication& application = testapp::Application();
    MSFlexGrid grid;
    clsFGrd fgrd;
};

TEST_F(GridTest, CsvRowsAreTrimmedCellsJoinedByCommasInCp932)
{
    // Leaves one blank row, which the first GridAdd fills, so the file holds the headings and
    // exactly two rows.
    fgrd.GridRemoveAll();
    fgrd.GridAdd({"  1.000", " a,b ", "x"});
    fgrd.GridAdd({"2", "", "y"});
    const auto path = dir / "out.csv";
    std::ofstream(path) << "old content that is replaced\n";
    ASSERT_EQ(fgrd.SerializeOutCSV(path.string()), 0);
    // Cells lose their outer spaces only: " a,b " becomes a,b with its comma unquoted, and the
    // empty cell leaves two commas side by side.
    EXPECT_EQ(testapp::ReadFile(path), cp932::fromUtf8("距離標(km),B,C\r\n1.000,a,b,x\r\n2,,y\r\n"));
}

TEST_F(GridTest, CsvIntoAMissingFolderWarnsAndFails)
{
    msg::ScriptedMessages box;
    EXPECT_EQ(fgrd.SerializeOutCSV((dir / "no" / "such" / "out.csv").string()), -1);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.last().title, "警告");
    // rfind from position 0 can match only at the start, so this is a prefix test; the text after
    // it is left open.
    EXPECT_EQ(box.last().prompt.rfind("ErrorHandler_SerializeOutCSV\r\n75 : ", 0), 0u) << box.last().prompt;
}

TEST_F(GridTest, AddAfterRemoveAllFillsTheKeptRowThenAppends)
{
    fgrd.GridAdd({"a", "b", "c"});
    fgrd.GridAdd({"d", "e", "f"});
    fgrd.GridRemoveAll();
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 0), "");
    EXPECT_EQ(grid.TextMatrix(1, 1), "");
    fgrd.GridAdd({"1", "2", "3"});
    EXPECT_EQ(grid.Rows(), 2);
    EXPECT_EQ(grid.TextMatrix(1, 2), "3");
    fgrd.GridAdd({"4", "5", "6"});
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.TextMatrix(2, 0), "4");
}

TEST_F(GridTest, ALongHeadingWidensItsColumnOnEveryPrintedRow)
{
    fgrd.ColWidth = 4;
    fgrd.GridRemoveAll();
    fgrd.GridAdd({"1", "2", "3"});
    // "距離標(km)" is 10 bytes, wider than 4: its column is 10 bytes on every line.
    EXPECT_EQ(fgrd.ColumnHeaderLine(), "距離標(km) B    C   ");
    // One space parts the padded cells: "1" fills 10 bytes, so "2" starts at byte 11 (from 0) and
    // "3" at 11 + 4 + 1 = 16.
    EXPECT_EQ(fgrd.RowLine(1), "1          2    3   ");
}

// Pages of a PDF written by the print target, and whether they lie landscape.
struct PdfPages {
    int count = 0;
    bool landscape = false;
};
PdfPages pagesOf(const std::string& pdf)
{
    PdfPages pages;
    // [^s] keeps the page tree's /Pages entry out of the count.
    const std::regex page(R"(/Type\s*/Page[^s])");
    pages.count = int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
    std::smatch box;
    // Only the first MediaBox is read: [0 0 842 595] gives 842 > 595, landscape; with no match the
    // flag stays false.
    if (std::regex_search(pdf, box, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+))")))
        pages.landscape = std::stod(box[1]) > std::stod(box[2]);
    return pages;
}

TEST_F(GridTest, PrintWritesLandscapePagesAndKeepsThePrinterSettings)
{
    const auto pdf = dir / "grid.pdf";
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    Printer() = PrinterObject{1, 11, "ＭＳ ゴシック", 11};
    fgrd.ColWidth = 12;
    fgrd.PageHeader = "不等流計算結果リスト\r\nタイトル : test\r\n";
    fgrd.GridRemoveAll();
    for (int r = 0; r < 5; ++r)
        fgrd.GridAdd({std::to_string(r), "x", "y"});
    fgrd.Print1();
    const PdfPages few = pagesOf(testapp::ReadFile(pdf));
    EXPECT_EQ(few.count, 1);
    EXPECT_TRUE(few.landscape);

    for (int r = 0; r < 200; ++r)
        fgrd.GridAdd({std::to_string(r), "x", "y"});
    fgrd.Print1();
    ::unsetenv("VALMORA_PRINT_TO");
    EXPECT_GT(pagesOf(testapp::ReadFile(pdf)).count, 3);

    const PrinterObject& after = Printer();
    EXPECT_EQ(after.Orientation, 1);
    EXPECT_EQ(after.PaperSize, 11);
    EXPECT_EQ(after.FontName, "ＭＳ ゴシック");
    EXPECT_EQ(after.FontSize, 11);
}

TEST_F(GridTest, ListPagesPrintOnePaperPageEachLandscape)
{
    const auto pdf = dir / "list.pdf";
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    EXPECT_TRUE(listPrint::PrintPages({{"", "距離標"}, {"1.000"}, {}}));
    ::unsetenv("VALMORA_PRINT_TO");
    const PdfPages pages = pagesOf(testapp::ReadFile(pdf));
    EXPECT_EQ(pages.count, 3) << "an empty page still carries its mark";
    EXPECT_TRUE(pages.landscape);
    EXPECT_EQ(listPrint::PageMark(2), "- 2-");
}

TEST_F(GridTest, WithoutAPrinterPrintsIntoThePdfTheUserNames)
{
    ::unsetenv("VALMORA_PRINT_TO");
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    // Settings left by an earlier test would show here; the Orientation check below relies on the
    // defaults.
    Printer() = PrinterObject{};
    msg::ScriptedMessages boxes;
    // The answers are used in order, the first by Print1, the second by PrintPages.
    boxes.type((dir / "grid.pdf").string()).type((dir / "list").string());
    fgrd.Print1();
    EXPECT_TRUE(listPrint::PrintPages({{"x"}}));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_TRUE(boxes.last().isSaveFile);
    EXPECT_EQ(pagesOf(testapp::ReadFile(dir / "grid.pdf")).count, 1);
    EXPECT_EQ(pagesOf(testapp::ReadFile(dir / "list.pdf")).count, 1) << "the name gets its .pdf";
    // None named: nothing printed, the print settings as they were.
    boxes.type("").type("");
    fgrd.Print1();
    EXPECT_EQ(Printer().Orientation, 1);
    EXPECT_FALSE(listPrint::PrintPages({{"x"}}));
    // Two boxes more than before: each call asks once and takes the empty name as a no.
    EXPECT_EQ(boxes.shown().size(), 4u);
}

} // namespace
