/*
 * Checks and stores trace water level lines, changes and deletes single records, and writes the
 * records out as lines again. CheckLines logs the faults of the text, while AddRows and Update cut
 * a line into a TraceLevel and pass it to InsertTraceLevel or UpdateTraceLevel. Both of these
 * build their columns with traceLevelRow, so a new column has to be added there and in
 * traceLevelOf.
 */
#include "pellock/rules/registration/tracelevel.h"

#include "pellock/rules/registration/exporter.h"
#include "pellock/rules/registration/kindsupport.h"
#include "shared/common/numbers.h"
#include "pellock/rules/registration/riverfile.h"

namespace pellock {

namespace {

using riverfile::FieldCutter;

// The key query joins both rows of a record, so a match always has its trace row.
const RecordTables kTraceTables{7, {"その他/痕跡水位テーブル"}, "Q_その他痕跡"};

// Columns of a trace water level line.
namespace tracecolumn {
// Positions count from 1: the division digit and the river field fill the first 20 bytes, three
// numbers of ten bytes follow at 21, 31 and 41, and the date starts at 51.
constexpr std::size_t Distance = 21, Left = 31, Right = 41, Date = 51;
} // namespace tracecolumn

TraceLevel traceLevelOf(const FieldCutter& line)
{
    TraceLevel t;
    t.division = int(numbers::Val(line.Division()));
    t.left = line.Number(tracecolumn::Left).single();
    t.right = line.Number(tracecolumn::Right).single();
    // A date that cannot be read becomes empty text here; CheckLines reads the same 12 bytes to
    // log it. The line has no column for the reason, so that member keeps its default.
    t.happened = FileDate(line.Text(tracecolumn::Date, 12)).value_or("");
    return t;
}

RowValues traceLevelRow(const TraceLevel& t)
{
    return {{"本支流区分", Given(t.division)}, {"左岸痕跡水位", Given(t.left)}, {"右岸痕跡水位", Given(t.right)},
            {"発生日時", DateValue(t.happened)}, {"発生理由", Given(t.reason)}};
}

} // namespace

TraceLevelImport::TraceLevelImport() : LineImport(kTraceTables, tracecolumn::Distance) {}

bool TraceLevelImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    return CheckEachLine(lines, [&](long n, const std::string& text) {
        const FieldCutter line(text);
        bool convertible = CheckNumeric(log, n, line.Number(tracecolumn::Distance), "距離標");
        // The call stands left of && so that it runs and logs its own fault even when an earlier
        // column has failed; with the operands swapped, one bad number would hide the later ones.
        convertible = CheckNumeric(log, n, line.Number(tracecolumn::Left), "左岸痕跡水位") && convertible;
        convertible = CheckNumeric(log, n, line.Number(tracecolumn::Right), "右岸痕跡水位") && convertible;
        // A bad date is logged without clearing convertible, as are a river name fault and a value
        // out of range; the result answers for the three numbers and the division.
        if (!FileDate(line.Text(tracecolumn::Date, 12)))
            log.DateFault(n, "発生日時");
        convertible = CheckDivision(log, n, line.Division()) && convertible;
        CheckRiverNamed(log, n, line.RiverName());
        CheckRange(log, n, line.Number(tracecolumn::Distance), quantities::Distance, "距離標");
        CheckRange(log, n, line.Number(tracecolumn::Left), quantities::Level, "左岸痕跡水位");
        CheckRange(log, n, line.Number(tracecolumn::Right), quantities::Level, "右岸痕跡水位");
        return convertible;
    });
}

void TraceLevelImport::AddRows(jet::Database& master, std::int32_t id, const FieldCutter& line)
{
    InsertTraceLevel(master, id, traceLevelOf(line));
}

void TraceLevelImport::Update(jet::Database& master, std::int32_t id, const FieldCutter& line)
{
    UpdateTraceLevel(master, id, traceLevelOf(line));
}

void InsertTraceLevel(jet::Database& master, std::int32_t id, const TraceLevel& t)
{
    InsertKindRow(master, kTraceTables.tables.front(), id, traceLevelRow(t));
}

void UpdateTraceLevel(jet::Database& master, std::int32_t id, const TraceLevel& t, const jet::Recordset* shown)
{
    UpdateKindRow(master, kTraceTables.tables.front(), id, traceLevelRow(t), shown);
}

void DeleteTraceRecord(jet::Database& master, std::int32_t id) { DeleteRecord(master, kTraceTables, id); }

bool WriteKonseki(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    return WriteRiverFile(state, "WriteKonseki", path, river,
                          [&] { return WriterRows(*state.gdbMaster, kTraceTables, river, yearText); },
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              // The fields are joined in the order tracecolumn cuts them, with
                              // nothing between them, so a change of order or width here has to be
                              // made there too for the import to read the file back.
                              const RowReals real(row, river);
                              lines.push_back(numbers::Format(row["本支流区分"].toDouble(), "0") + riverField + real("距離標") +
                                              real("左岸痕跡水位") + real("右岸痕跡水位") + DateColumns(row["発生日時"]));
                          });
}

} // namespace pellock
