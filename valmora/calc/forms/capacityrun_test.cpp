#include "valmora/calc/forms/testing/kadocommtest.h"

#include "shared/common/runoutcome.h"
#include "platform/files/files.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/testing/otherprogram.h"
#include "platform/testing/synccalls.h"
#include "platform/text/cp932.h"
#include "platform/text/trim.h"
#include "valmora/calc/capacity/ryukalist.h"
#include "valmora/calc/controller/ryukacalc.h"
#include "valmora/calc/document/runoptions.h"
#include "valmora/calc/document/zvcommon.h"
#include "valmora/calc/forms/FormKekkaRyuka.h"
#include "valmora/calc/forms/flowcommands.h"
#include "valmora/calc/flow/stoppedrun.h"
#include "valmora/calc/forms/ryukacommands.h"
#include "valmora/calc/forms/ryukaforms.h"
#include "valmora/cases/forms/caselist.h"
#include "shared/testing/heldactions.h"
#include "shared/testing/screenshot.h"
#include "shared/common/apppaths.h"
#include "shared/common/numbers.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using kadocommtest::KadoCommTest;

namespace {

// Files of a folder whose names begin with the prefix.
std::vector<std::string> named(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind(prefix, 0) == 0)
            found.push_back(entry.path().filename().string());
    return found;
}

std::vector<std::string> fileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.size() - (!line.empty() && line.back() == '\r')));
    return lines;
}

// The flow capacity of the open case from the menu's point of view, then the batch run as
// the started window runs it with the real engines, and the list on its results.
TEST_F(KadoCommTest, FlowCapacityRunsEachSampleAndListsTheCapacities)
{
    installEngines();
    readAndSave(1);
    work->execute("UPDATE 支流条件流量配分テーブル SET 流量 = 100 WHERE rowid = (SELECT min(rowid) FROM 支流条件流量配分テーブル)");
    const std::string simulate = root + "/simulate", case1 = caseDir(1);
    // The case's own flow results first: the capacity run must leave them as they are.
    ASSERT_EQ(comm->FutouCalc(1, *comm->gclsDoc), 0);
    const std::string flow = "cd '" + simulate + "' && '" + mdlZvCommon::GetCmdShell() + "' /c Flowbat.bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(flow.c_str()), 0);
    // Every file of the case's flow run, the network's included.
    std::map<std::string, std::string> own;
    for (const char* file : {"data7311.dat", "data7312.dat", "data7313.dat", "riv.jkn", "flow.dsk", "pavlek.wrk", "oudan.wrk",
                             "selmar.wrk", "table.wrk"})
        own[file] = testapp::ReadFile(case1 + "/" + file);
    ASSERT_FALSE(own["data7311.dat"].empty());
    own["data721.dat"] = testapp::ReadFile(files::resolve(case1 + "/data721.dat"));
    // The case's files as they are spelt (the case save writes Data721.dat).
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(case1))
        names.push_back(entry.path().filename().string());
    ASSERT_NE(std::find(names.begin(), names.end(), "Data721.dat"), names.end());
    const std::string ownCheck = testapp::ReadFile(simulate + "/selmar.chk");

    // An earlier run's results go in one clean-up (after the samples' condition files): the
    // case folder synced once from their removal to the next file written.
    for (const char* earlier : {"hq.dsk", "ryuka.dat"})
        testsupport::WriteFile(case1 + "/" + earlier, "an earlier run\r\n");
    {
        msg::ScriptedMessages boxes;
        int cleanUpSyncs = 0;
        bool written = false;
        const testsupport::SyncCalls calls([&](const testsupport::SyncCall& call) {
            if (written || fs::exists(case1 + "/hq.dsk"))
                return;
            if (!fs::is_directory(call.path))
                written = true;
            else if (call.path == fs::canonical(case1).string())
                ++cleanUpSyncs;
        });
        ASSERT_TRUE(RyukaCommands::menuCalcRKUnit(*comm, [](clsDoc& doc) {
            doc.Result.RyukaUnitParam.HyokaTakasa = 0;
            return true;
        }));
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        EXPECT_EQ(cleanUpSyncs, 1);
        EXPECT_FALSE(fs::exists(case1 + "/hq.dsk"));
    }
    EXPECT_EQ(comm->gintRyukaCaseNo, 1);
    EXPECT_EQ(comm->Valid_RyukaCaseNo(), "");
    ASSERT_EQ(launcher.started().size(), 2u);
    const process::Command started = launcher.started()[1]; // a copy: the plot starts one more
    EXPECT_EQ(fs::path(started.program).filename(), "vcmd");
    EXPECT_EQ(started.arguments, (std::vector<std::string>{"/k", simulate + "/VistelM.bat"}));
    const auto inp = fileLines(simulate + "/VISTEL.INP");
    ASSERT_EQ(inp.size(), 14u);
    EXPECT_EQ(inp[1], "5");
    EXPECT_EQ(fileLines(case1 + "/hyouka"), std::vector<std::string>{"0"});
    const std::string bat = testapp::ReadFile(simulate + "/VistelM.bat");
    std::size_t runs = 0;
    for (std::size_t at = 0; (at = bat.find("call flowbat.bat\r\n", at)) != std::string::npos; ++at)
        ++runs;
    EXPECT_EQ(runs, 5u);
    // The first sample is 1.1 times the case: 100.0 becomes 110.000.
    const std::string firstSample = testapp::ReadFile(case1 + "/con00001");
    EXPECT_NE(firstSample.find("   110.000"), std::string::npos) << firstSample;
    EXPECT_NE(testapp::ReadFile(case1 + "/con00003").find("   100.000"), std::string::npos);

    const std::string run = "cd '" + simulate + "' && '" + started.program + "' /c VistelM.bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::string console = testapp::ReadFile(simulate + "/run.txt");
    EXPECT_NE(console.find("終了 流下能力計算"), std::string::npos) << console;
    for (const char* marker : {"selmar.err", "ruvane.err", "pavlek.err", "vistel.err"})
        EXPECT_FALSE(fs::exists(fs::path(simulate) / marker)) << marker;
    ASSERT_TRUE(fs::exists(case1 + "/ryuka.dat")) << console;
    ASSERT_TRUE(fs::exists(case1 + "/hq.dsk")) << console;
    // Every sample's flow run gave Vistel its levels: one report line per sample, then a
    // line holding a blank.
    const auto report = fileLines(case1 + "/ryuka.dat");
    ASSERT_GT(report.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_GT(report[i].size(), 1u) << i;
    EXPECT_EQ(report[5], " ");
    for (const auto& [file, bytes] : own)
        EXPECT_EQ(testapp::ReadFile(files::resolve(case1 + "/" + file)), bytes) << file << " is the case's own again";
    for (const std::string& name : names)
        EXPECT_TRUE(fs::exists(case1 + "/" + name)) << name << " keeps its name";
    EXPECT_EQ(testapp::ReadFile(simulate + "/selmar.chk"), ownCheck);
    EXPECT_EQ(console.find("見つかりません"), std::string::npos) << console;
    EXPECT_TRUE(named(case1, "con").empty());
    EXPECT_TRUE(named(case1, "data7311r").empty());
    EXPECT_TRUE(named(root + "/河道データ", "fto").empty());
    EXPECT_FALSE(fs::exists(ryuka::MarkerPath(root)));

    // The list of the last run: each section's capacity as the H-Q engine wrote it, not one
    // recomputed from the coefficients rounded for print.
    msg::ScriptedMessages boxes;
    KekkaRyukaList list(root, comm->RyukaDatOfLastRun());
    ASSERT_TRUE(list.Load(*runoutcome::Capacity(simulate, case1).ended));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    EXPECT_EQ(list.levelCaption, "堤防高－余裕高");
    ASSERT_EQ(list.rows.size() + 1, fileLines(case1 + "/data7311.dat").size());
    // The report's section lines, in the list's order (a tributary may repeat a distance).
    std::vector<std::array<std::string, 3>> written;
    for (const std::string& line : report) {
        const auto field = [&line](std::size_t at) { return text::Trim(line.substr(at, 10), text::SpacesAndTabs); };
        if (line.size() > 31 && numbers::IsNumeric(field(1)))
            written.push_back({field(1), field(11), field(21)});
    }
    ASSERT_EQ(written.size(), list.rows.size());
    int fitted = 0;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const KekkaRyukaList::Row& row = list.rows[i];
        EXPECT_EQ(row[RyukaCol::Km], written[i][0]);
        if (numbers::Val(row[RyukaCol::R]) > 900)
            continue;
        ++fitted;
        EXPECT_EQ(row[RyukaCol::CapL], written[i][1]) << row[RyukaCol::Km];
        EXPECT_EQ(row[RyukaCol::CapR], written[i][2]) << row[RyukaCol::Km];
    }
    EXPECT_GT(fitted, 0);

    // The menu's list of the last run shows the same rows.
    RyukaCommands commands;
    ASSERT_TRUE(commands.Run("menuKekaRyuka", *comm, nullptr, *index, root, [](std::int16_t&) { return false; }));
    ASSERT_TRUE(commands.List());
    EXPECT_EQ(commands.List()->List.rows, list.rows);

    // 流下能力図: the list's capacities into hq2.dsk, then Ryuka and the viewer through
    // the plot batch.
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    commands.List()->Command1->click();
    // The only box: a fresh data root has no print area of the plot yet.
    for (const auto& prompt : boxes.prompts())
        EXPECT_NE(prompt.find("prnarea3.dat"), std::string::npos) << prompt;
    ASSERT_EQ(launcher.started().size(), 3u);
    const process::Command& plot = launcher.started()[2];
    ASSERT_EQ(plot.arguments.size(), 3u);
    EXPECT_EQ(fs::path(plot.arguments[1]).filename(), "ryuka.bat");
    EXPECT_EQ(plot.arguments[2], case1 + "/fig3.plt");
    const auto ryukaInp = fileLines(simulate + "/RYUKA.INP");
    ASSERT_GE(ryukaInp.size(), 3u);
    EXPECT_EQ(ryukaInp[0], cp932::fromUtf8(case1 + "/hq2.dsk"));
    EXPECT_EQ(fileLines(case1 + "/hq2.dsk").size(), fileLines(case1 + "/hq.dsk").size());
    fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / "ryuka", fs::path(root) / "Bin/ryuka");
    const fs::path viewer = fs::path(root) / "Bin/quillet";
    testsupport::WriteFile(viewer, "#!/bin/sh\nprintf '%s\\n' \"$@\" > viewer.txt\n");
    fs::permissions(viewer, fs::perms::owner_all);
    const std::string plotRun = "cd '" + simulate + "' && '" + started.program + "' /c ryuka.bat '" + case1 +
                                "/fig3.plt' < /dev/null > plot.txt 2>&1";
    ASSERT_EQ(std::system(plotRun.c_str()), 0);
    EXPECT_GT(fs::file_size(case1 + "/fig3.plt"), 0u) << testapp::ReadFile(simulate + "/plot.txt");
    EXPECT_EQ(testapp::ReadFile(simulate + "/viewer.txt"), "1\n" + case1 + "/fig3.plt\n");
}

TEST_F(KadoCommTest, FlowCapacityListCommandsSayWhatIsMissing)
{
    readAndSave(1);
    RyukaCommands commands;
    msg::ScriptedMessages boxes;
    const auto picked = [](std::int16_t& caseNo) { return caseNo = 1, true; };
    EXPECT_TRUE(commands.Run("menuKekaRyuka", *comm, nullptr, *index, root, picked));
    EXPECT_TRUE(commands.Run("mnuRyukaList", *comm, nullptr, *index, root, picked));
    EXPECT_TRUE(commands.Run("menuZumenRyuka", *comm, nullptr, *index, root, picked));
    EXPECT_FALSE(commands.Run("menuCalcFlow", *comm, nullptr, *index, root, picked));
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"流下能力計算を行っていません。",
                                                         "ファイル " + caseDir(1) + "/ryuka.dat がありません。",
                                                         "流下能力計算を行っていません。"}));
    EXPECT_FALSE(commands.List());
}

// The run makes its own flow runs: a saved case without a flow run of its own runs to its end
// and its plot starts, while its list, which takes its levels from the case's flow run, keeps
// its refusal naming that run.
TEST_F(KadoCommTest, ACapacityRunAndItsPlotGoAheadWithoutTheCasesFlowRun)
{
    installEngines();
    readAndSave(1);
    {
        msg::ScriptedMessages boxes;
        bool asked = false;
        EXPECT_TRUE(RyukaCommands::menuCalcRKUnit(*comm, [&](clsDoc&) { return asked = true; }));
        EXPECT_TRUE(asked);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    }
    ASSERT_EQ(launcher.started().size(), 1u);
    const std::string simulate = root + "/simulate";
    const std::string run = "cd '" + simulate + "' && '" + launcher.started().back().program +
                            "' /c VistelM.bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0) << testapp::ReadFile(simulate + "/run.txt");
    ASSERT_TRUE(fs::exists(caseDir(1) + "/hq.dsk")) << testapp::ReadFile(simulate + "/run.txt");
    EXPECT_FALSE(fs::exists(runoutcome::Data7311Dat(caseDir(1)))) << "the case still has no flow run of its own";

    RyukaCommands commands;
    {
        msg::ScriptedMessages boxes;
        EXPECT_NE(commands.PlotCase(*comm, *index, root, 1, caseDir(1) + "/hq.dsk"), 0);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    }
    ASSERT_EQ(launcher.started().size(), 2u);
    EXPECT_EQ(launcher.started().back().arguments.at(1), simulate + "/ryuka.bat");
    // The list of the last run says what the result menu's list of the case says, in this
    // session and once the case was opened again (as after a restart), where no run was since.
    const auto listSays = [&](const char* said) {
        for (const bool reopened : {false, true}) {
            SCOPED_TRACE(reopened);
            if (reopened)
                openSavedCase(1);
            std::vector<std::string> prompts;
            for (const char* item : {"menuKekaRyuka", "mnuRyukaList"}) {
                msg::ScriptedMessages boxes;
                EXPECT_TRUE(commands.Run(item, *comm, nullptr, *index, root, [](std::int16_t& n) { return n = 1, true; }));
                EXPECT_TRUE(!commands.List() || !commands.List()->isVisible());
                ASSERT_EQ(boxes.shown().size(), 1u) << item;
                EXPECT_NE(boxes.last().prompt.find(said), std::string::npos) << boxes.last().prompt;
                prompts.push_back(boxes.last().prompt);
            }
            EXPECT_EQ(prompts[0], prompts[1]);
        }
    };
    listSays("ケース 1 の不等流計算の結果がありません。");
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(commands.Run("menuZumenRyuka", *comm, nullptr, *index, root, {}));
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        EXPECT_EQ(launcher.started().size(), 3u) << "the reopened case's plot";
    }

    // The case lists mark the capacity run ended, beside no flow run; stopped once the case's
    // flow run stopped, as its list then says; ended again with the flow run ended.
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).capacity, Module3::RunMark::Ended);
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
    }
    ASSERT_TRUE(fs::exists(caseDir(1) + "/hq.dsk")) << "the flow run leaves the capacity results";
    for (const char* file : {"Selmar.log", "Selmar.err"})
        testsupport::WriteFile(simulateDir() + "/" + file, "");
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).flow, Module3::RunMark::Stopped);
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).capacity, Module3::RunMark::Stopped);
    listSays("Selmar が途中で止まりました");
    fs::remove(simulateDir() + "/Selmar.err");
    for (const char* file : {"Ruvane.log", "Pavlek.log"})
        testsupport::WriteFile(simulateDir() + "/" + file, "");
    testsupport::WriteFile(runoutcome::Data7311Dat(caseDir(1)), "levels\r\n");
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).flow, Module3::RunMark::Ended);
    EXPECT_EQ(stoppedrun::CaseRuns(caseDir(1)).capacity, Module3::RunMark::Ended);
}

// A capacity run removes the case's earlier capacity results before its batch starts: until
// the batch has written its own, the list of the last run says it has not ended.
TEST_F(KadoCommTest, TheCapacityListOfARunThatHasNotEndedSaysSo)
{
    readAndSave(1);
    for (const char* file : {"ryuka.dat", "hq.dsk"})
        testsupport::WriteFile(caseDir(1) + "/" + file, std::string("an earlier run's ") + file);
    msg::ScriptedMessages boxes;
    ASSERT_EQ(comm->RyukaCalcUnit(*comm->gclsDoc, 1), 0) << boxes.last().prompt;
    for (const char* file : {"ryuka.dat", "hq.dsk"})
        EXPECT_FALSE(fs::exists(caseDir(1) + "/" + file)) << file;
    RyukaCommands commands;
    EXPECT_TRUE(commands.Run("menuKekaRyuka", *comm, nullptr, *index, root, [](std::int16_t&) { return false; }));
    EXPECT_FALSE(commands.List());
    EXPECT_EQ(boxes.last().prompt, "ケース 1 の流下能力計算が終了していません。計算が途中で止まったか、まだ実行中です。"
                                   "コンソールの表示を確認してください。");
    // The batch over (its marker gone) and still no results: the case's save removed them.
    fs::remove(ryuka::MarkerPath(root));
    EXPECT_TRUE(commands.Run("menuKekaRyuka", *comm, nullptr, *index, root, [](std::int16_t&) { return false; }));
    EXPECT_FALSE(commands.List());
    EXPECT_EQ(boxes.last().prompt, "ケース 1 の流下能力計算は終了しましたが、その後ケースが保存され、"
                                   "その保存で結果が削除されました。流下能力計算を実行し直してください。");
}

// Either list of the multiple-case picker (one shows at a time) stands under the case lists'
// headings, each heading over its column.
TEST_F(KadoCommTest, TheMultipleCasePickersListsStandUnderTheCaseListHeadings)
{
    readAndSave(1);
    FormBkupSelRyuka picker(*index, root, *comm);
    picker.FormInit();
    for (int mode : {0, 1}) {
        picker.FormSetOperation(mode);
        picker.show();
        QApplication::processEvents();
        QListWidget& list = *(mode == 1 ? picker.List2 : picker.List1);
        ASSERT_TRUE(list.isVisible()) << mode;
        ASSERT_EQ(list.count(), 1);
        const auto* box = dynamic_cast<const CaseListBox*>(list.parentWidget());
        ASSERT_TRUE(box) << mode;
        const auto created = std::find_if(box->headings.begin(), box->headings.end(),
                                          [](const QLabel* l) { return l->text() == "作成日付"; });
        ASSERT_NE(created, box->headings.end());
        // The date begins after the case number's six half-width letters.
        const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
        const int dateX = list.viewport()->mapTo(&picker, list.visualItemRect(list.item(0)).topLeft()).x() + margin +
                          QFontMetrics(list.font()).horizontalAdvance(list.item(0)->text().left(6));
        EXPECT_EQ((*created)->mapTo(&picker, QPoint(0, 0)).x(), dateX) << mode;
        testapp::Screenshot(picker, mode == 1 ? "capacity_case_picker_single.png" : "capacity_case_picker.png");
    }
    // The space bar toggles the case the cursor is on, as a click does.
    picker.FormSetOperation(0);
    picker.List1->setFocus();
    for (const bool chosen : {true, false}) {
        if (chosen)
            QTest::keyClick(picker.List1, Qt::Key_Down);
        QTest::keyClick(picker.List1, Qt::Key_Space);
        EXPECT_EQ(picker.Picker.selected.at(0), chosen);
        EXPECT_EQ(picker.List1->item(0)->font().bold(), chosen);
    }
}

TEST_F(KadoCommTest, MoreThanTenSamplesOrCasesAreRefusedBeforeAnythingIsWritten)
{
    readAndSave(2);
    const auto before = tree(root);
    comm->RR().CaseNumUpper = 9; // 9 + 1 + 2 samples
    {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(comm->RyukaCalcUnit(*comm->gclsDoc, 2), 1);
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"流下能力計算の流量ケース数は 10 以下にしてください。"});
    }
    clsRyukaMulti set(root);
    for (std::int16_t n = 1; n <= 11; ++n)
        set.AddCase(n);
    set.gstrDir = root + "/河道データ/rm00001";
    {
        msg::ScriptedMessages boxes;
        EXPECT_EQ(comm->RyukaCalcMulti(set), 1);
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"流下能力計算のケース数は 10 以下にしてください。"});
    }
    RyukaCasePicker picker(*index, root);
    for (std::int16_t n = 1; n <= 11; ++n)
        picker.rows.push_back({n, SectionKind::Planned, "case"});
    picker.selected.assign(11, true);
    {
        msg::ScriptedMessages boxes;
        bool asked = false;
        EXPECT_EQ(picker.Ok([&] { return asked = true, std::string("t"); }, [](clsRyukaMulti&) { return std::int16_t(0); }),
                  RyukaCasePicker::Outcome::Refused);
        EXPECT_FALSE(asked);
        EXPECT_EQ(boxes.last().prompt, "10 ケース以下で選択してください。");
    }
    EXPECT_TRUE(launcher.started().empty());
    comm->RR().CaseNumUpper = 2;
    EXPECT_EQ(tree(root), before);

    // A present case clicked while planned ones are selected stays unselected.
    picker.rows = {{1, SectionKind::Planned, "a"}, {2, SectionKind::Present, "b"}, {3, SectionKind::Planned, "c"}};
    picker.selected.assign(3, false);
    for (int line : {0, 1, 2})
        picker.Click(line);
    EXPECT_EQ(picker.selected, (std::vector<bool>{true, false, true}));
}

// A discharge every box takes (0.12 m3/s) is one the flow engine cannot compute in the lowest
// sample (× 0.8): the run is refused before anything is written, naming river, sample and value.
TEST_F(KadoCommTest, ASampleDischargeTheFlowCannotComputeRefusesTheRunBeforeItStarts)
{
    readAndSave(1);
    work->execute("UPDATE 支流条件流量配分テーブル SET 流量 = 0.12 WHERE rowid = (SELECT MIN(rowid) FROM 支流条件流量配分テーブル)");
    const std::string river = work->scalar("SELECT 支流名 FROM 支流条件流量配分テーブル ORDER BY rowid").toString();
    const auto before = tree(root);
    msg::ScriptedMessages boxes;
    EXPECT_EQ(comm->RyukaCalcUnit(*comm->gclsDoc, 1), 1);
    ASSERT_EQ(boxes.prompts().size(), 1u);
    const std::string& said = boxes.last().prompt;
    for (const std::string& part : std::vector<std::string>{"サンプル 5 (流量 × 0.8)", "河川 " + river + " ",
                                                            "流量 0.120 m3/s が 0.096 m3/s", "0.1 m3/s 未満", "中止"})
        EXPECT_NE(said.find(part), std::string::npos) << part << " in " << said;
    EXPECT_TRUE(launcher.started().empty());
    EXPECT_EQ(tree(root), before);
}

// A run whose clean-up cannot remove an earlier result does not start: the box names the
// file and the cause, and nothing of the run is left.
TEST_F(KadoCommTest, ACapacityRunThatCannotRemoveAnEarlierResultDoesNotStart)
{
    readAndSave(1);
    testsupport::WriteFile(runoutcome::Data7311Dat(caseDir(1)), "the flow run's levels\r\n");
    for (const char* file : {"ryuka.dat", "hq.dsk"})
        testsupport::WriteFile(caseDir(1) + "/" + file, std::string("an earlier run's ") + file);
    for (const std::string& stays : {caseDir(1) + "/hq.dsk", caseDir(1) + "/ryuka.dat", root + "/simulate/Vistel.err"}) {
        SCOPED_TRACE(stays);
        testsupport::WriteFile(root + "/simulate/Vistel.err", "");
        files::observeChanges({[&](const files::ChangeEvent& e) { return e.path == stays ? EACCES : 0; }, {}});
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(RyukaCommands::menuCalcRKUnit(*comm, [](clsDoc&) { return true; }));
        files::observeChanges({});
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_NE(boxes.shown()[0].prompt.find("前回の計算のファイル '" + stays + "' を削除できません。このフォルダーに書き込む"
                                               "権限がありません。"),
                  std::string::npos)
            << boxes.shown()[0].prompt;
        EXPECT_TRUE(launcher.started().empty());
        EXPECT_TRUE(named(caseDir(1), "con").empty());
        EXPECT_TRUE(named(root + "/河道データ", "fto").empty());
        EXPECT_FALSE(fs::exists(ryuka::MarkerPath(root)));
        EXPECT_EQ(comm->gintRyukaCaseNo, 0);
    }
}

// A set whose case lines cannot all be read: the one box, and no memo short of a case.
TEST_F(KadoCommTest, ASetsMemoStopsAtTheFirstCaseItCannotRead)
{
    readAndSave(1);
    clsRyukaMulti set(root);
    for (std::int16_t n : {1, 7, 8})
        set.AddCase(n);
    msg::ScriptedMessages boxes;
    EXPECT_EQ(set.Memo(*index), std::nullopt);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// A sample's condition file that cannot be written stops the run with the one box naming
// what is missing.
TEST_F(KadoCommTest, AFailedConditionFileStopsTheRunAndLeavesNoSamples)
{
    const struct {
        const char* missing;
        std::string statement;
        const char* named;
    } cases[] = {
        {"a river's distribution", "DELETE FROM 支流条件流量配分テーブル WHERE 支流名 = '" + fixture::kTributary + "'",
         "の流量配分データがありません"},
        {"every river's conditions", "DELETE FROM 支流条件テーブル", "支流条件データがありません"},
    };
    std::int16_t n = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        readAndSave(n);
        testsupport::WriteFile(runoutcome::Data7311Dat(caseDir(n)), "the flow run's levels\r\n");
        work->execute(c.statement);
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(RyukaCommands::menuCalcRKUnit(*comm, [](clsDoc&) { return true; }));
        ASSERT_EQ(boxes.shown().size(), 1u) << testing::PrintToString(boxes.prompts());
        EXPECT_NE(boxes.last().prompt.find(c.named), std::string::npos) << boxes.last().prompt;
        EXPECT_TRUE(launcher.started().empty());
        EXPECT_TRUE(named(caseDir(n), "con").empty());
        EXPECT_TRUE(named(root + "/河道データ", "fto").empty());
        EXPECT_FALSE(fs::exists(ryuka::MarkerPath(root)));
        EXPECT_EQ(comm->gintRyukaCaseNo, 0);
        ++n;
    }
}

// Both runs with the case register held by another program: the run is refused with the one
// box naming the file and its holder before it asks its options, removes, writes or starts
// anything.
TEST_F(KadoCommTest, ARunWhoseCaseRowCannotBeReadStartsNothing)
{
    readAndSave(1);
    testsupport::WriteFile(runoutcome::Data7311Dat(caseDir(1)), "the flow run's levels\r\n");
    // A read that waited again would otherwise hang the test for the whole limit.
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    bool asked = false;
    const struct {
        const char* run;
        std::function<bool()> start;
    } runs[] = {
        {"flow",
         [&] {
             return FlowCommands::menuCalcFlow(*comm, [&](clsDoc& doc) {
                 asked = true;
                 FutouParamDialog options(doc.Result, false);
                 options.Ok();
                 return true;
             });
         }},
        {"capacity",
         [&] {
             return RyukaCommands::menuCalcRKUnit(*comm, [&](clsDoc& doc) {
                 asked = true;
                 RyukaUnitParamDialog options(doc.Result, false);
                 options.Ok();
                 return true;
             });
         }},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.run);
        const auto caseFiles = tree(caseDir(1));
        const auto simulateFiles = tree(root + "/simulate");
        msg::ScriptedMessages boxes;
        testsupport::OtherProgram other(testapp::HoldDatabase(index->path(), testapp::kHeldLocks[1]));
        const std::string holder = testapp::HolderNamed(other.pid());
        boxes.cancelWait();
        EXPECT_FALSE(r.start());
        other.End();
        ASSERT_GE(boxes.shown().size(), 2u);
        EXPECT_TRUE(boxes.shown()[0].isWait);
        const auto naming = std::count_if(boxes.shown().begin(), boxes.shown().end(), [&](const auto& shown) {
            return !shown.isWait && shown.prompt.find(holder) != std::string::npos &&
                   shown.prompt.find(index->path()) != std::string::npos;
        });
        const auto waits = std::count_if(boxes.shown().begin(), boxes.shown().end(), [](const auto& shown) { return shown.isWait; });
        EXPECT_EQ(naming, 1) << testing::PrintToString(boxes.prompts());
        EXPECT_EQ(waits, 1);
        EXPECT_FALSE(asked);
        EXPECT_TRUE(launcher.started().empty());
        EXPECT_EQ(tree(caseDir(1)), caseFiles);
        EXPECT_EQ(tree(root + "/simulate"), simulateFiles);
    }
    EXPECT_EQ(comm->gintFutoCaseNo, 0);
    EXPECT_EQ(comm->gintRyukaCaseNo, 0);
}

// A batch killed while a sample runs: no run starts while it still runs, and the next run
// puts the case's own files back before it writes anything.
TEST_F(KadoCommTest, KillingTheBatchMidwayRestoresTheCaseFirst)
{
    readAndSave(1);
    const std::string case1 = caseDir(1), simulate = root + "/simulate";
    for (const char* file : {"data7311.dat", "riv.jkn", "flow.dsk"})
        testsupport::WriteFile(case1 + "/" + file, std::string("own ") + file);
    const fs::path selmar = fs::path(root) / "Bin/selmar";
    testsupport::WriteFile(selmar, "#!/bin/sh\necho started > selmar.started\nexec sleep 60\n");
    fs::permissions(selmar, fs::perms::owner_all);
    msg::ScriptedMessages boxes;
    ASSERT_EQ(comm->RyukaCalcUnit(*comm->gclsDoc, 1), 0);

    const std::string start = "cd '" + simulate + "' || exit 1; setsid '" + mdlZvCommon::GetCmdShell() +
                              "' /c VistelM.bat < /dev/null > run.txt 2>&1 & echo $! > batch.pid";
    ASSERT_EQ(std::system(start.c_str()), 0);
    for (int i = 0; i < 1200 && !fs::exists(simulate + "/selmar.started"); ++i)
        ::usleep(50000);
    ASSERT_TRUE(fs::exists(simulate + "/selmar.started")) << testapp::ReadFile(simulate + "/run.txt");
    EXPECT_FALSE(fs::exists(case1 + "/data7311.dat")) << "set aside while the samples run";

    EXPECT_EQ(comm->RyukaCalcUnit(*comm->gclsDoc, 1), 1);
    EXPECT_EQ(boxes.last().prompt, "流下能力計算が実行中です。終了してから実行してください。");
    EXPECT_TRUE(fs::exists(case1 + "/data7311r.dat"));

    const int pid = std::stoi(testapp::ReadFile(simulate + "/batch.pid"));
    ::kill(-pid, SIGKILL);
    for (int i = 0; i < 1200 && ryuka::BatchRunning(simulate + "/VistelM.bat"); ++i)
        ::usleep(50000);
    fs::remove(selmar);
    ASSERT_EQ(comm->RyukaCalcUnit(*comm->gclsDoc, 1), 0);
    for (const char* file : {"data7311.dat", "riv.jkn", "flow.dsk"})
        EXPECT_EQ(testapp::ReadFile(case1 + "/" + file), std::string("own ") + file);
    EXPECT_TRUE(named(case1, "data7311r").empty());
    // The new run's samples only.
    EXPECT_EQ(named(case1, "con").size(), 5u);
    EXPECT_EQ(launcher.started().size(), 2u);
}

// Sample folders an earlier batch left go when the program starts, as at a case open.
TEST_F(KadoCommTest, TheStartRemovesSampleFoldersABatchLeft)
{
    const std::string left = root + "/河道データ/fto00007";
    testsupport::WriteFile(left + "/data7311.dat", "a sample's result");
    comm.reset();
    comm = std::make_unique<clsKadoComm>(*this);
    EXPECT_FALSE(fs::exists(left));
}

TEST_F(KadoCommTest, OpeningACasePutsBackWhatACutOffBatchSetAside)
{
    readAndSave(1);
    const std::string case1 = caseDir(1);
    ryuka::WriteMarker(root, case1, {});
    testsupport::WriteFile(case1 + "/data7311r.dat", "own");
    testsupport::WriteFile(case1 + "/data7311.dat", "a sample's");
    openSavedCase(1);
    EXPECT_EQ(testapp::ReadFile(case1 + "/data7311.dat"), "own");
    EXPECT_FALSE(fs::exists(case1 + "/data7311r.dat"));
    EXPECT_FALSE(fs::exists(ryuka::MarkerPath(root)));
}

// A case's flow results as the H-Q run reads them: data7311.dat with a distance (columns
// 5-14), a level (columns 95-104) and a discharge (columns 105-114) per section, and riv.jkn
// naming the rivers: 青葉川 at 0.000 and 0.200, 白沢川 at 0.100.
void WriteFlowResults(const std::string& root, std::int16_t caseNo, const std::array<float, 3>& discharges,
                      const std::array<float, 3>& levels)
{
    const float km[3] = {0.0f, 0.2f, 0.1f};
    std::string text = "title\r\n";
    for (std::size_t j = 0; j < 3; ++j) {
        char line[16];
        std::snprintf(line, sizeof line, "%4d%10.3f", 1, km[j]);
        text += line;
        for (int field = 3; field <= 15; ++field) { // the level in field 11, the discharge in 12
            std::snprintf(line, sizeof line, "%10.3f",
                          field == 11 ? levels[j] : field == 12 ? discharges[j] : 20.0f);
            text += line;
        }
        text += "\r\n";
    }
    testsupport::WriteFile(runoutcome::Data7311Dat(apppaths::GetCaseDir(root, caseNo)), text);
    const auto river = [](const std::string& name, int first, int last) {
        char numbers[16];
        std::snprintf(numbers, sizeof numbers, "%5d%5d", first, last);
        return cp932::padRight(name, 19) + numbers + "\r\n";
    };
    testsupport::WriteFile(apppaths::GetCaseDir(root, caseNo) + "/riv.jkn",
                           cp932::fromUtf8("    3    2\r\n" + river("青葉川", 1, 2) + river("白沢川", 3, 3)));
}

// Flow results of cases 3, 5 and 7 that give no section a curve: one discharge in every case
// on 青葉川, and one level on 白沢川.
void WriteFlowResultsWithoutACurve(const std::string& root)
{
    WriteFlowResults(root, 3, {1000, 900, 300}, {12.0f, 13.0f, 14.0f});
    WriteFlowResults(root, 5, {1000, 900, 300}, {12.5f, 13.5f, 14.0f});
    WriteFlowResults(root, 7, {1000, 900, 300}, {13.0f, 14.0f, 14.0f});
}

// Runs a set's H-Q batch as the started window runs it, then loads the list of its results.
void RunSetBatch(const std::string& root, const std::string& program, const std::string& set, KekkaRyukaList& list)
{
    const std::string run = "cd '" + root + "/simulate' && '" + program + "' /c vistel.bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    ASSERT_TRUE(fs::exists(set + "/ryuka.dat")) << testapp::ReadFile(root + "/simulate/run.txt");
    ASSERT_TRUE(list.Load(*runoutcome::Capacity(root + "/simulate", set).ended));
}

TEST_F(KadoCommTest, ThreeSavedCasesMakeOneSetAndOneHqRun)
{
    installEngines();
    for (std::int16_t n : {3, 5, 7})
        readAndSave(n);
    WriteFlowResultsWithoutACurve(root);
    RyukaCasePicker picker(*index, root);
    picker.FormInit();
    ASSERT_EQ(picker.rows.size(), 3u);
    msg::ScriptedMessages boxes;
    picker.Click(0);
    picker.Click(1);
    EXPECT_EQ(picker.Ok([] { return std::string("x"); }, [](clsRyukaMulti&) { return std::int16_t(0); }),
              RyukaCasePicker::Outcome::Refused);
    EXPECT_EQ(boxes.last().prompt, "3 ケース以上選択してください。");
    picker.Click(2);
    picker.hyouka = 2;
    fs::remove(runoutcome::Data7311Dat(apppaths::GetCaseDir(root, 5)));
    EXPECT_EQ(picker.Ok([] { return std::string("x"); }, [](clsRyukaMulti&) { return std::int16_t(0); }),
              RyukaCasePicker::Outcome::Refused);
    EXPECT_EQ(boxes.last().prompt, "ケース 5 に対応する不等流計算結果ファイルが存在しません。");
    // Cases that differ on the main river only: 白沢川 carries 300 in each, its level raised
    // by the main river's. The run starts; only 白沢川 is left without a curve.
    WriteFlowResults(root, 5, {1200, 1100, 300}, {12.5f, 13.5f, 14.2f});
    WriteFlowResults(root, 7, {1400, 1300, 300}, {13.0f, 14.0f, 14.4f});
    EXPECT_TRUE(launcher.started().empty());
    EXPECT_FALSE(fs::exists(root + "/河道データ/rm00001"));
    const std::size_t shownBefore = boxes.shown().size();
    boxes.type("a\"b").type("比較");
    ASSERT_EQ(picker.Ok([] { return msg::inputBox("タイトルを入力してください。"); },
                        [&](clsRyukaMulti& set) { return comm->RyukaCalcMulti(set); }),
              RyukaCasePicker::Outcome::Started);
    EXPECT_EQ(boxes.prompts()[shownBefore + 1], "タイトルに \" は使用できません。");
    const std::string set = root + "/河道データ/rm00001";
    const auto rm = fileLines(set + "/rm");
    ASSERT_EQ(rm.size(), 9u);
    EXPECT_EQ(std::vector<std::string>(rm.begin(), rm.begin() + 4), (std::vector<std::string>{"3", "3", "5", "7"}));
    EXPECT_EQ(rm[4], "\"" + cp932::fromUtf8("比較") + "\"");
    EXPECT_EQ(rm[5], "1") << "present sections";
    EXPECT_EQ(rm[6], "2");
    EXPECT_FLOAT_EQ(float(numbers::Val(rm[7])), *comm->Dist(*index, 7, true));
    const auto inp = fileLines(root + "/simulate/VISTEL.INP");
    ASSERT_EQ(inp.size(), 10u);
    EXPECT_EQ(inp[2], cp932::fromUtf8(caseDir(3) + "/data7311.dat"));
    EXPECT_EQ(inp[5], cp932::fromUtf8(caseDir(5) + "/riv.jkn"));
    EXPECT_EQ(inp[6], cp932::fromUtf8(caseDir(7) + "/data7311.dat"));
    EXPECT_EQ(inp[9], cp932::fromUtf8(set + "/ryuka.dat"));
    EXPECT_EQ(fileLines(set + "/hyouka"), std::vector<std::string>{"2"});
    ASSERT_EQ(launcher.started().size(), 1u);
    EXPECT_EQ(launcher.started()[0].arguments, (std::vector<std::string>{"/k", root + "/simulate/vistel.bat"}));
    EXPECT_EQ(comm->gintRyukaCaseNo, -1);
    EXPECT_EQ(comm->RyukaDatOfLastRun(), set + "/ryuka.dat");

    // The H-Q run as the started window runs it, and the list on its results.
    KekkaRyukaList list(root, set + "/ryuka.dat");
    ASSERT_NO_FATAL_FAILURE(RunSetBatch(root, launcher.started()[0].program, set, list));
    EXPECT_EQ(list.Caption(), "流下能力計算結果リスト (複数ケース「比較」: ケース 3, 5, 7)");
    ASSERT_EQ(list.rows.size(), 3u);
    for (std::size_t main : {0u, 1u}) {
        EXPECT_LT(numbers::Val(list.rows[main][RyukaCol::R]), 900) << main;
        EXPECT_GT(numbers::Val(list.rows[main][RyukaCol::CapL]), 0) << main;
        EXPECT_EQ(list.rows[main][RyukaCol::Note], "") << main;
    }
    EXPECT_EQ(list.rows[2][RyukaCol::R], "999.000");
    EXPECT_EQ(list.rows[2][RyukaCol::CapL], "-999.");
    // The tributary's discharge is the same in the three cases: the list says so.
    EXPECT_EQ(list.rows[2][RyukaCol::Note], "H-Q 曲線なし（どのケースでも流量が同じ）");
}

// Cases that give no section a curve (one discharge in every case on 青葉川, one level on
// 白沢川) still make a set: its list shows every section at -999 with its reason, as it shows
// the sections without a curve of a set where others fit.
TEST_F(KadoCommTest, ASetWhereNoSectionFitsListsEverySectionWithItsReason)
{
    installEngines();
    for (std::int16_t n : {3, 5, 7})
        readAndSave(n);
    WriteFlowResultsWithoutACurve(root);
    RyukaCasePicker picker(*index, root);
    picker.FormInit();
    for (int row = 0; row < 3; ++row)
        picker.Click(row);
    msg::ScriptedMessages boxes;
    ASSERT_EQ(picker.Ok([] { return std::string("なし"); }, [&](clsRyukaMulti& set) { return comm->RyukaCalcMulti(set); }),
              RyukaCasePicker::Outcome::Started)
        << (boxes.shown().empty() ? "" : boxes.last().prompt);
    const std::string set = root + "/河道データ/rm00001";
    ASSERT_EQ(launcher.started().size(), 1u);
    KekkaRyukaList list(root, set + "/ryuka.dat");
    ASSERT_NO_FATAL_FAILURE(RunSetBatch(root, launcher.started()[0].program, set, list));
    ASSERT_EQ(list.rows.size(), 3u);
    const char* const notes[] = {"H-Q 曲線なし（どのケースでも流量が同じ）", "H-Q 曲線なし（どのケースでも流量が同じ）",
                                 "H-Q 曲線なし（水位の差が 0.01 m 未満）"};
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(list.rows[row][RyukaCol::CapL], "-999.") << row;
        EXPECT_EQ(list.rows[row][RyukaCol::Note], notes[row]) << row;
    }
}

} // namespace

// A set's run takes the list's levels from its first case's flow run and fits every case's:
// one that stopped refuses the run before its title is asked, naming the case.
TEST_F(KadoCommTest, ASetWhoseFlowRunStoppedDoesNotStart)
{
    for (std::int16_t n : {3, 5, 7})
        readAndSave(n);
    WriteFlowResults(root, 3, {1200, 900, 300}, {12.0f, 13.0f, 14.0f});
    WriteFlowResults(root, 5, {1200, 1100, 300}, {12.5f, 13.5f, 14.2f});
    WriteFlowResults(root, 7, {1400, 1300, 300}, {13.0f, 14.0f, 14.4f});
    RyukaCasePicker picker(*index, root);
    picker.FormInit();
    for (int row = 0; row < 3; ++row)
        picker.Click(row);
    const std::string simulate = root + "/simulate";
    const std::string stopped = "不等流計算が終了していません。Ruvane が途中で止まりました。止まった理由は simulate "
                                "フォルダの Ruvane.log にあります。";
    const std::pair<std::int16_t, std::string> cases[] = {
        {3, "流下能力計算を開始しません。流下能力計算結果リストの計算水位は、ケース 3 の不等流計算の結果から求めます。"
            "ケース 3 の" + stopped},
        {5, "流下能力計算を開始しません。ケース 5 の" + stopped},
    };
    for (const auto& [caseNo, refusal] : cases) {
        fs::create_directories(simulate);
        testsupport::WriteFile(simulate + "/SELMAR.INP", cp932::fromUtf8(caseDir(caseNo) + "/data721.dat\r\n"));
        for (const char* file : {"Selmar.log", "Ruvane.log", "Ruvane.err"})
            testsupport::WriteFile(simulate + "/" + file, "");
        msg::ScriptedMessages boxes;
        bool asked = false, started = false;
        EXPECT_EQ(picker.Ok([&] { return asked = true, std::string("t"); },
                            [&](clsRyukaMulti&) { return started = true, std::int16_t(0); }),
                  RyukaCasePicker::Outcome::Refused);
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{refusal}) << caseNo;
        EXPECT_FALSE(asked || started) << caseNo;
    }
}

// A capacity run that did not end shows no capacities: with the H-Q engine missing the batch
// ends with its status and says so, the list and the plot name the engine and start nothing;
// a sample whose flow run stopped is named with the engine.
TEST_F(KadoCommTest, ACapacityRunThatDidNotEndShowsNoCapacitiesInListOrPlot)
{
    installEngines();
    fs::remove(fs::path(root) / "Bin/vistel");
    readAndSave(1);
    {
        msg::ScriptedMessages boxes;
        ASSERT_EQ(comm->RyukaCalcUnit(*comm->gclsDoc, 1), 0) << boxes.last().prompt;
    }
    const std::string simulate = root + "/simulate";
    // Neither the data root's Bin nor the PATH holds Vistel.
    const std::string run = "cd '" + simulate + "' && PATH=/usr/bin:/bin '" + launcher.started().back().program +
                            "' /c VistelM.bat < /dev/null > run.txt 2>&1";
    const int status = std::system(run.c_str());
    const std::string console = testapp::ReadFile(simulate + "/run.txt");
    ASSERT_TRUE(WIFEXITED(status)) << console;
    EXPECT_EQ(WEXITSTATUS(status), 49) << console;
    EXPECT_TRUE(console.ends_with("流下能力計算は終了していません。止まったエンジンは上の表示にあります。\n")) << console;
    EXPECT_EQ(console.find("終了 流下能力計算"), std::string::npos) << console;
    EXPECT_FALSE(fs::exists(caseDir(1) + "/ryuka.dat"));

    const std::size_t starts = launcher.started().size();
    RyukaCommands commands;
    const auto none = [](std::int16_t&) { return false; };
    {
        msg::ScriptedMessages boxes;
        EXPECT_TRUE(commands.Run("menuKekaRyuka", *comm, nullptr, *index, root, none));
        EXPECT_TRUE(commands.Run("menuZumenRyuka", *comm, nullptr, *index, root, none));
        const std::string notEnded = "ケース 1 の流下能力計算が終了していません。Vistel が正常に終了していません "
                                     "(止まったか、起動できなかったか、まだ実行中です)。コンソールの表示を確認してください。";
        EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{notEnded, notEnded}));
    }
    EXPECT_FALSE(commands.List());
    EXPECT_EQ(launcher.started().size(), starts) << "no plot starts";

    // The samples stay with what their flow runs left: one whose Ruvane stopped is named.
    const auto inp = fileLines(simulate + "/VISTEL.INP");
    ASSERT_EQ(inp.size(), 14u);
    const std::string sample = fs::path(cp932::toUtf8(inp[4])).parent_path().string();
    EXPECT_FALSE(fs::exists(sample)) << "the batch removes its samples however it ends";
    testsupport::WriteFile(runoutcome::SampleMarker(simulate, sample, "Ruvane"), "");
    msg::ScriptedMessages boxes;
    EXPECT_TRUE(commands.Run("menuZumenRyuka", *comm, nullptr, *index, root, none));
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"ケース 1 の流下能力計算が終了していません。" + sample +
                                                        " の不等流計算で Ruvane が止まりました。コンソールの表示を確認してください。"});
    EXPECT_EQ(launcher.started().size(), starts);
}
