#pragma once
// The flow distribution file: one line per range, "0" or "1", the river in 19 bytes, then
// 区間始点, 区間終点, 流量 and 水位 in 10 columns each. Its import kind, its writer and
// the table operations its editor shares.
#include "pellock/rules/registration/kindsupport.h"

#include <optional>

namespace pellock {

class FlowDistributionImport : public LineImport {
public:
    FlowDistributionImport();
    std::string LogKindText() const override { return "流量配分  "; }
    [[nodiscard]] bool CheckLines(const std::vector<std::string>& lines, ImportLog& log) override;

protected:
    void AddRows(jet::Database& master, std::int32_t id, const riverfile::FieldCutter& line) override;
};

// One range of the river's flow distribution as stored.
struct FlowRange {
    std::optional<int> division; // 本支流区分; the editor leaves it empty
    float start = 0;
    float end = 0;
    float flow = 0;
    float level = 0;
};

// Adds a record: the master row (an empty main river stays Null), then the
// 流量配分テーブル row.
void InsertFlowRange(jet::Database& master, std::int32_t id, const std::string& river, const std::string& mainRiver,
                     const FlowRange& range);
// Deletes a record's master row and its 流量配分テーブル rows.
void DeleteFlowRecord(jet::Database& master, std::int32_t id);

// The writer of the export dialog ("WriteHaibunData" names it in its failure box).
[[nodiscard]] bool WriteHaibun(PellockState& state, const std::string& path, const std::string& river, const std::string& yearText);

} // namespace pellock
