#include "valmora/calc/forms/testing/kadocommtest.h"

#include "shared/common/apppaths.h"
#include "shared/common/runoutcome.h"
#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "valmora/calc/document/zvcommon.h"
#include "valmora/calc/forms/FormKekkaFutou.h"
#include "valmora/calc/forms/kasyocommands.h"
#include "valmora/calc/forms/ryukacommands.h"
#include "valmora/calc/capacity/ryukamulti.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/testing/otherprogram.h"
#include "shared/testing/heldactions.h"
#include "valmora/calc/controller/plotpicker.h"
#include "valmora/calc/flow/stoppedrun.h"
#include "valmora/cases/rules/caseopen.h"
#include "shared/store/dbaccess.h"
#include "shared/common/numbers.h"
#include "valmora/interp/rules/insertdanmen.h"

#include <cerrno>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using kadocommtest::KadoCommTest;

namespace {

// A run reads the case's files: on a work database changed since the save it asks to save
// first, with the two answers that differ, each saying what it does. OK writes the changed
// discharge into the case's Data721.dat, without the save form's own questions, and the run
// may go on; キャンセル or closing the box saves and runs nothing; a reach never saved is
// refused naming ファイル › 保存.
TEST_F(KadoCommTest, ARunOnAChangedCaseAsksToSaveItFirst)
{
    readAndSave(1);
    {
        msg::ScriptedMessages boxes;
        EXPECT_TRUE(comm->SavedForRun());
        EXPECT_TRUE(boxes.shown().empty());
    }
    const std::string data721 = files::resolve(caseDir(1) + "/Data721.dat");
    const std::string saved = testsupport::ReadFile(data721);
    const std::string discharge = "   777.500";
    ASSERT_EQ(saved.find(discharge), std::string::npos);
    work->execute("UPDATE 支流条件流量配分テーブル SET 流量 = 777.5 WHERE 支流名 = ? AND 区間始点 = 6", {fixture::kMainRiver});
    state.openCase.WorkChanged(); // what the shell's listener does at the commit
    const std::string question = "ケース番号1を保存した後に変更されたデータがあります。\r\n"
                                 "計算はケースに保存されたデータで行います。\r\n"
                                 "OK: ケース番号1に保存してから計算します。\r\n"
                                 "キャンセル: 保存も計算もしません。";
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Cancel);
        EXPECT_FALSE(comm->SavedForRun());
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{question});
        EXPECT_EQ(msg::buttonsOf(boxes.last().style), msg::OkCancel);
        EXPECT_EQ(boxes.last().title, "選択");
        EXPECT_EQ(testsupport::ReadFile(data721), saved);
        EXPECT_TRUE(state.openCase.Changed());
    }
    {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Ok);
        EXPECT_TRUE(comm->SavedForRun());
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{question});
        EXPECT_NE(testsupport::ReadFile(data721).find(discharge), std::string::npos);
        EXPECT_FALSE(state.openCase.Changed());
        EXPECT_EQ(comm->gintCurCaseNo, 1);
    }
    // A condition screen holding unstored changes refuses the run before anything is asked or
    // saved, on a changed case and an unchanged one alike.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        if (changed) {
            work->execute("UPDATE 支流条件流量配分テーブル SET 流量 = 888.5 WHERE 支流名 = ? AND 区間始点 = 6", {fixture::kMainRiver});
            state.openCase.WorkChanged();
        }
        unstoredConditions = true;
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(comm->SavedForRun());
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"条件の変更が保存されていません。"});
        EXPECT_EQ(testsupport::ReadFile(data721).find("   888.500"), std::string::npos);
        unstoredConditions = false;
    }
    openReach();
    {
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(comm->SavedForRun());
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"バックアップデータベースから読み込まれていません。\r\n"
                                                            "ファイル › 保存 でケースとして保存してから実行してください。"});
    }
}

// Each run's own command asks before anything of the run: whoever dispatches the menu item,
// a reach never saved is refused naming ファイル › 保存 and nothing starts.
TEST_F(KadoCommTest, EachRunsCommandAsksForTheSavedCaseFirst)
{
    openReach();
    RyukaCommands capacity;
    KasyoForms forms(nullptr);
    KasyoCommands riverbed(*comm, env(), forms);
    const std::vector<std::pair<const char*, std::function<bool()>>> runs = {
        {"menuCalcFlow", [&] { return FlowCommands::Run("menuCalcFlow", *comm, nullptr); }},
        {"menuCalcRKUnit", [&] { return capacity.Run("menuCalcRKUnit", *comm, nullptr, *index, root, {}); }},
        {"mnuCalcKasyo", [&] { return riverbed.Run("mnuCalcKasyo"); }},
    };
    for (const auto& [item, run] : runs) {
        msg::ScriptedMessages boxes;
        EXPECT_TRUE(run()) << item;
        // Asserted: a run that went on would open its options dialog and wait.
        ASSERT_EQ(boxes.prompts(), std::vector<std::string>{"バックアップデータベースから読み込まれていません。\r\n"
                                                            "ファイル › 保存 でケースとして保存してから実行してください。"})
            << item;
        EXPECT_TRUE(launcher.started().empty()) << item;
    }
}

// One run goes at a time in the simulate folder: while a console runs a case's flow batch,
// every run of any case is refused naming the run going, before the save question, and
// nothing is written over its control files; once it ended, a run starts again.
TEST_F(KadoCommTest, ARunStartedWhileAnotherGoesIsRefusedNamingIt)
{
    readAndSave(2);
    readAndSave(1);
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
    }
    const std::string simulate = simulateDir();
    // What the console records as it starts the batch: the group runs as long as this test.
    ASSERT_EQ(runoutcome::RecordRunning(simulate, "Flowbat.bat", ::getpgrp()), "");
    const std::string control = testsupport::ReadFile(simulate + "/SELMAR.INP");
    openSavedCase(2);
    work->execute("UPDATE 支流条件流量配分テーブル SET 流量 = 777.5 WHERE 支流名 = ? AND 区間始点 = 6", {fixture::kMainRiver});
    state.openCase.WorkChanged();
    const std::string going = "ケース 1 の不等流計算が実行中です。コンソールに終了が表示されてから実行してください。";
    RyukaCommands capacity;
    KasyoForms forms(nullptr);
    KasyoCommands riverbed(*comm, env(), forms);
    const std::vector<std::pair<const char*, std::function<void()>>> runs = {
        {"menuCalcFlow", [&] { EXPECT_TRUE(FlowCommands::Run("menuCalcFlow", *comm, nullptr)); }},
        {"menuCalcRKUnit", [&] { EXPECT_TRUE(capacity.Run("menuCalcRKUnit", *comm, nullptr, *index, root, {})); }},
        {"mnuCalcKasyo", [&] { EXPECT_TRUE(riverbed.Run("mnuCalcKasyo")); }},
        {"RyukaCalcUnit", [&] { EXPECT_NE(comm->RyukaCalcUnit(*comm->gclsDoc, 2, {}), 0); }},
    };
    for (const auto& [item, run] : runs) {
        msg::ScriptedMessages boxes;
        run();
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{going}) << item;
        EXPECT_EQ(launcher.started().size(), 1u) << item;
        EXPECT_EQ(testsupport::ReadFile(simulate + "/SELMAR.INP"), control) << item;
    }
    EXPECT_TRUE(state.openCase.Changed());
    runoutcome::RecordEnded(simulate, "Flowbat.bat");
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Cancel);
    EXPECT_FALSE(comm->SavedForRun());
    EXPECT_EQ(boxes.last().title, "選択");
}

TEST_F(KadoCommTest, AListWithoutResultFilesSaysSo)
{
    readAndSave(4);
    msg::ScriptedMessages boxes;
    EXPECT_EQ(comm->DispFutouList(4), 0);
    EXPECT_EQ(comm->DispFutouDanmenRyusokuList(4), 0);
    EXPECT_TRUE(listsShown.empty());
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.last().prompt, "ケースに対応する不等流計算結果ファイルが存在しません。");
    EXPECT_EQ(boxes.last().title, "警告");
    EXPECT_EQ(boxes.last().style, msg::Exclamation);
}

// A flow batch whose engines cannot be started leaves no result of an earlier run for the
// list: the list says the run has not ended instead of showing the earlier results.
TEST_F(KadoCommTest, AListAfterARunThatDidNotEndSaysSoInsteadOfShowingEarlierResults)
{
    readAndSave(1);
    for (const char* file : {"data7311.dat", "data7312.dat", "data7313.dat", "flow.dsk", "riv.jkn"})
        testsupport::WriteFile(caseDir(1) + "/" + file, std::string("an earlier run's ") + file);
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
    }
    ASSERT_EQ(launcher.started().size(), 1u);
    // Neither the data root's Bin nor the PATH holds the engines.
    const std::string simulate = simulateDir();
    const std::string run = "cd '" + simulate + "' && PATH=/usr/bin:/bin '" + launcher.started()[0].program +
                            "' /c Flowbat.bat < /dev/null > run.txt 2>&1";
    static_cast<void>(std::system(run.c_str()));
    EXPECT_NE(testsupport::ReadFile(simulate + "/run.txt").find("'pavlek' は、内部コマンド"), std::string::npos)
        << testsupport::ReadFile(simulate + "/run.txt");
    msg::ScriptedMessages boxes;
    FlowCommands::menuKekaFutou(*comm, 2);
    EXPECT_TRUE(listsShown.empty());
    // The first engine of the batch that did not run is named.
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"ケース 1 の不等流計算が終了していません。Selmar が正常に終了していません "
                                                        "(止まったか、起動できなかったか、まだ実行中です)。"
                                                        "コンソールの表示を確認してください。"});
    for (const char* file : {"data7311.dat", "data7312.dat", "data7313.dat", "flow.dsk", "riv.jkn"})
        EXPECT_FALSE(fs::exists(caseDir(1) + "/" + file)) << file;
}

TEST_F(KadoCommTest, AListOpensOnAFreshRootWhoseReachTableIsEmpty)
{
    readAndSave(4);
    touch(runoutcome::Data7311Dat(apppaths::GetCaseDir(root, 4))); // an empty result: the list says so in its own box
    index->execute("DELETE FROM 計算区間測量年度テーブル");
    msg::ScriptedMessages boxes;
    EXPECT_EQ(comm->DispFutouList(4), 0);
    EXPECT_EQ(listsShown, std::vector<int>{2});
    for (const auto& prompt : boxes.prompts())
        EXPECT_EQ(prompt.find("ErrorHandler_Honryu"), std::string::npos) << prompt;
}

TEST_F(KadoCommTest, AFlowRunThatCannotWriteItsControlFilesIsNotStarted)
{
    readAndSave(3);
    comm->gintFutoCaseNo = 7;
    fs::remove_all(fs::path(root) / "simulate");
    msg::ScriptedMessages boxes;
    EXPECT_EQ(comm->FutouCalc(3, *comm->gclsDoc), 1);
    EXPECT_EQ(comm->gintFutoCaseNo, 7);
    EXPECT_TRUE(launcher.started().empty());
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_NE(boxes.last().prompt.find("clsKadoComm.FutouCalcReady"), std::string::npos);

    // A full disk is named as such, with the control file.
    fs::create_directories(fs::path(root) / "simulate");
    const std::string simulate = simulateDir();
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Written && e.path.rfind(simulate + "/", 0) == 0 ? ENOSPC : 0;
                           },
                           {}});
    msg::ScriptedMessages full;
    EXPECT_EQ(comm->FutouCalc(3, *comm->gclsDoc), 1);
    files::observeChanges({});
    EXPECT_TRUE(launcher.started().empty());
    ASSERT_FALSE(full.shown().empty());
    EXPECT_NE(full.last().prompt.find("' に書き込めません。ディスクの空き領域が不足しています。"), std::string::npos)
        << full.last().prompt;
    EXPECT_EQ(full.last().prompt.find("デバイス I/O エラー"), std::string::npos) << full.last().prompt;
}

// The flow run from the menu's point of view: a reach read and saved as case 1, the run
// started, the batch run as the started interpreter runs it, and the result list read.
TEST_F(KadoCommTest, FlowRunWithTheRealEnginesListsTheLevelsOfData7311)
{
    installEngines();
    readAndSave(1);
    ASSERT_EQ(comm->Valid_CurCaseNo(), "");
    ASSERT_NO_FATAL_FAILURE(runFlow(1));
    EXPECT_EQ(comm->gintFutoCaseNo, 1);
    const process::Command& started = launcher.started()[0];
    EXPECT_EQ(fs::path(started.program).filename(), "vcmd");
    EXPECT_EQ(started.arguments, (std::vector<std::string>{"/k", "Flowbat.bat"}));
    const std::string simulate = simulateDir();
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
    std::getline(in, line);
    int row = 0;
    while (std::getline(in, line)) {
        ++row;
        ASSERT_LT(row, grid.Rows());
        const auto field = [&](int col) { return numbers::Val(line.substr(std::size_t(col - 1), 10)); };
        const auto cell = [&](int c) { return numbers::Val(grid.TextMatrix(row, c)); };
        EXPECT_NEAR(cell(FutouCol::Level), field(55), 5e-4) << "section " << row;
        EXPECT_NEAR(cell(FutouCol::CalcLevel), field(95), 5e-4) << "section " << row;
        EXPECT_NEAR(cell(FutouCol::Discharge), field(105), 0.05) << "section " << row;
        EXPECT_EQ(grid.CellForeColor(row, FutouCol::Froude) == QColor(255, 0, 0), cell(FutouCol::Froude) >= 0.95);
    }
    EXPECT_GT(row, 5);
    EXPECT_EQ(row, grid.Rows() - 1);

    // The grid exported and printed: one CSV line a row; landscape PDF pages.
    const std::string csv = caseDir1 + "/list.csv";
    ASSERT_EQ(list->Grid.SerializeOutCSV(csv), 0);
    std::ifstream csvIn(csv, std::ios::binary);
    int csvLines = 0;
    for (std::string l; std::getline(csvIn, l);)
        ++csvLines;
    EXPECT_EQ(csvLines, grid.Rows());
    const std::string pdf = caseDir1 + "/list.pdf";
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    list->Grid.PageHeader = ListPageHeader("不等流計算結果リスト", list->Title);
    list->Grid.ColWidth = 12;
    list->Grid.Print1();
    ::unsetenv("VALMORA_PRINT_TO");
    const std::string pdfBytes = testapp::ReadFile(pdf);
    EXPECT_EQ(pdfBytes.rfind("%PDF", 0), 0u);
    EXPECT_NE(pdfBytes.find("/Type /Page\n"), std::string::npos);
    std::smatch box;
    ASSERT_TRUE(std::regex_search(pdfBytes, box, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+))")));
    EXPECT_GT(std::stod(box[1]), std::stod(box[2])) << "landscape";
    EXPECT_NE(pdfBytes.find("IPAMincho"), std::string::npos) << "the grid's text in the mapped font";

    // A picture of the list form on these results, when one is asked for.
    if (const char* picture = std::getenv("VALMORA_SCREENSHOT")) {
        FormKekkaFutou2 form(nullptr);
        form.resize(1900, 560);
        ASSERT_TRUE(form.DocToView(nullptr, *comm->FlowOutcome(1).ended, FutouResultPathsIn(caseDir1), SectionKind::Present));
        form.show();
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
    openReach();
    // Sections every 0.5 km; a patch 10 m wide, so without a dead-water zone, from 2.65 down
    // to 2.35 km, taken into account on 青葉川 as the flow conditions screen sets it.
    const std::int32_t veg = work->scalar("SELECT MAX(レコード情報) FROM 河川マスターテーブル").toLong() + 1;
    work->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ, "
                  "基本水準面コード, 河口フラグ, 上流側接続地点) VALUES (?, ?, ?, 2.65, 0, 2004, 5, 0, 1, 0)",
                  {veg, fixture::kMainRiver, fixture::kMainRiver});
    work->execute("INSERT INTO 植生テーブル VALUES (?, 0, 40, 300, 10, 6, 2, 2, 3)", {veg});
    work->execute("UPDATE 支流条件テーブル SET 植生 = 0 WHERE 支流河川名 = ?", {fixture::kMainRiver});

    // The menu entry, then the dialog: 青葉川 from 1 to 3 km every 100 m, the check box
    // left ticked.
    insertMode = 3;
    frmInsertDanmenRules dialog({*work, *result}, *index, *danmenKind, insertMode, insertDone);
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
    for (auto rs = work->openRecordset("SELECT 距離標 FROM マスター未挿入保存テーブル ORDER BY 距離標", jet::RecordsetType::Snapshot);
         !rs.isEOF(); rs.MoveNext())
        previews.push_back(rs.field(0).toSingle());
    const std::vector<float> expected = {2.35f, 2.4f, 2.6f, 2.65f};
    ASSERT_EQ(previews.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(previews[i], expected[i], 5e-4) << i;

    saveCase(1);
    ASSERT_NO_FATAL_FAILURE(runFlow(1));

    const std::string control = testsupport::ReadFile(fs::path(simulateDir()) / "RUVANE.INP");
    const std::string intervalRows =
        "\r\n1\r\n" + cp932::fromUtf8(cp932::padRight(fixture::kMainRiver, 19)) + "     1.000     3.000   100.000         1\r\n";
    EXPECT_TRUE(control.ends_with(intervalRows)) << control;

    // Ruvane's section table: counts, the river list, the coefficients, then a block per
    // section whose first line holds the mark, the strip count and the interpolated flag.
    // Its interpolated sections lie where the insertion placed its preview sections.
    std::istringstream table(testsupport::ReadFile(caseDir(1) + "/pavlek.wrk"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(table, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), 3u);
    const int rivers = std::stoi(lines[2].substr(0, 5)), sections = std::stoi(lines[2].substr(5, 5));
    std::size_t at = 3 + std::size_t(rivers) + 1;
    std::vector<float> interpolated;
    for (int i = 0; i < sections; ++i) {
        ASSERT_LT(at, lines.size());
        const std::string& head = lines[at];
        if (std::stoi(head.substr(34, 5)) == 1)
            interpolated.push_back(std::stof(head.substr(0, 10)));
        at += 9 + 4 * std::size_t(std::stoi(head.substr(29, 5)));
    }
    ASSERT_EQ(interpolated.size(), previews.size());
    for (std::size_t i = 0; i < previews.size(); ++i)
        EXPECT_NEAR(interpolated[i], previews[i], 5e-4) << i;
}

TEST_F(KadoCommTest, FlowMenuCommandsRefuseWithoutACaseOrARun)
{
    readReach(2010, SectionKind::Present);
    comm->MasterOpen();
    msg::ScriptedMessages boxes;
    bool asked = false;
    EXPECT_FALSE(FlowCommands::menuCalcFlow(*comm, [&](clsDoc&) { return asked = true; }));
    EXPECT_FALSE(asked);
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
    EXPECT_FALSE(fs::exists(fs::path(root) / "simulate/SELMAR.INP"));
    EXPECT_EQ(comm->gintFutoCaseNo, 0);
}

} // namespace

// A flow run in which an engine stopped shows none of its results, not even those a later
// engine wrote from what the stopped one left: the list and the plots name the engine and
// start nothing, and the case lists mark it as stopped.
TEST_F(KadoCommTest, AFlowRunWhoseEngineStoppedShowsNoResultInListsOrPlots)
{
    readAndSave(1);
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
    }
    // What the batch leaves when Ruvane stops and Pavlek then runs on the work files it left.
    const std::string simulate = simulateDir();
    for (const char* file : {"data7311.dat", "data7312.dat", "data7313.dat", "flow.dsk"})
        testsupport::WriteFile(caseDir(1) + "/" + file, "levels of stale work files");
    for (const char* file : {"Selmar.log", "Ruvane.log", "Ruvane.err", "Pavlek.log"})
        testsupport::WriteFile(simulate + "/" + file, "");
    const std::size_t starts = launcher.started().size();
    {
        msg::ScriptedMessages boxes;
        FlowCommands::menuKekaFutou(*comm, 2);
        EXPECT_EQ(StartFutouPlot(*comm, *index, root, FutouPlot::Profile, 1), 0);
        const std::string stopped = "ケース 1 の不等流計算が終了していません。Ruvane が途中で止まりました。"
                                    "止まった理由は simulate フォルダの Ruvane.log にあります。";
        EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{stopped, stopped}));
        EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).flow, Module3::RunMark::Stopped);
    }
    EXPECT_TRUE(listsShown.empty());
    EXPECT_EQ(launcher.started().size(), starts) << "no plot starts";
    // Every engine ended: the same files are the run's results.
    fs::remove(simulate + "/Ruvane.err");
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).flow, Module3::RunMark::Ended);
}

// A flow run that stopped, then another case's run, which removes the engines' files that
// told where: the case reopened still names its run as stopped, in its flow list and as the
// first case of a capacity run over several cases, until it runs again.
TEST_F(KadoCommTest, AStoppedFlowRunIsNamedAsStoppedAfterAnotherCaseRan)
{
    const auto startFlow = [&] {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
    };
    readAndSave(1);
    startFlow();
    for (const char* file : {"Selmar.log", "Ruvane.log", "Ruvane.err"})
        testsupport::WriteFile(simulateDir() + "/" + file, "");
    readAndSave(2);
    startFlow();
    openSavedCase(1);
    ASSERT_EQ(comm->gintFutoCaseNo, 0);

    const std::string stopped = "前回の計算で Ruvane が途中で止まりました。";
    msg::ScriptedMessages boxes;
    FlowCommands::menuKekaFutou(*comm, 2);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt.rfind("ケース 1 の不等流計算が終了していません。" + stopped, 0), 0u) << boxes.last().prompt;

    // Every list where the engineer picks a case marks the run as stopped, not as never run.
    {
        FormBkupSelFutouRules plots(*comm, *index, root);
        plots.FormInit();
        fdlgBkupSelRules picker(*index, root);
        ASSERT_TRUE(picker.Load());
        fdlgOpenBkupRules open(databases(), state, *doc);
        open.Fm5_GDisp();
        EXPECT_EQ(open.rows.at(0).at(0), "1");
        EXPECT_EQ(open.rows.at(0).at(8), "止");
        for (const std::vector<std::string>& lines : {plots.lines, picker.lines}) {
            ASSERT_FALSE(lines.empty());
            const std::string line = cp932::fromUtf8(lines[0]);
            EXPECT_EQ(line.substr(0, 4), "   1");
            EXPECT_EQ(line.substr(Module3::CaseListColumns[6].start, 3), cp932::fromUtf8("止 ")) << lines[0];
        }
    }
    RyukaCasePicker picker(*index, root);
    for (std::int16_t n = 1; n <= 3; ++n)
        picker.rows.push_back({n, SectionKind::Present, "case"});
    picker.selected.assign(3, true);
    EXPECT_EQ(picker.Ok([] { return std::string("t"); }, [](clsRyukaMulti&) { return std::int16_t(0); }),
              RyukaCasePicker::Outcome::Refused);
    EXPECT_NE(boxes.last().prompt.find(stopped), std::string::npos) << boxes.last().prompt;
    EXPECT_TRUE(listsShown.empty());

    // Its own run again, under way: the list names this run, no longer the one before.
    startFlow();
    FlowCommands::menuKekaFutou(*comm, 2);
    EXPECT_EQ(boxes.last().prompt.find(stopped), std::string::npos) << boxes.last().prompt;
}

// A case saved over under its number after its flow run ended: the save removed the run's
// results, and its lists say so, whether another case's batch ran before the save or after it.
TEST_F(KadoCommTest, TheFlowListOfACaseSavedOverAfterItsRunSaysTheSaveRemovedTheResults)
{
    installEngines();
    readAndSave(1);
    ASSERT_NO_FATAL_FAILURE(runFlow(1));
    const auto saveOver = [&] {
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        boxes.answer(msg::Yes);
        withSave([&](Form6Rules& save) {
            ASSERT_TRUE(save.Fm6_Disp());
            save.CaseNumberChanged(std::to_string(comm->gintCurCaseNo));
            ASSERT_EQ(save.Ok(), Form6Rules::Outcome::Saved) << boxes.last().prompt;
        });
        comm->CaseSave();
    };
    const auto startFlow = [&](std::int16_t caseNo) {
        openSavedCase(caseNo);
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
    };
    const std::string removed = "ケース 1 の不等流計算は終了しましたが、その後ケースが保存され、その保存で結果が削除されました。"
                                "不等流計算を実行し直してください。";
    const auto listSays = [&](const std::string& text) {
        msg::ScriptedMessages boxes;
        FlowCommands::menuKekaFutou(*comm, 2);
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{text});
        EXPECT_TRUE(listsShown.empty());
    };
    saveOver();
    ASSERT_FALSE(fs::exists(caseDir(1) + "/data7311.dat"));
    listSays(removed);
    // Another case's batch since: the case still says so, and marks no stop.
    readAndSave(2);
    startFlow(2);
    openSavedCase(1);
    listSays(removed);
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).flow, Module3::RunMark::None);
    // A record in the earlier versions' words, which blamed changed inputs, reads the same.
    testsupport::WriteFile(stoppedrun::Path(caseDir(1)), "不等流計算は終了しましたが、その後ケースが保存されて入力が変わったため、"
                                                         "その結果は削除されました。不等流計算を実行し直してください。");
    listSays(removed);
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).flow, Module3::RunMark::None);

    // Its run again, ended; another case's batch; then the save.
    startFlow(1);
    for (const char* file : {"data7311.dat", "data7312.dat", "data7313.dat"})
        testsupport::WriteFile(caseDir(1) + "/" + file, "levels\r\n");
    for (const char* file : {"Selmar.log", "Ruvane.log", "Pavlek.log"})
        testsupport::WriteFile(simulateDir() + "/" + file, "");
    startFlow(2);
    openSavedCase(1);
    ASSERT_TRUE(comm->FlowOutcome(1).ended);
    saveOver();
    listSays(removed);
    saveOver();
    listSays(removed);
}

// A flow run whose console the engineer closed, even after its last engine wrote whole results,
// is named as stopped so in its list and marked 止; once another case's run took the engines'
// files, the case reopened still says so.
TEST_F(KadoCommTest, AFlowRunWhoseConsoleWasClosedIsNamedSoEvenAfterAnotherCaseRan)
{
    const auto startFlow = [&] {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
    };
    readAndSave(1);
    startFlow();
    for (const char* file : {"data7311.dat", "data7312.dat", "data7313.dat"})
        testsupport::WriteFile(caseDir(1) + "/" + file, "levels\r\n");
    for (const char* file : {"Selmar.log", "Ruvane.log", "Pavlek.log"})
        testsupport::WriteFile(simulateDir() + "/" + file, "");
    ASSERT_EQ(runoutcome::RecordClosed(simulateDir(), "Flowbat.bat"), "");
    const std::string closed = "不等流計算は、終了する前にコンソールが閉じられたため中止されました。";
    {
        msg::ScriptedMessages boxes;
        FlowCommands::menuKekaFutou(*comm, 2);
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"ケース 1 の" + closed + "不等流計算を実行し直してください。"});
    }
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).flow, Module3::RunMark::Stopped);

    readAndSave(2);
    startFlow();
    EXPECT_FALSE(fs::exists(runoutcome::ClosedRecord(simulateDir(), runoutcome::Batch::Flow)));
    openSavedCase(1);
    msg::ScriptedMessages boxes;
    FlowCommands::menuKekaFutou(*comm, 2);
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"ケース 1 の不等流計算が終了していません。前回の計算は、終了する前に"
                                                        "コンソールが閉じられたため中止されました。不等流計算を実行し直してください。"});
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).flow, Module3::RunMark::Stopped);
    EXPECT_TRUE(listsShown.empty());
}

// The flow list of a run that ended, with the case register held by another program: the
// one box naming the file and its holder, and no list.
TEST_F(KadoCommTest, TheFlowListOnAHeldRegisterShowsOneBoxAndNoList)
{
    readAndSave(1);
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
    }
    for (const char* file : {"data7311.dat", "data7312.dat", "data7313.dat", "flow.dsk"})
        testsupport::WriteFile(caseDir(1) + "/" + file, "levels\r\n");
    for (const char* file : {"Selmar.log", "Ruvane.log", "Pavlek.log"})
        testsupport::WriteFile(simulateDir() + "/" + file, "");
    ASSERT_TRUE(comm->FlowOutcome(1).ended);
    // A read that waited again would otherwise hang the test for the whole limit.
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    for (int list : {2, 3}) {
        SCOPED_TRACE(list);
        msg::ScriptedMessages boxes;
        testsupport::OtherProgram other(testapp::HoldDatabase(index->path(), testapp::kHeldLocks[1]));
        const std::string holder = testapp::HolderNamed(other.pid());
        boxes.cancelWait();
        FlowCommands::menuKekaFutou(*comm, list);
        other.End();
        std::vector<std::string> told;
        for (const auto& shown : boxes.shown())
            if (!shown.isWait)
                told.push_back(shown.prompt);
        ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
        EXPECT_NE(told[0].find(holder), std::string::npos) << told[0];
        EXPECT_NE(told[0].find(index->path()), std::string::npos) << told[0];
        EXPECT_TRUE(listsShown.empty());
    }
}
