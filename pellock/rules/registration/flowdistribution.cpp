/*
 * Moves flow distribution ranges between fixed-column text lines and the master database. On
 * import, CheckLines reads every line before AddRows stores any, and the editor's insert shares
 * the same row function. On export, WriteHaibun hands its query and a line builder to the frame in
 * exporter.cpp, using the same column layout.
 */
#include "pellock/rules/registration/flowdistribution.h"

#include "pellock/rules/registration/exporter.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/riverfile.h"

namespace pellock {

namespace {

// Columns of the line.
constexpr std::size_t StartColumn = 21;
// Columns count from 1: the division takes column 1 and the river 2 to 20, so the start begins at
// 21 and each ten-wide field adds 10.
constexpr std::size_t EndColumn = 31;
constexpr std::size_t FlowColumn = 41;
constexpr std::size_t LevelColumn = 51;

const RecordTables kFlowTables{1, {"流量配分テーブル"}};

void insertRangeRow(jet::Database& master, std::int32_t id, const FlowRange& range)
{
    InsertKindRow(master, kFlowTables.tables.front(), id,
                  {{"本支流区分", Given(range.division)}, {"区間始点", range.start}, {"区間終点", range.end}, {"流量", range.flow},
                   {"水位", range.level}});
}

} // namespace

// The file carries no distance.
FlowDistributionImport::FlowDistributionImport() : LineImport(kFlowTables, std::nullopt) {}

bool FlowDistributionImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    std::optional<float> previousEnd;
    return CheckEachLine(lines, [&](long lineNo, const std::string& text) {
        const riverfile::FieldCutter line(text);
        const auto start = line.Number(StartColumn), end = line.Number(EndColumn);
        const auto flow = line.Number(FlowColumn), level = line.Number(LevelColumn);
        bool convertible = CheckDivision(log, lineNo, line.Division());
        if (line.RiverName().empty())
            log.Fault(lineNo, "行目 ,河川名が含まれていません");
        // CheckNumeric stands left of the && so that it runs for all four fields; the other way
        // round, the first bad field would hide the rest from the log.
        for (const auto& [field, name] : {std::pair{start, "区間始点"}, std::pair{end, "区間終点"}, std::pair{flow, "流量"},
                                          std::pair{level, "水位"}})
            convertible = CheckNumeric(log, lineNo, field, name) && convertible;
        if (start.numeric && end.numeric && start.single() > end.single())
            log.Warn(lineNo, "行目 ,区間距離の範囲が不正です");
        CheckRange(log, lineNo, flow, quantities::Discharge, "流量");
        if (start.numeric && previousEnd && start.single() != *previousEnd)
            log.Warn(lineNo, "行目 ,流量配分の区間データが不正です");
        CheckRange(log, lineNo, start, quantities::Distance, "区間始点");
        CheckRange(log, lineNo, end, quantities::Distance, "区間終点");
        CheckRange(log, lineNo, level, quantities::Level, "水位");
        // Set after the comparison above, which needs the previous line's end.
        if (end.numeric)
            previousEnd = end.single();
        return convertible;
    });
}

// Runs only when the check pass logged no fault, so the fields convert here. Lines with mere
// warnings, such as a gap, do arrive and are stored as they stand.
void FlowDistributionImport::AddRows(jet::Database& master, std::int32_t id, const riverfile::FieldCutter& line)
{
    insertRangeRow(master, id,
                   {int(numbers::Val(line.Division())), line.Number(StartColumn).single(), line.Number(EndColumn).single(),
                    line.Number(FlowColumn).single(), line.Number(LevelColumn).single()});
}

void InsertFlowRange(jet::Database& master, std::int32_t id, const std::string& river, const std::string& mainRiver,
                     const FlowRange& range)
{
    InsertMasterRow(master, {id, river, mainRiver, kFlowTables.flag, std::nullopt, std::nullopt});
    insertRangeRow(master, id, range);
}

void DeleteFlowRecord(jet::Database& master, std::int32_t id) { DeleteRecord(master, kFlowTables, id); }

bool WriteHaibun(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    // The query is passed as a function so that its failure, too, is shown under this writer's
    // name.
    return WriteRiverFile(state, "WriteHaibunData", path, river,
                          [&] { return WriterRows(*state.gdbMaster, kFlowTables, river, yearText); },
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              // Tells Real10 which river, field and distance a value belongs to,
                              // for the message when it does not fit.
                              riverfile::FieldPlace place{river, "", ""};
                              std::string line = numbers::Format(row.field("本支流区分").toDouble(), "0") + riverField;
                              for (const char* field : {"区間始点", "区間終点", "流量", "水位"}) {
                                  place.field = field;
                                  place.distance = numbers::Format(row.field("区間始点").toDouble(), "0.000");
                                  line += riverfile::Real10(row.field(field).toSingle(), place);
                              }
                              // One digit, 19 bytes of river and four tens make 60 bytes.
                              lines.push_back(line);
                          });
}

} // namespace pellock
