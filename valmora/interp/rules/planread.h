#pragma once
// The reads of a plan stretch from the work database that the plan views and the
// interpolated section tool share: the target section with up to five listed sections on
// each side, and the river's vegetation rows.
#include "valmora/interp/rules/plan.h"

#include "platform/jet/jet.h"

#include <functional>
#include <string>
#include <vector>

namespace plan {

// The sections a stretch lists: those of `table` (with its 情報管理フラグ `flag`) whose
// 距離標 lies between `gap` and `reach` km from the target's, at most five on each side.
struct StretchQuery {
    std::string table;
    int flag = 0;
    double gap = 0, reach = 0;
};

// The target is the section with the largest 距離標 from km − 1 up to km, both ends taken as
// places (within the distance tolerance: a stored 9.6 lies a hair above the asked 9.6). When
// there is one, view.PlanSectionList is filled in ascending 距離標 (every field, RecordId included),
// PlanTargetIndex set, PlanVegetationList emptied, and `target` shown the target's row;
// otherwise the view is left as it was and the answer is false.
[[nodiscard]] bool ReadStretch(jet::Database& work, const StretchQuery& query, const std::string& river, double km, PlanView& view, const std::function<void(const jet::Recordset&)>& target = {});

// Every vegetation row of the river, in descending 距離標, for PlaceVegetation.
std::vector<VegetationRow> ReadVegetationRows(jet::Database& work, const std::string& river);

} // namespace plan
