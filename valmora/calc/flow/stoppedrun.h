#pragma once
// A case's flow run that did not end, recorded in the case's folder when the next flow batch
// removes the engines' files that told where it stopped: reopened later, the case still
// names its run as stopped rather than as never run.
#include "shared/common/runoutcome.h"
#include "shared/store/dbaccess.h"

#include <cstdint>
#include <string>

namespace stoppedrun {

std::string Path(const std::string& caseDir);
// Records the run's outcome, a run whose results a save removed as such; a record that cannot
// be written leaves the case reading as without results, which it is.
void Keep(const std::string& caseDir, const runoutcome::Outcome& outcome);
// Records that the case's flow run had ended and the case's save removed its results.
void KeepRemovedBySave(const std::string& caseDir);
// The case's flow run ended, whether its results are there or a later save removed them (as
// the engines or the record tell).
bool Ended(const std::string& caseDir, const runoutcome::Outcome& flow);
// What the case's lists say of its recorded run; "" when none is recorded.
std::string Text(const std::string& caseDir);
// What a list of case `caseNo`'s flow results says instead of them, naming the case: the
// engines' word while they tell, then the record; "" when the run ended.
std::string Refusal(std::int16_t caseNo, const std::string& caseDir, const runoutcome::Outcome& flow);
// What the case lists mark of the flow and flow-capacity runs of the case in its folder.
Module3::CaseRuns CaseRuns(const std::string& caseDir);

} // namespace stoppedrun
