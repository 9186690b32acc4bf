/*
 * Checks the riverbed result list against small result files written here and against the engine's
 * files from the fixture. A test puts its files into a saved set of case 1, gets the word that the
 * run ended, then calls Load and Seek and compares steps, columns, rows and boxes. Order matters:
 * word() creates whichever of the five result files are still missing, so a test's own files must
 * be in place before it is called.
 */
#include "valmora/calc/riverbed/testing/calctest.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "valmora/calc/riverbed/kasyoresult.h"
#include "platform/msg/testing/msg_script.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using calctest::RootTest;
namespace fs = std::filesystem;

namespace {

class KasyoResultTest : public RootTest {
protected:
    std::unique_ptr<clsKasyoCond> set;
    void SetUp() override
    {
        RootTest::SetUp();
        fs::create_directories(caseDir(1));
        set = std::make_unique<clsKasyoCond>(env());
        // The set has to be saved into the case before a test can write results beside it; the 1
        // given to DBSaveNew matches caseDir(1) above.
        ASSERT_EQ(set->DBNew(), 0);
        ASSERT_EQ(set->Title("T1"), 0);
        ASSERT_EQ(set->DBSaveNew(1), 0);
    }
    // Binary, so the \r\n in the texts reaches the file unchanged on any platform; the temporary
    // stream closes the file before the function returns.
    static void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    // The owner's word for the set's results: stand-ins for the files the test did not
    // write make up the run's five, and no batch names them.
    runoutcome::Ended word()
    {
        std::vector<std::string> results;
        for (int kind = 1; kind <= 5; ++kind) {
            results.push_back(set->Path_KasyoresDat(kind));
            // A file the test wrote itself is left alone.
            if (!fs::exists(results.back()))
                write(results.back(), "x\r\n");
        }
        return *runoutcome::Riverbed(set->DirSrc() + "/no batch", results).ended;
    }
    std::vector<std::string> stepTexts(const KasyoResultList& list)
    {
        std::vector<std::string> texts;
        for (const auto& s : list.Steps)
            texts.push_back(s.text);
        return texts;
    }
};

// Read by bytes this is " 3", then 5.0000E-01, 5.0000E+00 and 5.0000E+01: three classes of 0.5, 5
// and 50 mm.
const char* const kOstrin = " 35.0000E-015.0000E+005.0000E+01\r\n";

} // namespace

TEST_F(KasyoResultTest, StepsAreListedAndTheFirstBlockOfAStepIsShown)
{
    // Kinds 2 to 4 take their headings from this file, so Load would fail without it.
    write(set->Path_OstrinWrk(), kOstrin);
    // Bed material: step 0 is the initial material; the second block of step 1 is never
    // shown; a line with more fields than columns, and one with fewer.
    write(set->Path_Kasyores02Dat(), "Loop=           0\r\n Sec=  .00000E+00\r\n Num=           1\r\n"
                                     "SEG1     0.000     0.300     0.500     0.200\r\n"
                                     "Loop=           1\r\n Sec=  .86400E+05\r\n Num=           2\r\n"
                                     "SEG1     0.000     0.310     0.490     0.200     9.999\r\n"
                                     "SEG1     0.200     0.320\r\n"
                                     "Loop=           1\r\n Sec=  .86400E+05\r\n Num=           1\r\n"
                                     "SEG9     9.000     9.000     9.000     9.000\r\n");
    KasyoResultList list;
    msg::ScriptedMessages boxes;
    ASSERT_EQ(list.Load(word(), 2, *set), 0);
    EXPECT_EQ(list.Caption(), "河床変動計算結果リスト - 粒径別河床材料");
    EXPECT_EQ(list.Title, "T1");
    // The segment, the distance and one column for each of the three classes.
    ASSERT_EQ(list.Cols.size(), 5u);
    EXPECT_EQ(list.Cols[2].heading, "粒径別値1(0.5mm)");
    EXPECT_EQ(list.Cols[4].heading, "粒径別値3(50mm)");
    EXPECT_TRUE(list.Cols[0].left);
    EXPECT_FALSE(list.Cols[1].left);
    // Both blocks of step 1 are listed, since listing does not merge equal steps; Seek then shows
    // the first of them.
    EXPECT_EQ(stepTexts(list), (std::vector<std::string>{"初期河床材料", "    1", "    1"}));
    EXPECT_TRUE(list.Rows.empty()) << "headings only until a step is chosen";

    ASSERT_EQ(list.Seek(1), 0);
    // Five columns end at byte 44, so 9.999 on the first line falls outside, and the short second
    // line is filled up with two empty cells. The cells are trimmed for this kind.
    EXPECT_EQ(list.Rows, (std::vector<std::vector<std::string>>{{"SEG1", "0.000", "0.310", "0.490", "0.200"},
                                                                {"SEG1", "0.200", "0.320", "", ""}}));
    // Three lines only: with nothing said of a step over a block, no fourth line follows.
    EXPECT_EQ(list.PageHeader("    1"), "河床変動計算結果リスト - 粒径別河床材料\r\nタイトル : T1\r\n計算年   :     1\r\n");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(KasyoResultTest, StepZeroOfTheBedHeightsIsANumberAndTheBudgetReadsOneLineMore)
{
    // From the friction velocity on the numbers touch one another, so only the fixed widths can
    // part them. There are ten fields after the segment but nine columns for them, which leaves
    // .50000E+02 out.
    write(set->Path_Kasyores01Dat(), "Loop=           0\r\n Sec=  .00000E+00\r\n Num=           1\r\n"
                                     "SEG1     0.000   100.300   100.295    -0.005.28226E+00.39952E+00.48140E+03.00000E+00"
                                     ".48140E+03.50000E+02\r\n");
    // SNum says 3 but four rows follow, the last being the total " ALL".
    write(set->Path_Kasyores05Dat(), "Loop=           1\r\n Sec=  .86400E+05\r\nSNum=           3\r\n"
                                     "SEG1  .263E+03  .481E+03  .000E+00  .000E+00 -.218E+03 -.305E-04     0.000\r\n"
                                     "SEG2  .999E+02  .263E+03  .000E+00  .000E+00 -.163E+03 -.458E-04     0.000\r\n"
                                     "SEG3  .999E+02  .263E+03  .000E+00  .000E+00 -.163E+03 -.458E-04     0.000\r\n"
                                     " ALL  .999E+02  .481E+03  .000E+00  .000E+00 -.382E+03  .122E-03     0.000\r\n");
    KasyoResultList heights;
    // No grain file was written: the columns of kinds 1 and 5 are fixed and do not need it.
    ASSERT_EQ(heights.Load(word(), 1, *set), 0);
    EXPECT_EQ(stepTexts(heights), std::vector<std::string>{"    0"});
    ASSERT_EQ(heights.Cols.size(), 10u);
    ASSERT_EQ(heights.Seek(0), 0);
    // Cell 5 is the fifth field after the segment, bytes 44 to 53.
    EXPECT_EQ(heights.Rows[0][5], ".28226E+00");
    EXPECT_EQ(heights.Rows[0][9], ".48140E+03") << "the field past the last column is left out";

    KasyoResultList budget;
    ASSERT_EQ(budget.Load(word(), 5, *set), 0);
    ASSERT_EQ(budget.Seek(1), 0);
    ASSERT_EQ(budget.Rows.size(), 4u);
    EXPECT_EQ(budget.Rows[3][0], " ALL") << "the budget keeps its blanks";
    // All ten bytes of the field, its two leading blanks included.
    EXPECT_EQ(budget.Rows[3][1], "  .999E+02");
    EXPECT_EQ(budget.Cols.back().heading, "誤差(%)   ");
}

TEST_F(KasyoResultTest, AFileEndingInsideABlockShowsTheBoxAndKeepsWhatWasRead)
{
    write(set->Path_OstrinWrk(), kOstrin);
    // The second block announces 3 rows and the file ends after 1.
    write(set->Path_Kasyores03Dat(), "Loop=           0\r\n Sec=  .00000E+00\r\n Num=           1\r\n"
                                     "SEG1     0.000     0.300     0.500     0.200\r\n"
                                     "Loop=           1\r\n Sec=  .86400E+05\r\n Num=           3\r\n"
                                     "SEG1     0.000     0.310     0.490     0.200\r\n");
    KasyoResultList list;
    msg::ScriptedMessages boxes;
    EXPECT_EQ(list.Load(word(), 3, *set), -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("ErrorHandler_KasyoRes01Dat_Seek"), std::string::npos);
    // 62 is the number of the error for reading past the end of a file, so the box comes from the
    // missing rows and not from the file failing to open.
    EXPECT_NE(boxes.last().prompt.find("62"), std::string::npos);
    // Step 1 is absent because a step is added only once all its rows have been passed.
    EXPECT_EQ(stepTexts(list), std::vector<std::string>{"初期河床材料"});

    // The step can still be asked for by its number; the walk shows its one row, meets the same
    // end and raises a second box.
    EXPECT_EQ(list.Seek(1), -1);
    EXPECT_EQ(list.Rows.size(), 1u) << "the rows read before the end stay";
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// A grain list without its classes would list numbers under no heading: after the box it
// lists nothing.
TEST_F(KasyoResultTest, WithoutTheGrainFileTheGrainListIsRefusedAfterItsBox)
{
    // The result file is well formed with no rows, so the refusal can come only from the missing
    // grain file.
    write(set->Path_Kasyores04Dat(), "Loop=           0\r\n Sec=  .00000E+00\r\n Num=           0\r\n");
    KasyoResultList list;
    msg::ScriptedMessages boxes;
    EXPECT_EQ(list.Load(word(), 4, *set), -1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.last().prompt.find("ErrorHandler_Ryukei"), std::string::npos);
    // Even the segment and distance headings are gone, and Load returned before reading any step.
    EXPECT_TRUE(list.Cols.empty());
    EXPECT_TRUE(list.Steps.empty());
}

// The engine's own files of the riverbed fixture: every step of every kind is found.
TEST_F(KasyoResultTest, TheEnginesFilesListEveryStep)
{
    // VALMORA_SOURCE_DIR must be set to the source tree's root when this test runs.
    const fs::path fixture = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures/riverbed/main20";
    fs::copy_file(fixture / "Ostrin.Wrk", set->Path_OstrinWrk());
    // Copied before word() is called: copy_file fails on a file that already exists, and word()
    // would have created them.
    for (int kind = 1; kind <= 5; ++kind)
        fs::copy_file(fixture / "expected" / ("Kasyores0" + std::to_string(kind) + ".Dat"), set->Path_KasyoresDat(kind));
    msg::ScriptedMessages boxes;
    for (int kind = 1; kind <= 5; ++kind) {
        KasyoResultList list;
        ASSERT_EQ(list.Load(word(), kind, *set), 0) << kind;
        ASSERT_FALSE(list.Steps.empty()) << kind;
        // The last step lies behind the other blocks, so finding it also proves that their row
        // counts led from block to block correctly.
        ASSERT_EQ(list.Seek(list.Steps.back().step), 0) << kind;
        EXPECT_FALSE(list.Rows.empty()) << kind;
        // Rows are filled up to the number of columns, so this holds for lines of any length.
        for (const auto& row : list.Rows)
            EXPECT_EQ(row.size(), list.Cols.size()) << kind;
    }
    EXPECT_TRUE(boxes.shown().empty());
}

// The word of another folder's run lists nothing of the set, its files whole as they are.
TEST_F(KasyoResultTest, NothingIsListedWithoutTheWordForTheSetsResults)
{
    const fs::path fixture = fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures/riverbed/main20";
    for (int kind = 1; kind <= 5; ++kind)
        fs::copy_file(fixture / "expected" / ("Kasyores0" + std::to_string(kind) + ".Dat"), set->Path_KasyoresDat(kind));
    const std::string other = caseDir(2);
    fs::create_directories(other);
    write(other + "/data7311.dat", "results\r\n");
    // A word for case 2's flow results, which does not cover the files of a set in case 1.
    const runoutcome::Ended word = *runoutcome::Flow(other + "/no batch", other).ended;
    msg::ScriptedMessages boxes;
    for (int kind = 1; kind <= 5; ++kind) {
        KasyoResultList list;
        // Refused before the columns or the file are read, hence no box: the missing grain file,
        // which would raise one for kinds 2 to 4, is not reached.
        EXPECT_EQ(list.Load(word, kind, *set), -1) << kind;
        EXPECT_TRUE(list.Steps.empty()) << kind;
    }
    EXPECT_TRUE(boxes.shown().empty());
}
