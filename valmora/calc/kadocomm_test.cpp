/*
 * Plays the main program around the calculation controller and checks what the controller makes of
 * a case, from menu states to finished engine runs. A reach is read into the work database, taken
 * up with MasterOpen, written by the save rules and only then reported with CaseSave, since a run
 * needs a saved case number. The launcher records a started batch instead of opening it, and a
 * test that needs results runs the same batch itself. Results come back through the case folder's
 * files into a grid that is compared with those files.
 */
#include "kadocomm.h"

#include "MSFlexGrid.h"
#include "basString2.h"
#include "FormKekkaFutou.h"
#include "casesave.h"
#include "casestest.h"
#include "cp932.h"
#include "flowcommands.h"
#include "futoulist.h"
#include "insertdanmen.h"
#include "kasyocond.h"
#include "msg_script.h"
#include "numbers.h"
#include "process.h"
#include "zvcommon.h"

#include "testapp.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {


// A data root with the fixture system, the controller on it, and the main program's part
// played by the test: menus, caption, databases, and the result list shown headless.
class KadoCommTest : public casetest::CaseTest, public KadoCommHost {
protected:
    MenuItems menus;
    // One entry for each CaptionSet call, in call order, so a test can check the sequence of opens
    // and saves.
    std::vector<std::string> captions;
    // The `which` of each list the controller really opened; still empty after a refused request.
    std::vector<int> listsShown;
    QApplication& application = testapp::Application();
    MSFlexGrid grid;
    std::unique_ptr<KekkaFutou2List> list;
    std::unique_ptr<clsKadoComm> comm;
    // Keeps the commands the controller starts, so that a test can inspect program, arguments and
    // folder before running the batch on its own terms.
    process::RecordingLauncher launcher;
    // The launcher found in place by SetUp, put back by TearDown.
    process::Launcher* previousLauncher = nullptr;

    void SetUp() override
    {
        // The base goes up first: the controller made below gets this object as its host and
        // reaches the databases and the root through it.
        CaseTest::SetUp();
        // The interpreter is found beside the program or on PATH.
        const std::string path = std::string(std::getenv("VALMORA_BIN_DIR")) + ":" + std::getenv("PATH");
        ::setenv("PATH", path.c_str(), 1);
        comm = std::make_unique<clsKadoComm>(*this);
        previousLauncher = process::install(&launcher);
    }
    void TearDown() override
    {
        // The recorder is a member of this fixture, so it has to be uninstalled before it is
        // destroyed; otherwise the process-wide launcher would point at a dead object.
        process::install(previousLauncher);
        // The controller goes before the base takes down the databases and folders it reaches
        // through the host functions.
        comm.reset();
        CaseTest::TearDown();
    }

    MenuItems& Menus() override { return menus; }
    void CaptionSet(bool master, std::int16_t caseNo) override
    {
        // The number is dropped for a master, so CaptionSet(true, 0) gives "master" and
        // CaptionSet(false, 2) gives "case 2".
        captions.push_back(master ? "master" : "case " + std::to_string(caseNo));
    }
    jet::Database& Index() override { return *index; }
    jet::Database& Work() override { return *work; }
    const std::string& RootDir() const override { return root; }
    std::int16_t AppDanmenKind() const override { return danmenKind; }
    std::shared_ptr<clsKasenMasterMdb> NewKasenMaster() override { return std::make_shared<clsKasenMasterMdb>(env()); }
    void ShowFutouList(int which, clsDoc& doc) override
    {
        listsShown.push_back(which);
        // A new list for each request, over the one shared grid: a test reading `grid` sees the
        // latest list.
        list = std::make_unique<KekkaFutou2List>(grid);
        // The files come from the document's result, not from a case number, so this also
        // exercises what the controller put into the document.
        list->DocToView(FutouResultPathsOf(doc.Result));
    }

    // Reads the 2010 present-section reach and saves it as a case with the real writers.
    void readAndSave(std::int16_t caseNo)
    {
        openReach();
        saveCase(caseNo);
    }
    void openReach()
    {
        readReach(2010, 2);
        // Comes after the read and leaves the reach as an unsaved master with case number 0;
        // saveCase relies on the document opened here.
        comm->MasterOpen();
    }
    // Needs an open document, so openReach or its equal comes first. A failed ASSERT leaves only
    // this function, before the controller is told of a save that did not happen.
    void saveCase(std::int16_t caseNo)
    {
        // The database and both section kinds are handed over as functions, so the writers read
        // them when they save and not when they are built.
        WorkCaseWriters real([this]() -> jet::Database& { return *work; }, root, [this] { return int(danmenKind); },
                             [this] { return int(comm->gclsDoc->DanmenKind); });
        Form6Rules save(databases(), shared(), real, *doc, app->FileName_TmpPrefix);
        msg::ScriptedMessages boxes;
        // Prepared before the save begins, so that a question asked on the way is answered with
        // Yes instead of stopping the test.
        boxes.answer(msg::Yes);
        ASSERT_TRUE(save.Fm6_Disp());
        save.Text1Changed(std::to_string(caseNo));
        ASSERT_EQ(save.Ok(), Form6Rules::Outcome::Saved);
        comm->CaseSave(caseNo);
    }
    // Starts the flow run of the case from the menu and runs the started batch to its end,
    // as the started window would.
    void runFlow(std::int16_t caseNo)
    {
        {
            msg::ScriptedMessages boxes;
            // The callback stands for the run options dialog; returning true accepts the options
            // unchanged.
            ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        }
        // Exactly one command may have been recorded in the whole test, so this helper suits one
        // flow run per test.
        ASSERT_EQ(launcher.started().size(), 1u);
        const std::string simulate = simulateDir();
        // The recorded program is used with /c in place of its /k, so the interpreter ends with
        // the batch. Input from /dev/null keeps a pause from waiting for a key, and run.txt holds
        // the output for the failure message below.
        const std::string run =
            "cd '" + simulate + "' && '" + launcher.started()[0].program + "' /c Flowbat.bat < /dev/null > run.txt 2>&1";
        ASSERT_EQ(std::system(run.c_str()), 0);
        ASSERT_TRUE(fs::exists(caseDir(caseNo) + "/data7311.dat")) << std::ifstream(simulate + "/run.txt").rdbuf();
        // A zero exit status does not show that each engine succeeded, so their error markers are
        // looked for as well.
        for (const char* marker : {"selmar.err", "ruvane.err", "pavlek.err"})
            EXPECT_FALSE(fs::exists(fs::path(simulate) / marker)) << marker;
    }
    // The folder must exist, as canonical throws otherwise. Resolving links makes the result
    // comparable with a canonical working directory.
    std::string simulateDir() const { return fs::canonical(fs::path(root) / "simulate").string(); }
    void installEngines()
    {
        // Call before runFlow: the batch runs the engines out of the root's Bin folder, which must
        // already exist because copy_file creates no directories.
        for (const char* engine : {"selmar", "ruvane", "pavlek"})
            fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine,
                          fs::copy_options::overwrite_existing);
    }
};

TEST_F(KadoCommTest, CaseNumbersOneToThirtyAreValid)
{
    // 0 means no case yet and has its own message for each of the two numbers. 1 and 30 are the
    // accepted ends, where an empty string means valid; 31 and -2 lie just outside or below and
    // share one message.
    const struct {
        std::int16_t n;
        const char* cur;
        const char* futo;
    } cases[] = {{0, "バックアップデータベースから読み込まれていません。", "不等流計算を行っていません。"},
                 {1, "", ""},
                 {30, "", ""},
                 {31, "ケース番号が不正です。", "ケース番号が不正です。"},
                 {-2, "ケース番号が不正です。", "ケース番号が不正です。"}};
    for (const auto& c : cases) {
        comm->gintCurCaseNo = c.n;
        comm->gintFutoCaseNo = c.n;
        EXPECT_EQ(comm->Valid_CurCaseNo(), c.cur) << c.n;
        EXPECT_EQ(comm->Valid_FutoCaseNo(), c.futo) << c.n;
    }
}

TEST_F(KadoCommTest, MenuGroupsAndCaseStateFollowTheDocument)
{
    for (const char* item : {"menuWrite", "menuCalcFlow", "mnuCalcKasyo"})
        EXPECT_FALSE(menus.Enabled(item)) << item;
    readAndSave(2);
    // MasterOpen gave the first caption and CaseSave(2) the second.
    EXPECT_EQ(captions, (std::vector<std::string>{"master", "case 2"}));
    EXPECT_EQ(comm->gintCurCaseNo, 2);
    EXPECT_EQ(comm->Valid_CurCaseNo(), "");
    for (const char* item : {"menuWrite", "menuCalcFlow", "menuKekaFutou", "mnuCondKasyoFNew"})
        EXPECT_TRUE(menus.Enabled(item)) << item;
    EXPECT_FALSE(menus.Enabled("mnuCalcKasyo")) << "needs a condition set";
    // Only the menu is switched here; no condition set is attached to the document.
    comm->MenuEnabled_KasyoCond(true);
    EXPECT_TRUE(menus.Enabled("mnuCalcKasyo"));
    EXPECT_EQ(comm->DanmenKindStr(2), "G");
    EXPECT_FLOAT_EQ(comm->Dist(*index, 2, true), comm->CurCaseDistBegin());
    EXPECT_LT(comm->CurCaseDistBegin(), comm->CurCaseDistEnd());

    // A save keeps the last flow run's case; opening a case forgets it.
    comm->gintFutoCaseNo = 2;
    // Saved under the number already recorded for the run, so the record must survive.
    comm->CaseSave(2);
    EXPECT_EQ(comm->gintFutoCaseNo, 2);
    // The same number 2 again: it is the opening itself that clears the flow run's case, not a
    // change of number.
    comm->CaseOpen(2);
    EXPECT_EQ(comm->gintFutoCaseNo, 0);
    EXPECT_EQ(comm->gintCurCaseNo, 2);
    // Opening also takes back the riverbed entry that MenuEnabled_KasyoCond enabled above.
    EXPECT_FALSE(menus.Enabled("mnuCalcKasyo"));
    // Back to an unsaved reach, which may be written as a case but not calculated: menuWrite stays
    // enabled while menuCalcFlow goes off.
    comm->MasterOpen();
    EXPECT_EQ(comm->gintCurCaseNo, 0);
    EXPECT_FALSE(menus.Enabled("menuCalcFlow"));
    EXPECT_TRUE(menus.Enabled("menuWrite"));
}

TEST_F(KadoCommTest, AListWithoutResultFilesSaysSo)
{
    readAndSave(4);
    msg::ScriptedMessages boxes;
    // 0 comes back although no list opens, so the return value does not tell a caller whether one
    // was shown; the box does.
    EXPECT_EQ(comm->DispFutouList(4), 0);
    EXPECT_EQ(comm->DispFutouDanmenRyusokuList(4), 0);
    EXPECT_TRUE(listsShown.empty());
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.last().prompt, "ケースに対応する不等流計算結果ファイルが存在しません。");
    EXPECT_EQ(boxes.last().title, "警告");
    EXPECT_EQ(boxes.last().style, msg::Exclamation);
}

TEST_F(KadoCommTest, AListOpensOnAFreshRootWhoseReachTableIsEmpty)
{
    readAndSave(4);
    touch(mdlZvCommon::Path_Data7311Dat(root, 4)); // an empty result: the list says so in its own box
    // Done after the save, so that only the list meets the empty table.
    index->execute("DELETE FROM 計算区間測量年度テーブル");
    msg::ScriptedMessages boxes;
    EXPECT_EQ(comm->DispFutouList(4), 0);
    EXPECT_EQ(listsShown, std::vector<int>{2});
    // Other boxes are allowed, since the empty result file brings its own; only one naming this
    // error handler fails the test.
    for (const auto& prompt : boxes.prompts())
        EXPECT_EQ(prompt.find("ErrorHandler_Honryu"), std::string::npos) << prompt;
}

TEST_F(KadoCommTest, AFlowRunThatCannotWriteItsControlFilesIsNotStarted)
{
    readAndSave(3);
    // A number other than the 3 run below, so that a failed start that still recorded its case
    // would show.
    comm->gintFutoCaseNo = 7;
    // Without this folder the control files cannot be written, which makes the preparation fail
    // before anything is launched.
    fs::remove_all(fs::path(root) / "simulate");
    msg::ScriptedMessages boxes;
    EXPECT_EQ(comm->FutouCalc(3, *comm->gclsDoc), 1);
    EXPECT_EQ(comm->gintFutoCaseNo, 7);
    EXPECT_TRUE(launcher.started().empty());
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_NE(boxes.last().prompt.find("clsKadoComm.FutouCalcReady"), std::string::npos);
}

TEST_F(KadoCommTest, RiverbedInputChecksStopAtTheFirstMissingInput)
{
    readAndSave(2);
    auto cond = std::make_shared<clsKasyoCond>(env());
    ASSERT_EQ(cond->DBNew(), 0);
    comm->gclsDoc->KasyoCond = cond;
    {
        // With this choice the missing data has a message of its own, followed by the general
        // refusal. Further checks after the first failure would add more prompts to the exact list
        // below.
        ASSERT_EQ(cond->Kugekiritu(2), 0);
        msg::ScriptedMessages boxes;
        EXPECT_NE(comm->KasyoCalcValid(2, *comm->gclsDoc), 0);
        EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"空隙率 データがありません。", "河床変動計算を実行できません。"}));
    }
    {
        // This choice also fails the check but adds no message of its own, so only the general
        // refusal is shown.
        ASSERT_EQ(cond->Kugekiritu(3), 0);
        msg::ScriptedMessages boxes;
        EXPECT_NE(comm->KasyoCalcValid(2, *comm->gclsDoc), 0);
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"河床変動計算を実行できません。"});
    }
}

// The flow run from the menu's point of view: a reach read and saved as case 1, the run
// started, the batch run as the started interpreter runs it, and the result list read.
TEST_F(KadoCommTest, FlowRunWithTheRealEnginesListsTheLevelsOfData7311)
{
    installEngines();
    readAndSave(1);
    ASSERT_EQ(comm->Valid_CurCaseNo(), "");
    // The ASSERTs in runFlow return only from runFlow; this wrapper makes them end the test too,
    // before missing results are read.
    ASSERT_NO_FATAL_FAILURE(runFlow(1));
    EXPECT_EQ(comm->gintFutoCaseNo, 1);
    const process::Command& started = launcher.started()[0];
    EXPECT_EQ(fs::path(started.program).filename(), "vcmd");
    EXPECT_EQ(started.arguments, (std::vector<std::string>{"/k", "Flowbat.bat"}));
    const std::string simulate = simulateDir();
    // Both sides are canonical, so a linked temporary folder does not make equal paths differ.
    EXPECT_EQ(fs::canonical(started.workingDir).string(), simulate);
    for (const char* file : {"SELMAR.INP", "RUVANE.INP", "PAVLEK.INP", "Flowbat.bat"})
        EXPECT_TRUE(fs::exists(fs::path(simulate) / file)) << file;
    const std::string caseDir1 = caseDir(1);

    FlowCommands::menuKekaFutou(*comm, 2);
    ASSERT_EQ(listsShown, std::vector<int>{2});
    ASSERT_EQ(grid.Cols(), 19);

    // The levels as Pavlek wrote them, read here on their own.
    std::ifstream in(caseDir1 + "/data7311.dat", std::ios::binary);
    std::string line;
    // Skips the title line, so the first line read in the loop belongs to the first section.
    std::getline(in, line);
    int row = 0;
    while (std::getline(in, line)) {
        // Counted up before use because grid row 0 holds the headings: section 1 is in row 1.
        ++row;
        ASSERT_LT(row, grid.Rows());
        // `col` counts from 1 and a field is 10 characters wide: field(55) takes characters 55 to
        // 64, that is substr(54, 10).
        const auto field = [&](int col) { return numbers::Val(line.substr(std::size_t(col - 1), 10)); };
        const auto cell = [&](int c) { return numbers::Val(grid.TextMatrix(row, c)); };
        // The tolerance is half a unit of the third decimal, the rounding of the displayed level.
        EXPECT_NEAR(cell(FutouCol::Level), field(55), 5e-4) << "section " << row;
        EXPECT_NEAR(cell(FutouCol::CalcLevel), field(95), 5e-4) << "section " << row;
        EXPECT_NEAR(cell(FutouCol::Discharge), field(105), 0.05) << "section " << row;
        // Compares two conditions, so it fails both for a missing red at 0.95 or more and for a
        // red cell below it.
        EXPECT_EQ(grid.CellForeColor(row, FutouCol::Froude) == QColor(255, 0, 0), cell(FutouCol::Froude) >= 0.95);
    }
    // Guards against a nearly empty file, with which the loop above would pass without comparing
    // much.
    EXPECT_GT(row, 5);
    // The grid has no rows beyond the file's sections; the 1 is the heading row.
    EXPECT_EQ(row, grid.Rows() - 1);

    // The grid exported and printed: one CSV line a row; landscape PDF pages.
    const std::string csv = caseDir1 + "/list.csv";
    ASSERT_EQ(list->Grid.SerializeOutCSV(csv), 0);
    std::ifstream csvIn(csv, std::ios::binary);
    int csvLines = 0;
    for (std::string l; std::getline(csvIn, l);)
        ++csvLines;
    // Rows() includes the heading, so the CSV must carry it too.
    EXPECT_EQ(csvLines, grid.Rows());
    const std::string pdf = caseDir1 + "/list.pdf";
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    list->Grid.PageHeader = ListPageHeader("不等流計算結果リスト", list->Title);
    list->Grid.ColWidth = 12;
    list->Grid.Print1();
    ::unsetenv("VALMORA_PRINT_TO");
    const std::string pdfBytes = testapp::ReadFile(pdf);
    EXPECT_EQ(pdfBytes.rfind("%PDF", 0), 0u);
    // The line end after Page keeps the page tree's "/Type /Pages" from matching.
    EXPECT_NE(pdfBytes.find("/Type /Page\n"), std::string::npos);
    std::smatch box;
    // Only a box starting at 0 0 matches, so the two captures are the page's width and height.
    ASSERT_TRUE(std::regex_search(pdfBytes, box, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+))")));
    EXPECT_GT(std::stod(box[1]), std::stod(box[2])) << "landscape";
    EXPECT_NE(pdfBytes.find("IPAMincho"), std::string::npos) << "the grid's text in the mapped font";

    // A picture of the list form on these results, when one is asked for.
    if (const char* picture = std::getenv("VALMORA_SCREENSHOT")) {
        FormKekkaFutou2 form(nullptr);
        form.resize(1900, 560);
        form.DocToView(nullptr, FutouResultPathsIn(caseDir1));
        form.show();
        // Lets the shown form lay itself out and paint before it is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(form.grab().save(picture));
    }
}

// Automatic insertion on the reach reaches the engines: the interval that 内挿実行 registers
// goes into RUVANE.INP of the next flow run, and the section table Ruvane writes for
// Pavlek holds interpolated sections where the insertion placed its preview sections.
TEST_F(KadoCommTest, AutomaticInsertionReachesTheSectionTableOfTheNextFlowRun)
{
    installEngines();
    // Left unsaved for now: the insertion changes the work database and has to be in place when
    // saveCase writes the case.
    openReach();
    // Sections every 0.5 km; a patch 10 m wide, so without a dead-water zone, from 2.65 down
    // to 2.35 km, taken into account on 青葉川 as the flow conditions screen sets it.
    const std::int32_t veg = work->scalar("SELECT MAX(レコード情報) FROM 河川マスターテーブル").toLong() + 1;
    // The record number is one above the highest in use, so the new vegetation record collides
    // with no section; the table row after it is tied to it by the same number.
    work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ, "
                  "基本水準面コード, 河口フラグ, 上流側接続地点) VALUES (?, ?, ?, 2.65, 0, 2004, 5, 0, 1, 0)",
                  {veg, fixture::kMainRiver, fixture::kMainRiver});
    work->execute("INSERT INTO 植生テーブル VALUES (?, 0, 40, 300, 10, 6, 2, 2, 3)", {veg});
    work->execute("UPDATE 支流条件テーブル SET 植生 = 0 WHERE 支流河川名 = ?", {fixture::kMainRiver});

    // The menu entry, then the dialog: 青葉川 from 1 to 3 km every 100 m, the check box
    // left ticked.
    insertMode = 3;
    frmInsertDanmenRules dialog({*work, *result}, *index, danmenKind, insertMode, insertDone);
    dialog.Show2();
    dialog.dblstRiver_Click(fixture::kMainRiver);
    dialog.txtStartKukan = "1";
    dialog.txtEndKukan = "3";
    dialog.txtKyori = "100";
    {
        msg::ScriptedMessages boxes;
        dialog.cmdOK_Click();
        ASSERT_EQ(boxes.last().prompt, "断面の挿入が終了しました。");
    }
    std::vector<float> previews;
    // Sorted by distance, so the rows can be compared one by one with the expected list and later
    // with the engine's table.
    for (auto rs = work->openRecordset("SELECT 距離標 FROM マスター未挿入保存テーブル ORDER BY 距離標", jet::RecordsetType::Snapshot);
         !rs.isEOF(); rs.MoveNext())
        previews.push_back(rs.field(0).toSingle());
    // 2.35 and 2.65 are the ends of the patch, 2.4 and 2.6 the 100 m steps between them. 2.5 is
    // missing because a section of the reach already lies there.
    const std::vector<float> expected = {2.35f, 2.4f, 2.6f, 2.65f};
    ASSERT_EQ(previews.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(previews[i], expected[i], 5e-4) << i;

    // Only now, so that the inserted interval goes into the case the run works on.
    saveCase(1);
    ASSERT_NO_FATAL_FAILURE(runFlow(1));

    const std::string control = testsupport::ReadFile(fs::path(simulateDir()) / "RUVANE.INP");
    // One interval: a line with the count 1, then the padded river name, start, end and spacing in
    // fields of 10 and a last field of 1. The leading line break makes the count a whole line of
    // its own.
    const std::string intervalRows =
        "\r\n1\r\n" + cp932::fromUtf8(cp932::padRight(fixture::kMainRiver, 19)) + "     1.000     3.000   100.000         1\r\n";
    // ends_with also requires the interval table to be the last thing in the file.
    EXPECT_TRUE(control.ends_with(intervalRows)) << control;

    // Ruvane's section table: counts, the river list, the coefficients, then a block per
    // section whose first line holds the mark, the strip count and the interpolated flag.
    // Its interpolated sections lie where the insertion placed its preview sections.
    std::istringstream table(testsupport::ReadFile(caseDir(1) + "/pavlek.wrk"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 3u);
    // Two fields of 5 characters on the third line: the number of rivers, then the number of
    // sections.
    const int rivers = std::stoi(lines[2].substr(0, 5)), sections = std::stoi(lines[2].substr(5, 5));
    // Skips three head lines, one line per river and one line of coefficients: with 2 rivers the
    // first block starts at index 6.
    std::size_t at = 3 + std::size_t(rivers) + 1;
    std::vector<float> interpolated;
    for (int i = 0; i < sections; ++i) {
        ASSERT_LT(at, lines.size());
        const std::string& head = lines[at];
        // Characters 35 to 39 hold the interpolated flag, and the first 10 the section's distance.
        if (std::stoi(head.substr(34, 5)) == 1)
            interpolated.push_back(std::stof(head.substr(0, 10)));
        // A block has 9 lines plus 4 for each strip, so one with 3 strips is 21 lines long. A
        // wrong step would make the next head line be read from the middle of a block.
        at += 9 + 4 * std::size_t(std::stoi(head.substr(29, 5)));
    }
    ASSERT_EQ(interpolated.size(), previews.size());
    for (std::size_t i = 0; i < previews.size(); ++i)
        EXPECT_NEAR(interpolated[i], previews[i], 5e-4) << i;
}

TEST_F(KadoCommTest, FlowMenuCommandsRefuseWithoutACaseOrARun)
{
    // Read but not saved, so the case number stays 0 and the flow run has nothing to work on.
    readReach(2010, 2);
    comm->MasterOpen();
    msg::ScriptedMessages boxes;
    bool asked = false;
    // The callback would both set `asked` and accept, so the refusal must come before the options
    // are offered.
    EXPECT_FALSE(FlowCommands::menuCalcFlow(*comm, [&](clsDoc&) { return asked = true; }));
    EXPECT_FALSE(asked);
    // The result says whether the entry is one of the flow commands, not whether it succeeded:
    // true here despite the refusal, false for menuRead, which shows no box.
    EXPECT_TRUE(FlowCommands::Run("menuKekaFutouDanmenRyusoku", *comm, nullptr));
    EXPECT_FALSE(FlowCommands::Run("menuRead", *comm, nullptr));
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"バックアップデータベースから読み込まれていません。",
                                                         "不等流計算を行っていません。"}));
    EXPECT_EQ(boxes.last().style, msg::Exclamation);
    EXPECT_TRUE(launcher.started().empty());
    EXPECT_TRUE(listsShown.empty());
}

TEST_F(KadoCommTest, CancelledRunOptionsStartNothing)
{
    readAndSave(6);
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return false; }));
    EXPECT_TRUE(launcher.started().empty());
    // The options are asked before any control file is written, so a cancel leaves the simulate
    // folder without one.
    EXPECT_FALSE(fs::exists(fs::path(root) / "simulate/SELMAR.INP"));
    EXPECT_EQ(comm->gintFutoCaseNo, 0);
}

// The riverbed run on the saved case: checks pass on the fixture's bed material and
// hydrographs, the condition files are written and the riverbed batch is started.
TEST_F(KadoCommTest, RiverbedRunWritesItsFilesAndStartsTheBatch)
{
    readAndSave(2);
    auto cond = std::make_shared<clsKasyoCond>(env());
    ASSERT_EQ(cond->DBNew(), 0);
    // Saved under the same number as the case, since the run below takes its conditions and folder
    // by case 2.
    ASSERT_EQ(cond->DBSaveNew(2), 0);
    comm->gclsDoc->KasyoCond = cond;
    comm->gclsDoc->KasenMaster()->HonryuName = fixture::kMainRiver;
    msg::ScriptedMessages boxes;
    // The checks come before the run, as KasyoCalc is expected to go through on input they have
    // accepted; the last prompt explains a failure.
    ASSERT_EQ(comm->KasyoCalcValid(2, *comm->gclsDoc), 0) << boxes.last().prompt;
    ASSERT_EQ(comm->KasyoCalc(2, *comm->gclsDoc), 0) << boxes.last().prompt;
    EXPECT_TRUE(boxes.shown().empty());
    // file_size throws for a file that does not exist, so this covers both a missing and an empty
    // one.
    for (const std::string& file : {root + "/simulate/TOBRIN.INP", root + "/simulate/OSTRIN.INP",
                                    root + "/simulate/DURNEL.INP", cond->Path_Kasyojou01Dat(), cond->Path_Kasyojou02Dat(),
                                    caseDir(2) + "/Dataku.Dat", caseDir(2) + "/Datakok.Dat", caseDir(2) + "/Datahy.Dat"})
        EXPECT_GT(fs::file_size(file), 0u) << file;
    ASSERT_EQ(launcher.started().size(), 1u);
    const process::Command& started = launcher.started()[0];
    ASSERT_EQ(started.arguments.size(), 2u);
    EXPECT_EQ(started.arguments[0], "/k");
    // Only the file name is compared, leaving open whether the argument carries a path.
    EXPECT_EQ(fs::path(started.arguments[1]).filename(), "Kasyo.Bat");
    EXPECT_EQ(comm->gintFutoCaseNo, 0) << "a riverbed run records no case";

    // The engines accept what was written: the batch runs to Durnel's results.
    for (const char* engine : {"tobrin", "ostrin", "durnel"})
        fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine,
                      fs::copy_options::overwrite_existing);
    const std::string simulate = root + "/simulate";
    // As in runFlow, /c lets the interpreter end, and the batch is started by its bare name from
    // inside the simulate folder.
    const std::string run = "cd '" + simulate + "' && '" + started.program + "' /c Kasyo.Bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(cond->ResultExist(), 31) << std::ifstream(simulate + "/run.txt").rdbuf();
}

} // namespace
