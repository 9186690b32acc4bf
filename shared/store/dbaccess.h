#pragma once
// The shared ways the screens reach the databases: named temporary queries, the
// free-identifier search, table tests, one user action's writes, compaction, small readers
// of the index database and the case list line of the case pickers.
#include "platform/jet/jet.h"
#include "platform/msg/trapped.h"
#include "shared/store/sectionkind.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Action statements and tables of the databases.
namespace mdlDb {

// Runs one action statement as a named temporary query under the step's fixed name. A
// query of that name already there fails it; a failing statement leaves the query behind,
// as an interrupted step did; callers that may meet one delete it first.
long ExecuteNamedQuery(jet::Database& db, const std::string& name, const std::string& sql,
                       const std::vector<jet::Value>& params = {});
// Deletes a leftover saved query of that name; true when there was one.
bool DeleteQueryIfExists(jet::Database& db, const std::string& name);
// The same step after deleting what an interrupted one left behind under its name.
long ExecuteNamedQueryAfresh(jet::Database& db, const std::string& name, const std::string& sql,
                             const std::vector<jet::Value>& params = {});

// Runs the writes of one user action as one transaction over every open database: a
// failure rolls all of them back and shows the procedure's error box with `tag` (NotCommitted);
// a commit stored but not made durable shows the warning (NotDurable). Whatever was stored()
// the caller finishes as stored: refreshes, captions, lists. Only the write locks of `writing`,
// the databases the action writes, are taken: the action never waits for another program
// writing a file it only reads.
[[nodiscard]] msg::CommitOutcome RunAction(jet::Workspace& ws, const std::string& tag, const std::function<void()>& writes,
                             const std::vector<jet::Database*>& writing);

// Compacts a closed database file; false after the "mdlDb.DB_Compact" warning, with its error
// in `failure` when given, for a caller's box that follows.
[[nodiscard]] bool DB_Compact(const std::string& path, msg::TrappedError* failure = nullptr);

// The first identifier from `start` on that the table does not hold, turning from
// `highest` back to `lowest`; lowest − 1 when all are taken or on any error.
[[nodiscard]] std::int32_t FreeIdBySeek(std::int32_t start, std::int32_t lowest, std::int32_t highest, jet::Database& db,
                          const std::string& table);
[[nodiscard]] std::int32_t FreeIdBySql(std::int32_t start, std::int32_t lowest, std::int32_t highest, jet::Database& db,
                         const std::string& table, const std::string& field);

bool TableExists(jet::Database& db, const std::string& table);
void DropTableIfExists(jet::Database& db, const std::string& table);
long RecordCount(jet::Recordset& rs);
// Names or values of the fields, each followed by a tab.
std::string FieldNames(const jet::Recordset& rs);
std::string FieldValues(const jet::Recordset& rs);

// A table's rows with their column names, so they go back into a table of the same columns in
// another order.
struct TableRows {
    std::vector<std::string> columns;
    std::vector<std::vector<jet::Value>> values;
};
TableRows ReadRows(jet::Database& db, const std::string& table);
// The table emptied and given those rows, inside the caller's transaction.
void PutRows(jet::Database& db, const std::string& table, const TableRows& rows);

} // namespace mdlDb

// The index database's register of saved cases.
namespace mdlIndexMdb {

// A case's section kind as the register holds it: `kind` none for a code of neither kind.
struct RegisteredKind {
    std::optional<SectionKind> kind;
};
// The case's section kind in the register; none after the warning when the row cannot be
// read (a case missing from the register, the database held by another program).
std::optional<RegisteredKind> IdxDanmenKindInt(jet::Database& index, std::int16_t caseNo);
bool CaseExists(jet::Database& index, std::int16_t caseNo);
// The river's 区間始点 / 区間終点 in the calculation section; none when it has no row there
// (or the row holds none): no limit is invented.
std::optional<float> IdxDistBegin(jet::Database& index, const std::string& river);
std::optional<float> IdxDistEnd(jet::Database& index, const std::string& river);

} // namespace mdlIndexMdb

namespace store {

// A section of a river: its record id and distance mark.
struct SectionRef {
    std::int32_t id = -1;
    float km = 0;
    bool found() const { return id >= 0; }
};
// The nearest section of the kind (情報管理フラグ 2 or 3) at or below km + 0.001 within
// one kilometre, as the screens look a section up by distance.
SectionRef SectionAtDistance(jet::Database& db, const std::string& river, int flag, float km);
// The section within ±0.0001 km of the distance.
SectionRef SectionExactlyAt(jet::Database& db, const std::string& river, int flag, float km);

// The columns of a row that one save of a form changes. Each box comes with the text it was
// shown with and is written only when its number changed (numbers::BoxEdited): a box left
// alone keeps what is stored, a Null or a value with more digits than it shows, to the bit.
class ChangedColumns {
public:
    // The box's typed number (an empty box 0) when it reads as another number than `shown`.
    void Box(const std::string& column, const std::string& text, const std::string& shown);
    // A value the form has found changed (a choice of a list, a text).
    void Set(const std::string& column, const jet::Value& value);
    bool Empty() const { return values_.empty(); }
    // UPDATE table SET <the changed columns> WHERE <where>; nothing when none changed.
    void Update(jet::Database& db, const std::string& table, const std::string& where,
                const std::vector<jet::Value>& whereValues) const;

private:
    std::string sets_;
    std::vector<jet::Value> values_;
};

} // namespace store

// The case list line of the case pickers.
namespace Module3 {

// Width of a text as the case picture box shows it; the default counts CP932 bytes, as
// a fixed-pitch font does.
using TextWidth = std::function<int(const std::string&)>;

struct CaseLine {
    std::int16_t caseNo = 0;
    std::string created;   // 'yyyy/mm/dd'
    std::string surveyYear;
    std::string mainRiver;
    float start = 0;
    float end = 0;
    SectionKind kind = SectionKind::Planned;
    std::string memo;
};

// The saved cases of the index database's バックアップテーブル, in stored order.
std::vector<CaseLine> CaseLines(jet::Database& index);

// What the flow and flow-capacity columns say of the case's last run of each.
enum class RunMark { None, Ended, Stopped, Running };
struct CaseRuns {
    RunMark flow = RunMark::None;
    RunMark capacity = RunMark::None;
};

// A run's mark in the case lists: "○" ended, "止" stopped, "中" still going, "" none.
std::string RunMarkText(RunMark run);
// The line of a case whose runs are as given.
std::string CaseListLine(const CaseLine& line, const CaseRuns& runs, const TextWidth& width = {});

// Where each column's text starts in a case list line, in CP932 bytes as the default width
// lays it out (the kind is right-aligned in four letters, so it takes six bytes); the
// screens place their headings by it.
struct CaseListColumn {
    const char* heading;
    int start;
};
inline constexpr std::array<CaseListColumn, 9> CaseListColumns = {{{"ｹｰｽ番号", 0},
                                                                   {"作成日付", 6},
                                                                   {"測量年度", 16},
                                                                   {"本川河川名", 24},
                                                                   {"本川計算区間", 48},
                                                                   {"種類", 65},
                                                                   {"不 等流", 73},
                                                                   {"流下能力", 76},
                                                                   {"メモ", 80}}};
inline constexpr int CaseListLineBytes = 103;

} // namespace Module3
