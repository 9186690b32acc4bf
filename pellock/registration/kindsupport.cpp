/*
 * Logs faults in a line's fields, inserts master rows and opens a river's records for several
 * kinds of file. The checks only log and report back, so a caller can go on to the remaining
 * fields.
 */
#include "kindsupport.h"

#include "numbers.h"

#include <cmath>

namespace pellock {

bool CheckNumeric(ImportLog& log, long lineNo, const riverfile::NumberField& field, const std::string& name)
{
    if (!field.numeric)
        log.Fault(lineNo, "行目 ," + name + "が数値ではありません");
    return field.numeric;
}

bool CheckDivision(ImportLog& log, long lineNo, const std::string& division)
{
    // Stricter in the log than in the result: 7 is logged yet returns true, while 12 or an empty
    // column is logged and returns false.
    if (division != "0" && division != "1")
        log.Fault(lineNo, "行目 ,本支川区分が本川、支川に該当しません");
    return division.size() == 1 && division[0] >= '0' && division[0] <= '9';
}

void CheckRiverNamed(ImportLog& log, long lineNo, const std::string& river)
{
    if (river.empty())
        log.Fault(lineNo, "行目 ,河川名が定義されていません");
}

// 2.5 gives 2 and 3.5 gives 4 under the default rounding mode, which nearbyint follows.
long RoundedInt(double value) { return long(std::nearbyint(value)); }

void InsertMasterRow(jet::Database& master, const MasterRow& row)
{
    master.execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 測量年度, 情報管理フラグ) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {row.id, row.river, row.mainRiver.empty() ? jet::Value() : jet::Value(row.mainRiver),
                    row.distance ? jet::Value(*row.distance) : jet::Value(), row.year ? jet::Value(*row.year) : jet::Value(),
                    row.flag});
}

jet::Recordset RiverRecords(jet::Database& master, const std::string& query, const std::string& river,
                            std::optional<int> year)
{
    auto q = master.queryDef(query);
    q.setParameter("kasenmei", river);
    // Bound only when given, so queries without a year parameter can be used too.
    if (year)
        q.setParameter("year", *year);
    return q.openRecordset(jet::RecordsetType::Snapshot);
}

riverfile::FieldPlace PlaceOf(const std::string& river, const jet::Value& distance, const std::string& field)
{
    return {river, numbers::Format(distance.toDouble(), "0.000"), field};
}

} // namespace pellock
