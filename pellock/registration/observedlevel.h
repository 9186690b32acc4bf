#pragma once
// The observed water level file: per event a 73-column header line and its series of
// values, ten to a line. Its import kind, its writer and the record operations the observed
// level editor shares.
#include "importer.h"

#include <optional>

namespace pellock {

class ObservedLevelImport : public ImportKind {
public:
    std::string LogKindText() const override { return "その他／観測水位･ハイドロ  "; }
    bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;
    void DeleteRiver(jet::Database& master, const std::string& storedRiver) override;
    std::string MaxQuery() const override { return "Q_観測レコ情MAX"; }
    void StoreLines(jet::Database& master, const std::vector<std::string>& lines,
                    const std::function<std::string(const std::string&)>& storedName, std::int32_t lastId) override;
    // Keyed by river and distance: the first stored record at the distance takes the event,
    // its series replaced whole.
    void UpdateLines(jet::Database& master, const std::vector<std::string>& lines,
                     const std::function<std::string(const std::string&)>& storedName, std::int32_t lastId) override;
};

// One record's row of その他/観測水位・ハイドロテーブル and its series; データ数 is the
// series' length.
struct ObservedLevel {
    std::optional<int> division; // 本支流区分; the editor leaves it empty
    int kind = 1;                // 水位・ハイドロ: 1 water level, 2 hydrograph
    std::string happened;        // stored date text, "" for Null
    float peak = 0, interval = 0;
    std::optional<std::string> reason; // 発生理由; the import leaves it alone
    std::vector<float> values;
};

void InsertObservedLevel(jet::Database& master, std::int32_t id, const ObservedLevel& level);
// Rewrites a record's row and replaces its series (本支流区分 and 発生理由 only when given).
void UpdateObservedLevel(jet::Database& master, std::int32_t id, const ObservedLevel& level);
// Replaces a record's series and sets データ数 to its length.
void ReplaceSeries(jet::Database& master, std::int32_t id, const std::vector<float>& values);
void DeleteObservedRecord(jet::Database& master, std::int32_t id);

bool WriteKansoku(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);

} // namespace pellock
