#pragma once
// The observed water level file: per event a 73-column header line and its series of
// values, ten to a line. Its import kind, its writer and the record operations the observed
// level editor shares.
#include "pellock/rules/registration/kindsupport.h"

#include <optional>

namespace pellock {

// One record's row of その他/観測水位・ハイドロテーブル and its series; データ数 is the
// series' length.
struct ObservedLevel {
    std::optional<int> division; // 本支流区分; the editor leaves it empty
    int kind = 1;                // 水位・ハイドロ: 1 water level, 2 hydrograph
    std::string happened;        // stored date text, "" for Null
    std::optional<float> peak, interval; // the editor leaves an empty box's Null alone
    std::optional<std::string> reason; // 発生理由; the import leaves it alone
    std::vector<float> values;
};

// One event of the file as stored: its river as the file names it, its distance, its values.
struct ObservedEvent {
    std::string river;
    float distance = 0;
    ObservedLevel level;
};

class ObservedLevelImport : public RecordImport<ObservedEvent> {
public:
    ObservedLevelImport();
    std::string LogKindText() const override { return "その他／観測水位･ハイドロ  "; }
    [[nodiscard]] bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;

protected:
    std::vector<ObservedEvent> Records(const std::vector<std::string>& lines) override;
    RecordPlace Where(const ObservedEvent& e) const override { return {e.river, e.distance, std::nullopt}; }
    void AddRows(jet::Database& master, std::int32_t id, const ObservedEvent& e) override;
    // Keyed by river and distance: the first stored record at the distance takes the event,
    // its series replaced whole.
    void Update(jet::Database& master, std::int32_t id, const ObservedEvent& e) override;
};

void InsertObservedLevel(jet::Database& master, std::int32_t id, const ObservedLevel& level);
// Rewrites a record's row and replaces its series (本支流区分 and 発生理由 only when given); a
// correction (`shown`) writes what differs from the record shown and keeps its series, which
// the series commands store.
void UpdateObservedLevel(jet::Database& master, std::int32_t id, const ObservedLevel& level, const jet::Recordset* shown = nullptr);
// Replaces a record's series and sets データ数 to its length.
void ReplaceSeries(jet::Database& master, std::int32_t id, const std::vector<float>& values);
void DeleteObservedRecord(jet::Database& master, std::int32_t id);

[[nodiscard]] bool WriteKansoku(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);

} // namespace pellock
