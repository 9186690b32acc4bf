#include "valmora/calc/controller/kadocomm.h"

#include "valmora/ground/widgets/MSFlexGrid.h"
#include "valmora/ground/common/apppaths.h"
#include "valmora/ground/common/basString2.h"
#include "valmora/calc/forms/FormKekkaFutou.h"
#include "valmora/cases/rules/caseopen.h"
#include "valmora/cases/rules/casesave.h"
#include "valmora/cases/testing/casestest.h"
#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "valmora/calc/forms/flowcommands.h"
#include "valmora/calc/forms/futoulist.h"
#include "valmora/calc/forms/FormKekkaKasyo.h"
#include "valmora/calc/forms/kasyocommands.h"
#include "valmora/interp/rules/insertdanmen.h"
#include "valmora/calc/riverbed/calctest.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "valmora/calc/document/launchertest.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/ground/common/numbers.h"
#include "valmora/calc/controller/ryukacalc.h"
#include "valmora/calc/forms/ryukacommands.h"
#include "valmora/calc/forms/FormKekkaRyuka.h"
#include "valmora/calc/capacity/ryukalist.h"
#include "valmora/calc/document/zvcommon.h"

#include "valmora/shell/testing/testapp.h"

#include <QApplication>
#include <QPushButton>
#include <QListWidget>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <unistd.h>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The riverbed engine needs a bed-material sample at every section and stops on a bed
// sill: each river's sample is copied to the distances of its sections that have none,
// and the reach's bed sill is taken out (unless kept to be found).
void riverbedReady(jet::Database& work, bool keepBedSills = false)
{
    if (!keepBedSills) {
        work.execute("DELETE FROM 河川マスターテーブル WHERE レコード情報 IN (SELECT レコード情報 FROM 河川構造物テーブル "
                     "WHERE 構造物フラグ = 5)");
        work.execute("DELETE FROM 河川構造物テーブル WHERE 構造物フラグ = 5");
    }
    std::map<std::string, std::int64_t> sampleOf;
    std::set<std::pair<std::string, float>> sampled;
    for (auto rs = work.openRecordset("SELECT 支流名, 距離標, レコード情報 FROM 河川マスターテーブル WHERE 情報管理フラグ = 4",
                                      jet::RecordsetType::Snapshot);
         !rs.isEOF(); rs.MoveNext()) {
        sampleOf[rs.field(0).toString()] = rs.field(2).toLong();
        sampled.insert({rs.field(0).toString(), rs.field(1).toSingle()});
    }
    std::int64_t next = work.scalar("SELECT MAX(レコード情報) FROM 河川マスターテーブル").toLong();
    const auto copyRow = [&](const std::string& table, std::int64_t from, std::int64_t to, float km) {
        auto row = work.openRecordset("SELECT * FROM " + table + " WHERE レコード情報 = ?", jet::RecordsetType::Snapshot,
                                      {from});
        std::string columns, marks;
        std::vector<jet::Value> values;
        for (int i = 0; i < row.fieldCount(); ++i) {
            const std::string name = row.fieldName(i);
            columns += (i ? ", " : "") + jet::quoteName(name);
            marks += i ? ", ?" : "?";
            values.push_back(name == "レコード情報" ? jet::Value(to) : name == "距離標" ? jet::Value(km) : row.field(i));
        }
        work.execute("INSERT INTO " + table + " (" + columns + ") VALUES (" + marks + ")", values);
    };
    auto sections = work.openRecordset("SELECT DISTINCT 支流名, 距離標 FROM 河川マスターテーブル WHERE 情報管理フラグ = 3",
                                       jet::RecordsetType::Snapshot);
    for (; !sections.isEOF(); sections.MoveNext()) {
        const std::string river = sections.field(0).toString();
        const float km = sections.field(1).toSingle();
        if (sampled.count({river, km}) || !sampleOf.count(river))
            continue;
        ++next;
        copyRow("河川マスターテーブル", sampleOf[river], next, km);
        copyRow("河床材料テーブル", sampleOf[river], next, km);
        sampled.insert({river, km});
    }
}


// A data root with the fixture system, the controller on it, and the main program's part
// played by the test: menus, caption, databases, and the result list shown headless.
class KadoCommTest : public casetest::CaseTest, public KadoCommHost {
protected:
    MenuItems menus;
    std::vector<std::string> captions;
    std::vector<int> listsShown;
    QApplication& application = testapp::Application();
    MSFlexGrid grid;
    std::unique_ptr<KekkaFutou2List> list;
    std::unique_ptr<clsKadoComm> comm;
    calctest::InstalledLauncher launcher;

    void SetUp() override
    {
        CaseTest::SetUp();
        // The sample settings are read from and written back to the Windows folder.
        ::setenv("VALMORA_WINDIR", (base / "windows").c_str(), 1);
        comm = std::make_unique<clsKadoComm>(*this);
    }
    void TearDown() override
    {
        comm.reset();
        CaseTest::TearDown();
    }

    MenuItems& Menus() override { return menus; }
    void CaptionSet(bool master, std::int16_t caseNo) override
    {
        captions.push_back(master ? "master" : "case " + std::to_string(caseNo));
    }
    jet::Database& Index() override { return *index; }
    jet::Database& Work() override { return *work; }
    const std::string& RootDir() const override { return root; }
    ShellState& State() override { return state; }
    std::shared_ptr<clsKasenMasterMdb> NewKasenMaster() override { return std::make_shared<clsKasenMasterMdb>(env()); }
    void ShowFutouList(int which, clsDoc& doc) override
    {
        listsShown.push_back(which);
        list = std::make_unique<KekkaFutou2List>(grid);
        list->DocToView(FutouResultPathsOf(doc.Result));
    }

    // Reads the 2010 present-section reach and saves it as a case with the real writers.
    // `beforeSave` changes the work database after the read, before the controller opens it.
    void readAndSave(std::int16_t caseNo, const std::function<void()>& beforeSave = {})
    {
        openReach(beforeSave);
        saveCase(caseNo);
    }
    void openReach(const std::function<void()>& beforeOpen = {})
    {
        readReach(2010, SectionKind::Present);
        if (beforeOpen)
            beforeOpen();
        comm->MasterOpen();
    }
    void saveCase(std::int16_t caseNo)
    {
        WorkCaseWriters real([this]() -> jet::Database& { return *work; }, root, [this] { return danmenKind; },
                             [this] { return comm->gclsDoc->DanmenKind; });
        Form6Rules save(databases(), shared(), real, *doc);
        msg::ScriptedMessages boxes;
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
            ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        }
        ASSERT_EQ(launcher.started().size(), 1u);
        const std::string simulate = simulateDir();
        const std::string run =
            "cd '" + simulate + "' && '" + launcher.started()[0].program + "' /c Flowbat.bat < /dev/null > run.txt 2>&1";
        ASSERT_EQ(std::system(run.c_str()), 0);
        ASSERT_TRUE(fs::exists(caseDir(caseNo) + "/data7311.dat")) << std::ifstream(simulate + "/run.txt").rdbuf();
        for (const char* marker : {"selmar.err", "ruvane.err", "pavlek.err"})
            EXPECT_FALSE(fs::exists(fs::path(simulate) / marker)) << marker;
    }
    std::string simulateDir() const { return fs::canonical(fs::path(root) / "simulate").string(); }
    void installEngines()
    {
        for (const char* engine : {"selmar", "ruvane", "pavlek", "vistel"})
            fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine,
                          fs::copy_options::overwrite_existing);
    }
};

TEST_F(KadoCommTest, CaseNumbersOneToThirtyAreValid)
{
    const struct {
        std::int16_t n;
        const char* cur;
        const char* futou;
    } cases[] = {{0, "バックアップデータベースから読み込まれていません。", "不等流計算を行っていません。"},
                 {1, "", ""},
                 {30, "", ""},
                 {31, "ケース番号が不正です。", "ケース番号が不正です。"},
                 {-2, "ケース番号が不正です。", "ケース番号が不正です。"}};
    for (const auto& c : cases) {
        comm->gintCurCaseNo = c.n;
        comm->gintFutoCaseNo = c.n;
        EXPECT_EQ(comm->Valid_CurCaseNo(), c.cur) << c.n;
        EXPECT_EQ(comm->Valid_FutoCaseNo(), c.futou) << c.n;
    }
}

TEST_F(KadoCommTest, MenuGroupsAndCaseStateFollowTheDocument)
{
    for (const char* item : {"menuWrite", "menuCalcFlow", "mnuCalcKasyo"})
        EXPECT_FALSE(menus.Enabled(item)) << item;
    readAndSave(2);
    EXPECT_EQ(captions, (std::vector<std::string>{"master", "case 2"}));
    EXPECT_EQ(comm->gintCurCaseNo, 2);
    EXPECT_EQ(comm->Valid_CurCaseNo(), "");
    for (const char* item : {"menuWrite", "menuCalcFlow", "menuKekaFutou", "mnuCondKasyoFNew"})
        EXPECT_TRUE(menus.Enabled(item)) << item;
    EXPECT_FALSE(menus.Enabled("mnuCalcKasyo")) << "needs a condition set";
    comm->MenuEnabled_KasyoCond(true);
    EXPECT_TRUE(menus.Enabled("mnuCalcKasyo"));
    EXPECT_EQ(comm->DanmenKindStr(2), "G");
    EXPECT_FLOAT_EQ(comm->Dist(*index, 2, true), comm->CurCaseDistBegin());
    EXPECT_LT(comm->CurCaseDistBegin(), comm->CurCaseDistEnd());

    // A save keeps the last flow run's case; opening a case forgets it.
    comm->gintFutoCaseNo = 2;
    comm->CaseSave(2);
    EXPECT_EQ(comm->gintFutoCaseNo, 2);
    comm->CaseOpen(2);
    EXPECT_EQ(comm->gintFutoCaseNo, 0);
    EXPECT_EQ(comm->gintCurCaseNo, 2);
    EXPECT_FALSE(menus.Enabled("mnuCalcKasyo"));
    comm->MasterOpen();
    EXPECT_EQ(comm->gintCurCaseNo, 0);
    EXPECT_FALSE(menus.Enabled("menuCalcFlow"));
    EXPECT_TRUE(menus.Enabled("menuWrite"));
}

// The main program's part in a save and an open: the controller's open document and case
// commands, and the menus of the shell state.
class ProgramDocument : public DocumentCase {
public:
    ProgramDocument(std::unique_ptr<clsKadoComm>& comm, ShellState& state, MenuItems& menus)
        : DocumentCase([&comm] { return comm->gclsDoc.get(); }), comm_(comm), state_(state), menus_(menus)
    {
    }
    void CaseSave(std::int16_t n) override { comm_->CaseSave(n); }
    void CaseOpen(std::int16_t n) override { comm_->CaseOpen(n); }
    void RedrawIndexMap() override {}
    void SetMenuState() override { menustate::SetMenuState(state_, state_.DanmenKind, menus_, buttons_); }
    void SetBusy(bool) override {}

private:
    std::unique_ptr<clsKadoComm>& comm_;
    ShellState& state_;
    MenuItems& menus_;
    SectionEditorButtons buttons_;
};

// Which case is open and of which kind is held once: after case 1 (present) and then case 2
// (planned) are opened through the open dialog, the controller, its document, the flow run and
// the menus see case 2 and planned; a save that fails after the document took the new number
// leaves them all on case 2; closing the controller leaves no case open for any of them.
TEST_F(KadoCommTest, EveryReaderSeesTheOpenCaseAndNoneAfterTheClose)
{
    readAndSave(1);
    readReach(2004, SectionKind::Planned, true);
    comm->MasterOpen();
    saveCase(2);
    ProgramDocument program(comm, state, menus);
    const auto open = [&](std::int16_t n) {
        fdlgOpenBkupRules dialog(databases(), shared(), program);
        dialog.Fm5_GDisp();
        for (int row = 0; row < dialog.listed; ++row)
            if (dialog.rows[std::size_t(row)][0] == std::to_string(n))
                dialog.SelChange(row);
        return dialog.Ok();
    };
    const auto seesCase2 = [&](const std::string& when) {
        EXPECT_EQ(state.CurCaseNo, 2) << when;
        EXPECT_EQ(state.DanmenKind, SectionKind::Planned) << when;
        EXPECT_EQ(comm->gintCurCaseNo, 2) << when;
        ASSERT_TRUE(comm->gclsDoc) << when;
        EXPECT_EQ(comm->gclsDoc->CaseNumber(), 2) << when;
        EXPECT_EQ(comm->gclsDoc->DanmenKind, SectionKind::Planned) << when;
        EXPECT_EQ(comm->gclsDoc->Result.Path(), caseDir(2) + "/Result.prm") << when;
        EXPECT_FALSE(menus.Enabled("menuGenkyo")) << when;
    };
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(open(1));
        EXPECT_EQ(comm->gclsDoc->DanmenKind, SectionKind::Present);
        EXPECT_TRUE(menus.Enabled("menuGenkyo"));
        ASSERT_TRUE(open(2));
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    }
    seesCase2("opened");
    {
        msg::ScriptedMessages boxes;
        std::int16_t optionsOf = 0;
        EXPECT_TRUE(FlowCommands::menuCalcFlow(*comm, [&](clsDoc& doc) {
            optionsOf = doc.CaseNumber();
            return true;
        }));
        EXPECT_EQ(optionsOf, 2);
        EXPECT_EQ(comm->gintFutoCaseNo, 2);
    }

    // The registry refuses the new case once its files are written.
    index->execute("CREATE TRIGGER refuse BEFORE INSERT ON バックアップテーブル BEGIN SELECT RAISE(ABORT, 'refused'); END");
    {
        WorkCaseWriters real([this]() -> jet::Database& { return *work; }, root, [this] { return state.DanmenKind; },
                             [this] { return comm->gclsDoc->DanmenKind; });
        Form6Rules save(databases(), shared(), real, program);
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        ASSERT_TRUE(save.Fm6_Disp());
        save.Text1Changed("3");
        EXPECT_EQ(save.Ok(), Form6Rules::Outcome::StaysOpen);
        EXPECT_NE(boxes.last().prompt.find("refused"), std::string::npos) << boxes.last().prompt;
    }
    index->execute("DROP TRIGGER refuse");
    seesCase2("after the failed save");

    comm.reset();
    program.SetMenuState();
    EXPECT_EQ(state.CurCaseNo, 0);
    EXPECT_EQ(state.DanmenKind, std::nullopt);
    EXPECT_TRUE(menus.Enabled("menuGenkyo"));
}

// A case whose river database does not load opens without one: after the box, nothing
// treats the working copy it left as the case's, and a save keeps the case's file as it is.
TEST_F(KadoCommTest, ACaseWhoseRiverDatabaseDoesNotLoadOpensWithoutIt)
{
    readAndSave(2);
    const std::string kept = files::resolve(caseDir(2) + "/Kasen.mdb");
    ASSERT_TRUE(fs::exists(kept));
    { std::ofstream(kept, std::ios::binary | std::ios::trunc) << "not a database"; }
    {
        msg::ScriptedMessages boxes;
        comm->CaseOpen(2);
        EXPECT_FALSE(boxes.shown().empty());
    }
    EXPECT_EQ(comm->gintCurCaseNo, 2);
    ASSERT_TRUE(comm->gclsDoc);
    EXPECT_EQ(comm->gclsDoc->KasenMaster(), nullptr);
    {
        msg::ScriptedMessages boxes;
        EXPECT_NE(comm->KasyoCalcValid(2, *comm->gclsDoc), 0);
    }
    EXPECT_EQ(comm->gclsDoc->SerializeOut(2), 0);
    std::ifstream in(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a database");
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
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"不等流計算が終了していません。計算が途中で止まったか、まだ実行中です。"
                                                        "コンソールの表示を確認してください。"});
    for (const char* file : {"data7311.dat", "data7312.dat", "data7313.dat", "flow.dsk", "riv.jkn"})
        EXPECT_FALSE(fs::exists(caseDir(1) + "/" + file)) << file;
}

TEST_F(KadoCommTest, AListOpensOnAFreshRootWhoseReachTableIsEmpty)
{
    readAndSave(4);
    touch(mdlZvCommon::Path_Data7311Dat(root, 4)); // an empty result: the list says so in its own box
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
}

TEST_F(KadoCommTest, RiverbedInputChecksStopAtTheFirstMissingInput)
{
    readAndSave(2);
    auto cond = std::make_shared<clsKasyoCond>(env());
    ASSERT_EQ(cond->DBNew(), 0);
    comm->gclsDoc->KasyoCond = cond;
    {
        ASSERT_EQ(cond->Kugekiritu(2), 0);
        msg::ScriptedMessages boxes;
        EXPECT_NE(comm->KasyoCalcValid(2, *comm->gclsDoc), 0);
        EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"空隙率 データがありません。", "河床変動計算を実行できません。"}));
    }
    {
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
        form.DocToView(nullptr, FutouResultPathsIn(caseDir1));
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

// The riverbed run on the saved case: checks pass on the fixture's bed material and
// hydrographs, the condition files are written and the riverbed batch is started.
TEST_F(KadoCommTest, RiverbedRunWritesItsFilesAndStartsTheBatch)
{
    readAndSave(2, [this] { riverbedReady(*work); });
    auto cond = std::make_shared<clsKasyoCond>(env());
    ASSERT_EQ(cond->DBNew(), 0);
    ASSERT_EQ(cond->DBSaveNew(2), 0);
    comm->gclsDoc->KasyoCond = cond;
    comm->gclsDoc->KasenMaster()->HonryuName = fixture::kMainRiver;
    msg::ScriptedMessages boxes;
    ASSERT_EQ(comm->KasyoCalcValid(2, *comm->gclsDoc), 0) << boxes.last().prompt;
    ASSERT_EQ(comm->KasyoCalc(2, *comm->gclsDoc), 0) << boxes.last().prompt;
    EXPECT_TRUE(boxes.shown().empty());
    for (const std::string& file : {root + "/simulate/TOBRIN.INP", root + "/simulate/OSTRIN.INP",
                                    root + "/simulate/DURNEL.INP", cond->Path_Kasyojou01Dat(), cond->Path_Kasyojou02Dat(),
                                    caseDir(2) + "/Dataku.Dat", caseDir(2) + "/Datakok.Dat", caseDir(2) + "/Datahy.Dat"})
        EXPECT_GT(fs::file_size(file), 0u) << file;
    ASSERT_EQ(launcher.started().size(), 1u);
    const process::Command& started = launcher.started()[0];
    ASSERT_EQ(started.arguments.size(), 2u);
    EXPECT_EQ(started.arguments[0], "/k");
    EXPECT_EQ(fs::path(started.arguments[1]).filename(), "Kasyo.Bat");
    EXPECT_EQ(comm->gintFutoCaseNo, 0) << "a riverbed run records no case";

    // The engines accept what was written: the batch runs to Durnel's results.
    for (const char* engine : {"tobrin", "ostrin", "durnel"})
        fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine,
                      fs::copy_options::overwrite_existing);
    const std::string simulate = root + "/simulate";
    const std::string run = "cd '" + simulate + "' && '" + started.program + "' /c Kasyo.Bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    EXPECT_EQ(cond->ResultExist(), 31) << std::ifstream(simulate + "/run.txt").rdbuf();
}

// What the riverbed engine would stop on is named, with its river and distance, before the
// batch starts: a section without its bed-material record, then a bed sill.
TEST_F(KadoCommTest, RiverbedInputCheckNamesWhatTheEngineWouldStopOn)
{
    struct Case {
        const char* name;
        std::int16_t caseNo;
        bool materialEverywhere, bedSill;
        std::vector<std::string> prompts;
    } cases[] = {
        {"bed material at three places", 2, false, true,
         {"河床材料のない断面があります。河床変動計算は断面ごとにその位置の河床材料を使います。\r\n" + fixture::kMainRiver +
              " 距離標 0.000\r\n" + fixture::kMainRiver + " 距離標 0.500",
          "河床変動計算を実行できません。"}},
        {"a bed sill", 3, true, true,
         {"河床変動計算で扱えない構造物があります。河床変動計算が扱う構造物は堰、橋脚、潜水橋、落差工です"
          "（床止めは落差工として登録して下さい）。\r\n" + fixture::kMainRiver + " 距離標 5.000 中島床止め (構造物フラグ 5)",
          "河床変動計算を実行できません。"}},
        {"what the engine takes", 4, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readAndSave(c.caseNo, [&] {
            if (c.materialEverywhere)
                riverbedReady(*work, c.bedSill);
        });
        auto cond = std::make_shared<clsKasyoCond>(env());
        ASSERT_EQ(cond->DBNew(), 0);
        comm->gclsDoc->KasyoCond = cond;
        msg::ScriptedMessages boxes;
        EXPECT_EQ(comm->KasyoCalcValid(c.caseNo, *comm->gclsDoc) == 0, c.prompts.empty());
        std::vector<std::string> prompts = boxes.prompts();
        // The first lines of a long list are enough.
        if (!prompts.empty() && !c.prompts.empty() && prompts[0].size() > c.prompts[0].size())
            prompts[0].resize(c.prompts[0].size());
        EXPECT_EQ(prompts, c.prompts);
    }
}

// A structure whose heights or widths its section cannot hold stops Durnel, naming the river
// and the distance; the check names it first, from the values the structure file will carry
// (a width of 0.0004 is written 0.000). A tributary's structure is left out of the run with
// its river, which has sections in the case.
TEST_F(KadoCommTest, RiverbedInputCheckNamesAStructureItsSectionCannotHold)
{
    const std::string head = "河床変動計算で扱えない高さまたは幅の構造物があります。構造物の高さと幅は負にできず、"
                             "堰と落差工の幅は 0 にできず、堰天端高は断面の最深河床高より低くできません。\r\n" +
                             fixture::kMainRiver;
    struct Case {
        const char* structure;
        const char* item;
        float value;
        std::vector<std::string> prompts;
    } cases[] = {
        {"青葉堰", "項目１", -1.0f, {head + " 距離標 9.000 青葉堰 堰天端高=-1.000 最深河床高=13.800", "河床変動計算を実行できません。"}},
        {"青葉堰", "項目５", 0.0004f, {head + " 距離標 9.000 青葉堰 堰幅=0.000", "河床変動計算を実行できません。"}},
        {"上原落差工", "項目２", 0.0f, {head + " 距離標 7.000 上原落差工 幅=0.000", "河床変動計算を実行できません。"}},
        {"上原落差工", "項目１", -0.5f, {head + " 距離標 7.000 上原落差工 段差=-0.500", "河床変動計算を実行できません。"}},
        // The number of piers is the fifth parameter the structure file writes for a pier.
        {"青葉橋", "項目７", -4.0f, {head + " 距離標 3.000 青葉橋 ピア本数=-4.000", "河床変動計算を実行できません。"}},
        {"沢口潜水橋", "項目１", -1.0f, {}},
    };
    std::int16_t caseNo = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.structure) + " " + c.item);
        readAndSave(caseNo, [&] {
            riverbedReady(*work);
            work->execute("UPDATE 河川構造物テーブル SET " + std::string(c.item) + " = ? WHERE 構造物名 = ?",
                          {c.value, std::string(c.structure)});
        });
        auto cond = std::make_shared<clsKasyoCond>(env());
        ASSERT_EQ(cond->DBNew(), 0);
        comm->gclsDoc->KasyoCond = cond;
        msg::ScriptedMessages boxes;
        EXPECT_EQ(comm->KasyoCalcValid(caseNo, *comm->gclsDoc) == 0, c.prompts.empty());
        std::vector<std::string> prompts = boxes.prompts();
        if (!prompts.empty() && !c.prompts.empty() && prompts[0].size() > c.prompts[0].size())
            prompts[0].resize(c.prompts[0].size());
        EXPECT_EQ(prompts, c.prompts);
        ++caseNo;
    }
}

// The check reads what Durnel will read, the case as last saved: bed material completed in
// the work database but not saved is still missing for the run, and bed material removed
// since the save is still there for it.
TEST_F(KadoCommTest, RiverbedInputCheckReadsTheCaseAsSaved)
{
    const std::string missing =
        "河床材料のない断面があります。河床変動計算は断面ごとにその位置の河床材料を使います。\r\n" + fixture::kMainRiver +
        " 距離標 0.000";
    struct Case {
        const char* name;
        std::int16_t caseNo;
        bool savedComplete;
        std::vector<std::string> prompts;
    } cases[] = {
        {"completed after the save", 2, false, {missing, "河床変動計算を実行できません。"}},
        {"removed after the save", 3, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        readAndSave(c.caseNo, [&] {
            if (c.savedComplete)
                riverbedReady(*work);
        });
        if (c.savedComplete)
            work->execute("DELETE FROM 河床材料テーブル");
        else
            riverbedReady(*work);
        auto cond = std::make_shared<clsKasyoCond>(env());
        ASSERT_EQ(cond->DBNew(), 0);
        comm->gclsDoc->KasyoCond = cond;
        msg::ScriptedMessages boxes;
        EXPECT_EQ(comm->KasyoCalcValid(c.caseNo, *comm->gclsDoc) == 0, c.prompts.empty());
        std::vector<std::string> prompts = boxes.prompts();
        if (!prompts.empty() && !c.prompts.empty() && prompts[0].size() > c.prompts[0].size())
            prompts[0].resize(c.prompts[0].size());
        EXPECT_EQ(prompts, c.prompts);
    }
}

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
    const std::string ownCheck = testapp::ReadFile(simulate + "/selmar.chk");

    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(RyukaCommands::menuCalcRKUnit(*comm, [](clsDoc& doc) {
            doc.Result.RyukaUnitParam.HyokaTakasa = 0;
            return true;
        }));
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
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
    EXPECT_EQ(testapp::ReadFile(simulate + "/selmar.chk"), ownCheck);
    EXPECT_EQ(console.find("見つかりません"), std::string::npos) << console;
    EXPECT_TRUE(named(case1, "con").empty());
    EXPECT_TRUE(named(case1, "data7311r").empty());
    EXPECT_TRUE(named(root + "/河道データ", "fto").empty());
    EXPECT_FALSE(fs::exists(ryuka::MarkerPath(root)));

    // The list of the last run: each section's capacity from its fitted curve.
    msg::ScriptedMessages boxes;
    KekkaRyukaList list(root, comm->RyukaDatOfLastRun());
    ASSERT_TRUE(list.Load());
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    EXPECT_EQ(list.Label3, "堤防高－余裕高");
    ASSERT_EQ(list.rows.size() + 1, fileLines(case1 + "/data7311.dat").size());
    int fitted = 0;
    for (const auto& row : list.rows) {
        if (numbers::Val(row[RyukaCol::R]) > 900)
            continue;
        ++fitted;
        const float h = float(numbers::Val(row[RyukaCol::LevelL])), a = float(numbers::Val(row[RyukaCol::A])),
                    b = float(numbers::Val(row[RyukaCol::B]));
        const double q = h > 0 ? std::trunc(double(a) * (h + b) * (h + b) / 10) * 10 : -999;
        EXPECT_NEAR(numbers::Val(row[RyukaCol::CapL]), std::min(q, 1e8), 10.0) << row[RyukaCol::Km];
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
    EXPECT_EQ(boxes.last().prompt, "流下能力計算が終了していません。計算が途中で止まったか、まだ実行中です。"
                                   "コンソールの表示を確認してください。");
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

TEST_F(KadoCommTest, AFailedConditionFileStopsTheRunAndLeavesNoSamples)
{
    readAndSave(2);
    work->execute("DELETE FROM 支流条件流量配分テーブル WHERE 支流名 = ?", {fixture::kTributary});
    msg::ScriptedMessages boxes;
    EXPECT_FALSE(RyukaCommands::menuCalcRKUnit(*comm, [](clsDoc&) { return true; }));
    EXPECT_EQ(boxes.last().prompt, "流下能力計算に失敗しました。");
    EXPECT_TRUE(launcher.started().empty());
    EXPECT_TRUE(named(caseDir(2), "con").empty());
    EXPECT_TRUE(named(root + "/河道データ", "fto").empty());
    EXPECT_FALSE(fs::exists(ryuka::MarkerPath(root)));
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
    for (int i = 0; i < 200 && !fs::exists(simulate + "/selmar.started"); ++i)
        ::usleep(50000);
    ASSERT_TRUE(fs::exists(simulate + "/selmar.started")) << testapp::ReadFile(simulate + "/run.txt");
    EXPECT_FALSE(fs::exists(case1 + "/data7311.dat")) << "set aside while the samples run";

    EXPECT_EQ(comm->RyukaCalcUnit(*comm->gclsDoc, 1), 1);
    EXPECT_EQ(boxes.last().prompt, "流下能力計算が実行中です。終了してから実行してください。");
    EXPECT_TRUE(fs::exists(case1 + "/data7311r.dat"));

    const int pid = std::stoi(testapp::ReadFile(simulate + "/batch.pid"));
    ::kill(-pid, SIGKILL);
    for (int i = 0; i < 100 && ryuka::BatchRunning(simulate + "/VistelM.bat"); ++i)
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

TEST_F(KadoCommTest, OpeningACasePutsBackWhatACutOffBatchSetAside)
{
    readAndSave(1);
    const std::string case1 = caseDir(1);
    ryuka::WriteMarker(root, case1, {});
    testsupport::WriteFile(case1 + "/data7311r.dat", "own");
    testsupport::WriteFile(case1 + "/data7311.dat", "a sample's");
    comm->CaseOpen(1);
    EXPECT_EQ(testapp::ReadFile(case1 + "/data7311.dat"), "own");
    EXPECT_FALSE(fs::exists(case1 + "/data7311r.dat"));
    EXPECT_FALSE(fs::exists(ryuka::MarkerPath(root)));
}

// A case's flow results as the H-Q run reads them: data7311.dat with a distance (columns
// 5-14) and a discharge (columns 105-114) per section, and riv.jkn naming the rivers: 青葉川
// at 0.000 and 0.200, 白沢川 at 0.100.
void WriteFlowResults(const std::string& root, std::int16_t caseNo, const std::array<float, 3>& discharges)
{
    const float km[3] = {0.0f, 0.2f, 0.1f};
    std::string text = "title\r\n";
    for (std::size_t j = 0; j < 3; ++j) {
        char line[16];
        std::snprintf(line, sizeof line, "%4d%10.3f", 1, km[j]);
        text += line;
        for (int field = 3; field <= 15; ++field) { // the level in field 11, the discharge in 12
            std::snprintf(line, sizeof line, "%10.3f",
                          field == 11 ? 12.0f + float(j) : field == 12 ? discharges[j] : 1.0f);
            text += line;
        }
        text += "\r\n";
    }
    testsupport::WriteFile(mdlZvCommon::Path_Data7311Dat(root, caseNo), text);
    const auto river = [](const std::string& name, int first, int last) {
        char numbers[16];
        std::snprintf(numbers, sizeof numbers, "%5d%5d", first, last);
        return cp932::padRight(name, 19) + numbers + "\r\n";
    };
    testsupport::WriteFile(apppaths::GetCaseDir(root, caseNo) + "/riv.jkn",
                           cp932::fromUtf8("    3    2\r\n" + river("青葉川", 1, 2) + river("白沢川", 3, 3)));
}

TEST_F(KadoCommTest, ThreeSavedCasesMakeOneSetAndOneHqRun)
{
    for (std::int16_t n : {3, 5, 7})
        readAndSave(n);
    WriteFlowResults(root, 3, {1000, 900, 300});
    WriteFlowResults(root, 5, {1200, 1100, 300});
    WriteFlowResults(root, 7, {1400, 1300, 300});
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
    // One discharge in every case at a section gives the engine no curve: refused before the title.
    EXPECT_EQ(picker.Ok([] { return std::string("x"); }, [](clsRyukaMulti&) { return std::int16_t(0); }),
              RyukaCasePicker::Outcome::Refused);
    EXPECT_EQ(boxes.last().prompt, "選択されたケースの流量が 白沢川 距離標 0.100 で同じです。"
                                   "すべての区間で流量の異なるケースを選択してください。");
    fs::remove(mdlZvCommon::Path_Data7311Dat(root, 5));
    EXPECT_EQ(picker.Ok([] { return std::string("x"); }, [](clsRyukaMulti&) { return std::int16_t(0); }),
              RyukaCasePicker::Outcome::Refused);
    EXPECT_EQ(boxes.last().prompt, "ケース 5 に対応する不等流計算結果ファイルが存在しません。");
    // Two of the three cases of one discharge there: the curve would run through two points.
    WriteFlowResults(root, 5, {1200, 1100, 350});
    EXPECT_EQ(picker.Ok([] { return std::string("x"); }, [](clsRyukaMulti&) { return std::int16_t(0); }),
              RyukaCasePicker::Outcome::Refused);
    EXPECT_EQ(boxes.last().prompt, "ケース 3、7 の流量が 白沢川 距離標 0.100 で同じです。"
                                   "すべての区間で流量の異なるケースを選択してください。");
    WriteFlowResults(root, 7, {1400, 1300, 400});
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
    EXPECT_FLOAT_EQ(float(numbers::Val(rm[7])), comm->Dist(*index, 7, true));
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
}

// The riverbed side from its menu items on a saved case: a set made, set up and saved
// through the dialogs' rules, the run through the interpreter with the real engines, and
// each of the five lists on what Durnel wrote.
class ScriptedKasyoDialogs : public KasyoDialogs {
public:
    std::vector<std::string> titles; // typed into the file dialogs, in turn
    std::vector<int> listsShown;
    std::string folder;
    bool File(KasyoFileRules& rules) override
    {
        rules.TitleBox = titles.front();
        titles.erase(titles.begin());
        return rules.OK();
    }
    void Basic(const std::string& caption, clsKasyoCond& set) override
    {
        EXPECT_EQ(caption, "基本設定");
        KasyoBasicRules dialog(set);
        dialog.Soryusa = 1;
        dialog.Fuyusa = 1;
        dialog.Ranges.clear();
        for (auto [from, to] : {std::pair{0.05f, 0.1f}, std::pair{0.0f, 0.05f}})
            dialog.Add([from, to](int, float& f, float& t) {
                f = from;
                t = to;
                return true;
            });
        EXPECT_TRUE(dialog.OK());
    }
    void Time(const std::string& caption, clsKasyoCond& set) override
    {
        EXPECT_EQ(caption, "計算時間設定");
        KasyoTimeRules dialog(set);
        dialog.Dt = "59";
        msg::ScriptedMessages boxes;
        EXPECT_FALSE(dialog.OK());
        dialog.TimeStep = 2;
        dialog.Dt = "3600";
        dialog.Nen = "2";
        EXPECT_TRUE(dialog.OK());
    }
    void ResultList(int kind, clsKasyoCond& set) override
    {
        listsShown.push_back(kind);
        FormKekkaKasyo form(nullptr);
        form.TypeRes(kind);
        form.Doc(set);
        ASSERT_GT(form.List1->count(), 0) << kind;
        EXPECT_EQ(form.List1->item(0)->text().toStdString(), kind == 2 ? "初期河床材料" : "    1") << kind;
        form.List1->setCurrentRow(form.List1->count() - 1);
        const MSFlexGrid& grid = *form.MSFlexGrid1;
        ASSERT_GT(grid.Rows(), 1) << kind;
        const std::string csv = folder + "/list" + std::to_string(kind) + ".csv";
        form.WriteCsv(csv);
        std::ifstream in(csv, std::ios::binary);
        int row = 0;
        for (std::string line; std::getline(in, line); ++row) {
            ASSERT_LT(row, grid.Rows());
            std::string expected;
            for (int c = 0; c < grid.Cols(); ++c) {
                std::string cell = grid.TextMatrix(row, c);
                cell.erase(0, cell.find_first_not_of(' '));
                cell.erase(cell.find_last_not_of(' ') + 1);
                expected += (c ? "," : "") + cell;
            }
            EXPECT_EQ(cp932::toUtf8(line), expected + "\r") << kind << " row " << row;
        }
        EXPECT_EQ(row, grid.Rows()) << kind;
        if (kind == 2) {
            const std::string pdf = folder + "/list.pdf";
            ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
            form.PrintList();
            ::unsetenv("VALMORA_PRINT_TO");
            EXPECT_EQ(testapp::ReadFile(pdf).rfind("%PDF", 0), 0u);
        }
    }
};

TEST_F(KadoCommTest, RiverbedConditionsFromTheMenusRunTheEnginesAndListTheResults)
{
    readAndSave(1, [this] { riverbedReady(*work); });
    comm->gclsDoc->KasenMaster()->HonryuName = fixture::kMainRiver;
    ScriptedKasyoDialogs dialogs;
    dialogs.folder = caseDir(1);
    dialogs.titles = {"T1", "T1", "T2"};
    KasyoCommands commands(*comm, env(), dialogs);
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(commands.Run("mnuCondKasyoFNew"));
    ASSERT_TRUE(comm->gclsDoc->KasyoCond);
    EXPECT_TRUE(menus.Enabled("mnuCalcKasyo"));
    clsKasyoCond& set = *comm->gclsDoc->KasyoCond;
    const int number = calctest::SetNumber(set.DirSrc());
    ASSERT_GT(number, 0) << set.DirSrc();
    EXPECT_EQ(set.DirSrc(), calctest::SetDir(caseDir(1), number));
    ASSERT_TRUE(commands.Run("mnuCondKasyoBasic"));
    ASSERT_TRUE(commands.Run("mnuCondKasyoTime"));
    boxes.answer(msg::Yes);
    ASSERT_TRUE(commands.Run("mnuCondKasyoFSave"));
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"上書き保存しますか？"});

    // What the saved set holds.
    {
        auto db = jet::Database::open(set.PathSrc());
        std::map<std::string, std::string> items;
        for (auto rs = db->openRecordset("属性", jet::RecordsetType::Snapshot); !rs.isEOF(); rs.MoveNext())
            items[rs.field(0).toString()] = rs.field(1).toString();
        EXPECT_EQ(items["粒径01"], "0");
        EXPECT_EQ(items["粒径02"], "0.05");
        EXPECT_EQ(items["粒径03"], "0.1");
        for (int i = 4; i <= 21; ++i)
            EXPECT_EQ(items[std::string("粒径") + (i < 10 ? "0" : "") + std::to_string(i)], "-1") << i;
        EXPECT_EQ(items["掃流砂量式"], "2");
        EXPECT_EQ(items["計算タイムステップdt"], "3600");
    }

    for (const char* engine : {"tobrin", "ostrin", "durnel"})
        fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine,
                      fs::copy_options::overwrite_existing);
    ASSERT_TRUE(commands.Run("mnuCalcKasyo"));
    ASSERT_EQ(boxes.shown().size(), 1u) << boxes.last().prompt;
    ASSERT_EQ(launcher.started().size(), 1u);
    const process::Command& started = launcher.started()[0];
    EXPECT_EQ(fs::path(started.program).filename(), "vcmd");
    const std::string simulate = root + "/simulate";
    const std::string run = "cd '" + simulate + "' && '" + started.program + "' /c Kasyo.Bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    ASSERT_EQ(set.ResultExist(), 31) << std::ifstream(simulate + "/run.txt").rdbuf();
    for (const char* marker : {"Tobrin.err", "Ostrin.err", "Durnel.err"})
        EXPECT_FALSE(files::exists(simulate + "/" + marker)) << marker;

    for (const char* item : {"mnuKekkaKasyoKasyodaka", "mnuKekkaKasyoRyukeibetuKasyoZairyo",
                             "mnuKekkaKasyoRyukeibetuRyusyaryoVolume", "mnuKekkaKasyoRyukeibetuFuyusyaNodo",
                             "mnuKekkaKasyoDosyaSyusi"})
        ASSERT_TRUE(commands.Run(item));
    EXPECT_EQ(dialogs.listsShown, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(boxes.shown().size(), 1u) << boxes.last().prompt;

    // A second title makes the next folder; the result display lists a set picked by title.
    ASSERT_TRUE(commands.Run("mnuCondKasyoFNew"));
    EXPECT_EQ(comm->gclsDoc->KasyoCond->DirSrc(), calctest::SetDir(caseDir(1), number + 1));
    dialogs.titles = {"T1"};
    ASSERT_TRUE(commands.Run("mnuKasyoListDosyaSyusi"));
    EXPECT_EQ(dialogs.listsShown.back(), 5);
}

} // namespace


// A result file that is missing, or that a stopped run left empty, is said in one plain
// message naming it; no list opens.
TEST_F(KadoCommTest, RiverbedListsOfMissingOrEmptyResultsSaySoNamingTheFile)
{
    readAndSave(5);
    clsKasyoCond set(env());
    ASSERT_EQ(set.DBNew(), 0);
    ASSERT_EQ(set.DBSaveNew(5), 0);
    std::ofstream(files::resolve(set.Path_Kasyores01Dat()), std::ios::binary);
    ScriptedKasyoDialogs dialogs;
    KasyoCommands commands(*comm, env(), dialogs);
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        msg::ScriptedMessages boxes;
        commands.ShowKasyoList(kind, set);
        const std::string path = set.Path_KasyoresDat(kind);
        EXPECT_EQ(boxes.prompts(),
                  std::vector<std::string>{(kind == 1 ? "河床変動計算結果ファイルが空です。河床変動計算は途中で止まりました。\r\n"
                                                        "止まった理由は simulate フォルダの Durnel.log にあります。\r\n"
                                                      : "河床変動計算結果が存在しません。\r\n河床変動計算を実行して下さい。\r\n") +
                                           path});
    }
    EXPECT_TRUE(dialogs.listsShown.empty());
}
