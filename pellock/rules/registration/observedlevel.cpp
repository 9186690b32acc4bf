/*
 * Observed water level events are checked, cut from the file's lines, stored and written back
 * here. CheckLines has to accept the lines before Records runs, because the cutting finds each
 * header by trusting the value count of the one before. A stored event goes through
 * InsertObservedLevel or UpdateObservedLevel, and both leave the series to ReplaceSeries, which
 * also keeps データ数 in step. WriteKansoku takes the opposite way and rebuilds header and value lines
 * from one joined query.
 */
#include "pellock/rules/registration/observedlevel.h"

#include "pellock/rules/registration/exporter.h"
#include "pellock/rules/registration/kindsupport.h"
#include "platform/msg/errors.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/riverfile.h"

namespace pellock {

namespace {

using riverfile::FieldCutter;

// The record's own table has to come first, since the insert and the update take it with
// tables.front(). The 8 is also the 情報管理フラグ that WriteKansoku selects by.
const RecordTables kObservedTables{8, {"その他/観測水位・ハイドロテーブル", "水位時系列テーブル"}, "Q_その他観測"};

// Columns of an observed water level event's header line.
namespace observedcolumn {
// First columns, counted from 1. The kind takes one column, the date 12 and the numbers ten each,
// so the count ends at column 73.
constexpr std::size_t Distance = 21, Kind = 31, Date = 32, Peak = 44, Interval = 54, Count = 64;
} // namespace observedcolumn

// One event of the file: its header line and value lines.
struct Event {
    std::size_t header = 0; // index of the header line
    // Counts values, not lines: 23 values stand on three lines.
    long count = 0;
};

// An empty kind column counts as 1. CheckLines and observedLevelOf both ask here, so the kind that
// is checked is the kind that is stored.
std::string kindCode(const FieldCutter& line)
{
    const std::string code = line.Text(observedcolumn::Kind, 1);
    return code.empty() ? "1" : code;
}

// The events of a file whose headers were checked: their value lines follow them.
std::vector<Event> events(const std::vector<std::string>& lines)
{
    std::vector<Event> found;
    for (std::size_t i = 0, end = riverfile::RecordsEnd(lines); i < end;) {
        const long n = RoundedInt(FieldCutter(lines[i]).Number(observedcolumn::Count).value);
        found.push_back({i, n});
        // Steps over the header and its value lines, rounding up to whole lines: 23 values give 1
        // + 3, 10 give 1 + 1, and none gives 1, so the next header follows directly.
        i += 1 + std::size_t((n + 9) / 10);
    }
    return found;
}

// Value v stands on value line v / 10 at column 1 + (v % 10) * 10; v = 12 is on the second value
// line at column 21. The reason stays unset because the file has no column for it. A date that
// cannot be read becomes "", a fault CheckLines has logged.
ObservedLevel observedLevelOf(const std::vector<std::string>& lines, const Event& e)
{
    const FieldCutter line(lines[e.header]);
    ObservedLevel o;
    o.division = int(numbers::Val(line.Division()));
    o.kind = int(numbers::Val(kindCode(line)));
    o.happened = FileDate(line.Text(observedcolumn::Date, 12)).value_or("");
    o.peak = line.Number(observedcolumn::Peak).single();
    o.interval = line.Number(observedcolumn::Interval).single();
    for (long v = 0; v < e.count; ++v)
        o.values.push_back(FieldCutter(lines[e.header + 1 + std::size_t(v / 10)]).Number(1 + std::size_t(v % 10) * 10).single());
    return o;
}

// The row without データ数, which the series sets.
RowValues observedLevelRow(const ObservedLevel& o)
{
    return {{"本支流区分", Given(o.division)}, {"水位・ハイドロ", o.kind},     {"発生日時", DateValue(o.happened)},
            {"ピーク水位", Given(o.peak)},     {"インターバル", Given(o.interval)}, {"発生理由", Given(o.reason)}};
}

} // namespace

ObservedLevelImport::ObservedLevelImport() : RecordImport(kObservedTables) {}

// The result tells whether the fields can be converted, which is less than being free of faults: a
// bad date or a number out of range is logged without changing it.
bool ObservedLevelImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    bool convertible = true;
    for (std::size_t i = 0, end = riverfile::RecordsEnd(lines); i < end;) {
        const FieldCutter line(lines[i]);
        // Moves past the header and takes its line number, counted from 1, in one step; `i` is now
        // the index of the first value line.
        const long n = long(++i);
        // The check stands left of &&, so it still runs and logs after an earlier field has
        // failed. The lines below keep the same order.
        convertible = CheckDivision(log, n, line.Division()) && convertible;
        convertible = CheckNumeric(log, n, line.Number(observedcolumn::Distance), "距離標") && convertible;
        CheckRiverNamed(log, n, line.RiverName());
        const std::string kind = kindCode(line);
        if (kind != "1" && kind != "2")
            log.Fault(n, "行目 ,水位・ハイドロ区分が水位、ハイドロに該当しません");
        // Any single digit can be stored, so kind 3 is logged as a fault above but stays
        // convertible, while a letter does not.
        convertible = kind.size() == 1 && kind[0] >= '0' && kind[0] <= '9' && convertible;
        if (!FileDate(line.Text(observedcolumn::Date, 12)))
            log.DateFault(n, "発生日時");
        const auto peak = line.Number(observedcolumn::Peak);
        convertible = CheckNumeric(log, n, peak, "ピーク水位") && convertible;
        const auto interval = line.Number(observedcolumn::Interval);
        convertible = CheckNumeric(log, n, interval, "インターバル") && convertible;
        CheckRange(log, n, interval, quantities::Interval, "インターバル");
        CheckRange(log, n, line.Number(observedcolumn::Distance), quantities::Distance, "距離標");
        CheckRange(log, n, peak, quantities::ObservedLevel, "ピーク水位");
        const auto count = line.Number(observedcolumn::Count);
        // Without a count the value lines cannot be told from the next header: the check ends
        // there, a count that is no number as such, one out of range as the fault it is.
        if (!CheckNumeric(log, n, count, "データ数"))
            return false;
        if (!CheckRange(log, n, count, quantities::Count, "データ数"))
            return convertible;
        const long values = RoundedInt(count.value);
        for (long v = 0; v < values; ++v) {
            // Each tenth value starts a new line. With 23 values and only two lines left, v = 20
            // finds `i` at the end and throws. Otherwise `i` moves on and becomes the number of
            // the line being read, hence lines[i - 1] below.
            if (v % 10 == 0 && i++ == lines.size())
                throw msg::NumberedError(msg::ErrInputPastEnd,
                                         std::to_string(log.FileLineNo(n)) + "行目のデータ数だけの水位がありません。");
            const auto value = FieldCutter(lines[i - 1]).Number(1 + std::size_t(v % 10) * 10);
            if (!value.numeric) {
                log.Fault(long(i), "行目 ,水位が数値ではありません");
                convertible = false;
            }
            CheckRange(log, long(i), value, quantities::ObservedLevel, "水位");
        }
    }
    return convertible;
}

// Relies on counts that CheckLines has accepted; nothing here tests that the value lines exist.
std::vector<ObservedEvent> ObservedLevelImport::Records(const std::vector<std::string>& lines)
{
    std::vector<ObservedEvent> found;
    for (const Event& e : events(lines)) {
        const FieldCutter line(lines[e.header]);
        found.push_back({line.RiverName(), line.Number(observedcolumn::Distance).single(), observedLevelOf(lines, e)});
    }
    return found;
}

void ObservedLevelImport::AddRows(jet::Database& master, std::int32_t id, const ObservedEvent& e)
{
    InsertObservedLevel(master, id, e.level);
}

void ObservedLevelImport::Update(jet::Database& master, std::int32_t id, const ObservedEvent& e)
{
    // No `shown` is passed, so the series is replaced along with the row.
    UpdateObservedLevel(master, id, e.level);
}

void InsertObservedLevel(jet::Database& master, std::int32_t id, const ObservedLevel& o)
{
    // The row has to exist before the series is stored, because ReplaceSeries ends by updating
    // データ数 in it.
    InsertKindRow(master, kObservedTables.tables.front(), id, observedLevelRow(o));
    ReplaceSeries(master, id, o.values);
}

void UpdateObservedLevel(jet::Database& master, std::int32_t id, const ObservedLevel& o, const jet::Recordset* shown)
{
    UpdateKindRow(master, kObservedTables.tables.front(), id, observedLevelRow(o), shown);
    if (!shown)
        ReplaceSeries(master, id, o.values);
}

void ReplaceSeries(jet::Database& master, std::int32_t id, const std::vector<float>& values)
{
    // The old series goes first, so a shorter one leaves no values behind. An empty series just
    // deletes and sets データ数 to 0.
    master.execute("DELETE FROM 水位時系列テーブル WHERE レコード情報 = ?", {id});
    auto insert = master.prepare("INSERT INTO 水位時系列テーブル (レコード情報, 順序, 水位) VALUES (?, ?, ?)");
    // 順序 counts from 1 and is what WriteKansoku sorts by to restore the order of the values.
    for (std::size_t i = 0; i < values.size(); ++i)
        insert.execute({id, int(i + 1), values[i]});
    master.execute("UPDATE [その他/観測水位・ハイドロテーブル] SET データ数 = ? WHERE レコード情報 = ?", {int(values.size()), id});
}

void DeleteObservedRecord(jet::Database& master, std::int32_t id) { DeleteRecord(master, kObservedTables, id); }

bool WriteKansoku(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    // One row per value, or one row without a value for an event without a series; each
    // row carries its record's value count, so that the header counts what follows it.
    auto openRows = [&] {
        const YearFilter year = YearCondition(yearText);
        // The parameters follow the order of the placeholders: the river first, then those of the
        // year condition appended after it.
        std::vector<jet::Value> params = {river};
        params.insert(params.end(), year.params.begin(), year.params.end());
        return state.gdbMaster->openRecordset(
            "SELECT 河川マスターテーブル.距離標, 河川マスターテーブル.本流名, o.*, s.水位 AS 系列水位, "
            "(SELECT COUNT(*) FROM 水位時系列テーブル c WHERE c.レコード情報 = o.レコード情報) AS 系列数 "
            "FROM (河川マスターテーブル INNER JOIN [その他/観測水位・ハイドロテーブル] AS o ON "
            "河川マスターテーブル.レコード情報 = o.レコード情報) LEFT JOIN 水位時系列テーブル AS s ON o.レコード情報 = s.レコード情報"
            " WHERE 河川マスターテーブル.情報管理フラグ = 8 AND 河川マスターテーブル.支流名 = ?" +
                year.condition + " ORDER BY o.レコード情報, s.順序",
            jet::RecordsetType::Snapshot, params);
    };
    // These outlive a single call of the row callback, since one event spreads over as many rows
    // as it has values.
    std::optional<long> record;
    long written = 0;
    std::string values;
    return WriteRiverFile(state, "WriteKansoku", path, river, openRows,
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              const RowReals real(row, river);
                              // Counted from the series rows by the query, not taken from データ数, so
                              // the header agrees with the rows that follow.
                              const long count = row["系列数"].toLong();
                              // The query sorts by レコード情報, so a changed number marks the first row
                              // of the next event, and only that row writes a header.
                              if (record != row["レコード情報"].toLong()) {
                                  record = row["レコード情報"].toLong();
                                  written = 0;
                                  lines.push_back(numbers::Format(row["本支流区分"].toDouble(), "0") + riverField +
                                                  real("距離標") +
                                                  numbers::Format(row["水位・ハイドロ"].toDouble(), "0") +
                                                  DateColumns(row["発生日時"]) + real("ピーク水位") +
                                                  real("インターバル") + riverfile::Int10(count));
                              }
                              // An event without a series arrives as one row with a Null value
                              // from the LEFT JOIN; its header is all there is to write.
                              if (row["系列水位"].isNull())
                                  return;
                              values += real(row["系列水位"].toSingle(), "水位");
                              // A line closes at ten values or at the last one: 23 values close
                              // lines after the 10th, the 20th and the 23rd. That leaves `values`
                              // empty for the next event.
                              if (++written % 10 == 0 || written == count) {
                                  lines.push_back(values);
                                  values.clear();
                              }
                          });
}

} // namespace pellock
