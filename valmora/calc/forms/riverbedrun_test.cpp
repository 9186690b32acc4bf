#include "valmora/calc/forms/testing/kadocommtest.h"
#include "platform/testing/scratch.h"
#include "platform/testing/synccalls.h"
#include "platform/testing/otherprogram.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "shared/testing/heldactions.h"

#include "platform/files/files.h"
#include "platform/text/cp932.h"
#include "valmora/calc/forms/FormKekkaKasyo.h"
#include "valmora/calc/forms/kasyocommands.h"
#include "valmora/calc/riverbed/testing/calctest.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "valmora/calc/riverbed/riverbedrun.h"

#include <QLabel>
#include <QListWidget>

#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;
using kadocommtest::KadoCommTest;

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

// Case 2 saved ready for the riverbed engine, with a new condition set of its own open.
class RiverbedRunTest : public KadoCommTest {
protected:
    void saveCaseTwoWithANewConditionSet()
    {
        readAndSave(2, [this] { riverbedReady(*work); });
        cond = std::make_shared<clsKasyoCond>(env());
        ASSERT_EQ(cond->DBNew(), 0);
        ASSERT_EQ(cond->DBSaveNew(2), 0);
        comm->gclsDoc->KasyoCond = cond;
        comm->gclsDoc->KasenMaster()->HonryuName = fixture::kMainRiver;
    }

    std::shared_ptr<clsKasyoCond> cond;
};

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

// The riverbed run on the saved case: checks pass on the fixture's bed material and
// hydrographs, the condition files are written and the riverbed batch is started.
TEST_F(RiverbedRunTest, RiverbedRunWritesItsFilesAndStartsTheBatch)
{
    ASSERT_NO_FATAL_FAILURE(saveCaseTwoWithANewConditionSet());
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
    EXPECT_EQ(cond->ResultExist(), 31) << testsupport::ReadFile(simulate + "/run.txt");
}

// A fixed step as long as the main river's hydrograph passes the check and runs: the engine
// takes the hydrograph's one block at its last discharge, and the set's result list says
// once, above its steps and on its printed pages, that a step took a whole block.
TEST_F(RiverbedRunTest, AFixedStepAsLongAsTheHydrographRunsAndItsListSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(saveCaseTwoWithANewConditionSet());
    auto& kasen = dynamic_cast<clsKasenMasterMdb&>(*comm->gclsDoc->KasenMaster());
    clsHydro hydro;
    std::int32_t values = 0;
    {
        jet::Database& river = kasen.DBOpen();
        hydro.ID = kasen.HydroID(kasen.HonryuName);
        ASSERT_EQ(mdlHydro::HydroLoad(hydro, river), 0);
        values = mdlHydro::HydroMaxOrder(hydro.ID, river);
        kasen.DBClose();
    }
    ASSERT_GE(values, 2);
    const std::int32_t seconds = (values - 1) * hydro.Interval * 60;
    ASSERT_EQ(cond->KeisanTimeStep(2), 0);
    ASSERT_EQ(cond->KeisanTimeStep_Dt(seconds), 0);
    msg::ScriptedMessages boxes;
    ASSERT_EQ(comm->KasyoCalcValid(2, *comm->gclsDoc), 0) << boxes.last().prompt;
    ASSERT_EQ(comm->KasyoCalc(2, *comm->gclsDoc), 0) << boxes.last().prompt;
    for (const char* engine : {"tobrin", "ostrin", "durnel"})
        fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine,
                      fs::copy_options::overwrite_existing);
    const std::string simulate = root + "/simulate";
    ASSERT_EQ(launcher.started().size(), 1u);
    const std::string run =
        "cd '" + simulate + "' && '" + launcher.started()[0].program + "' /c Kasyo.Bat < /dev/null > run.txt 2>&1";
    ASSERT_EQ(std::system(run.c_str()), 0);
    ASSERT_EQ(cond->ResultExist(), 31) << testsupport::ReadFile(simulate + "/run.txt");
    EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;

    const std::optional<runoutcome::Ended> ended = riverbedrun::Word(simulate, *cond);
    ASSERT_TRUE(ended);
    FormKekkaKasyo form(nullptr);
    form.TypeRes(1);
    ASSERT_TRUE(form.Doc(*ended, *cond));
    const std::string said = "計算時間ステップ 1 つがハイドロブロック全体にわたり、ブロックはその末尾の流量だけで計算されます "
                             "SUB:CALCU ブロック=1 時間ステップ(秒)=" +
                             cp932::padLeft(std::to_string(seconds) + ".000", 10) + " 計算年=1";
    EXPECT_EQ(form.List.StepOverABlock, said);
    EXPECT_EQ(form.LabelStepOverABlock->text().toStdString(), said);
    EXPECT_FALSE(form.LabelStepOverABlock->isHidden());
    const std::string header = form.List.PageHeader("    1");
    EXPECT_TRUE(header.ends_with("\r\n" + said + "\r\n")) << header;
}

// What the riverbed engine would stop on is named, with its river and distance, before the
// batch starts: a section without its bed-material record, then a bed sill.
// The case's section kind cannot be read while another program holds the index database:
// its one box names the holder, and neither the check nor the run (should the hold begin
// between them) removes the set's earlier results, writes a control file for sections of
// another kind or starts the batch.
TEST_F(RiverbedRunTest, ARunWhoseCaseKindCannotBeReadTouchesNothing)
{
    ASSERT_NO_FATAL_FAILURE(saveCaseTwoWithANewConditionSet());
    for (int i = 1; i <= 5; ++i)
        testsupport::WriteFile(cond->Path_KasyoresDat(i), "an earlier run's results\r\n");
    const std::string setDir = fs::path(cond->Path_KasyoresDat(1)).parent_path().string();
    const auto folders = [&] { return std::vector{tree(caseDir(2)), tree(root + "/simulate"), tree(setDir)}; };
    const auto before = folders();
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    const struct {
        const char* step;
        std::function<std::int16_t()> run;
    } steps[] = {{"check", [&] { return comm->KasyoCalcValid(2, *comm->gclsDoc); }},
                 {"run", [&] { return comm->KasyoCalc(2, *comm->gclsDoc); }}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        msg::ScriptedMessages boxes;
        testsupport::OtherProgram other(testapp::HoldDatabase(index->path(), testapp::kHeldLocks[1]));
        const std::string holder = testapp::HolderNamed(other.pid());
        boxes.cancelWait();
        EXPECT_NE(s.run(), 0);
        other.End();
        std::vector<std::string> shown;
        for (const auto& box : boxes.shown())
            if (!box.isWait)
                shown.push_back(box.prompt);
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_NE(shown[0].find(holder), std::string::npos) << shown[0];
        EXPECT_EQ(folders(), before);
    }
    EXPECT_TRUE(launcher.started().empty());
}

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
                             "堰と落差工の幅は 0 にできず、堰天端高は断面の最深河床高より 10 m 以上低くできません。\r\n" +
                             fixture::kMainRiver;
    struct Case {
        const char* structure;
        const char* item;
        float value;
        std::vector<std::string> prompts;
    } cases[] = {
        // Buried 10 m deep, the weir's channel holds no water where the run measures its bed;
        // buried less deep, it is computed.
        {"青葉堰", "項目１", 3.8f,
         {head + " 距離標 9.000 青葉堰 堰天端高=3.800 最深河床高=13.800 下限=3.800", "河床変動計算を実行できません。"}},
        {"青葉堰", "項目１", 13.799f, {}},
        {"青葉堰", "項目１", 3.9f, {}},
        {"青葉堰", "項目５", 0.0f, {head + " 距離標 9.000 青葉堰 堰幅=0.000", "河床変動計算を実行できません。"}},
        {"上原落差工", "項目２", 0.0f, {head + " 距離標 7.000 上原落差工 幅=0.000", "河床変動計算を実行できません。"}},
        {"上原落差工", "項目１", -0.5f, {head + " 距離標 7.000 上原落差工 段差=-0.500", "河床変動計算を実行できません。"}},
        // Above the section's lowest point by more than any structure stands.
        {"青葉堰", "項目１", 5000.0f,
         {head + " 距離標 9.000 青葉堰 堰天端高=5000.000 上限=113.800", "河床変動計算を実行できません。"}},
        {"上原落差工", "項目１", 1000.0f,
         {head + " 距離標 7.000 上原落差工 段差=1000.000 上限=100.000", "河床変動計算を実行できません。"}},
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

// A negative interval stops Durnel, naming the river and the distance; the check names it
// first. An interval of 0 is one Durnel fills in, and the file's first section's is never read.
TEST_F(KadoCommTest, RiverbedInputCheckNamesANegativeInterval)
{
    const std::string head = "区間距離が負の断面があります。区間距離は下流の断面までの距離です。\r\n" + fixture::kMainRiver;
    struct Case {
        float km, interval;
        std::vector<std::string> prompts;
    } cases[] = {
        {3.0f, -1.0f, {head + " 距離標 3.000 区間距離=-1.000", "河床変動計算を実行できません。"}},
        {3.0f, -0.001f, {head + " 距離標 3.000 区間距離=-0.001", "河床変動計算を実行できません。"}},
        {3.0f, 0.0f, {}},
        {0.0f, -200.0f, {}},
    };
    std::int16_t caseNo = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.km) + " " + std::to_string(c.interval));
        readAndSave(caseNo, [&] {
            riverbedReady(*work);
            work->execute("UPDATE 河川マスターテーブル SET 区間距離 = ? WHERE 支流名 = ? AND 距離標 = ?",
                          {c.interval, fixture::kMainRiver, c.km});
        });
        auto cond = std::make_shared<clsKasyoCond>(env());
        ASSERT_EQ(cond->DBNew(), 0);
        comm->gclsDoc->KasyoCond = cond;
        msg::ScriptedMessages boxes;
        EXPECT_EQ(comm->KasyoCalcValid(caseNo, *comm->gclsDoc) == 0, c.prompts.empty());
        EXPECT_EQ(boxes.prompts(), c.prompts);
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
    void ResultList(int kind, clsKasyoCond& set, const runoutcome::Ended& ended) override
    {
        listsShown.push_back(kind);
        FormKekkaKasyo form(nullptr);
        form.TypeRes(kind);
        ASSERT_TRUE(form.Doc(ended, set));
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
    ASSERT_EQ(set.ResultExist(), 31) << testsupport::ReadFile(simulate + "/run.txt");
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

// A result file of the set that is missing, or that a stopped run left empty, is said in one
// plain message naming it, whichever list is asked for; no list opens.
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
        EXPECT_EQ(boxes.prompts(),
                  std::vector<std::string>{"河床変動計算結果ファイルが空です。河床変動計算は途中で止まりました。\r\n" +
                                           set.Path_Kasyores01Dat()});
    }
    EXPECT_TRUE(dialogs.listsShown.empty());
}

// A riverbed run that does not end leaves none of the set's earlier results to be listed:
// with Durnel missing the results are gone and the list names Durnel; a Durnel that stopped
// mid-run is named with its log, whatever it wrote.
TEST_F(RiverbedRunTest, ARiverbedRunThatDidNotEndShowsNoEarlierResults)
{
    ASSERT_NO_FATAL_FAILURE(saveCaseTwoWithANewConditionSet());
    const std::string simulate = root + "/simulate";
    // The clean-up is one pass: the simulate folder synced once before the first file written.
    int cleanUpSyncs = 0;
    const auto runWith = [&](std::vector<const char*> engines) {
        msg::ScriptedMessages boxes;
        cleanUpSyncs = 0;
        bool written = false;
        {
            const testsupport::SyncCalls calls([&](const testsupport::SyncCall& call) {
                written = written || !fs::is_directory(call.path);
                cleanUpSyncs += !written && call.path == fs::canonical(simulate).string();
            });
            ASSERT_EQ(comm->KasyoCalc(2, *comm->gclsDoc), 0) << boxes.last().prompt;
        }
        for (const char* engine : {"tobrin", "ostrin", "durnel"})
            fs::remove(fs::path(root) / "Bin" / engine);
        for (const char* engine : engines)
            fs::copy_file(fs::path(std::getenv("VALMORA_BIN_DIR")) / engine, fs::path(root) / "Bin" / engine);
        const std::string run = "cd '" + simulate + "' && PATH=/usr/bin:/bin '" + launcher.started().back().program +
                                "' /c Kasyo.Bat < /dev/null > run.txt 2>&1";
        static_cast<void>(std::system(run.c_str()));
    };
    ScriptedKasyoDialogs dialogs;
    KasyoCommands commands(*comm, env(), dialogs);
    runWith({"tobrin", "ostrin", "durnel"});
    ASSERT_EQ(cond->ResultExist(), 31) << testsupport::ReadFile(simulate + "/run.txt");
    {
        msg::ScriptedMessages boxes;
        commands.ShowKasyoList(1, *cond);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
        EXPECT_EQ(dialogs.listsShown, std::vector<int>{1});
    }
    // Durnel's marker stays when it stops mid-run, beside what it had written.
    testsupport::WriteFile(simulate + "/Durnel.err", "");
    {
        msg::ScriptedMessages boxes;
        commands.ShowKasyoList(1, *cond);
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"ケース 2 の河床変動計算が終了していません。Durnel が途中で止まりました。"
                                                            "止まった理由は simulate フォルダの Durnel.log にあります。"});
    }
    // Its console closed by the engineer: that is what the box names, until the next run.
    ASSERT_EQ(runoutcome::RecordClosed(simulate, "Kasyo.Bat"), "");
    {
        msg::ScriptedMessages boxes;
        commands.ShowKasyoList(1, *cond);
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"ケース 2 の河床変動計算は、終了する前にコンソールが閉じられたため"
                                                            "中止されました。河床変動計算を実行し直してください。"});
    }

    runWith({"tobrin", "ostrin"});
    EXPECT_FALSE(fs::exists(runoutcome::ClosedRecord(simulate, runoutcome::Batch::Riverbed)));
    EXPECT_EQ(cleanUpSyncs, 1);
    EXPECT_NE(testsupport::ReadFile(simulate + "/run.txt").find("'durnel' は"), std::string::npos);
    EXPECT_EQ(cond->ResultExist(), 0);
    EXPECT_FALSE(fs::exists(simulate + "/Durnel.log")) << "the log view shows no earlier run's log";
    for (const int kind : {1, 5}) {
        msg::ScriptedMessages boxes;
        commands.ShowKasyoList(kind, *cond);
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"ケース 2 の河床変動計算が終了していません。Durnel が正常に終了していません "
                                                            "(止まったか、起動できなかったか、まだ実行中です)。"
                                                            "コンソールの表示を確認してください。"});
    }
    EXPECT_EQ(dialogs.listsShown, std::vector<int>{1});
}
