#pragma once
// What the kinds of river data share beyond the river file conventions: the common checks
// of the checking pass, the store and update passes over a file's records, the master row
// of a new record, the kind's tables, and the river's records through a kind's saved query.
#include "pellock/rules/registration/importer.h"
#include "pellock/rules/registration/riverfile.h"
#include "shared/common/quantities.h"
#include "shared/common/storedvalue.h"
#include "shared/store/dbaccess.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellock {

// A new record's master row; a field left empty stays Null.
struct MasterRow {
    std::int32_t id = 0;
    std::string river;
    std::string mainRiver;
    int flag = 0;
    std::optional<float> distance;
    std::optional<int> year;
};
void InsertMasterRow(jet::Database& master, const MasterRow& row);
// A corrected record's place: its river and 距離標, on the master row of its id and kind.
// With `shown`, the record as a correction showed it: only what differs from it is written.
void MoveMasterRow(jet::Database& master, std::int32_t id, int flag, const std::string& river, float distance,
                   const jet::Recordset* shown = nullptr);

// The rows of a saved query that takes the river (`kasenmei`) and, when given, the year.
jet::Recordset RiverRecords(jet::Database& master, const std::string& query, const std::string& river,
                            std::optional<int> year = std::nullopt);
// The first record of the query's rows for the river whose 距離標 is the distance; an
// update-mode import replaces that record's values.
std::optional<std::int32_t> RecordAtDistance(jet::Database& master, const std::string& query, const std::string& river,
                                             float distance);

// The columns of a kind row with their values. A value left empty is Null in a new row and
// leaves its column as it is when a row is rewritten.
using RowValues = std::vector<std::pair<std::string, std::optional<jet::Value>>>;
template <class T> std::optional<jet::Value> Given(const std::optional<T>& value)
{
    return value ? std::optional<jet::Value>(*value) : std::nullopt;
}
// Adds the row of a record (レコード情報 = id) to a kind table.
void InsertKindRow(jet::Database& master, const std::string& table, std::int32_t id, const RowValues& values);
// Rewrites the given columns of a record's row of a kind table. With `shown`, the record as a
// correction showed it, a column is written only where its value is not what the record
// showed (ShowsAs): a box left alone keeps what is stored, to the bit.
void UpdateKindRow(jet::Database& master, const std::string& table, std::int32_t id, const RowValues& values,
                   const jet::Recordset* shown = nullptr);
// Whether the value is what the record showed in the column: its box showed a number as the
// single it holds, so a value that reads as that single is the box left as it was.
bool ShowsAs(const jet::Recordset& shown, const std::string& column, const jet::Value& value);
// The columns of `values` that differ from what the record showed, as one save writes them.
store::ChangedColumns ChangedFromShown(const jet::Recordset& shown, const RowValues& values);

// Where a kind's records are kept: the 情報管理フラグ of their master rows and the kind's
// own tables, the first holding one row per record.
struct RecordTables {
    int flag;
    std::vector<std::string> tables;
    // The saved query of the river's records in which update mode finds a record's stored
    // one by its distance; "" for a kind keyed otherwise.
    std::string distanceKey = {};
};
// Deletes the river's records of the kind, only those of one survey year when given.
void DeleteRiverRecords(jet::Database& master, const RecordTables& kind, const std::string& river,
                        std::optional<int> year = std::nullopt);
// Deletes one record: its master row and its rows of the kind's tables.
void DeleteRecord(jet::Database& master, const RecordTables& kind, std::int32_t id);
// The writer's rows: the kind's first table with the master row's 距離標, 本流名 and
// 測量年度, of the river and, for a year text that is not empty, of that year; in record
// order and, within a record, in stored order.
jet::Recordset WriterRows(jet::Database& master, const RecordTables& kind, const std::string& river,
                          const std::string& yearText);

// A file's record as its master row keeps it: the river as the file names it, the 距離標
// and the 測量年度, each empty where the file carries none.
struct RecordPlace {
    std::string river;
    std::optional<float> distance;
    std::optional<int> year;
};

// A kind whose file is cut into records, each kept as one record of the kind's tables. The
// store pass adds every record, the ids following each other along the file; the update
// pass writes a record over the stored one its key finds, or adds it where there is none.
template <class Record> class RecordImport : public ImportKind {
public:
    explicit RecordImport(RecordTables tables) : tables_(std::move(tables)) {}

    void DeleteRiver(jet::Database& master, const std::string& storedRiver) override
    {
        DeleteRiverRecords(master, tables_, storedRiver);
    }
    void StoreLines(jet::Database& master, const std::vector<std::string>& lines, const StoredName& storedName,
                    std::int32_t lastId) final
    {
        for (const Record& r : Records(lines))
            Add(master, ++lastId, storedName(Where(r).river), r);
    }
    void UpdateLines(jet::Database& master, const std::vector<std::string>& lines, const StoredName& storedName,
                     std::int32_t lastId) final
    {
        for (const Record& r : Records(lines)) {
            const std::string river = storedName(Where(r).river);
            if (const std::optional<std::int32_t> match = Match(master, river, r))
                Update(master, *match, r);
            else
                Add(master, ++lastId, river, r);
        }
    }

protected:
    // The records of a file whose checking pass let it through, in file order.
    virtual std::vector<Record> Records(const std::vector<std::string>& lines) = 0;
    virtual RecordPlace Where(const Record& r) const = 0;
    // The kind rows of a new record, after its master row.
    virtual void AddRows(jet::Database& master, std::int32_t id, const Record& r) = 0;
    // Update mode: the stored record of the river that the record's key finds. A kind with
    // a distance key finds the first at the record's distance; one without finds none and
    // adds every record.
    virtual std::optional<std::int32_t> Match(jet::Database& master, const std::string& river, const Record& r)
    {
        const std::optional<float> distance = Where(r).distance;
        if (tables_.distanceKey.empty() || !distance)
            return std::nullopt;
        return RecordAtDistance(master, tables_.distanceKey, river, *distance);
    }
    // Writes the record over its stored match; the match's master row stays.
    virtual void Update(jet::Database&, std::int32_t, const Record&) {}

private:
    void Add(jet::Database& master, std::int32_t id, const std::string& river, const Record& r)
    {
        const RecordPlace where = Where(r);
        InsertMasterRow(master, {id, river, "", tables_.flag, where.distance, where.year});
        AddRows(master, id, r);
    }
    RecordTables tables_;
};

// A kind of one record per line, its distance in the 10 columns from `distanceColumn` when
// the file carries one; no line carries a survey year.
class LineImport : public RecordImport<riverfile::FieldCutter> {
public:
    LineImport(RecordTables tables, std::optional<std::size_t> distanceColumn)
        : RecordImport(std::move(tables)), distanceColumn_(distanceColumn)
    {
    }

protected:
    std::vector<riverfile::FieldCutter> Records(const std::vector<std::string>& lines) override
    {
        return {lines.begin(), lines.begin() + std::ptrdiff_t(riverfile::RecordsEnd(lines))};
    }
    RecordPlace Where(const riverfile::FieldCutter& line) const override
    {
        RecordPlace place{line.RiverName(), std::nullopt, std::nullopt};
        if (distanceColumn_)
            place.distance = line.Number(*distanceColumn_).single();
        return place;
    }

private:
    std::optional<std::size_t> distanceColumn_;
};

// Logs "<n>行目 ,<name>が数値ではありません" when the field is not numeric; true when numeric.
[[nodiscard]] bool CheckNumeric(ImportLog& log, long lineNo, const riverfile::NumberField& field, const std::string& name);
// Logs a column 1 that is neither "0" nor "1"; true when it can still be stored (one digit).
[[nodiscard]] bool CheckDivision(ImportLog& log, long lineNo, const std::string& division);
// Logs "<n>行目 ,河川名が定義されていません" for an empty river column.
void CheckRiverNamed(ImportLog& log, long lineNo, const std::string& river);
// Logs a bank column that is neither 0 (left) nor 1 (right); true when it can still be
// stored (numeric).
[[nodiscard]] bool CheckBank(ImportLog& log, long lineNo, const riverfile::NumberField& bank);
// True when the field is not numeric (logged elsewhere) or its quantity takes it. The import
// compares the Single it stores, so the high end is that Single too: 0.2 passes where 0.2
// passes a box.
bool WithinRange(const riverfile::NumberField& field, const quantities::Quantity& quantity);
// Logs a numeric field its quantity refuses: "<n>行目 ,<name>が０以下です" or "...が負の値です"
// below a low end of 0, "...が整数ではありません" for a fraction of a whole quantity,
// "...が小さすぎて 0 と書かれます" for one its field writes as 0, "...が有効範囲外です"
// otherwise, each a fault of the line, as the quantity's boxes refuse it. True when within.
bool CheckRange(ImportLog& log, long lineNo, const riverfile::NumberField& field, const quantities::Quantity& quantity,
                const std::string& name);

// The checking pass of a file of one record per line, up to riverfile::RecordsEnd: `check`
// logs the faults of a line (numbered from 1) and says whether it can be stored; false when
// any line cannot.
[[nodiscard]] bool CheckEachLine(const std::vector<std::string>& lines, const std::function<bool(long lineNo, const std::string& text)>& check);
// An integer field's value: to the nearest integer, halves to the even one; a value
// beyond a long gives the long's end on its side, so that a range check refuses it.
long RoundedInt(double value);

// Dates of occurrence as the trace and observed level files and editors hold them; the
// database keeps "yyyy/mm/dd hh:nn:ss". A file's 12 columns yyyymmddhhnn: the stored text,
// "" for blank columns (stored as Null), nothing when they are no date.
std::optional<std::string> FileDate(const std::string& columns);
// A typed date and time "yyyy/mm/dd hh:nn[:ss]" (a two-digit year 00-29 is 20xx, 30-99 is
// 19xx): the stored text, nothing when it is no date.
std::optional<std::string> TypedDate(const std::string& text);
// The writer's 12 columns: yyyymmddhhnn, or 12 blanks for Null.
std::string DateColumns(const jet::Value& stored);
// The stored text as a bound value: Null for "".
jet::Value DateValue(const std::string& stored);

// The 10-column reals of a writer's row. A value that cannot fit is named in the message
// with the river and the row's distance (its 距離標, or the field given).
class RowReals {
public:
    RowReals(const jet::Recordset& row, const std::string& river, const char* distanceField = "距離標");
    // The field's value.
    std::string operator()(const std::string& field) const;
    // A value made from the row, named as the field.
    std::string operator()(float value, const std::string& field) const;
    riverfile::FieldPlace Place(const std::string& field) const;

private:
    const jet::Recordset& row_;
    riverfile::FieldPlace place_;
};

} // namespace pellock
