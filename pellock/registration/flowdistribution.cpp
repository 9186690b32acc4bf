/*
 * Checks, stores, deletes and writes out river flow ranges held as fixed-column text lines. On
 * import, CheckLines logs the faults and tells whether the lines can be converted; StoreLines then
 * cuts the same columns again without testing them, so it relies on that answer, and hands each
 * range to InsertFlowRange. WriteHaibun goes the other way, from the tables to lines. A record is
 * a master row with 情報管理フラグ 1 and a row of 流量配分テーブル sharing its レコード情報.
 */
#include "flowdistribution.h"

#include "exporter.h"
#include "numbers.h"
#include "riverfile.h"

namespace pellock {

namespace {

// Columns of the line.
constexpr std::size_t StartColumn = 21;
constexpr std::size_t EndColumn = 31;
constexpr std::size_t FlowColumn = 41;
constexpr std::size_t LevelColumn = 51;

jet::Value orNull(const std::string& text) { return text.empty() ? jet::Value() : jet::Value(text); }

} // namespace

bool FlowDistributionImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    // Narrower than the log: a flow of 0 or a start beyond its end is logged yet still converts,
    // so true does not mean the lines had no faults.
    bool convertible = true;
    std::optional<float> previousEnd;
    long lineNo = 0;
    for (const auto& text : lines) {
        riverfile::FieldCutter line(text);
        ++lineNo;
        const std::string division = line.Division();
        auto start = line.Number(StartColumn), end = line.Number(EndColumn);
        auto flow = line.Number(FlowColumn), level = line.Number(LevelColumn);
        if (division != "0" && division != "1")
            log.Fault(lineNo, "行目 ,本支川区分が本川、支川に該当しません");
        if (line.RiverName().empty())
            log.Fault(lineNo, "行目 ,河川名が含まれていません");
        const std::pair<const riverfile::NumberField*, const char*> numbers[] = {
            {&start, "区間始点"}, {&end, "区間終点"}, {&flow, "流量"}, {&level, "水位"}};
        for (const auto& [field, name] : numbers)
            if (!field->numeric)
                log.Fault(lineNo, std::string("行目 ,") + name + "が数値ではありません");
        if (start.numeric && end.numeric && start.single() > end.single())
            log.Fault(lineNo, "行目 ,区間距離の範囲が不正です");
        if (flow.numeric && flow.single() <= 0)
            log.Fault(lineNo, "行目 ,流量が０以下です");
        // Ranges have to join exactly, compared as floats: after a range 0 to 1.5 the next must
        // start at 1.5, and 1.6 is logged. The first line has no previous end and is not compared.
        if (start.numeric && previousEnd && start.single() != *previousEnd)
            log.Fault(lineNo, "行目 ,流量配分の区間データが不正です");
        if (end.numeric)
            previousEnd = end.single();
        // A division of 5 was logged above but is one digit and can be stored; an empty one or 12
        // makes the result false for the whole file.
        convertible = convertible && start.numeric && end.numeric && flow.numeric && level.numeric &&
                      division.size() == 1 && division[0] >= '0' && division[0] <= '9';
    }
    return convertible;
}

void FlowDistributionImport::DeleteRiver(jet::Database& master, const std::string& storedRiver)
{
    // The records Q_流量配分 lists, deleted by the river's bound name in two statements.
    master.execute("DELETE FROM 流量配分テーブル WHERE レコード情報 IN (SELECT レコード情報 FROM 河川マスターテーブル "
                   "WHERE 情報管理フラグ = 1 AND 支流名 = ?)",
                   {storedRiver});
    // Runs second because the statement above finds its ids through these master rows; with them
    // gone first, the flow rows would stay behind.
    master.execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = 1 AND 支流名 = ?", {storedRiver});
}

void FlowDistributionImport::StoreLines(jet::Database& master, const std::vector<std::string>& lines,
                                        const std::function<std::string(const std::string&)>& storedName,
                                        std::int32_t lastId)
{
    // The ids of one import follow each other along the file.
    std::int32_t id = lastId;
    for (const auto& text : lines) {
        riverfile::FieldCutter line(text);
        FlowRange range{int(numbers::Val(line.Division())), line.Number(StartColumn).single(), line.Number(EndColumn).single(),
                        line.Number(FlowColumn).single(), line.Number(LevelColumn).single()};
        // Raised before use, so lastId itself is not given out: with 40, the first line gets 41
        // and the next 42.
        InsertFlowRange(master, ++id, storedName(line.RiverName()), "", range);
    }
}

void InsertFlowRange(jet::Database& master, std::int32_t id, const std::string& river, const std::string& mainRiver,
                     const FlowRange& range)
{
    master.execute("INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 情報管理フラグ) VALUES (?, ?, ?, 1)",
                   {id, river, orNull(mainRiver)});
    master.execute("INSERT INTO 流量配分テーブル (レコード情報, 本支流区分, 区間始点, 区間終点, 流量, 水位) VALUES (?, ?, ?, ?, ?, ?)",
                   {id, range.division ? jet::Value(*range.division) : jet::Value(), range.start, range.end, range.flow,
                    range.level});
}

void DeleteFlowRecord(jet::Database& master, std::int32_t id)
{
    master.execute("DELETE FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = 1", {id});
    master.execute("DELETE FROM 流量配分テーブル WHERE レコード情報 = ?", {id});
}

bool WriteHaibun(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    const YearFilter year = YearCondition(yearText);
    std::vector<jet::Value> params = {river};
    // The year condition is appended after the river's placeholder, so its values must follow the
    // river here too.
    params.insert(params.end(), year.params.begin(), year.params.end());
    auto rows = state.gdbMaster->openRecordset(
        "SELECT 流量配分テーブル.*, 河川マスターテーブル.本流名 FROM 河川マスターテーブル, 流量配分テーブル"
        " WHERE 河川マスターテーブル.レコード情報 = 流量配分テーブル.レコード情報"
        " AND 河川マスターテーブル.情報管理フラグ = 1 AND 河川マスターテーブル.支流名 = ?" +
            year.condition + " ORDER BY 流量配分テーブル.レコード情報, 流量配分テーブル.rowid",
        jet::RecordsetType::Snapshot, params);
    return WriteRiverFile(state, "WriteHaibunData", path, river, std::move(rows),
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              riverfile::FieldPlace place{river, "", ""};
                              std::string line = numbers::Format(row.field("本支流区分").toDouble(), "0") + riverField;
                              for (const char* field : {"区間始点", "区間終点", "流量", "水位"}) {
                                  place.field = field;
                                  // A value that does not fit is placed by its range's start
                                  // whichever field it is in, so a flow in the range from 1.5 is
                                  // reported at 1.500.
                                  place.distance = numbers::Format(row.field("区間始点").toDouble(), "0.000");
                                  line += riverfile::Real10(row.field(field).toSingle(), place);
                              }
                              lines.push_back(line);
                          });
}

} // namespace pellock
