#include "valmora/reach/rules/openmaster.h"

#include "valmora/interp/rules/autodanmen.h"
#include "shared/store/dbaccess.h"
#include "shared/store/schema.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "shared/common/storedvalue.h"
#include "shared/store/workmdb.h"
#include "valmora/interp/rules/worktables.h"

#include <algorithm>

namespace reach {
namespace {

void warn(const std::string& text) { msg::box(text, msg::Exclamation, "警告"); }

// The year box's number; none when it is no number or beyond a Long, which no year can be.
std::optional<int> typedYear(const std::string& text)
{
    const double v = storedvalue::Typed(text);
    if (storedvalue::Check(v, storedvalue::Column::Long) != storedvalue::Fault::None)
        return std::nullopt;
    return int(v);
}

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
// empty one (IS). The choice is read as a set of its own, one row per kind and distance, so
// that each record finds its row through an index: scanned for every record, it made the
// read of a long reach quadratic.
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
    : db_(dbs), state_(state), currentYear_(currentYear), masterIn_(" IN " + jet::quoteFile(dbs.master.path())),
      indexIn_(" IN " + jet::quoteFile(dbs.index.path()))
{
}

void OpenMaster::Fm1_Init()
{
    // A failing step is reported and tried once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (mdlMsgBox::Trapped("Fm1_Init", "警告", [&] {
            mdlDb::ExecuteNamedQueryAfresh(db_.index, "Delete Grid1", "DELETE * FROM 計算区間テーブル");
        }))
            break;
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
    year = typedYear(text).value_or(0);
}

void OpenMaster::SpinUp()
{
    if (const auto typed = typedYear(yearText); typed && *typed + 1 <= currentYear_)
        YearTextChanged(std::to_string(*typed + 1));
}

void OpenMaster::SpinDown()
{
    if (const auto typed = typedYear(yearText))
        YearTextChanged(std::to_string(*typed - 1));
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

bool OpenMaster::CheckChoices()
{
    std::string trimmed = yearText;
    trimmed.erase(0, trimmed.find_first_not_of(' '));
    const auto typed = typedYear(yearText);
    if (!trimmed.empty() && !typed) {
        msg::refuse("測量年度 数値チェックエラー", "測量年度", msg::Exclamation, std::string("警告"));
        return false;
    }
    if (trimmed.empty()) {
        warn("年度が指定されていません。");
        return false;
    }
    year = *typed;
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
    return true;
}

std::optional<std::string> OpenMaster::CheckReach(bool& tributary)
{
    // Only the tributaries stay in the range table; a check that stops the read keeps that.
    mdlDb::ExecuteNamedQueryAfresh(db_.work, "Delete Honsen", "DELETE * FROM 計算区間テーブル" + indexIn_ + " WHERE 支流河川名 = ?",
                                   {river});
    for (const auto& r : TributaryRanges(false))
        if (r.river.empty() || r.start > r.end) {
            river.clear();
            return std::string(r.river.empty() ? "支流名がありません。" : "支流計算区間が誤っています。");
        }
    auto rs = db_.master.openRecordset("SELECT 本流名, 支流名 FROM 河川マスターテーブル WHERE 支流名 = ? GROUP BY 支流名, 本流名",
                                       jet::RecordsetType::Snapshot, {river});
    std::string mainName = rs.isEOF() ? std::string() : rs["本流名"].toString();
    if (mainName.empty())
        return std::string("本流名を設定してください。");
    // A tributary of another system is read as a main river of its own.
    tributary = mainName != river;
    return std::nullopt;
}

bool OpenMaster::Ok()
{
    const ShellState before = state_;
    if (!CheckChoices())
        return false;
    // The read is one transaction of the work database's connection, with the master and the
    // index database taken in through it: the reach comes whole or not at all, and the master
    // is read as it stands at one moment. Until the work database is free (another program
    // writing it) the read waits; a failure rolls it back and leaves the previous reach loaded.
    std::optional<std::string> refused;
    const jet::CommitOutcome read = mdlMsgBox::Trapped("Command1_Click", "警告", [&] {
        jet::Transaction trans(db_.work);
        bool tributary = false;
        refused = CheckReach(tributary);
        if (!refused && !Copy(tributary)) {
            state_ = before;
            return jet::CommitOutcome::notCommitted();
        }
        return jet::CommitOutcome(trans.commit());
    }, [&] { state_ = before; });
    // Stored, made durable or not: the new reach is the one on screen.
    if (!read.stored())
        return false;
    mdlMsgBox::NotDurableWarning(read);
    if (refused) {
        warn(*refused);
        return false;
    }
    state_.openCase.ReadCompleted();
    return true;
}

bool OpenMaster::Copy(bool tributary)
{
    // The open case keeps its kind until the read is past its checks.
    state_.openCase.ReachRead(*kindOption);
    EmptyForNewReach();
    if (!ClearInterpolationTables())
        return false;
    EmptyRiverInformation();
    state_.DanmenInsertMode = 0;
    state_.DanmenInsertDone = 0;
    const std::vector<RangeRow> tributaries = RecordReachRanges();
    SelectMainRiver(tributary);
    SelectTributaries(tributaries);
    CopySelectionToWork(tributary);
    SeedConditions();
    UpdateWorkLayout();
    return true;
}

// The ranges and the work database's reach tables of the previous reach. The master's
// selection tables are emptied where the selection begins.
void OpenMaster::EmptyForNewReach()
{
    mdlDb::ExecuteNamedQueryAfresh(db_.work, "Delete Tbl2", "DELETE * FROM 計算区間測量年度テーブル" + indexIn_);
    const char* names = "3456789ABCDEFGH";
    int n = 0;
    for (const char* table : kWorkTablesEmptied)
        mdlDb::ExecuteNamedQueryAfresh(db_.work, std::string("Delete Tbl") + names[n++], "DELETE * FROM " + jet::quoteName(table));
}

// The interpolation's save tables go with the old reach.
bool OpenMaster::ClearInterpolationTables()
{
    const SectionKind kind = *state_.DanmenKind();
    // A statement of the name left by an earlier failure goes first.
    auto clear = [&](const std::string& table, const std::string& query) {
        mdlDb::DeleteQueryIfExists(db_.work, query);
        if (AutoDanmen::App_ClearTable(table, query, db_.work))
            return true;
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
// The selection is the work connection's own, in no file: the read only reads the master, so
// that another program's import goes on meanwhile and commits once the read is done.
void OpenMaster::SelectMainRiver(bool tributary)
{
    const SectionKind kind = *state_.DanmenKind();
    const int otherFlag = sectionkind::ToFlag(sectionkind::Other(kind));
    for (const char* table : {"選択後河川マスター", "距離標/測量年度テーブル"})
        jet::createTemporaryTable(db_.work, table, store::tableLayout(store::DbKind::Master, table).columns);
    mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert Tbl1",
          "INSERT INTO [距離標/測量年度テーブル] (情報管理フラグ, 距離標, 測量年度)"
          " SELECT 情報管理フラグ, 距離標, MAX(測量年度) FROM 河川マスターテーブル" + masterIn_ + " WHERE 支流名 = ?" + kLatestSurvey,
          {river, year, state_.reachBegin, state_.reachEnd});
    // A record without a year belongs to every year, so only one with a year says that the
    // main river has data of the year (a year before every survey stays unsaveable).
    state_.gintDataLoaded =
        db_.work.scalar("SELECT COUNT(*) FROM [距離標/測量年度テーブル] WHERE 測量年度 IS NOT NULL").toLong() > 0 ? 1 : 0;
    mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert Tbl2",
          "INSERT INTO 選択後河川マスター SELECT 河川マスターテーブル.*" + ChosenRecords() +
          " WHERE 支流名 = ? AND 河川マスターテーブル.情報管理フラグ <> ?" + kMatchSurvey,
          {river, otherFlag});
    if (tributary)
        db_.work.execute("UPDATE 選択後河川マスター"
                         " SET 本流名 = 支流名, 下流端接続河川名 = NULL, 上流端接続河川名 = NULL,"
                         " 下流側接続地点 = 0, 上流側接続地点 = 0 WHERE 本流名 <> 支流名");
}

// The chosen records of the master: the choice of (kind, distance, year) joined to the
// master's table.
std::string OpenMaster::ChosenRecords() const
{
    return " FROM (SELECT DISTINCT 情報管理フラグ, 距離標, 測量年度 FROM [距離標/測量年度テーブル]"
           ") AS 選択, 河川マスターテーブル" + masterIn_;
}

// The rows of the range table as this read sees them: the tributaries once the main river's
// row is gone; `chosenOnly`, those with 選択 = 1.
std::vector<RangeRow> OpenMaster::TributaryRanges(bool chosenOnly)
{
    std::vector<RangeRow> rows;
    auto rs = db_.work.openCursor("SELECT 支流河川名, 区間始点, 区間終点, 選択 FROM 計算区間テーブル" + indexIn_ + " ORDER BY rowid");
    while (rs.next())
        if (!chosenOnly || rs.toLong(3) == 1)
            rows.push_back({rs.value(0).toString(), rs.value(1).toSingle(), rs.value(2).toSingle(), int(rs.toLong(3))});
    return rows;
}

// The reach's rivers with their ranges, the year and the kind, the main river first; returns
// the chosen tributaries.
std::vector<RangeRow> OpenMaster::RecordReachRanges()
{
    const int caseCode = sectionkind::ToCaseCode(*state_.DanmenKind());
    const std::string insert = "INSERT INTO 計算区間測量年度テーブル" + indexIn_ + " VALUES (?, ?, ?, ?, 0, ?)";
    mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert 1", insert, {river, state_.reachBegin, state_.reachEnd, year, caseCode});
    const std::vector<RangeRow> tributaries = TributaryRanges(true);
    for (const auto& t : tributaries)
        mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert 2", insert, {t.river, t.start, t.end, year, caseCode});
    return tributaries;
}

// The tributaries bring both section kinds into the selection; only the chosen kind
// reaches the work database.
void OpenMaster::SelectTributaries(const std::vector<RangeRow>& tributaries)
{
    for (const auto& t : tributaries) {
        mdlDb::ExecuteNamedQueryAfresh(db_.work, "Delete Tbl1", "DELETE * FROM [距離標/測量年度テーブル]");
        mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert Tbl3",
              "INSERT INTO [距離標/測量年度テーブル] (情報管理フラグ, 距離標, 測量年度)"
              " SELECT 情報管理フラグ, 距離標, MAX(測量年度) FROM 河川マスターテーブル" + masterIn_ +
              " WHERE 本流名 = ? AND 支流名 = ?" + kLatestSurvey,
              {river, t.river, year, t.start, t.end});
        mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert Tbl4",
              "INSERT INTO 選択後河川マスター SELECT 河川マスターテーブル.*" + ChosenRecords() +
              " WHERE 本流名 = ? AND 支流名 = ?" + kMatchSurvey,
              {river, t.river});
    }
}

// The selection's rows of the chosen kind, with their kind tables, into the work database.
void OpenMaster::CopySelectionToWork(bool tributary)
{
    const SectionKind kind = *state_.DanmenKind();
    const int otherFlag = sectionkind::ToFlag(sectionkind::Other(kind));
    mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert Tbl5",
          "INSERT INTO 河川マスターテーブル SELECT * FROM 選択後河川マスター"
          " WHERE 選択後河川マスター.情報管理フラグ <> ?",
          {otherFlag});
    for (const auto& t : kKindTables) {
        if (t.onlyForKind && t.onlyForKind != kind)
            continue;
        const std::string table = jet::quoteName(t.name);
        mdlDb::ExecuteNamedQueryAfresh(db_.work, t.query,
              "INSERT INTO " + table + " SELECT " + table + ".* FROM " + table + masterIn_ + ", 選択後河川マスター"
                  " WHERE 選択後河川マスター.レコード情報 = " + table + ".レコード情報 AND 情報管理フラグ = ?",
              {t.flag});
        if (tributary && t.hasSide)
            db_.work.execute("UPDATE " + table + " SET 本支流区分 = 0");
    }
    db_.work.execute("INSERT INTO 河川情報テーブル SELECT DISTINCTROW * FROM 河川情報テーブル" + masterIn_ +
                         " WHERE [本流名] = ? OR [支流名] = ?",
                     {river, river});
}

// Conditions of each river of the reach, where the work database has none yet.
void OpenMaster::SeedConditions()
{
    struct ReachRiver {
        std::string river;
        float start, end;
        int year, caseNo;
    };
    std::vector<ReachRiver> reachRivers;
    auto rs = db_.work.openCursor("SELECT 支流河川名, 区間始点, 区間終点, 測量年度, ケース番号 FROM 計算区間測量年度テーブル" + indexIn_ +
                                  " ORDER BY rowid");
    while (rs.next())
        reachRivers.push_back({rs.value(0).toString(), rs.value(1).toSingle(), rs.value(2).toSingle(), int(rs.toLong(3)),
                               int(rs.toLong(4))});
    const std::string distributionJoin =
        " FROM 河川マスターテーブル, 流量配分テーブル WHERE 河川マスターテーブル.支流名 = ?"
        " AND 河川マスターテーブル.レコード情報 = 流量配分テーブル.レコード情報 AND 情報管理フラグ = 1";
    for (const auto& r : reachRivers) {
        long distributions = 0; // 0 also when it cannot be counted
        try {
            distributions = long(db_.work.scalar("SELECT COUNT(*)" + distributionJoin, {r.river}).toLong());
        } catch (...) {
        }
        if (db_.work.scalar("SELECT COUNT(*) FROM 支流条件テーブル WHERE 支流河川名 = ?", {r.river}).toLong() == 0)
            mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert 1",
                  "INSERT INTO 支流条件テーブル VALUES (?, ?, ?, ?, ?, 0, 0, 0, 1, 1, 1, 1, ?, 0, 0, 0, 0, 1)",
                  {r.river, r.start, r.end, r.year, r.caseNo, distributions});
        if (db_.work.scalar("SELECT COUNT(*) FROM 支流条件流量配分テーブル WHERE 支流名 = ?", {r.river}).toLong() == 0)
            mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert 1",
                  "INSERT INTO 支流条件流量配分テーブル (支流名, 区間始点, 区間終点, 流量, 水位) SELECT 河川マスターテーブル.支流名,"
                  " 流量配分テーブル.区間始点, 流量配分テーブル.区間終点, 流量配分テーブル.流量, 流量配分テーブル.水位" +
                      distributionJoin + " ORDER BY 流量配分テーブル.rowid",
                  {r.river});
    }
    if (db_.work.scalar("SELECT COUNT(*) FROM 係数テーブル").toLong() == 0)
        mdlDb::ExecuteNamedQueryAfresh(db_.work, "Insert 1",
              "INSERT INTO 係数テーブル VALUES ( 0.05, 0.04, 0.17, 0.07, 0.04, 0.03, 0.10, 1.2, -15, -30)");
}

// The work database's river information table, there and empty; the reach's rows are copied
// into it with the reach.
void OpenMaster::EmptyRiverInformation()
{
    mdlWorkMdb::WKCreateTableKasenJohoTbl(db_.work);
    db_.work.execute("DELETE * FROM 河川情報テーブル");
}

// The rest of the work database's layout and its version.
void OpenMaster::UpdateWorkLayout()
{
    const SectionKind kind = *state_.DanmenKind();
    mdlWorkMdb::WKCreateTableZokuseiTbl(db_.work);
    mdlWorkMdb::WKZokuseiVersion(db_.work, -1);
    mdlWorkMdb::WKTblDanmenNaisoKukanFieldAdd(db_.work);
    db_.work.execute("UPDATE 断面内挿区間テーブル SET 死水域を考慮する = 1");
    mdlDb::DropTableIfExists(db_.work, "射流内挿テーブル");
    mdlWorkMdb::WKCreateTableSyaryuNaisoTbl(db_.work, kind);
}

} // namespace reach
