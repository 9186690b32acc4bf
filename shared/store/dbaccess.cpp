/*
 * Carries out database steps for the screens and lays out the text line of a saved case. Values
 * are bound as parameters, while table and column names are put into the SQL text. The named
 * queries, PutRows and ChangedColumns::Update let errors out, so a transaction around them can
 * roll back; the identifier searches, TableExists and IdxDanmenKindInt turn an error into a return
 * value instead. ChangedColumns gathers columns through Box and Set, then writes them with one
 * Update. CaseLines reads the register into plain records, which CaseListLine formats without
 * touching a database.
 */
#include "shared/store/dbaccess.h"

#include <optional>

#include "shared/common/basString2.h"
#include "shared/store/distance.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"
#include "platform/msg/trapped.h"
#include "shared/common/numbers.h"
#include "shared/common/storedvalue.h"
#include "platform/text/cp932.h"

namespace mdlDb {

// The query is appended only where its statement fails, which is all an interrupted step
// leaves: appended and deleted around a statement that succeeds, it changed nothing yet
// wrote the database's file, and made every IN copy a commit across two files.
long ExecuteNamedQuery(jet::Database& db, const std::string& name, const std::string& sql,
                       const std::vector<jet::Value>& params)
{
    if (db.queryDefExists(name))
        db.createQueryDef(name, sql); // throws: the name is taken
    try {
        return db.execute(sql, params);
    } catch (const msg::StoredNotDurable&) {
        // Stored: the step is done, and no query may say it was cut short.
        throw;
    } catch (...) {
        // A file another program keeps locked takes no query either: trying would only
        // wait for it once more after the user gave up.
        if (msg::trappedError().number != jet::ErrLocked)
            try {
                db.createQueryDef(name, sql);
            } catch (...) {
                // The statement's own failure is the one reported.
            }
        // The inner handler has ended by here, so this passes on the statement's own exception,
        // even when saving the query failed too.
        throw;
    }
}

bool DeleteQueryIfExists(jet::Database& db, const std::string& name)
{
    if (!db.queryDefExists(name))
        return false;
    db.deleteQueryDef(name);
    return true;
}

// The delete has to come first, because ExecuteNamedQuery fails on a name that is already taken.
long ExecuteNamedQueryAfresh(jet::Database& db, const std::string& name, const std::string& sql,
                             const std::vector<jet::Value>& params)
{
    DeleteQueryIfExists(db, name);
    return ExecuteNamedQuery(db, name, sql, params);
}

msg::CommitOutcome RunAction(jet::Workspace& ws, const std::string& tag, const std::function<void()>& writes,
                             const std::vector<jet::Database*>& writing)
{
    // The transaction lives inside the trapped function, so an exception from the writes destroys
    // it uncommitted before the error box is shown. No lock is then held while the user reads the
    // box.
    const msg::CommitOutcome outcome = mdlMsgBox::Trapped(tag, msg::programTitle(), [&] {
        jet::Transaction trans(ws, writing);
        writes();
        return trans.commit();
    });
    mdlMsgBox::NotDurableWarning(outcome);
    return outcome;
}

bool DB_Compact(const std::string& path, msg::TrappedError* failure)
{
    try {
        jet::compact(path);
        return true;
    } catch (...) {
        // The error is copied before the warning is shown, so the caller receives the compaction's
        // own error whatever the box does.
        const msg::TrappedError err = msg::trappedError();
        mdlMsgBox::MsgWarning("mdlDb.DB_Compact", 0, err);
        if (failure)
            *failure = err;
        return false;
    }
}

namespace {

// The search of both variants: `taken` tells whether a candidate is in use.
template <class Taken>
std::int32_t freeId(std::int32_t start, std::int32_t lowest, std::int32_t highest, Taken taken)
{
    // Tries each number once, wrapping at the top: with the range 1 to 7, start 5 and 5 to 7
    // taken, it goes on to 1. Meeting start again means that the range is full. Start must
    // therefore lie within the range, or a full table would never end the loop.
    try {
        std::int32_t candidate = start;
        while (taken(candidate)) {
            candidate = candidate < highest ? candidate + 1 : lowest;
            if (candidate == start)
                return lowest - 1;
        }
        return candidate;
    } catch (...) {
        // An error while testing a candidate gives the same answer as a full range, so callers
        // have one value to check for: anything below lowest is no identifier.
        return lowest - 1;
    }
}

} // namespace

std::int32_t FreeIdBySeek(std::int32_t start, std::int32_t lowest, std::int32_t highest, jet::Database& db,
                          const std::string& table)
{
    try {
        jet::Recordset rs = db.openRecordset(table, jet::RecordsetType::Table);
        // An empty table has nothing to search, so start itself is free.
        if (rs.isBOF() && rs.isEOF())
            return start;
        // Seek works on the current index of a table-type recordset, so the index is chosen before
        // the first search. The identifier has to be the table's primary key.
        rs.setIndex("PrimaryKey");
        return freeId(start, lowest, highest, [&](std::int32_t id) {
            rs.Seek("=", {id});
            return !rs.NoMatch();
        });
    } catch (...) {
        return lowest - 1;
    }
}

std::int32_t FreeIdBySql(std::int32_t start, std::int32_t lowest, std::int32_t highest, jet::Database& db,
                         const std::string& table, const std::string& field)
{
    std::string sql = "select " + field + " from " + table + " where " + field + " = ?";
    // A Null result counts as free. Table and field names go into the statement unquoted, so they
    // must be valid there as they stand.
    return freeId(start, lowest, highest, [&](std::int32_t id) { return !db.scalar(sql, {id}).isNull(); });
}

bool TableExists(jet::Database& db, const std::string& table)
{
    try {
        return db.tableExists(table);
    } catch (...) {
        return false;
    }
}

// Errors are swallowed, from the test as well as from the drop, so a caller cannot tell from the
// return that the table is gone.
void DropTableIfExists(jet::Database& db, const std::string& table)
{
    try {
        if (db.tableExists(table))
            db.execute("drop TABLE " + jet::quoteName(table));
    } catch (...) {
    }
}

long RecordCount(jet::Recordset& rs)
{
    if (rs.isBOF() && rs.isEOF())
        return 0;
    // A DAO recordset other than a table counts only the records visited so far, so the last one
    // is visited first. The recordset is left standing on that row; a caller that wants to read on
    // from the start must move back.
    rs.MoveLast();
    return rs.RecordCount();
}

std::string FieldNames(const jet::Recordset& rs)
{
    std::string s;
    for (int i = 0; i < rs.fieldCount(); ++i)
        s += rs.fieldName(i) + "\t";
    return s;
}

std::string FieldValues(const jet::Recordset& rs)
{
    std::string s;
    for (int i = 0; i < rs.fieldCount(); ++i)
        s += rs.field(i).toString() + "\t";
    return s;
}

TableRows ReadRows(jet::Database& db, const std::string& table)
{
    TableRows rows;
    // Reading in rowid order lets PutRows insert the rows again in the order they were stored.
    auto rs = db.openRecordset("SELECT * FROM " + table + " ORDER BY rowid", jet::RecordsetType::Snapshot);
    for (int i = 0; i < rs.fieldCount(); ++i)
        rows.columns.push_back(rs.fieldName(i));
    for (; !rs.isEOF(); rs.MoveNext()) {
        rows.values.emplace_back();
        for (int i = 0; i < rs.fieldCount(); ++i)
            rows.values.back().push_back(rs.field(i));
    }
    return rows;
}

void PutRows(jet::Database& db, const std::string& table, const TableRows& rows)
{
    // Two columns give two quoted names and the marks "?, ?". Values are matched to columns by
    // position, so every row must hold one value for each column, in the order of rows.columns.
    std::string names, marks;
    for (const std::string& column : rows.columns) {
        names += (names.empty() ? "" : ", ") + jet::quoteName(column);
        marks += marks.empty() ? "?" : ", ?";
    }
    // The old rows go before the new ones are inserted, so a failure halfway is only undone by the
    // caller's transaction.
    db.execute("DELETE FROM " + table);
    for (const auto& row : rows.values)
        db.execute("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", row);
}

} // namespace mdlDb

namespace mdlIndexMdb {

// The result has three cases: a kind, an empty kind inside a present result when the stored code
// is unknown, and no result at all when reading failed. Callers have to test both levels.
std::optional<RegisteredKind> IdxDanmenKindInt(jet::Database& index, std::int16_t caseNo)
{
    try {
        jet::Recordset rs = index.openRecordset("select 断面種類 from バックアップテーブル where ケース番号 = ?",
                                                jet::RecordsetType::Snapshot, {caseNo});
        const int code = int(rs["断面種類"].toLong());
        if (!sectionkind::IsCaseCode(code))
            return RegisteredKind{};
        return RegisteredKind{sectionkind::FromCaseCode(code)};
    } catch (...) {
        mdlMsgBox::MsgWarning("IdxDanmenKindInt.IdxDanmenKindInt");
        return std::nullopt;
    }
}

bool CaseExists(jet::Database& index, std::int16_t caseNo)
{
    return !index.scalar("select * from [バックアップテーブル] where [ケース番号] = ?", {caseNo}).isNull();
}

namespace {

// A missing river and a Null in the column look the same here, and both give none. The column name
// is built into the statement, so it comes from the two fixed names below and not from input.
std::optional<float> rangeOf(jet::Database& index, const std::string& column, const std::string& river)
{
    const jet::Value v =
        index.scalar("select [" + column + "] from 計算区間測量年度テーブル where 支流河川名 = ? ORDER BY rowid", {river});
    if (v.isNull())
        return std::nullopt;
    return v.toSingle();
}

} // namespace

std::optional<float> IdxDistBegin(jet::Database& index, const std::string& river)
{
    return rangeOf(index, "区間始点", river);
}

std::optional<float> IdxDistEnd(jet::Database& index, const std::string& river)
{
    return rangeOf(index, "区間終点", river);
}

} // namespace mdlIndexMdb

namespace store {

namespace {

SectionRef sectionBetween(jet::Database& db, const std::string& river, int flag, double low, double high)
{
    // Flag 2 chooses the planned sections' table, and any other value the present ones. The flag
    // is also a condition of the query, so a river's record must carry the same flag to match.
    const std::string kind = flag == 2 ? "計画河道断面テーブル" : "現況河道断面テーブル";
    jet::Recordset rs = db.openRecordset(
        "SELECT TOP 1 河川マスターテーブル.レコード情報, 距離標 FROM 河川マスターテーブル INNER JOIN " + kind +
            " ON 河川マスターテーブル.レコード情報 = " + kind + ".レコード情報 WHERE 支流名 = ? AND 情報管理フラグ = ? "
            "AND 距離標 BETWEEN ? AND ? ORDER BY 距離標 DESC",
        jet::RecordsetType::Snapshot, {river, flag, low, high});
    // Descending order with TOP 1 has picked the section nearest the upper bound. With no row, the
    // default reference is returned, whose id of -1 makes found() false.
    if (rs.isEOF())
        return {};
    return {std::int32_t(rs.field(0).toLong()), rs.field(1).toSingle()};
}

} // namespace

SectionRef SectionAtDistance(jet::Database& db, const std::string& river, int flag, float km)
{
    // For km 12.5 the range is 11.501 to 12.501, so of sections at 12.3 and 12.4 the latter is
    // returned. The extra 0.001 still catches a section whose stored single lies a hair above the
    // distance asked for.
    return sectionBetween(db, river, flag, km + 0.001 - 1, km + 0.001);
}

SectionRef SectionExactlyAt(jet::Database& db, const std::string& river, int flag, float km)
{
    const DistanceWindow w = WindowAt(km);
    return sectionBetween(db, river, flag, w.low, w.high);
}

void ChangedColumns::Box(const std::string& column, const std::string& text, const std::string& shown)
{
    if (numbers::BoxEdited(text, shown))
        Set(column, storedvalue::Typed(numbers::EmptyToZero(text)));
}

// The text and the value list grow together, which keeps the n-th mark matched to the n-th value.
// Nothing merges repeats, so a column should be set once per save.
void ChangedColumns::Set(const std::string& column, const jet::Value& value)
{
    sets_ += (sets_.empty() ? "" : ", ") + jet::quoteName(column) + " = ?";
    values_.push_back(value);
}

void ChangedColumns::Update(jet::Database& db, const std::string& table, const std::string& where,
                            const std::vector<jet::Value>& whereValues) const
{
    if (Empty())
        return;
    // Marks are filled in the order they stand in the statement, so the values of SET come before
    // those of WHERE. Two changed columns and one key give three values, the key last.
    std::vector<jet::Value> values = values_;
    values.insert(values.end(), whereValues.begin(), whereValues.end());
    db.execute("UPDATE " + jet::quoteName(table) + " SET " + sets_ + " WHERE " + where, values);
}

} // namespace store

namespace Module3 {

namespace {

// Left-aligned in `width` characters; a longer text whole.
std::string alignLeft(const std::string& s, std::size_t width)
{
    // Counts characters of UTF-8 text by skipping continuation bytes: "長川" has six bytes but
    // counts as 2, so a width of 23 adds 21 spaces.
    std::size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n >= width ? s : s + std::string(width - n, ' ');
}

} // namespace

std::vector<CaseLine> CaseLines(jet::Database& index)
{
    std::vector<CaseLine> lines;
    for (auto rs = index.openRecordset("SELECT * FROM バックアップテーブル ORDER BY rowid", jet::RecordsetType::Snapshot);
         !rs.isEOF(); rs.MoveNext()) {
        CaseLine line;
        line.caseNo = std::int16_t(rs["ケース番号"].toLong());
        line.created = rs["作成日付"].toString();
        line.surveyYear = rs["測量年度"].toString();
        line.mainRiver = rs["本流河川名"].toString();
        line.start = rs["区間始点"].toSingle();
        line.end = rs["区間終点"].toSingle();
        line.kind = sectionkind::FromCaseCode(int(rs["断面種類"].toLong()));
        line.memo = rs["メモ"].toString();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string RunMarkText(RunMark run)
{
    switch (run) {
    case RunMark::Ended: return "○";
    case RunMark::Stopped: return "止";
    case RunMark::Running: return "中";
    case RunMark::None: break;
    }
    return "";
}

std::string CaseListLine(const CaseLine& line, const CaseRuns& runs, const TextWidth& width)
{
    TextWidth measure = width ? width : [](const std::string& s) { return int(cp932::byteWidth(s)); };
    std::string name = line.mainRiver;
    std::size_t bytes = cp932::byteWidth(name);
    // Pads the river name on the left to 16 bytes in CP932: "長川" takes 4, so 12 spaces go before
    // it.
    if (bytes < 16)
        name = std::string(16 - bytes, ' ') + name;
    // For a measured font, spaces are added until one more would pass the width of eight wide
    // characters. With the default width the name already fills those 16 bytes, so nothing is
    // added. The width function must grow with each space, or the loop would not end.
    int limit = measure("河川河川河川河川");
    while (measure(name + " ") <= limit)
        name = " " + name;
    using basString2::AlignRight;
    // These widths and gaps fix the starts in CaseListColumns, so both must change together. The
    // number takes 4 + 2 bytes, so the date starts at 6; 10 more put the year at 16, and 6 + 2
    // more the river at 24.
    std::string s = AlignRight(std::to_string(line.caseNo), 4) + "  ";
    s += AlignRight(line.created, 10);
    s += AlignRight(line.surveyYear, 6) + "  ";
    s += name + std::string(8, ' ');
    s += AlignRight(numbers::Format(line.start, "0.0"), 5) + "  ";
    s += AlignRight(numbers::Format(line.end, "0.0"), 5) + "   ";
    s += AlignRight(sectionkind::ToText(line.kind), 4) + "    ";
    // Each mark is two bytes wide.
    const auto mark = [](RunMark run) { return run == RunMark::None ? std::string(2, ' ') : RunMarkText(run); };
    s += mark(runs.flow) + " ";
    s += mark(runs.capacity) + "  ";
    s += alignLeft(line.memo, 23);
    return s;
}

} // namespace Module3
