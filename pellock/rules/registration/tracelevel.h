#pragma once
// The trace water level file: one 62-column line per record, the trace levels on the left
// and right bank at a distance and the date of the flood. Its import kind, its writer and
// the record operations the trace level editor shares.
#include "pellock/rules/registration/kindsupport.h"

#include <optional>

namespace pellock {

class TraceLevelImport : public LineImport {
public:
    TraceLevelImport();
    std::string LogKindText() const override { return "その他／痕跡水位  "; }
    [[nodiscard]] bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;

protected:
    void AddRows(jet::Database& master, std::int32_t id, const riverfile::FieldCutter& line) override;
    // Keyed by river and distance: the first stored record at the distance takes the line.
    void Update(jet::Database& master, std::int32_t id, const riverfile::FieldCutter& line) override;
};

// One record's row of その他/痕跡水位テーブル.
struct TraceLevel {
    std::optional<int> division; // 本支流区分; the editor leaves it empty
    std::optional<float> left, right; // the editor leaves an empty box's Null alone
    std::string happened;              // stored date text, "" for Null
    std::optional<std::string> reason; // 発生理由; the import leaves it alone
};

void InsertTraceLevel(jet::Database& master, std::int32_t id, const TraceLevel& level);
// Rewrites a record's row (本支流区分 and 発生理由 only when given).
void UpdateTraceLevel(jet::Database& master, std::int32_t id, const TraceLevel& level, const jet::Recordset* shown = nullptr);
void DeleteTraceRecord(jet::Database& master, std::int32_t id);

[[nodiscard]] bool WriteKonseki(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);

} // namespace pellock
