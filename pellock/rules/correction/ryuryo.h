#pragma once
// The flow distribution editor: the river's ranges must stay a chain, so a new range
// starts where the last one ends and only the first or the last may be deleted. After
// every change the river's ranges are copied into Result.mdb, in the same transaction.
#include "pellock/rules/correction/editormodel.h"

#include <string>

namespace pellock {

struct RyuryoBoxes {
    std::string start; // txtDistance1, 区間始点
    std::string end;   // txtDistance2, 区間終点
    std::string flow;  // txtKeikaku, 流量
    std::string level; // txtKihon, 水位
};

// Replaces Result.mdb's 流量配分テーブル by the river's flag-1 ranges of Master.mdb.
void RefreshResultCopy(PellockState& state, const std::string& river);

class RyuryoEditor : public RecordBrowser {
public:
    // The river and main river chosen in the selector.
    RyuryoEditor(PellockState& state, std::string river, std::string mainRiver);

    // Opens the river's ranges on the first and refreshes the Result.mdb copy.
    void Open();
    // The current record's values; empty boxes without one. Showing them again is how
    // pending edits are discarded.
    RyuryoBoxes Boxes() const;
    // The commands; true when the database changed. Refusals show their box.
    [[nodiscard]] bool New(RyuryoBoxes boxes);
    [[nodiscard]] bool Modify(RyuryoBoxes boxes);
    [[nodiscard]] bool Delete();

private:
    struct Range {
        float start, end, flow;
        std::optional<float> level; // empty where a 修正 leaves a Null as it is
    };
    // The checks New and Modify share, in their order; the values when they pass.
    std::optional<Range> checked(RyuryoBoxes& boxes, bool modify);

    std::string mainRiver_;
};

} // namespace pellock
