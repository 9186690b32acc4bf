#include "tracelevel.h"

#include "exporter.h"
#include "kindsupport.h"
#include "numbers.h"
#include "riverfile.h"

namespace pellock {

namespace {

using riverfile::FieldCutter;

constexpr std::size_t DistanceColumn = 21, LeftColumn = 31, RightColumn = 41, DateColumn = 51;

TraceLevel levelOf(const FieldCutter& line)
{
    TraceLevel t;
    t.division = int(numbers::Val(line.Division()));
    t.left = line.Number(LeftColumn).single();
    t.right = line.Number(RightColumn).single();
    t.happened = FileDate(line.Text(DateColumn, 12)).value_or("");
    return t;
}

void addRecord(jet::Database& master, std::int32_t id, const std::string& river, const FieldCutter& line)
{
    InsertMasterRow(master, {id, river, "", 7, line.Number(DistanceColumn).single(), std::nullopt});
    InsertTraceLevel(master, id, levelOf(line));
}

} // namespace

bool TraceLevelImport::CheckLines(const std::vector<std::string>& lines, ImportLog& log)
{
    bool convertible = true;
    long n = 0;
    for (const auto& text : lines) {
        FieldCutter line(text);
        ++n;
        convertible = CheckNumeric(log, n, line.Number(DistanceColumn), "距離標") && convertible;
        convertible = CheckNumeric(log, n, line.Number(LeftColumn), "左岸痕跡水位") && convertible;
        convertible = CheckNumeric(log, n, line.Number(RightColumn), "右岸痕跡水位") && convertible;
        if (!FileDate(line.Text(DateColumn, 12))) {
            log.Fault(n, "行目 ,発生日時が日付に変換できません");
            convertible = false;
        }
        convertible = CheckDivision(log, n, line.Division()) && convertible;
        CheckRiverNamed(log, n, line.RiverName());
    }
    return convertible;
}

void TraceLevelImport::DeleteRiver(jet::Database& master, const std::string& storedRiver)
{
    master.execute("DELETE FROM [その他/痕跡水位テーブル] WHERE レコード情報 IN (SELECT レコード情報 FROM "
                   "河川マスターテーブル WHERE 情報管理フラグ = 7 AND 支流名 = ?)",
                   {storedRiver});
    master.execute("DELETE FROM 河川マスターテーブル WHERE 情報管理フラグ = 7 AND 支流名 = ?", {storedRiver});
}

void TraceLevelImport::StoreLines(jet::Database& master, const std::vector<std::string>& lines,
                                  const std::function<std::string(const std::string&)>& storedName, std::int32_t lastId)
{
    std::int32_t id = lastId;
    for (const auto& text : lines) {
        FieldCutter line(text);
        addRecord(master, ++id, storedName(line.RiverName()), line);
    }
}

void TraceLevelImport::UpdateLines(jet::Database& master, const std::vector<std::string>& lines,
                                   const std::function<std::string(const std::string&)>& storedName, std::int32_t lastId)
{
    std::int32_t id = lastId;
    for (const auto& text : lines) {
        FieldCutter line(text);
        const std::string river = storedName(line.RiverName());
        const float distance = line.Number(DistanceColumn).single();
        // The query joins both rows of a record, so a match always has its trace row.
        const std::optional<std::int32_t> match = RecordAtDistance(master, "Q_その他痕跡", river, distance);
        if (match)
            UpdateTraceLevel(master, *match, levelOf(line));
        else
            addRecord(master, ++id, river, line);
    }
}

void InsertTraceLevel(jet::Database& master, std::int32_t id, const TraceLevel& t)
{
    master.execute("INSERT INTO [その他/痕跡水位テーブル] (レコード情報, 本支流区分, 左岸痕跡水位, 右岸痕跡水位, 発生日時, 発生理由) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   {id, t.division ? jet::Value(*t.division) : jet::Value(), t.left, t.right, DateValue(t.happened),
                    t.reason ? jet::Value(*t.reason) : jet::Value()});
}

void UpdateTraceLevel(jet::Database& master, std::int32_t id, const TraceLevel& t)
{
    std::string assignments = "左岸痕跡水位 = ?, 右岸痕跡水位 = ?, 発生日時 = ?";
    std::vector<jet::Value> params = {t.left, t.right, DateValue(t.happened)};
    if (t.division) {
        assignments += ", 本支流区分 = ?";
        params.push_back(*t.division);
    }
    if (t.reason) {
        assignments += ", 発生理由 = ?";
        params.push_back(*t.reason);
    }
    params.push_back(id);
    master.execute("UPDATE [その他/痕跡水位テーブル] SET " + assignments + " WHERE レコード情報 = ?", params);
}

void DeleteTraceRecord(jet::Database& master, std::int32_t id)
{
    master.execute("DELETE FROM 河川マスターテーブル WHERE レコード情報 = ? AND 情報管理フラグ = 7", {id});
    master.execute("DELETE FROM [その他/痕跡水位テーブル] WHERE レコード情報 = ?", {id});
}

bool WriteKonseki(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText)
{
    const YearFilter year = YearCondition(yearText);
    std::vector<jet::Value> params = {river};
    params.insert(params.end(), year.params.begin(), year.params.end());
    auto rows = state.gdbMaster->openRecordset(
        "SELECT 河川マスターテーブル.距離標, 河川マスターテーブル.本流名, [その他/痕跡水位テーブル].* FROM 河川マスターテーブル, "
        "[その他/痕跡水位テーブル] WHERE 河川マスターテーブル.レコード情報 = [その他/痕跡水位テーブル].レコード情報"
        " AND 河川マスターテーブル.情報管理フラグ = 7 AND 河川マスターテーブル.支流名 = ?" +
            year.condition + " ORDER BY [その他/痕跡水位テーブル].レコード情報",
        jet::RecordsetType::Snapshot, params);
    return WriteRiverFile(state, "WriteKonseki", path, river, std::move(rows),
                          [&](const jet::Recordset& row, const std::string& riverField, std::vector<std::string>& lines) {
                              auto real = [&](const char* field) {
                                  return riverfile::Real10(row[field].toSingle(), PlaceOf(river, row["距離標"], field));
                              };
                              lines.push_back(numbers::Format(row["本支流区分"].toDouble(), "0") + riverField + real("距離標") +
                                              real("左岸痕跡水位") + real("右岸痕跡水位") + DateColumns(row["発生日時"]));
                          });
}

} // namespace pellock
