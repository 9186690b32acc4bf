/*
 * Moves trace water level records between fixed-width text lines and the master database. On
 * import a line is checked and cut at byte columns into a TraceLevel, which levelRow turns into
 * column values for the insert or the update; the record functions outside the class work on the
 * same table. WriteKonseki goes the other way and builds its lines in the column order the import
 * reads.
 */
#include "tracelevel.h"

#include "exporter.h"
#include "kindsupport.h"
#include "numbers.h"
#include "riverfile.h"

namespace pellock {

namespace {

using riverfile::FieldCutter;

// The key query joins both rows of a record, so a match always has its trace row.
const RecordTables kTraceTables{7, {"その他/痕跡水位テーブル"}, "Q_その他痕跡"};

// Byte positions counted from 1: the division digit and the river field fill the first 20 bytes,
// each number takes ten, and the date starts at 51.
constexpr std::size_t DistanceColumn = 21, LeftColumn = 31, RightColumn = 41, DateColumn = 51;

// Reports nothing itself: a date that cannot be read becomes empty here, so CheckLines has to
// refuse such a line first.
TraceLevel levelOf(const FieldCutter& line)
{
    TraceLevel t;
    t.division = int(numbers::Val(line.Division()));
    t.left = line.Number(LeftColumn).single();
    t.right = line.Number(RightColumn).single();
    t.happened = FileDate(line.Text(DateColumn, 12)).value_or("");
    return t;
}

RowValues levelRow(const TraceLevel& t)
{
    return {{"本支流区分", Given(t.division)}, {"左岸痕跡水位", t.left}, {"右岸痕跡水位", t.right},
            {"発生日時", DateValue(t.happened)}, {"発生理由", Given(t.reason)}};
}

} // namespace

TraceLevelImport::TraceLevelImport() : LineImport(kTraceTables, DistanceColumn) {}

bool TraceLevelImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    return CheckEachLine(lines, [&](long n, const std::string& text) {
        const FieldCutter line(text);
        bool convertible = CheckNumeric(log, n, line.Number(DistanceColumn), "距離標");
        // The check stands left of && so that it runs even after an earlier fault; one pass then
        // logs the line's other bad fields too.
        convertible = CheckNumeric(log, n, line.Number(LeftColumn), "左岸痕跡水位") && convertible;
        convertible = CheckNumeric(log, n, line.Number(RightColumn), "右岸痕跡水位") && convertible;
        if (!FileDate(line.Text(DateColumn, 12))) {
            log.Fault(n, "行目 ,発生日時が日付に変換できません");
            convertible = false;
        }
        convertible = CheckDivision(log, n, line.Division()) && convertible;
        // Whatever the river name's check finds, the line's result stays as the fields above left
        // it.
        CheckRiverNamed(log, n, line.RiverName());
        return convertible;
    });
}

void TraceLevelImport::AddRows(jet::Database& master, std::int32_t id, const FieldCutter& line)
{
    InsertTraceLevel(master, id, levelOf(line));
}

void TraceLevelImport::Update(jet::Database& master, std::int32_t id, const FieldCutter& line)
{
    UpdateTraceLevel(master, id, levelOf(line));
}

void InsertTraceLevel(jet::Database& master, std::int32_t id, const TraceLevel& t)
{
    InsertKindRow(master, kTraceTables.tables.front(), id, levelRow(t));
}

void UpdateTraceLevel(jet::Database& master, std::int32_t id, const TraceLevel& t)
{
    UpdateKindRow(master, kTraceTables.tables.front(), id, levelRow(t));
}

void DeleteTraceRecord(jet::Database& master, std::int32_t id) { DeleteRecord(master, kTraceTables, id); }

bool WriteKonseki(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    return WriteRiverFile(state, "WriteKonseki", path, river,
                          [&] { return WriterRows(*state.gdbMaster, kTraceTables, river, yearText); },
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              const RowReals real(row, river);
                              lines.push_back(numbers::Format(row["本支流区分"].toDouble(), "0") + riverField + real("距離標") +
                                              real("左岸痕跡水位") + real("右岸痕跡水位") + DateColumns(row["発生日時"]));
                          });
}

} // namespace pellock
