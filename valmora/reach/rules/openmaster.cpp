#include "valmora/reach/rules/openmaster.h"

#include "valmora/interp/rules/autodanmen.h"
#include "shared/store/dbaccess.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "shared/store/workmdb.h"
#include "valmora/interp/rules/worktables.h"

#include <algorithm>

namespace reach {
namespace {

void warn(const std::string& text) { msg::box(text, msg::Exclamation, "警告"); }

// Per record kind and distance of one river, the latest survey not after the year;
// discharge distributions (flag 1) at every distance. The data program stores the kinds
// whose files carry no survey year without one, and discharge distributions without a
// distance: such a record belongs to every year, and MAX ignores it where a record with a
// year stands at the same distance, so that one wins.
const char* const kLatestSurvey =
    " AND (測量年度 <= ? OR 測量年度 IS NULL)"
    " AND (((距離標 BETWEEN ? AND ?) AND (情報管理フラグ <> 1)) OR (情報管理フラグ = 1))"
    " GROUP BY 情報管理フラグ, 距離標";
// The records of the chosen (kind, distance, year), an empty distance or year matching an
// empty one (IS). The choice is one row per kind and distance, read as a set of its own so
// that each record finds its row through an index: scanned for every record, it made the
// read of a long reach quadratic.
const char* const kChosenRecords =
    " FROM (SELECT DISTINCT 情報管理フラグ, 距離標, 測量年度 FROM [距離標/測量年度テーブル]) AS 選択, 河川マスターテーブル";
const char* const kMatchSurvey =
    " AND 選択.距離標 IS 河川マスターテーブル.距離標 AND 選択.測量年度 IS 河川マスターテーブル.測量年度"
    " AND 選択.情報管理フラグ = 河川マスターテーブル.情報管理フラグ";

struct KindTable {
    const char* name;
    const char* query;
    int flag;
    std::optional<SectionKind> onlyForKind; // none: both kinds
    bool hasSide;                           // carries 本支流区分
};
const KindTable kKindTables[] = {
    {"流量配分テーブル", "Insert Tbl6", 1, {}, true},
    {"計画河道断面テーブル", "Insert Tbl7", 2, SectionKind::Planned, true},
    {"計画横断面図座標テーブル", "Insert Tbl8", 2, SectionKind::Planned, false},
    {"現況河道断面テーブル", "Insert Tbl9", 3, SectionKind::Present, true},
    {"現況横断面図座標テーブル", "Insert TblA", 3, SectionKind::Present, false},
    {"河床材料テーブル", "Insert TblB", 4, {}, true},
    {"植生テーブル", "Insert TblC", 5, {}, true},
    {"河川構造物テーブル", "Insert TblC", 6, {}, true},
    {"その他/痕跡水位テーブル", "Insert TblD", 7, {}, true},
    {"その他/観測水位・ハイドロテーブル", "Insert TblE", 8, {}, true},
    {"水位時系列テーブル", "Insert TblF", 8, {}, false},
};

const char* const kWorkTablesEmptied[] = {
    "河川マスターテーブル", "流量配分テーブル", "計画河道断面テーブル", "計画横断面図座標テーブル", "現況河道断面テーブル",
    "現況横断面図座標テーブル", "河床材料テーブル", "植生テーブル", "河川構造物テーブル", "その他/痕跡水位テーブル",
    "その他/観測水位・ハイドロテーブル", "水位時系列テーブル", "支流条件テーブル", "支流条件流量配分テーブル", "係数テーブル"};

} // namespace

OpenMaster::OpenMaster(Databases dbs, ShellState& state, int currentYear)
    : db_(dbs), state_(state), currentYear_(currentYear)
{
}

void OpenMaster::Use(jet::Database& db)
{
    if (open_ == &db)
        return;
    CommitOpen();
    trans_.emplace(db);
    open_ = &db;
}

void OpenMaster::CommitOpen()
{
    if (!trans_)
        return;
    open_ = nullptr;
    try {
        trans_->commit();
    } catch (...) {
        mdlMsgBox::RunErrorBox("Command1_Click", "警告");
    }
    trans_.reset();
}

template <class F> void OpenMaster::Step(jet::Database& db, F&& f)
{
    try {
        Use(db);
        f();
    } catch (...) {
        mdlMsgBox::RunErrorBox("Command1_Click", "警告");
    }
}

void OpenMaster::Fm1_Init()
{
    // A failing step is reported and tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            mdlDb::ExecuteNamedQueryAfresh(db_.index, "Delete Grid1", "DELETE * FROM 計算区間テーブル");
            break;
        } catch (...) {
            mdlMsgBox::RunErrorBox("Fm1_Init", "警告");
        }
    }
    state_.reachBegin = state_.reachEnd = 0;
    year = currentYear_;
    yearText = numbers::Format(year, "###0");
}

void OpenMaster::BeforeShow()
{
    state_.reachBegin = state_.reachEnd = 0;
    river.clear();
}

void OpenMaster::YearTextChanged(const std::string& text)
{
    yearText = text;
    year = int(numbers::Val(text));
}

void OpenMaster::SpinUp()
{
    if (numbers::IsNumeric(yearText) && int(numbers::Val(yearText)) + 1 <= currentYear_)
        YearTextChanged(std::to_string(int(numbers::Val(yearText)) + 1));
}

void OpenMaster::SpinDown()
{
    if (numbers::IsNumeric(yearText))
        YearTextChanged(std::to_string(int(numbers::Val(yearText)) - 1));
}

std::vector<RangeRow> OpenMaster::Ranges() const
{
    std::vector<RangeRow> rows;
    auto rs = db_.index.openRecordset("SELECT * FROM 計算区間テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
    for (; !rs.isEOF(); rs.MoveNext())
        rows.push_back({rs["支流河川名"].toString(), rs["区間始点"].toSingle(), rs["区間終点"].toSingle(), rs["選択"].toInt()});
    return rows;
}

bool OpenMaster::RiverAndKindChosen() const
{
    if (river.empty()) {
        warn("河川名が選択されていません。");
        return false;
    }
    if (!kindOption) {
        warn("計画／現況を選択して下さい。");
        return false;
    }
    return true;
}

bool OpenMaster::MainRiverOnly()
{
    if (!RiverAndKindChosen())
        return false;
    db_.index.execute("UPDATE 計算区間テーブル SET 区間始点 = 0, 区間終点 = 0, 選択 = 0 WHERE 支流河川名 <> ?", {river});
    return Ok();
}

bool OpenMaster::Checks(bool& tributary)
{
    std::string trimmed = yearText;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    if (!trimmed.empty() && !numbers::IsNumeric(yearText)) {
        warn("測量年度 数値チェックエラー");
        return false;
    }
    if (trimmed.empty()) {
        warn("年度が指定されていません。");
        return false;
    }
    year = int(numbers::Val(yearText));
    if (!RiverAndKindChosen())
        return false;
    auto rows = Ranges();
    if (rows.empty()) {
        warn("計算区間が無効です。");
        return false;
    }
    auto main = std::find_if(rows.begin(), rows.end(), [&](const RangeRow& r) { return r.river == river; });
    if (main == rows.end())
        return false;
    state_.reachBegin = main->start;
    state_.reachEnd = main->end;
    if (main->start > main->end) {
        warn("河川計算区間が誤っています。");
        return false;
    }
    // Only the tributaries stay in the range table. The deletion opens the index database's
    // first group of steps, which the read's emptying of its own range table joins; a check
    // that stops the read commits it.
    Use(db_.index);
    mdlDb::ExecuteNamedQueryAfresh(db_.index, "Delete Honsen", "DELETE * FROM 計算区間テーブル WHERE 支流河川名 = ?", {river});
    for (const auto& r : Ranges()) {
        if (r.selected != 1)
            continue;
        if (r.river.empty() || r.start > r.end) {
            warn(r.river.empty() ? "支流名がありません。" : "支流計算区間が誤っています。");
            river.clear();
            return false;
        }
    }
    auto rs = db_.master.openRecordset("SELECT 本流名, 支流名 FROM 河川マスターテーブル WHERE 支流名 = ? GROUP BY 支流名, 本流名",
                                       jet::RecordsetType::Snapshot, {river});
    std::string mainName = rs.isEOF() ? std::string() : rs["本流名"].toString();
    if (mainName.empty()) {
        warn("本流名を設定してください。");
        return false;
    }
    // A tributary of another system is read as a main river of its own.
    tributary = mainName != river;
    return true;
}

bool OpenMaster::Ok()
{
    bool tributary = false;
    try {
        if (!Checks(tributary)) {
            CommitOpen();
            return false;
        }
    } catch (...) {
        mdlMsgBox::RunErrorBox("Command1_Click", "警告");
        CommitOpen();
        return false;
    }
    return Copy(tributary);
}

bool OpenMaster::Copy(bool tributary)
{
    // Every step reports its own failure and the read goes on with the next, as the dialog's
    // other database handlers do; only a failed clearing of the interpolation's tables stops it.
    // The open case keeps its kind until the read is past its checks.
    state_.DanmenKind = kindOption;
    state_.gintCaseOpened = 0;
    EmptyForNewReach();
    if (!ClearInterpolationTables())
        return false;
    EmptyRiverInformation();
    state_.DanmenInsertMode = 0;
    state_.DanmenInsertDone = 0;
    const std::vector<RangeRow> tributaries = RecordReachRanges();
    SelectMainRiver(tributary);
    SelectTributaries(tributaries);
    // The selection and the copy commit apart: together they would be one commit of two
    // files, which waits for the disk more often than two commits of one file each.
    CommitOpen();
    CopySelectionToWork(tributary);
    SeedConditions();
    UpdateWorkLayout();
    CommitOpen();
    return true;
}

// The ranges and the work database's reach tables of the previous reach. The master's
// selection tables are emptied where the selection begins: only the read uses them, and
// there the emptying shares the selection's commit.
void OpenMaster::EmptyForNewReach()
{
    Step(db_.index, [&] { mdlDb::ExecuteNamedQueryAfresh(db_.index, "Delete Tbl2", "DELETE * FROM 計算区間測量年度テーブル"); });
    const char* names = "3456789ABCDEFGH";
    int n = 0;
    for (const char* table : kWorkTablesEmptied) {
        Step(db_.work, [&] { mdlDb::ExecuteNamedQueryAfresh(db_.work, std::string("Delete Tbl") + names[n], "DELETE * FROM " + jet::quoteName(table)); });
        ++n;
    }
}

// The interpolation's save tables go with the old reach.
bool OpenMaster::ClearInterpolationTables()
{
    const SectionKind kind = *state_.DanmenKind;
    // A statement of the name left by an earlier failure goes first.
    auto clear = [&](const std::string& table, const std::string& query) {
        Use(db_.work);
        mdlDb::DeleteQueryIfExists(db_.work, query);
        if (AutoDanmen::App_ClearTable(table, query, db_.work))
            return true;
        CommitOpen();
        msg::box(table + "のクリアに失敗しました", msg::Exclamation, "エラー");
        return false;
    };
    if (!clear("河川マスター保存テーブル", "Delete MasterSave") || !clear("計画断面保存テーブル", "Delete KeiDanSave") ||
        !clear("計画座標保存テーブル", "Delete KeiZahSave") || !clear("現況断面保存テーブル", "Delete GenDanSave") ||
        !clear("現況座標保存テーブル", "Delete GenZahSave"))
        return false;
    if (!clear("断面内挿区間テーブル", "Delete DanmenKukan") || !clear("マスター未挿入保存テーブル", "Delete Save"))
        return false;
    return clear(AutoDanmen::tables::sectionNotInserted(kind), "Delete Save");
}

// The main river's latest sections not after the year into the selection, and its range.
void OpenMaster::SelectMainRiver(bool tributary)
{
    const SectionKind kind = *state_.DanmenKind;
    const int otherFlag = sectionkind::ToFlag(sectionkind::Other(kind));
    Step(db_.master, [&] { mdlDb::ExecuteNamedQueryAfresh(db_.master, "Delete Tbl1", "DELETE * FROM 選択後河川マスター"); });
    Step(db_.master, [&] { mdlDb::ExecuteNamedQueryAfresh(db_.master, "Delete Tbl1", "DELETE * FROM [距離標/測量年度テーブル]"); });
    Step(db_.master, [&] {
        mdlDb::ExecuteNamedQueryAfresh(db_.master, "Insert Tbl1",
              "INSERT INTO [距離標/測量年度テーブル] (情報管理フラグ, 距離標, 測量年度) SELECT 情報管理フラグ, 距離標, MAX(測量年度)"
              " FROM 河川マスターテーブル WHERE 支流名 = ?" + std::string(kLatestSurvey),
              {river, year, state_.reachBegin, state_.reachEnd});
    });
    // A record without a year belongs to every year, so only one with a year says that the
    // main river has data of the year (a year before every survey stays unsaveable).
    Step(db_.master, [&] {
        state_.gintDataLoaded =
            db_.master.scalar("SELECT COUNT(*) FROM [距離標/測量年度テーブル] WHERE 測量年度 IS NOT NULL").toLong() > 0 ? 1 : 0;
    });
    Step(db_.master, [&] {
        mdlDb::ExecuteNamedQueryAfresh(db_.master, "Insert Tbl2",
              "INSERT INTO 選択後河川マスター SELECT 河川マスターテーブル.*" + std::string(kChosenRecords) +
              " WHERE 支流名 = ? AND 河川マスターテーブル.情報管理フラグ <> ?" + std::string(kMatchSurvey),
              {river, otherFlag});
    });
    if (tributary)
        Step(db_.master, [&] {
            db_.master.execute("UPDATE 選択後河川マスター SET 本流名 = 支流名, 下流端接続河川名 = NULL, 上流端接続河川名 = NULL,"
                               " 下流側接続地点 = 0, 上流側接続地点 = 0 WHERE 本流名 <> 支流名");
        });
}

// The reach's rivers with their ranges, the year and the kind, the main river first, in
// one group of the index database's steps; returns the chosen tributaries.
std::vector<RangeRow> OpenMaster::RecordReachRanges()
{
    const int caseCode = sectionkind::ToCaseCode(*state_.DanmenKind);
    std::vector<RangeRow> tributaries;
    Step(db_.index, [&] {
        mdlDb::ExecuteNamedQueryAfresh(db_.index, "Insert 1", "INSERT INTO 計算区間測量年度テーブル VALUES (?, ?, ?, ?, 0, ?)",
              {river, state_.reachBegin, state_.reachEnd, year, caseCode});
    });
    Step(db_.index, [&] {
        for (const auto& r : Ranges())
            if (r.selected == 1)
                tributaries.push_back(r);
    });
    for (const auto& t : tributaries)
        Step(db_.index, [&] {
            mdlDb::ExecuteNamedQueryAfresh(db_.index, "Insert 2", "INSERT INTO 計算区間測量年度テーブル VALUES (?, ?, ?, ?, 0, ?)",
                  {t.river, t.start, t.end, year, caseCode});
        });
    return tributaries;
}

// The tributaries bring both section kinds into the selection; only the chosen kind
// reaches the work database.
void OpenMaster::SelectTributaries(const std::vector<RangeRow>& tributaries)
{
    for (const auto& t : tributaries) {
        Step(db_.master, [&] { mdlDb::ExecuteNamedQueryAfresh(db_.master, "Delete Tbl1", "DELETE * FROM [距離標/測量年度テーブル]"); });
        Step(db_.master, [&] {
            mdlDb::ExecuteNamedQueryAfresh(db_.master, "Insert Tbl3",
                  "INSERT INTO [距離標/測量年度テーブル] (情報管理フラグ, 距離標, 測量年度) SELECT 情報管理フラグ, 距離標,"
                  " MAX(測量年度) FROM 河川マスターテーブル WHERE 本流名 = ? AND 支流名 = ?" + std::string(kLatestSurvey),
                  {river, t.river, year, t.start, t.end});
        });
        Step(db_.master, [&] {
            mdlDb::ExecuteNamedQueryAfresh(db_.master, "Insert Tbl4",
                  "INSERT INTO 選択後河川マスター SELECT 河川マスターテーブル.*" + std::string(kChosenRecords) +
                  " WHERE 本流名 = ? AND 支流名 = ?" + std::string(kMatchSurvey),
                  {river, t.river});
        });
    }
}

// The selection's rows of the chosen kind, with their kind tables, into the work database.
void OpenMaster::CopySelectionToWork(bool tributary)
{
    const SectionKind kind = *state_.DanmenKind;
    const int otherFlag = sectionkind::ToFlag(sectionkind::Other(kind));
    const std::string work = jet::quoteFile(db_.work.path());
    std::vector<std::string> sided; // the tables whose 本支流区分 becomes 0
    Step(db_.master, [&] {
        mdlDb::ExecuteNamedQueryAfresh(db_.master, "Insert Tbl5",
              "INSERT INTO 河川マスターテーブル IN " + work + " SELECT * FROM 選択後河川マスター WHERE 選択後河川マスター.情報管理フラグ <> ?",
              {otherFlag});
    });
    for (const auto& t : kKindTables) {
        if (t.onlyForKind && t.onlyForKind != kind)
            continue;
        const std::string table = jet::quoteName(t.name);
        Step(db_.master, [&] {
            mdlDb::ExecuteNamedQueryAfresh(db_.master, t.query,
                  "INSERT INTO " + table + " IN " + work + " SELECT " + table + ".* FROM 選択後河川マスター, " + table +
                      " WHERE 選択後河川マスター.レコード情報 = " + table + ".レコード情報 AND 情報管理フラグ = ?",
                  {t.flag});
        });
        if (tributary && t.hasSide)
            sided.push_back(table);
    }
    Step(db_.master, [&] {
        db_.master.execute("INSERT INTO 河川情報テーブル IN " + work +
                               " SELECT DISTINCTROW * FROM 河川情報テーブル WHERE [本流名] = ? OR [支流名] = ?",
                           {river, river});
    });
    // After all the copies, not after each: every switch between the databases is a commit.
    for (const std::string& table : sided)
        Step(db_.work, [&] { db_.work.execute("UPDATE " + table + " SET 本支流区分 = 0"); });
}

// Conditions of each river of the reach, where the work database has none yet.
void OpenMaster::SeedConditions()
{
    std::vector<RangeRow> reachRivers;
    std::vector<std::pair<int, int>> yearsAndCases;
    Step(db_.index, [&] {
        auto rs = db_.index.openRecordset("SELECT * FROM 計算区間測量年度テーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
        for (; !rs.isEOF(); rs.MoveNext()) {
            reachRivers.push_back({rs["支流河川名"].toString(), rs["区間始点"].toSingle(), rs["区間終点"].toSingle(), 0});
            yearsAndCases.emplace_back(rs["測量年度"].toInt(), rs["ケース番号"].toInt());
        }
    });
    const std::string distributionJoin =
        " FROM 河川マスターテーブル, 流量配分テーブル WHERE 河川マスターテーブル.支流名 = ?"
        " AND 河川マスターテーブル.レコード情報 = 流量配分テーブル.レコード情報 AND 情報管理フラグ = 1";
    for (std::size_t i = 0; i < reachRivers.size(); ++i) {
        const auto& r = reachRivers[i];
        long distributions = 0;
        try {
            Use(db_.work);
            distributions = long(db_.work.scalar("SELECT COUNT(*)" + distributionJoin, {r.river}).toLong());
        } catch (...) {
            distributions = 0;
        }
        Step(db_.work, [&] {
            if (db_.work.scalar("SELECT COUNT(*) FROM 支流条件テーブル WHERE 支流河川名 = ?", {r.river}).toLong() == 0)
                mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert 1",
                      "INSERT INTO 支流条件テーブル VALUES (?, ?, ?, ?, ?, 0, 0, 0, 1, 1, 1, 1, ?, 0, 0, 0, 0, 1)",
                      {r.river, r.start, r.end, yearsAndCases[i].first, yearsAndCases[i].second, distributions});
        });
        Step(db_.work, [&] {
            if (db_.work.scalar("SELECT COUNT(*) FROM 支流条件流量配分テーブル WHERE 支流名 = ?", {r.river}).toLong() == 0)
                mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert 1",
                      "INSERT INTO 支流条件流量配分テーブル (支流名, 区間始点, 区間終点, 流量, 水位) SELECT 河川マスターテーブル.支流名,"
                      " 流量配分テーブル.区間始点, 流量配分テーブル.区間終点, 流量配分テーブル.流量, 流量配分テーブル.水位" +
                          distributionJoin + " ORDER BY 流量配分テーブル.rowid",
                      {r.river});
        });
    }
    Step(db_.work, [&] {
        if (db_.work.scalar("SELECT COUNT(*) FROM 係数テーブル").toLong() == 0)
            mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert 1",
                  "INSERT INTO 係数テーブル VALUES ( 0.05, 0.04, 0.17, 0.07, 0.04, 0.03, 0.10, 1.2, -15, -30)");
    });
}

// The work database's river information table, there and empty; the reach's rows are copied
// into it with the reach.
void OpenMaster::EmptyRiverInformation()
{
    Step(db_.work, [&] { mdlWorkMdb::WKCreateTableKasenJohoTbl(db_.work); });
    Step(db_.work, [&] { db_.work.execute("DELETE * FROM 河川情報テーブル"); });
}

// The rest of the work database's layout and its version.
void OpenMaster::UpdateWorkLayout()
{
    const SectionKind kind = *state_.DanmenKind;
    Step(db_.work, [&] { mdlWorkMdb::WKCreateTableZokuseiTbl(db_.work); });
    Step(db_.work, [&] { mdlWorkMdb::WKZokuseiVersion(db_.work, -1); });
    Step(db_.work, [&] { mdlWorkMdb::WKTblDanmenNaisoKukanFieldAdd(db_.work); });
    Step(db_.work, [&] { db_.work.execute("UPDATE 断面内挿区間テーブル SET 死水域を考慮する = 1"); });
    Step(db_.work, [&] { mdlDb::DropTableIfExists(db_.work, "射流内挿テーブル"); });
    Step(db_.work, [&] { mdlWorkMdb::WKCreateTableSyaryuNaisoTbl(db_.work, kind); });
}

} // namespace reach
