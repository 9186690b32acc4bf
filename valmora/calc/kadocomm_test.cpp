#include "kadocomm.h"

#include "MSFlexGrid.h"
#include "basString2.h"
#include "FormKekkaFutou.h"
#include "casesave.h"
#include "casestest.h"
#include "cp932.h"
#include "flowcommands.h"
#include "files.h"
#include "futoulist.h"
#include "FormKekkaKasyo.h"
#include "kasyocommands.h"
#include "kasyocond.h"
#include "msg_script.h"
#include "numbers.h"
#include "process.h"
#include "zvcommon.h"

#include "testapp.h"

#include <QApplication>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace {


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
    process::RecordingLauncher launcher;
    process::Launcher* previousLauncher = nullptr;

    void SetUp() override
    {
        CaseTest::SetUp();
        // The interpreter is found beside the program or on PATH.
        const std::string path = std::string(std::getenv("VALMORA_BIN_DIR")) + ":" + std::getenv("PATH");
        ::setenv("PATH", path.c_str(), 1);
        comm = std::make_unique<clsKadoComm>(*this);
        previousLauncher = process::install(&launcher);
    }
    void TearDown() override
    {
        process::install(previousLauncher);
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
    std::int16_t AppDanmenKind() const override { return danmenKind; }
    std::shared_ptr<clsKasenMasterMdb> NewKasenMaster() override { return std::make_shared<clsKasenMasterMdb>(env()); }
    void ShowFutouList(int which, clsDoc& doc) override
    {
        listsShown.push_back(which);
        list = std::make_unique<KekkaFutou2List>(grid);
        list->DocToView(FutouResultPathsOf(doc.Result));
    }

    // Reads the 2010 present-section reach and saves it as a case with the real writers.
    void readAndSave(std::int16_t caseNo, const std::function<void()>& beforeSave = {})
    {
        readReach(2010, 2);
        if (beforeSave)
            beforeSave();
        comm->MasterOpen();
        WorkCaseWriters real([this]() -> jet::Database& { return *work; }, root, [this] { return int(danmenKind); },
                             [this] { return int(comm->gclsDoc->DanmenKind); });
        Form6Rules save(databases(), shared(), real, *doc, app->FileName_TmpPrefix);
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Yes);
        ASSERT_TRUE(save.Fm6_Disp());
        save.Text1Changed(std::to_string(caseNo));
        ASSERT_EQ(save.Ok(), Form6Rules::Outcome::Saved);
        comm->CaseSave(caseNo);
    }
    void installEngines()
    {
        for (const char* engine : {"selmar", "ruvane", "pavlek"})
            fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine,
                          fs::copy_options::overwrite_existing);
    }
};

TEST_F(KadoCommTest, CaseNumbersOneToThirtyAreValid)
{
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
    {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(FlowCommands::menuCalcFlow(*comm, [](clsDoc&) { return true; }));
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
    }
    EXPECT_EQ(comm->gintFutoCaseNo, 1);
    ASSERT_EQ(launcher.started().size(), 1u);
    const process::Command& started = launcher.started()[0];
    EXPECT_EQ(fs::path(started.program).filename(), "vcmd");
    EXPECT_EQ(started.arguments, (std::vector<std::string>{"/k", "Flowbat.bat"}));
    const std::string simulate = fs::canonical(fs::path(root) / "simulate").string();
    EXPECT_EQ(fs::canonical(started.workingDir).string(), simulate);
    for (const char* file : {"SELMAR.INP", "RUVANE.INP", "PAVLEK.INP", "Flowbat.bat"})
        EXPECT_TRUE(fs::exists(fs::path(simulate) / file)) << file;

    // What the started window runs, to its end.
    const std::string run = "cd '" + simulate + "' && '" + started.program + "' /c Flowbat.bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    const std::string caseDir1 = caseDir(1);
    ASSERT_TRUE(fs::exists(caseDir1 + "/data7311.dat")) << std::ifstream(simulate + "/run.txt").rdbuf();
    for (const char* marker : {"selmar.err", "ruvane.err", "pavlek.err"})
        EXPECT_FALSE(fs::exists(fs::path(simulate) / marker)) << marker;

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

TEST_F(KadoCommTest, FlowMenuCommandsRefuseWithoutACaseOrARun)
{
    readReach(2010, 2);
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
    readAndSave(2);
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

// The riverbed engine needs a bed-material sample at every section and stops on a bed
// sill: each river's sample is copied to the distances of its sections that have none,
// and the reach's bed sill is taken out.
void riverbedReady(jet::Database& work)
{
    work.execute("DELETE FROM 河川マスターテーブル WHERE レコード情報 IN (SELECT レコード情報 FROM 河川構造物テーブル "
                 "WHERE 構造物フラグ = 5)");
    work.execute("DELETE FROM 河川構造物テーブル WHERE 構造物フラグ = 5");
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
    EXPECT_EQ(set.DirSrc(), caseDir(1) + "/ZvC00001/");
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
    EXPECT_EQ(comm->gclsDoc->KasyoCond->DirSrc(), caseDir(1) + "/ZvC00002/");
    dialogs.titles = {"T1"};
    ASSERT_TRUE(commands.Run("mnuKasyoListDosyaSyusi"));
    EXPECT_EQ(dialogs.listsShown.back(), 5);
}

} // namespace

