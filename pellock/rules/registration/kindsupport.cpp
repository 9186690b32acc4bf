/*
 * Supports import, editing and export of river records, which are split between a master row and
 * rows in the tables of their kind, joined by レコード情報. The import checks write faults to a log and
 * return whether the line can still be stored, which CheckEachLine gathers over a file. The SQL
 * helpers build their column lists from name and value pairs, and given the row as shown they
 * update only the columns that differ from it. The date functions turn the file's twelve columns
 * and typed text into one stored form and back.
 */
#include "pellock/rules/registration/kindsupport.h"

#include "pellock/rules/registration/exporter.h"
#include "shared/common/numbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

namespace pellock {

bool CheckNumeric(ImportLog& log, long lineNo, const riverfile::NumberField& field, const std::string& name)
{
    if (!field.numeric)
        log.Fault(lineNo, "行目 ," + name + "が数値ではありません");
    return field.numeric;
}

// The result is looser than the log: "2" is logged as a fault yet returns true because it is one
// digit, while "" and "12" are logged and return false.
bool CheckDivision(ImportLog& log, long lineNo, const std::string& division)
{
    if (division != "0" && division != "1")
        log.Fault(lineNo, "行目 ,本支川区分が本川、支川に該当しません");
    return division.size() == 1 && division[0] >= '0' && division[0] <= '9';
}

void CheckRiverNamed(ImportLog& log, long lineNo, const std::string& river)
{
    if (river.empty())
        log.Fault(lineNo, "行目 ,河川名が定義されていません");
}

// As with the division, a numeric 2 is logged but returns true; only a bank that is not a number
// returns false.
bool CheckBank(ImportLog& log, long lineNo, const riverfile::NumberField& bank)
{
    if (!bank.numeric || (RoundedInt(bank.value) != 0 && RoundedInt(bank.value) != 1))
        log.Fault(lineNo, "行目 ,左右岸区分が左岸、右岸に該当しません");
    return bank.numeric;
}

bool CheckEachLine(const std::vector<std::string>& lines, const std::function<bool(long lineNo, const std::string& text)>& check)
{
    bool storable = true;
    long n = 0;
    // check stands before storable in the && so that it still runs after an earlier line has
    // failed; the other way round, the log would stop at the first bad line.
    for (std::size_t i = 0, end = riverfile::RecordsEnd(lines); i < end; ++i)
        storable = check(++n, lines[i]) && storable;
    return storable;
}

long RoundedInt(double value)
{
    // Compared before the conversion: one of a value beyond a long's range is undefined and
    // traps where floating-point traps are on.
    constexpr double limit = 9.2e18;
    // The negated comparison also catches NaN, which compares false with everything and so comes
    // out as 0.
    if (!(value < limit))
        return value > 0 ? std::numeric_limits<long>::max() : 0;
    if (!(value > -limit))
        return std::numeric_limits<long>::min();
    // In the default rounding mode halves go to the even neighbour: 0.5 gives 0, 1.5 gives 2.
    return long(std::nearbyint(value));
}

namespace {

// The quantity's range as the import compares the Single it stores: its high end that Single
// too. (The low ends, 0, 0.1, 1 and -1000, take no Single below them.)
storedvalue::Range SingleRange(const quantities::Quantity& q)
{
    // Without the conversion a high end of 0.1 would refuse 0.1 itself, since the Single nearest
    // to it is about 0.1000000015.
    const storedvalue::Range range = q.range();
    return {range.low, double(float(range.high)), range.aboveLow, range.belowHigh};
}
bool BelowLow(double value, const storedvalue::Range& range)
{
    // aboveLow means the low end itself is excluded: with a low of 0, a value of 0 is then below
    // it.
    return range.aboveLow ? value <= range.low : value < range.low;
}
bool AboveHigh(double value, const storedvalue::Range& range)
{
    return range.belowHigh ? value >= range.high : value > range.high;
}
// The value as its engine field writes it, where its quantity has one: a width of 0.0004 m,
// written 0.000, is one of 0.
double Written(double value, const quantities::Quantity& q)
{
    return q.field.text ? numbers::Val(q.field.text(value)) : value;
}
} // namespace

// A field that is not numeric passes here, so CheckNumeric has to report it; otherwise it would go
// unnoticed.
bool WithinRange(const riverfile::NumberField& field, const quantities::Quantity& quantity)
{
    const storedvalue::Range range = SingleRange(quantity);
    const double value = double(field.single());
    // The quantity's check also refuses a value its engine field would write as one outside.
    return !field.numeric ||
           (!BelowLow(value, range) && !AboveHigh(value, range) && quantities::Accepts(quantity, value));
}

bool CheckRange(ImportLog& log, long lineNo, const riverfile::NumberField& field, const quantities::Quantity& quantity,
                const std::string& name)
{
    if (WithinRange(field, quantity))
        return true;
    const storedvalue::Range range = SingleRange(quantity);
    const double value = double(field.single());
    const storedvalue::Fault fault = quantities::Check(quantity, value, quantity.column);
    // A fraction of a whole number, and a value its field writes as 0 or as another, in the words
    // of a box.
    if (fault == storedvalue::Fault::NotWhole) {
        log.Fault(lineNo, "行目 ," + storedvalue::Message(storedvalue::Style::Pellock, name, fault));
        return false;
    }
    // The written value is tried too, because 0.0004 lies above a low end of 0 but is written
    // 0.000 and has to be reported as low.
    const bool low = BelowLow(value, range) || BelowLow(Written(value, quantity), range);
    // A low end above 0 (a discharge's) still names a value of 0 or less so, and one above 0
    // below it with what cannot compute it.
    const std::string below = quantity.lowEnd
                                  ? "が" + numbers::Text(range.low) + " 未満です（" + quantity.lowEnd + "）"
                                  : std::string("が有効範囲外です");
    // The wording follows the low end. With a low of 0.1, a value of 0 is called 0 or less, while
    // 0.05 is called under 0.1 if the quantity has a lowEnd text and out of range if not. With a
    // low of 0 the value is called 0 or less, or negative where 0 itself is allowed. A value that
    // is not low, or a low end below 0, gives the plain out-of-range words.
    const std::string words = fault == storedvalue::Fault::WrittenAsZero || fault == storedvalue::Fault::NotAsTyped
                                  ? quantities::Message(storedvalue::Style::Pellock, name, fault, quantity, value)
                                  : name + (!low              ? "が有効範囲外です"
                                            : range.low > 0   ? (value <= 0 ? "が０以下です" : below)
                                            : range.low != 0  ? "が有効範囲外です"
                                            : range.aboveLow  ? "が０以下です"
                                                              : "が負の値です");
    log.Fault(lineNo, "行目 ," + words);
    return false;
}

// Columns, marks and parameters grow in step, so each ? meets its own value. An entry without a
// value is stored as Null here, whereas UpdateKindRow leaves such a column untouched.
void InsertKindRow(jet::Database& master, const std::string& table, std::int32_t id, const RowValues& values)
{
    std::string columns = "レコード情報", marks = "?";
    std::vector<jet::Value> params = {id};
    for (const auto& [column, value] : values) {
        columns += ", " + jet::quoteName(column);
        marks += ", ?";
        params.push_back(value.value_or(jet::Value()));
    }
    master.execute("INSERT INTO " + jet::quoteName(table) + " (" + columns + ") VALUES (" + marks + ")", params);
}

bool ShowsAs(const jet::Recordset& shown, const std::string& column, const jet::Value& value)
{
    // A column the shown row lacks counts as different, so its value gets written.
    if (!shown.hasField(column))
        return false;
    const jet::Value stored = shown[column];
    if (stored.isNull() || value.isNull())
        return stored.isNull() && value.isNull();
    if (stored.isText() || value.isText())
        return stored.toString() == value.toString();
    // Numbers are compared as Singles, so a Double 0.1 and a Single 0.1 count as equal and cause
    // no update.
    return stored.toSingle() == value.toSingle();
}

store::ChangedColumns ChangedFromShown(const jet::Recordset& shown, const RowValues& values)
{
    store::ChangedColumns changed;
    for (const auto& [column, value] : values)
        if (value && !ShowsAs(shown, column, *value))
            changed.Set(column, *value);
    return changed;
}

// With shown, only columns that differ from it are written; without it, all entries holding a
// value are, and at least one must, since SET needs an assignment.
void UpdateKindRow(jet::Database& master, const std::string& table, std::int32_t id, const RowValues& values,
                   const jet::Recordset* shown)
{
    if (shown)
        return ChangedFromShown(*shown, values).Update(master, table, "レコード情報 = ?", {id});
    std::string assignments;
    std::vector<jet::Value> params;
    for (const auto& [column, value] : values)
        if (value) {
            assignments += (assignments.empty() ? "" : ", ") + jet::quoteName(column) + " = ?";
            params.push_back(*value);
        }
    // The id goes last because its ? stands in the WHERE clause, after the assignments.
    params.push_back(id);
    master.execute("UPDATE " + jet::quoteName(table) + " SET " + assignments + " WHERE レコード情報 = ?", params);
}

// Without a year the river's records of all years go. Both statements share one condition and one
// parameter list, so they select the same master rows.
void DeleteRiverRecords(jet::Database& master, const RecordTables& kind, const std::string& river, std::optional<int> year)
{
    std::string ofRiver = " WHERE 情報管理フラグ = ? AND 支流名 = ?";
    std::vector<jet::Value> params = {kind.flag, river};
    if (year) {
        ofRiver += " AND 測量年度 = ?";
        params.push_back(*year);
    }
    // The kind rows first: they are found through the master rows.
    for (const auto& table : kind.tables)
        master.execute("DELETE FROM " + jet::quoteName(table) +
                           " WHERE レコード情報 IN (SELECT レコード情報 FROM 河川マスターテーブル" + ofRiver + ")",
                       params);
    master.execute("DELETE FROM 河川マスターテーブル" + ofRiver, params);
}

// The id is already known, so the kind rows need no lookup through the master row and can be
// deleted after it.
void DeleteRecord(jet::Database& master, const RecordTables& kind, std::int32_t id)
{
    master.execute("DELETE FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = ?", {id, kind.flag});
    for (const auto& table : kind.tables)
        master.execute("DELETE FROM " + jet::quoteName(table) + " WHERE レコード情報 = ?", {id});
}

// Reads the kind's first table only, so kind.tables must not be empty. The join drops master rows
// that have no row there, and the order keeps a record's rows together in rowid sequence. The
// year's parameters are appended last because its condition ends the WHERE clause.
jet::Recordset WriterRows(jet::Database& master, const RecordTables& kind, const std::string& river,
                          const std::string& yearText)
{
    const std::string table = jet::quoteName(kind.tables.front());
    const YearFilter year = YearCondition(yearText);
    std::vector<jet::Value> params = {kind.flag, river};
    params.insert(params.end(), year.params.begin(), year.params.end());
    return master.openRecordset("SELECT 河川マスターテーブル.距離標, 河川マスターテーブル.本流名, 河川マスターテーブル.測量年度, " +
                                    table + ".* FROM 河川マスターテーブル, " + table +
                                    " WHERE 河川マスターテーブル.レコード情報 = " + table +
                                    ".レコード情報 AND 河川マスターテーブル.情報管理フラグ = ? AND 河川マスターテーブル.支流名 = ?" +
                                    year.condition + " ORDER BY " + table + ".レコード情報, " + table + ".rowid",
                                jet::RecordsetType::Snapshot, params);
}

// An empty main river and a missing distance or year are stored as Null, not as "" or 0.
void InsertMasterRow(jet::Database& master, const MasterRow& row)
{
    master.execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 測量年度, 情報管理フラグ) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {row.id, row.river, row.mainRiver.empty() ? jet::Value() : jet::Value(row.mainRiver),
                    row.distance ? jet::Value(*row.distance) : jet::Value(), row.year ? jet::Value(*row.year) : jet::Value(),
                    row.flag});
}

// The flag in the condition keeps a record of another kind from being moved, even under the same
// id.
void MoveMasterRow(jet::Database& master, std::int32_t id, int flag, const std::string& river, float distance,
                   const jet::Recordset* shown)
{
    if (shown)
        return ChangedFromShown(*shown, {{"支流名", jet::Value(river)}, {"距離標", jet::Value(distance)}})
            .Update(master, "河川マスターテーブル", "レコード情報 = ? AND 情報管理フラグ = ?", {id, flag});
    master.execute("UPDATE 河川マスターテーブル SET 支流名 = ?, 距離標 = ? WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                   {river, distance, id, flag});
}

// The saved query must take a parameter kasenmei, and one named year when a year is passed.
jet::Recordset RiverRecords(jet::Database& master, const std::string& query, const std::string& river,
                            std::optional<int> year)
{
    auto q = master.queryDef(query);
    q.setParameter("kasenmei", river);
    if (year)
        q.setParameter("year", *year);
    return q.openRecordset(jet::RecordsetType::Snapshot);
}

std::optional<std::int32_t> RecordAtDistance(jet::Database& master, const std::string& query, const std::string& river,
                                             float distance)
{
    // The match is exact at Single precision, with no tolerance, and the first matching row wins.
    // No year is passed to the query.
    for (auto rows = RiverRecords(master, query, river); !rows.isEOF(); rows.MoveNext())
        if (rows["距離標"].toSingle() == distance)
            return std::int32_t(rows["レコード情報"].toLong());
    return std::nullopt;
}

namespace {

std::optional<std::string> dateText(int year, int month, int day, int hour, int minute, int second)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before the day because it indexes days. Negative times are not tested
    // for: the callers pass numbers read from digits alone.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > days[month - 1] + (month == 2 && leap ? 1 : 0) || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    char text[80];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return std::string(text);
}

} // namespace

// An empty string means no date was given, nullopt that the columns are wrong. "202402291530"
// gives "2024/02/29 15:30:00", while "202302291530" gives nullopt, 2023 being no leap year.
std::optional<std::string> FileDate(const std::string& columns)
{
    if (columns.find_first_not_of(' ') == std::string::npos)
        return std::string();
    if (columns.size() != 12)
        return std::nullopt;
    for (char c : columns)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    auto at = [&](std::size_t from, std::size_t n) { return std::stoi(columns.substr(from, n)); };
    return dateText(at(0, 4), at(4, 2), at(6, 2), at(8, 2), at(10, 2), 0);
}

std::optional<std::string> TypedDate(const std::string& text)
{
    // Digit groups split by "/", " " and ":"; each group 1-4 digits.
    std::vector<std::string> parts;
    std::vector<char> separators;
    std::string digits;
    const std::string trimmed = text.substr(0, text.find_last_not_of(' ') + 1);
    for (std::size_t i = trimmed.find_first_not_of(' '); i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits += c;
            continue;
        }
        // An empty group means a leading or doubled separator. The limit of four digits also keeps
        // std::stoi within range.
        if (digits.empty() || digits.size() > 4)
            return std::nullopt;
        parts.push_back(digits), separators.push_back(c), digits.clear();
    }
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    parts.push_back(digits);
    const std::vector<char> longForm = {'/', '/', ' ', ':', ':'};
    // Four parts would be a date with an hour but no minutes, which is refused.
    if (parts.size() < 3 || parts.size() == 4 || !std::equal(separators.begin(), separators.end(), longForm.begin()))
        return std::nullopt;
    for (std::size_t i = 1; i < parts.size(); ++i)
        if (parts[i].size() > 2)
            return std::nullopt;
    int year = std::stoi(parts[0]);
    // Short years pivot at 30: 29 becomes 2029 and 30 becomes 1930. Three digits are refused.
    if (parts[0].size() <= 2)
        year += year < 30 ? 2000 : 1900;
    else if (parts[0].size() != 4)
        return std::nullopt;
    // Parts left out count as 0, so a date alone is stored as midnight.
    auto part = [&](std::size_t i) { return i < parts.size() ? std::stoi(parts[i]) : 0; };
    return dateText(year, part(1), part(2), part(3), part(4), part(5));
}

// The reverse of FileDate: Null or empty text gives twelve blanks, and the seconds are dropped.
// Stored text first goes through TypedDate, so "2024/2/9" is padded to fixed positions before it
// is cut and gives "202402090000".
std::string DateColumns(const jet::Value& stored)
{
    if (stored.isNull() || stored.toString().empty())
        return std::string(12, ' ');
    const auto normal = TypedDate(stored.toString());
    if (!normal)
        throw std::runtime_error("発生日時が日付ではありません: " + stored.toString());
    const std::string& s = *normal; // yyyy/mm/dd hh:nn:ss
    return s.substr(0, 4) + s.substr(5, 2) + s.substr(8, 2) + s.substr(11, 2) + s.substr(14, 2);
}

// Turns FileDate's empty string into Null, which DateColumns writes as blanks again.
jet::Value DateValue(const std::string& stored) { return stored.empty() ? jet::Value() : jet::Value(stored); }

// The place takes its distance from the row as it stands now, so a RowReals serves one row and the
// next needs a new one.
RowReals::RowReals(const jet::Recordset& row, const std::string& river, const char* distanceField)
    : row_(row), place_{river, numbers::Format(row[distanceField].toDouble(), "0.000"), ""}
{
}

std::string RowReals::operator()(const std::string& field) const { return (*this)(row_[field].toSingle(), field); }

std::string RowReals::operator()(float value, const std::string& field) const
{
    return riverfile::Real10(value, Place(field));
}

riverfile::FieldPlace RowReals::Place(const std::string& field) const
{
    // Works on a copy, leaving place_ with its empty field for the next call.
    riverfile::FieldPlace place = place_;
    place.field = field;
    return place;
}

} // namespace pellock
