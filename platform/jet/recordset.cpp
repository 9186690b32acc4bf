/*
 * Loads the result of a table or a SELECT into memory and moves, searches and edits over that
 * copy. Opening runs through openAny, which tells a table from a saved query or SQL text, and
 * openOn, which picks the statement and whether writes are allowed. Later calls share the row
 * list, the rowid map, the position and the edit buffer: AddNew or Edit starts a change, set fills
 * the buffer, and Update writes it and reads the row back. Seek needs setIndex first. A saved
 * query pairs parameter names with values and opens through the same path.
 */
#include "platform/jet/jet.h"

#include "platform/jet/internal/jet_internal.h"
#include "platform/jet/internal/translate.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <strings.h>
#include <unordered_map>

namespace jet {

using detail::Statement;

// State behind a Recordset. Deleted rows stay in the list as marks, because the position and the
// rowid map both hold indexes into it; erasing one would shift the indexes of the rows after it.
struct Recordset::Impl {
    struct Row {
        // Stays 0 when the rows were loaded without a rowid; such a recordset has no target table,
        // so no write reads it.
        std::int64_t rowid = 0;
        std::vector<Value> values;
        bool deleted = false;
    };
    enum class Editing { None, Adding, Changing };

    // Not owned. Reading and moving use the loaded rows alone, but writes, setIndex and Seek go
    // through this pointer, so the database must outlive them.
    Database* db = nullptr;
    RecordsetType type = RecordsetType::Snapshot;
    std::string table;                // target of writes; empty when not updatable
    std::vector<std::string> names;   // result columns
    std::vector<std::string> origins; // table column of each result column ("" expression)
    std::vector<bool> single;         // origin column declared SINGLE
    std::vector<Row> rows;
    // Index in rows for each rowid; lets Seek turn the engine's answer into a position.
    std::unordered_map<std::int64_t, std::size_t> byRowid;
    // Runs from -1, before the first row, to rows.size(), past the last. It may also rest on a
    // deleted row.
    long pos = 0;
    Editing editing = Editing::None;
    // Values given to set since AddNew or Edit, one slot per result column; a slot counts when the
    // same index in changed is true.
    std::vector<Value> buffer;
    std::vector<bool> changed;
    std::vector<std::string> keyColumns; // index set by setIndex
    bool noMatch = false;
    long liveRows = 0; // rows not deleted; kept as rows change so that moves stay O(1)

    long live() const { return liveRows; }
    // The size is cast to long because pos can be -1, which an unsigned comparison would turn into
    // a huge number.
    bool atRow() const { return pos >= 0 && pos < long(rows.size()); }
    // The one gate to the current row's values: throws when the position is before or past the
    // rows, and a different error when the row there has been deleted.
    const Row& current() const
    {
        if (!atRow())
            throw noCurrentRecord();
        if (rows[pos].deleted)
            throw Error(ErrRecordDeleted, "レコードは削除されています。");
        return rows[pos];
    }
    int column(const std::string& name) const
    {
        // An exact match goes first, so that two columns whose names differ only in case can both
        // be reached; the second pass ignores case.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return int(i);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (strcasecmp(names[i].c_str(), name.c_str()) == 0)
                return int(i);
        return -1;
    }
    int requireColumn(const std::string& name) const
    {
        int i = column(name);
        if (i < 0)
            throw Error(ErrItemNotFound, "項目 '" + name + "' はこのコレクションにありません。");
        return i;
    }
    void firstLive()
    {
        // Ends at rows.size() when no live row exists, which reads as EOF.
        pos = 0;
        while (pos < long(rows.size()) && rows[pos].deleted)
            ++pos;
    }

    // Runs the SELECT; with a row id in column 0 when `withRowid`.
    template <class Params>
    void load(const std::string& sql, bool withRowid, const Params& params)
    {
        Statement s(db->handle(), sql);
        s.bind(params);
        // Column 0 holds the rowid when there is one; it is kept out of names and values, so field
        // indexes start at the first real column.
        int first = withRowid ? 1 : 0;
        names.clear();
        origins.clear();
        for (int i = first; i < s.columnCount(); ++i) {
            names.push_back(s.columnName(i));
            origins.push_back(s.originName(i));
        }
        rows.clear();
        byRowid.clear();
        while (s.step()) {
            Row r;
            r.values.reserve(names.size());
            if (withRowid)
                r.rowid = s.column(0).toLong();
            for (int i = first; i < s.columnCount(); ++i)
                r.values.push_back(s.column(i));
            // Taken before push_back, while the size is still the index the new row will get.
            if (withRowid)
                byRowid[r.rowid] = rows.size();
            rows.push_back(std::move(r));
        }
        liveRows = long(rows.size());
        firstLive();
        // The SINGLE flags are read by set alone, which needs an edit under way, and an edit needs
        // a target table.
        if (table.empty())
            return;
        single.assign(names.size(), false);
        for (const auto& f : db->fields(table))
            for (std::size_t i = 0; i < origins.size(); ++i)
                if (origins[i] == f.name)
                    single[i] = detail::isSingleType(f.type.c_str());
    }

    // Select list for reading one row back. An expression has no table column, so NULL holds its
    // place: origins a, "", b give three columns, and each value still lines up with names.
    std::string columnList() const
    {
        std::string list;
        for (const auto& o : origins)
            list += (list.empty() ? "" : ", ") + (o.empty() ? std::string("NULL") : quoteName(o));
        return list;
    }

    // Reads one row as the table now holds it, so that defaults and the engine's own conversions
    // show in the copy. Unlike load it selects no rowid, so values start at column 0. Gives an
    // empty vector when the row is not there.
    std::vector<Value> reread(std::int64_t rowid) const
    {
        Statement s(db->handle(), "SELECT " + columnList() + " FROM " + quoteName(table) + " WHERE rowid = ?");
        s.bind(std::vector<Value>{Value(static_cast<long long>(rowid))});
        std::vector<Value> values;
        if (s.step())
            for (std::size_t i = 0; i < names.size(); ++i)
                values.push_back(s.column(int(i)));
        return values;
    }
};

Recordset::Recordset(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
// Defaulted here, where Impl is complete, since the owning pointer has to be able to destroy it. A
// moved-from recordset holds no Impl and can only be assigned to or destroyed.
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;
Recordset::~Recordset() = default;

namespace {

// Tells a bare or bracketed name from SQL text: "[Delete Tbl1]" passes, "Delete Tbl1" does not. It
// is a first sieve only; openAny still asks whether such a table or query exists. The empty test
// must come first, as front() and back() need a character.
bool isPlainName(const std::string& s)
{
    return !s.empty() && (s.find_first_of(" \t\r\n") == std::string::npos || (s.front() == '[' && s.back() == ']'));
}

template <class Params>
Recordset openOn(Database& db, std::unique_ptr<Recordset::Impl>& impl, const std::string& sqlOrTable, RecordsetType type,
                 const Params& params, const std::string& translated, bool tableName)
{
    impl->db = &db;
    impl->type = type;
    if (tableName) {
        // A snapshot leaves the target empty, and that is what makes it read-only: updatable()
        // looks at nothing else.
        if (type != RecordsetType::Snapshot)
            impl->table = sqlOrTable;
        // Ordered by rowid, so that rows come in a fixed order until setIndex sorts them by key.
        impl->load("SELECT rowid, * FROM " + quoteName(sqlOrTable) + " ORDER BY rowid", true, params);
    } else if (type == RecordsetType::Dynaset) {
        // A query can be written through only when its rows can be traced to one table's rowids.
        // When no table comes back, as for a join, the query loads as it stands and the recordset
        // is read-only.
        detail::RowidSelect r = detail::withRowid(translated);
        impl->table = r.table;
        if (r.table.empty())
            impl->load(translated, false, params);
        else
            impl->load(r.sql, true, params);
    } else {
        impl->load(translated, false, params);
    }
    return Recordset(std::move(impl));
}

} // namespace

// Kept here, beside the recordset that needs its internals.
template <class Params>
static Recordset openAny(Database& db, const std::string& sqlOrTable, RecordsetType type, const Params& params,
                         const std::function<std::string(const std::string&)>& translate)
{
    auto impl = std::make_unique<Recordset::Impl>();
    std::string name = detail::unquote(sqlOrTable);
    bool plain = isPlainName(sqlOrTable);
    // A table wins over a saved query of the same name.
    if (plain && db.tableExists(name))
        return openOn(db, impl, name, type, params, "", true);
    // Table type accepts nothing but a table, so this must stay ahead of the query lookup and the
    // SQL fallback.
    if (type == RecordsetType::Table)
        throw Error(ErrTableNotFound, "入力テーブル '" + name + "' が見つかりません。");
    // Comes back into openAny through openRecordsetNamed, this time with the query's own SQL and
    // parameters.
    if (plain && db.queryDefExists(name)) {
        QueryDef q = db.queryDef(name);
        return q.openRecordset(type);
    }
    return openOn(db, impl, sqlOrTable, type, params, translate(sqlOrTable), false);
}

Recordset Database::openRecordset(const std::string& sqlOrTable, RecordsetType type, const std::vector<Value>& params)
{
    return openAny(*this, sqlOrTable, type, params, [this](const std::string& s) { return translate(s); });
}

Recordset Database::openRecordsetNamed(const std::string& sql, RecordsetType type, const std::vector<Param>& params)
{
    return openAny(*this, sql, type, params, [this](const std::string& s) { return translate(s); });
}

bool Recordset::isBOF() const
{
    // Without live rows both BOF and EOF hold, wherever the position is.
    return d->pos < 0 || d->live() == 0;
}

bool Recordset::isEOF() const
{
    return d->pos >= long(d->rows.size()) || d->live() == 0;
}

long Recordset::RecordCount() const
{
    return d->live();
}

long Recordset::AbsolutePosition() const
{
    // Counts the live rows before the position, from 0. With the first of three rows deleted, the
    // last one is at 1. The cost grows with the position.
    if (!d->atRow())
        return -1;
    long n = 0;
    for (long i = 0; i < d->pos; ++i)
        n += !d->rows[i].deleted;
    return n;
}

void Recordset::MoveFirst()
{
    if (d->live() == 0)
        throw noCurrentRecord();
    d->firstLive();
}

void Recordset::MoveLast()
{
    if (d->live() == 0)
        throw noCurrentRecord();
    d->pos = long(d->rows.size()) - 1;
    while (d->pos >= 0 && d->rows[d->pos].deleted)
        --d->pos;
}

void Recordset::MoveNext()
{
    // Stepping onto EOF is allowed; stepping on from there throws. The loop moves at least once,
    // so it also leaves a row that has just been deleted.
    if (isEOF())
        throw noCurrentRecord();
    do
        ++d->pos;
    while (d->pos < long(d->rows.size()) && d->rows[d->pos].deleted);
}

void Recordset::MovePrevious()
{
    // Mirror of MoveNext: the step from the first live row lands at -1, which is BOF, and the next
    // one throws.
    if (isBOF())
        throw noCurrentRecord();
    do
        --d->pos;
    while (d->pos >= 0 && d->rows[d->pos].deleted);
}

int Recordset::fieldCount() const
{
    return int(d->names.size());
}

std::string Recordset::fieldName(int index) const
{
    if (index < 0 || index >= int(d->names.size()))
        throw Error(ErrItemNotFound, "項目 " + std::to_string(index) + " はこのコレクションにありません。");
    return d->names[index];
}

bool Recordset::hasField(const std::string& name) const
{
    return d->column(name) >= 0;
}

Value Recordset::field(int index) const
{
    // Called for its range check; the name is not used.
    fieldName(index);
    // While an edit is open a value given to set is seen at once. A column not yet set reads as an
    // empty value in a new row, and as the stored value in a changed one.
    if (d->editing != Impl::Editing::None && d->changed[index])
        return d->buffer[index];
    if (d->editing == Impl::Editing::Adding)
        return Value();
    return d->current().values[index];
}

Value Recordset::field(const std::string& name) const
{
    return field(d->requireColumn(name));
}

bool Recordset::updatable() const
{
    return !d->table.empty();
}

void Recordset::AddNew()
{
    if (!updatable())
        throw Error(ErrNotUpdatable, "更新できません。データベースまたはオブジェクトは読み取り専用です。");
    // Starting again drops what an earlier AddNew or Edit had buffered. The position is not
    // needed, so rows can be added at EOF or to an empty recordset.
    d->editing = Impl::Editing::Adding;
    d->buffer.assign(d->names.size(), Value());
    d->changed.assign(d->names.size(), false);
}

void Recordset::Edit()
{
    if (!updatable())
        throw Error(ErrNotUpdatable, "更新できません。データベースまたはオブジェクトは読み取り専用です。");
    // Called for its errors: there must be a current row and it must not be deleted.
    d->current();
    d->editing = Impl::Editing::Changing;
    d->buffer.assign(d->names.size(), Value());
    d->changed.assign(d->names.size(), false);
}

void Recordset::set(const std::string& name, const Value& value)
{
    if (d->editing == Impl::Editing::None)
        throw Error(ErrNotEditing, "AddNew または Edit を実行せずに更新しようとしました。");
    int i = d->requireColumn(name);
    // An expression has no table column to write to.
    if (d->origins[i].empty())
        throw Error(ErrNotUpdatable, "フィールド '" + name + "' は更新できません。");
    Value v = value;
    // Rounded to float before storing, so that a later search with a float key finds the row: 12.3
    // is kept as 12.300000190734863. Text and Null pass unchanged.
    if (d->single[i] && (v.isReal() || v.isInteger()))
        v = Value(v.toSingle());
    d->buffer[i] = v;
    d->changed[i] = true;
}

void Recordset::CancelUpdate()
{
    d->editing = Impl::Editing::None;
    d->buffer.clear();
    d->changed.clear();
}

void Recordset::Update()
{
    if (d->editing == Impl::Editing::None)
        throw Error(ErrNotEditing, "AddNew または Edit を実行せずに更新しようとしました。");
    std::vector<Value> values;
    std::string columns, marks, sets;
    // The lists grow in one pass, so the n-th mark belongs to the n-th value. Names are the
    // table's columns, not the result's, which may be aliases.
    for (std::size_t i = 0; i < d->buffer.size(); ++i) {
        if (!d->changed[i])
            continue;
        values.push_back(d->buffer[i]);
        std::string c = quoteName(d->origins[i]);
        columns += (columns.empty() ? "" : ", ") + c;
        marks += marks.empty() ? "?" : ", ?";
        sets += (sets.empty() ? "" : ", ") + c + " = ?";
    }
    sqlite3* h = d->db->handle();
    if (d->editing == Impl::Editing::Adding) {
        // With nothing set, an empty column list would not be valid SQL; DEFAULT VALUES inserts
        // the row of defaults.
        std::string sql = columns.empty() ? "INSERT INTO " + quoteName(d->table) + " DEFAULT VALUES"
                                          : "INSERT INTO " + quoteName(d->table) + " (" + columns + ") VALUES (" + marks + ")";
        Statement s(h, sql);
        s.bind(values);
        // An error thrown here leaves the edit open and the loaded rows as they were, so the
        // caller can set another value or call CancelUpdate.
        s.step();
        // Must be read before another insert runs on this connection, which would replace it.
        std::int64_t rowid = sqlite3_last_insert_rowid(h);
        // Decided before the row is appended. With 3 rows at EOF the position is 3, which would
        // become the new row; it is moved to 4 to stay at EOF.
        bool atEnd = d->pos >= long(d->rows.size());
        // SQLite may hand out the rowid of a deleted row again; this then replaces the entry that
        // led to the deleted mark.
        d->byRowid[rowid] = d->rows.size();
        d->rows.push_back({rowid, d->reread(rowid), false});
        ++d->liveRows;
        if (atEnd)
            d->pos = long(d->rows.size());
    } else {
        Impl::Row& row = d->rows[d->pos];
        // An Edit with nothing set writes nothing and just ends.
        if (!sets.empty()) {
            // Added last because its mark in the WHERE clause follows those of the SET list.
            values.emplace_back(static_cast<long long>(row.rowid));
            Statement s(h, "UPDATE " + quoteName(d->table) + " SET " + sets + " WHERE rowid = ?");
            s.bind(values);
            s.step();
            row.values = d->reread(row.rowid);
        }
    }
    CancelUpdate();
}

void Recordset::Delete()
{
    if (!updatable())
        throw Error(ErrNotUpdatable, "更新できません。データベースまたはオブジェクトは読み取り専用です。");
    const Impl::Row& row = d->current();
    Statement s(d->db->handle(), "DELETE FROM " + quoteName(d->table) + " WHERE rowid = ?");
    s.bind(std::vector<Value>{Value(static_cast<long long>(row.rowid))});
    s.step();
    // Marked after the engine has agreed, so a failed DELETE leaves the row live. The position
    // stays here: reading fields throws until a move leaves the row.
    d->rows[d->pos].deleted = true;
    --d->liveRows;
}

void Recordset::setIndex(const std::string& name)
{
    if (d->type != RecordsetType::Table)
        throw Error(ErrNotSupported, "この種類のオブジェクトではこの操作は実行できません。");
    std::vector<std::string> key;
    // The order is the table's primary key; the name given appears in the error alone.
    for (const auto& f : d->db->fields(d->table))
        if (f.primaryKey)
            key.push_back(f.name);
    if (key.empty())
        throw Error(ErrIndexNotFound, "'" + name + "' はこのテーブルのインデックスではありません。");
    d->keyColumns = key;
    std::string order;
    for (const auto& k : key)
        order += (order.empty() ? "" : ", ") + quoteName(k);
    // Loads afresh in key order: the position returns to the first row and deleted marks are gone.
    // Rows added later are appended at the end, yet Seek still finds them through the rowid map.
    d->load("SELECT rowid, * FROM " + quoteName(d->table) + " ORDER BY " + order, true, std::vector<Value>{});
}

void Recordset::Seek(const std::string& comparison, const std::vector<Value>& key)
{
    if (d->keyColumns.empty())
        throw Error(ErrNotSupported, "インデックスが設定されていません。");
    // The operator becomes part of the SQL text, so nothing but these five may pass.
    if (comparison != "=" && comparison != ">=" && comparison != ">" && comparison != "<=" && comparison != "<")
        throw Error(ErrSyntax, "比較演算子 '" + comparison + "' は使用できません。");
    std::string left, right, order;
    // For < and <= the nearest row is the largest one below the key, hence the descending order.
    // With keys 1, 2, 4, 9, "<=" 8 gives 4.
    bool descending = comparison[0] == '<';
    // A key shorter than the index compares its leading columns; values beyond the index are
    // ignored.
    for (std::size_t i = 0; i < d->keyColumns.size() && i < key.size(); ++i) {
        left += (left.empty() ? "" : ", ") + quoteName(d->keyColumns[i]);
        right += right.empty() ? "?" : ", ?";
        order += (order.empty() ? "" : ", ") + quoteName(d->keyColumns[i]) + (descending ? " DESC" : "");
    }
    Statement s(d->db->handle(), "SELECT rowid FROM " + quoteName(d->table) + " WHERE (" + left + ") " + comparison + " (" +
                                     right + ") ORDER BY " + order + " LIMIT 1");
    s.bind(std::vector<Value>(key.begin(), key.begin() + std::min(key.size(), d->keyColumns.size())));
    d->noMatch = true;
    if (s.step()) {
        auto it = d->byRowid.find(s.column(0).toLong());
        // A row the engine finds but this recordset has not loaded, or has marked deleted, counts
        // as no match. The position then stays where it was.
        if (it != d->byRowid.end() && !d->rows[it->second].deleted) {
            d->pos = long(it->second);
            d->noMatch = false;
        }
    }
}

bool Recordset::NoMatch() const
{
    return d->noMatch;
}

namespace {

// Equality for the find methods. Null matches nothing, not even Null. If either side is text both
// compare as text without regard to case, so 12.5 matches "12.5"; otherwise both compare as
// doubles, so 4 matches 4.0.
bool sameValue(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull())
        return false;
    if (a.isText() || b.isText())
        return strcasecmp(a.toString().c_str(), b.toString().c_str()) == 0;
    return a.toDouble() == b.toDouble();
}

} // namespace

// Searches the loaded rows, not the database, from the top. A miss sets NoMatch and leaves the
// position alone.
void Recordset::FindFirst(const std::string& field, const Value& value)
{
    const int column = d->requireColumn(field);
    d->noMatch = true;
    for (std::size_t i = 0; i < d->rows.size(); ++i)
        if (!d->rows[i].deleted && sameValue(d->rows[i].values[column], value)) {
            d->pos = long(i);
            d->noMatch = false;
            return;
        }
}

void Recordset::FindNext(const std::string& field, const Value& value)
{
    const int column = d->requireColumn(field);
    d->noMatch = true;
    // Starts after the current row, so repeated calls walk through the matches; from before the
    // first row it starts at index 0.
    for (std::size_t i = std::size_t(std::max(0L, d->pos + 1)); i < d->rows.size(); ++i)
        if (!d->rows[i].deleted && sameValue(d->rows[i].values[column], value)) {
            d->pos = long(i);
            d->noMatch = false;
            return;
        }
}

void Recordset::Close()
{
    // Drops the loaded rows. No statement is open by now, since load finishes its own before it
    // returns. Afterwards BOF and EOF both hold.
    d->rows.clear();
    d->byRowid.clear();
    d->liveRows = 0;
    d->pos = 0;
}

// ---------------------------------------------------------------- saved queries

QueryDef::QueryDef(Database& db, std::string name, std::string sql, std::vector<std::string> parameters)
    : db_(&db), name_(std::move(name)), sql_(std::move(sql)), parameters_(std::move(parameters)),
      values_(parameters_.size())
{
}

// Finds the name without regard to case. A name not in the list is added with its value, which
// keeps both lists the same length.
void QueryDef::setParameter(const std::string& name, const Value& value)
{
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        if (strcasecmp(parameters_[i].c_str(), name.c_str()) == 0) {
            values_[i] = value;
            return;
        }
    parameters_.push_back(name);
    values_.push_back(value);
}

void QueryDef::setParameter(std::size_t index, const Value& value)
{
    if (index >= parameters_.size())
        throw Error(ErrItemNotFound, "パラメータ " + std::to_string(index) + " はこのコレクションにありません。");
    values_[index] = value;
}

// Pairs names and values by index. A parameter that was not set goes along with an empty value, so
// it binds as Null instead of counting as missing.
std::vector<Param> QueryDef::bound() const
{
    std::vector<Param> params;
    for (std::size_t i = 0; i < parameters_.size(); ++i)
        params.push_back({parameters_[i], values_[i]});
    return params;
}

void QueryDef::execute()
{
    affected_ = db_->executeNamed(sql_, bound());
}

Recordset QueryDef::openRecordset(RecordsetType type)
{
    return db_->openRecordsetNamed(sql_, type, bound());
}

} // namespace jet
