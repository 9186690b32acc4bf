#pragma once
// What the levee, bed material, structure and vegetation files share beyond the river file
// conventions: the common checks of the checking pass, the master row of a new record and
// the river's records through a kind's saved query.
#include "importer.h"
#include "riverfile.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pellock {

// Logs "<n>行目 ,<name>が数値ではありません" when the field is not numeric; true when numeric.
bool CheckNumeric(ImportLog& log, long lineNo, const riverfile::NumberField& field, const std::string& name);
// Logs a column 1 that is neither "0" nor "1"; true when it can still be stored (one digit).
bool CheckDivision(ImportLog& log, long lineNo, const std::string& division);
// Logs "<n>行目 ,河川名が定義されていません" for an empty river column.
void CheckRiverNamed(ImportLog& log, long lineNo, const std::string& river);
// An integer field's value: to the nearest integer, halves to the even one.
long RoundedInt(double value);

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
// A corrected record's place: its river and 距離標.
void MoveMasterRow(jet::Database& master, std::int32_t id, const std::string& river, float distance);

// The rows of a saved query that takes the river (`kasenmei`) and, when given, the year.
jet::Recordset RiverRecords(jet::Database& master, const std::string& query, const std::string& river,
                            std::optional<int> year = std::nullopt);
// The first record of the query's rows for the river whose 距離標 is the distance; an
// update-mode import replaces that record's values.
std::optional<std::int32_t> RecordAtDistance(jet::Database& master, const std::string& query, const std::string& river,
                                             float distance);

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

// The place of a value in the messages of a writer that cannot fit it.
riverfile::FieldPlace PlaceOf(const std::string& river, const jet::Value& distance, const std::string& field);

} // namespace pellock
