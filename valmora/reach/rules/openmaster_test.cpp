#include "valmora/reach/rules/openmaster.h"

#include "shared/store/keisankukan.h"

#include "platform/jet/testing/commitfault.h"
#include "platform/jet/testing/pragma.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"
#include "shared/store/testing/testdb.h"
#include "platform/testing/otherprogram.h"
#include "platform/testing/scratch.h"

#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using fixture::kMainRiver;
using fixture::kTributary;

class ReachRead : public storetest::DbTest {
protected:
    std::shared_ptr<jet::Database> master, work, index, result;
    ShellState state;
    std::unique_ptr<reach::OpenMaster> dialog;
    std::unique_ptr<clsKeisanKukan> ranges;
    std::string rootFolder; // below the scratch folder, when set before SetUp

    void SetUp() override
    {
        DbTest::SetUp();
        if (!rootFolder.empty()) {
            dir /= rootFolder;
            std::filesystem::create_directories(dir);
        }
        fixture::createRiverMaster(file("Master.MDB"));
        master = jet::Database::open(file("Master.MDB"));
        work = make(store::DbKind::Work, "work.MDB");
        index = make(store::DbKind::Index, "index.MDB");
        result = make(store::DbKind::Result, "result.MDB");
        dialog = std::make_unique<reach::OpenMaster>(reach::Databases{*master, *work, *index}, state, 2026);
        ranges = std::make_unique<clsKeisanKukan>(
            clsKeisanKukan::Databases{master.get(), index.get(), result.get()});
        dialog->Fm1_Init();
    }
    // Chooses the river and the values the way a person does in the dialog.
    void choose(const std::string& river, int year, SectionKind kind)
    {
        dialog->BeforeShow();
        dialog->river = river;
        EXPECT_TRUE(ranges->DBList1_Click(river));
        dialog->YearTextChanged(std::to_string(year));
        dialog->kindOption = kind;
    }
    bool read(const std::string& river, int year, SectionKind kind)
    {
        choose(river, year, kind);
        return dialog->Ok();
    }
    // The range dialog's OK for one river of the grid.
    void setRange(const std::string& river, const std::string& from, const std::string& to)
    {
        for (int row = 0; row < ranges->rowsInUse(); ++row)
            if (ranges->cell(row, 0) == river && ranges->Grid1_SelChange(row)) {
                ranges->from = from;
                ranges->to = to;
                ranges->Command1_Click();
                ranges->RangeDialogClosed();
                return;
            }
        ADD_FAILURE() << river << " is not in the grid";
    }
    long rows(const std::string& sql, const std::vector<jet::Value>& params = {})
    {
        return long(work->scalar(sql, params).toLong());
    }
    // The survey year of the work database's section of a kind at a distance (0 when absent).
    int yearAt(const std::string& river, float km, int flag)
    {
        return int(work->scalar("SELECT 測量年度 FROM 河川マスターテーブル WHERE 支流名 = ? AND 距離標 = ? AND 情報管理フラグ = ?",
                                {river, km, flag})
                       .toLong());
    }
};

TEST_F(ReachRead, PresentSectionsTakeTheLatestSurveyNotAfterTheYearPerDistance)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(read(kMainRiver, 2010, SectionKind::Present));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
    EXPECT_EQ(state.DanmenKind(), SectionKind::Present);
    EXPECT_EQ(state.gintDataLoaded, 1);
    EXPECT_EQ(state.openCase.gintCaseOpened(), 0);

    // Two survey years at different distances; 10.5 km exists only in 2010.
    EXPECT_EQ(yearAt(kMainRiver, 1.0f, 3), 2010);
    EXPECT_EQ(yearAt(kMainRiver, 0.5f, 3), 2004);
    EXPECT_EQ(yearAt(kMainRiver, 10.5f, 3), 2010);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = 3", {kMainRiver}), 22);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 現況河道断面テーブル"), 22 + 7);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 現況横断面図座標テーブル"), (22 + 7) * 8);
    // Present chosen: no planned rows reach the work database, though the tributary
    // brought both kinds into the selection.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 2"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 計画河道断面テーブル"), 0);
    // The selection is the work connection's own; the master's tables of that name stay empty.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 選択後河川マスター WHERE 支流名 = ? AND 情報管理フラグ = 2", {kTributary}), 7);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 選択後河川マスター WHERE 支流名 = ? AND 情報管理フラグ = 2", {kMainRiver}), 0);
    EXPECT_EQ(master->scalar("SELECT COUNT(*) FROM 選択後河川マスター").toLong(), 0);
    EXPECT_EQ(master->scalar("SELECT COUNT(*) FROM [距離標/測量年度テーブル]").toLong(), 0);

    // Discharge distributions of both rivers, every other kind of record, the series.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 流量配分テーブル"), 3);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川構造物テーブル"), 5);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 水位時系列テーブル"), 24);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川情報テーブル"), 2);

    // Conditions: the 18 positional values, the distributions, the coefficients.
    auto rs = work->openRecordset("SELECT * FROM 支流条件テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
    ASSERT_EQ(rs.RecordCount(), 2);
    std::vector<double> main;
    for (int i = 1; i < rs.fieldCount(); ++i)
        main.push_back(rs.field(i).toDouble());
    EXPECT_EQ(rs.field(0).toString(), kMainRiver);
    EXPECT_EQ(main, (std::vector<double>{0, 10.5, 2010, 0, 0, 0, 0, 1, 1, 1, 1, 2, 0, 0, 0, 0, 1}));
    rs.MoveNext();
    EXPECT_EQ(rs["支流河川名"].toString(), kTributary);
    EXPECT_EQ(rs["流量配分数"].toLong(), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 支流条件流量配分テーブル WHERE 支流名 = ?", {kMainRiver}), 2);
    auto k = work->openRecordset("SELECT * FROM 係数テーブル", jet::RecordsetType::Snapshot);
    std::vector<float> coefficients;
    for (int i = 0; i < k.fieldCount(); ++i)
        coefficients.push_back(k.field(i).toSingle());
    EXPECT_EQ(coefficients, (std::vector<float>{0.05f, 0.04f, 0.17f, 0.07f, 0.04f, 0.03f, 0.10f, 1.2f, -15, -30}));

    // The reach rivers, the main one first with the section kind code; the layout upkeep.
    auto idx = index->openRecordset("SELECT * FROM 計算区間測量年度テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
    ASSERT_EQ(idx.RecordCount(), 2);
    EXPECT_EQ(idx["支流河川名"].toString(), kMainRiver);
    EXPECT_EQ(idx["断面種類"].toLong(), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 射流内挿テーブル"), 29);
    EXPECT_EQ(index->scalar("SELECT COUNT(*) FROM 計算区間テーブル WHERE 支流河川名 = ?", {kMainRiver}).toLong(), 0)
        << "the main river's row leaves the range table";
}

// The data program stores flow distributions, bed material, structures and trace and
// observed levels without a survey year, flow distributions without a distance as well.
TEST_F(ReachRead, RecordsWithoutASurveyYearReachEveryYear)
{
    master->execute("UPDATE 河川マスターテーブル SET 測量年度 = NULL WHERE 情報管理フラグ IN (1, 4, 5, 6, 7, 8)");
    master->execute("UPDATE 河川マスターテーブル SET 距離標 = NULL WHERE 情報管理フラグ = 1");
    for (int year : {2003, 2004, 2010}) {
        msg::ScriptedMessages boxes;
        ASSERT_TRUE(read(kMainRiver, year, SectionKind::Present));
        EXPECT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
        EXPECT_EQ(state.gintDataLoaded, year == 2003 ? 0 : 1) << "only surveyed records make a reach saveable";
        const std::pair<const char*, long> tables[] = {
            {"流量配分テーブル", 3}, {"河床材料テーブル", 3},           {"植生テーブル", 1},       {"河川構造物テーブル", 5},
            {"[その他/痕跡水位テーブル]", 2}, {"[その他/観測水位・ハイドロテーブル]", 2}, {"水位時系列テーブル", 24}};
        for (const auto& [table, expected] : tables)
            EXPECT_EQ(rows(std::string("SELECT COUNT(*) FROM ") + table), expected) << table << " " << year;
        EXPECT_EQ(rows("SELECT 流量配分数 FROM 支流条件テーブル WHERE 支流河川名 = ?", {kMainRiver}), 2) << year;
        EXPECT_EQ(rows("SELECT COUNT(*) FROM 支流条件流量配分テーブル WHERE 支流名 = ?", {kTributary}), 1) << year;
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 1 AND 距離標 IS NULL"), 2);
}

TEST_F(ReachRead, ARecordWithASurveyYearWinsOverOneWithoutAtItsDistance)
{
    long id = long(master->scalar("SELECT MAX(レコード情報) FROM 河川マスターテーブル").toLong());
    auto yearless = [&](float km, int flag) {
        master->execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 情報管理フラグ) VALUES (?, ?, ?, ?, ?)",
                        {++id, kMainRiver, kMainRiver, km, flag});
        return id;
    };
    // Beside the weir and the bed material of 2004, and the flow distribution of 2004 at 0.0 km.
    master->execute("INSERT INTO 河川構造物テーブル VALUES (?, 0, 1, '旧青葉堰', 1, 3, 0.5, 0.2, 60, 0, 0)", {yearless(9.0f, 6)});
    master->execute("INSERT INTO 河床材料テーブル (レコード情報, 本支流区分, 密度) VALUES (?, 0, 2.5)", {yearless(2.0f, 4)});
    master->execute("INSERT INTO 河床材料テーブル (レコード情報, 本支流区分, 密度) VALUES (?, 0, 2.6)", {yearless(5.0f, 4)});
    master->execute("INSERT INTO 流量配分テーブル VALUES (?, 0, 0, 10, 999, 0)", {yearless(0.0f, 1)});

    msg::ScriptedMessages boxes;
    ASSERT_TRUE(read(kMainRiver, 2010, SectionKind::Present));
    EXPECT_EQ(work->scalar("SELECT 構造物名 FROM 河川構造物テーブル WHERE 構造物フラグ = 1").toString(), "青葉堰");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川構造物テーブル"), 5);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河床材料テーブル"), 4) << "the record at 5.0 km has no rival";
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河床材料テーブル WHERE 密度 = 2.5"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 支流条件流量配分テーブル WHERE 支流名 = ? AND 流量 = 999", {kMainRiver}), 0);

    // Before the survey of 2004 only the records without a year are there.
    ASSERT_TRUE(read(kMainRiver, 2003, SectionKind::Present));
    EXPECT_EQ(work->scalar("SELECT 構造物名 FROM 河川構造物テーブル").toString(), "旧青葉堰");
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川構造物テーブル"), 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河床材料テーブル"), 2);
    EXPECT_EQ(rows("SELECT 流量 FROM 支流条件流量配分テーブル WHERE 支流名 = ?", {kMainRiver}), 999);
}

class ReachReadInOddRoot : public ReachRead {
protected:
    void SetUp() override
    {
        rootFolder = "河川 \"2\" 'x'";
        ReachRead::SetUp();
    }
};

TEST_F(ReachReadInOddRoot, QuotesInTheDataRootReachTheOtherFiles)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(read(kMainRiver, 2010, SectionKind::Present));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
    EXPECT_EQ(state.gintDataLoaded, 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 現況河道断面テーブル"), 29);
    // The range table in index.MDB was filled and kept only the tributaries.
    EXPECT_EQ(index->scalar("SELECT COUNT(*) FROM 計算区間テーブル WHERE 支流河川名 = ?", {kMainRiver}).toLong(), 0);
    EXPECT_GT(count(*index, "計算区間テーブル"), 0);
}

TEST_F(ReachRead, AnEarlierYearAndThePlannedKind)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(read(kMainRiver, 2004, SectionKind::Present));
    EXPECT_EQ(yearAt(kMainRiver, 1.0f, 3), 2004);
    EXPECT_EQ(yearAt(kMainRiver, 10.5f, 3), 0) << "a distance surveyed only later is absent";

    ASSERT_TRUE(read(kMainRiver, 2010, SectionKind::Planned));
    EXPECT_EQ(state.DanmenKind(), SectionKind::Planned);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 計画河道断面テーブル"), 21 + 7);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 現況河道断面テーブル"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 3"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 支流条件テーブル"), 2) << "the old reach's conditions are gone";
}

TEST_F(ReachRead, MainRiverOnlyLeavesTheTributaryOut)
{
    msg::ScriptedMessages boxes;
    dialog->river = kMainRiver;
    EXPECT_TRUE(ranges->DBList1_Click(kMainRiver));
    dialog->YearTextChanged("2010");
    dialog->kindOption = SectionKind::Present;
    ASSERT_TRUE(dialog->MainRiverOnly());
    auto ranges = dialog->Ranges();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].river, kTributary);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].end, 0);
    EXPECT_EQ(ranges[0].selected, 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = ?", {kTributary}), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 支流条件テーブル"), 1);
}

TEST_F(ReachRead, ATributaryReadAsAMainRiverOfItsOwn)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(read(kTributary, 2010, SectionKind::Present));
    EXPECT_EQ(state.gintDataLoaded, 1);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 本流名 <> 支流名"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 下流端接続河川名 IS NOT NULL OR 下流側接続地点 <> 0"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 現況河道断面テーブル WHERE 本支流区分 <> 0"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 流量配分テーブル WHERE 本支流区分 <> 0"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 現況河道断面テーブル"), 7);
}

TEST_F(ReachRead, AnEmptyMainRiverLeavesTheDataLoadedFlagOff)
{
    msg::ScriptedMessages boxes;
    state.gintDataLoaded = 1;
    ASSERT_TRUE(read(kMainRiver, 2003, SectionKind::Present));
    EXPECT_EQ(state.gintDataLoaded, 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川マスターテーブル"), 0);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 係数テーブル"), 1) << "the default coefficients are always written";
}

// The read is one commit of each file it writes: the work database and the index's ranges
// together (the index once more by the filling of the range table when the river is chosen).
// The master is only read. A commit bumps the file's change counter (bytes 24 to 27).
TEST_F(ReachRead, TheReadCommitsEachDatabaseOnce)
{
    auto commits = [](const std::string& path) {
        const std::string bytes = testsupport::ReadFile(path);
        return bytes.size() < 28 ? 0u
                                 : unsigned(std::uint8_t(bytes[24])) << 24 | unsigned(std::uint8_t(bytes[25])) << 16 |
                                       unsigned(std::uint8_t(bytes[26])) << 8 | unsigned(std::uint8_t(bytes[27]));
    };
    msg::ScriptedMessages boxes;
    const unsigned before[] = {commits(file("work.MDB")), commits(file("Master.MDB")), commits(file("index.MDB"))};
    dialog->river = kMainRiver;
    EXPECT_TRUE(ranges->DBList1_Click(kMainRiver));
    dialog->YearTextChanged("2010");
    dialog->kindOption = SectionKind::Present;
    ASSERT_TRUE(dialog->Ok());
    EXPECT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
    EXPECT_EQ(commits(file("work.MDB")) - before[0], 1u);
    EXPECT_EQ(commits(file("Master.MDB")) - before[1], 0u);
    EXPECT_EQ(commits(file("index.MDB")) - before[2], 2u);
}

// Statements left by an earlier failure do not stop the emptying of the save tables.
TEST_F(ReachRead, LeftoverStatementsDoNotStopEmptyingTheSaveTables)
{
    for (const char* name : {"Delete MasterSave", "Delete GenZahSave", "Delete Save"})
        work->createQueryDef(name, "DELETE * FROM 河川マスター保存テーブル ");
    work->execute("INSERT INTO 河川マスター保存テーブル (レコード情報, 支流名, 距離標, 情報管理フラグ) VALUES (9000, 'x', 1, 3)");
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(read(kMainRiver, 2010, SectionKind::Present));
    EXPECT_EQ(boxes.prompts(), std::vector<std::string>{});
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 河川マスター保存テーブル"), 0);
    for (const char* name : {"Delete MasterSave", "Delete GenZahSave", "Delete Save"})
        EXPECT_FALSE(work->queryDefExists(name)) << name;
}

// A read that fails anywhere is undone whole: one box with the cause, the files byte for byte
// as they were, and the previous reach (or none) still the loaded one, so that a save saves
// that one or is not offered.
TEST_F(ReachRead, AReadThatFailsLeavesThePreviousReachLoaded)
{
    struct Files {
        std::string work, index, master;
        bool operator==(const Files&) const = default;
    };
    const auto files = [&] {
        return Files{testsupport::ReadFile(file("work.MDB")), testsupport::ReadFile(file("index.MDB")),
                     testsupport::ReadFile(file("Master.MDB"))};
    };
    // The planned sections of 2010 chosen, the OK on a full disk or as it is.
    const auto failingRead = [&](bool diskFull, const std::string& cause) {
        choose(kMainRiver, 2010, SectionKind::Planned);
        const ShellState stateBefore = state;
        const Files filesBefore = files();
        msg::ScriptedMessages boxes;
        {
            std::optional<testsupport::FileSizeLimit> nearlyFull;
            if (diskFull)
                nearlyFull.emplace(64 * 1024);
            EXPECT_FALSE(dialog->Ok()) << cause;
        }
        ASSERT_EQ(boxes.shown().size(), 1u) << cause;
        EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.", 0), 0u) << boxes.last().prompt;
        EXPECT_NE(boxes.last().prompt.find("Command1_Click\r\n" + cause), std::string::npos) << boxes.last().prompt;
        EXPECT_EQ(state.DanmenKind(), stateBefore.DanmenKind()) << cause;
        EXPECT_EQ(state.gintDataLoaded, stateBefore.gintDataLoaded) << cause;
        EXPECT_EQ(state.openCase.gintCaseOpened(), stateBefore.openCase.gintCaseOpened()) << cause;
        EXPECT_EQ(state.openCase.CurCaseNo(), stateBefore.openCase.CurCaseNo()) << cause;
        EXPECT_EQ(state.reachEnd, stateBefore.reachEnd) << cause;
        EXPECT_TRUE(files() == filesBefore) << cause;
    };
    const std::string full = "ファイル '" + file("work.MDB") + "' に書き込めません。ディスクの空き領域が不足しています。";

    // No reach before: none after, and nothing to save.
    failingRead(true, full);
    EXPECT_EQ(state.gintDataLoaded, 0);
    EXPECT_FALSE(state.DanmenKind());

    msg::ScriptedMessages boxes;
    ASSERT_TRUE(read(kMainRiver, 2004, SectionKind::Present));
    state.openCase.Opened(1, SectionKind::Present);
    failingRead(true, full);
    // A table of the master gone: the copy fails after most of its steps.
    master->execute("DROP TABLE 水位時系列テーブル");
    failingRead(false, "ファイル '" + file("Master.MDB") + "' に入力テーブル '水位時系列テーブル' が見つかりません。");
    EXPECT_EQ(state.DanmenKind(), SectionKind::Present);
    EXPECT_EQ(state.gintDataLoaded, 1);
    EXPECT_EQ(yearAt(kMainRiver, 1.0f, 3), 2004);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM 計画河道断面テーブル"), 0);
}

// A read whose commit the databases kept while the disk refused to make it durable is the reach
// on screen: the new reach, its kind and its year, with the one box that says it was stored.
TEST_F(ReachRead, AReadStoredButNotMadeDurableIsTheReachOnScreen)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(read(kMainRiver, 2004, SectionKind::Present));
    choose(kMainRiver, 2010, SectionKind::Planned);
    const auto shown = boxes.shown().size();
    {
        jet::testing::FailingCommitFlush fault("work.MDB");
        EXPECT_TRUE(dialog->Ok());
        EXPECT_GE(fault.failed(), 1);
    }
    ASSERT_EQ(boxes.shown().size(), shown + 1);
    EXPECT_NE(boxes.last().prompt.find("への変更は保存されました。ただし、"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(boxes.last().prompt.find("実行中にエラー"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(state.DanmenKind(), SectionKind::Planned);
    EXPECT_GT(rows("SELECT COUNT(*) FROM 計画河道断面テーブル"), 0);
    EXPECT_EQ(jet::Database::open(file("work.MDB"))->scalar("SELECT COUNT(*) FROM 計画河道断面テーブル").toLong(),
              rows("SELECT COUNT(*) FROM 計画河道断面テーブル"));
}

// A read killed at any moment leaves the work and the index database with the reach before
// or the new one, never a mix: the kills fall over the whole of the read.
TEST_F(ReachRead, AReadKilledAnywhereLeavesTheOldReachOrTheNew)
{
    msg::ScriptedMessages boxes;
    ASSERT_TRUE(read(kMainRiver, 2004, SectionKind::Present));
    const long oldSections = rows("SELECT COUNT(*) FROM 現況河道断面テーブル");
    const auto whole = [&] {
        const long planned = rows("SELECT COUNT(*) FROM 計画河道断面テーブル");
        const long present = rows("SELECT COUNT(*) FROM 現況河道断面テーブル");
        const long code = long(index->scalar("SELECT MIN(断面種類) FROM 計算区間測量年度テーブル").toLong());
        const long conditions = rows("SELECT COUNT(*) FROM 支流条件テーブル");
        if (planned == 28 && present == 0 && code == 0 && conditions == 2)
            return std::string("new");
        if (planned == 0 && present == oldSections && code == 1 && conditions == 2)
            return std::string("old");
        return "a mix: " + std::to_string(planned) + " planned, " + std::to_string(present) + " present, kind code " +
               std::to_string(code);
    };
    std::set<std::string> seen;
    for (int delayUs = 0; delayUs <= 2000000 && !seen.count("new"); delayUs += 4000) {
        choose(kMainRiver, 2010, SectionKind::Planned);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            try {
                auto m = jet::Database::open(file("Master.MDB"));
                auto w = jet::Database::open(file("work.MDB"));
                auto i = jet::Database::open(file("index.MDB"));
                ShellState own;
                reach::OpenMaster reading({*m, *w, *i}, own, 2026);
                reading.river = kMainRiver;
                reading.YearTextChanged("2010");
                reading.kindOption = SectionKind::Planned;
                ::_exit(reading.Ok() ? 0 : 1);
            } catch (...) {
                ::_exit(2);
            }
        }
        ::usleep(useconds_t(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string found = whole();
        ASSERT_TRUE(found == "old" || found == "new") << found << " after " << delayUs << " µs";
        seen.insert(found);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"old", "new"})) << "the kills fell before and after the read's commit";
}

// Another program writing the master (Pellock storing an import) and the read go on side by
// side: the read takes the master as last committed, and the import commits once the read is
// done. A program committing (the file locked whole) holds the read for as long as it takes,
// with a box naming it; キャンセル ends the read with one box, the previous reach kept.
TEST_F(ReachRead, AReadAndAnImportOfAnotherProgramBothComplete)
{
    const std::string path = file("Master.MDB");
    const auto importInPellock = [&](int heldMs) {
        return testsupport::HoldInAnotherProgram("pellock", [&](const std::function<void()>& held) {
            auto db = jet::Database::open(path);
            jet::Transaction trans(*db);
            db->execute("UPDATE 河川構造物テーブル SET 構造物名 = '新青葉堰' WHERE 構造物名 = '青葉堰'");
            held();
            ::usleep(useconds_t(heldMs) * 1000);
            EXPECT_TRUE(trans.commit().durable());
        });
    };
    // Committing: the file is the other program's alone until `heldMs` have passed.
    const auto commitInPellock = [&](int heldMs) {
        return testsupport::HoldInAnotherProgram("pellock", [&](const std::function<void()>& held) {
            // Its lock stays exclusive past its commit, until the program ends.
            auto db = jet::Database::open(path);
            jet::testing::Pragma(*db, "locking_mode = EXCLUSIVE");
            jet::Transaction trans(*db);
            db->execute("UPDATE 河川構造物テーブル SET 構造物名 = '青葉堰' WHERE 構造物名 = '新青葉堰'");
            EXPECT_TRUE(trans.commit().durable());
            held();
            ::usleep(useconds_t(heldMs) * 1000);
        });
    };
    const auto structure = [&] { return work->scalar("SELECT 構造物名 FROM 河川構造物テーブル WHERE 構造物フラグ = 1").toString(); };
    msg::ScriptedMessages boxes;
    int status = 0;
    // An import longer than any wait used to last.
    pid_t pellock = importInPellock(3000);
    ASSERT_GT(pellock, 0);
    ASSERT_TRUE(read(kMainRiver, 2010, SectionKind::Present));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.prompts().front();
    EXPECT_EQ(structure(), "青葉堰");
    ::waitpid(pellock, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the import did not complete";
    EXPECT_EQ(master->scalar("SELECT COUNT(*) FROM 河川構造物テーブル WHERE 構造物名 = '新青葉堰'").toLong(), 1);

    choose(kMainRiver, 2010, SectionKind::Present);
    pellock = commitInPellock(3000);
    ASSERT_GT(pellock, 0);
    ASSERT_TRUE(dialog->Ok());
    ::waitpid(pellock, &status, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.last().isWait);
    EXPECT_NE(boxes.last().prompt.find("pellock (PID " + std::to_string(pellock) + ")"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(structure(), "青葉堰") << "what the other committed is read";

    choose(kMainRiver, 2004, SectionKind::Present);
    pellock = commitInPellock(60000);
    ASSERT_GT(pellock, 0);
    boxes.cancelWait();
    EXPECT_FALSE(dialog->Ok());
    ::kill(pellock, SIGKILL);
    ::waitpid(pellock, &status, 0);
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_NE(boxes.last().prompt.find("ファイル '" + file("Master.MDB") +
                                       "' は別のプログラムがロックしています。ロックしているプログラム： pellock (PID " +
                                       std::to_string(pellock) + ")。そのプログラムの処理が終わってから、もう一度実行してください。"),
              std::string::npos)
        << boxes.last().prompt;
    EXPECT_EQ(yearAt(kMainRiver, 10.5f, 3), 2010) << "the reach read before stays";
}

TEST_F(ReachRead, ChecksStopWithTheirMessage)
{
    struct Case {
        std::string yearText;
        std::string river;
        std::optional<SectionKind> kind;
        std::string message;
    } cases[] = {
        {"20x0", kMainRiver, SectionKind::Present, "測量年度 数値チェックエラー"},
        {"20,10", kMainRiver, SectionKind::Present, "測量年度 数値チェックエラー"},
        {"1e30", kMainRiver, SectionKind::Present, "測量年度 数値チェックエラー"},
        {"", kMainRiver, SectionKind::Present, "年度が指定されていません。"},
        {"2010", "", SectionKind::Present, "河川名が選択されていません。"},
        {"2010", kMainRiver, std::nullopt, "計画／現況を選択して下さい。"},
    };
    state.openCase.Opened(1, SectionKind::Planned); // a planned case is open
    for (const auto& c : cases) {
        msg::ScriptedMessages boxes;
        EXPECT_TRUE(ranges->DBList1_Click(kMainRiver));
        dialog->river = c.river;
        dialog->YearTextChanged(c.yearText);
        dialog->kindOption = c.kind;
        EXPECT_FALSE(dialog->Ok());
        ASSERT_EQ(boxes.shown().size(), 1u) << c.message;
        EXPECT_EQ(boxes.last().prompt, c.message);
        EXPECT_EQ(boxes.last().title, "警告");
    }

    msg::ScriptedMessages boxes;
    dialog->river = kMainRiver;
    dialog->YearTextChanged("2010");
    dialog->kindOption = SectionKind::Present;
    EXPECT_TRUE(ranges->DBList1_Click(kMainRiver));
    setRange(kMainRiver, "5", "2");
    EXPECT_FALSE(dialog->Ok());
    EXPECT_EQ(boxes.last().prompt, "河川計算区間が誤っています。");

    EXPECT_TRUE(ranges->DBList1_Click(kMainRiver));
    setRange(kTributary, "3", "1");
    EXPECT_FALSE(dialog->Ok());
    EXPECT_EQ(boxes.last().prompt, "支流計算区間が誤っています。");
    EXPECT_TRUE(dialog->river.empty()) << "the river has to be chosen again";
    EXPECT_EQ(state.DanmenKind(), SectionKind::Planned) << "a refused read leaves the open case's kind";

}

TEST_F(ReachRead, TheSpinButtonStopsAtTheCurrentYear)
{
    dialog->YearTextChanged("2025");
    dialog->SpinUp();
    dialog->SpinUp();
    EXPECT_EQ(dialog->year, 2026);
    dialog->SpinDown();
    EXPECT_EQ(dialog->yearText, "2025");
    // A year typed with a thousands separator is that year.
    dialog->YearTextChanged("2,024");
    EXPECT_EQ(dialog->year, 2024);
    dialog->SpinUp();
    EXPECT_EQ(dialog->yearText, "2025");
}

} // namespace
