#pragma once
// A case's flow run that did not end, recorded in the case's folder when the next flow batch
// removes the engines' files that told where it stopped: reopened later, the case still
// names its run as stopped rather than as never run.
#include "shared/common/runoutcome.h"

#include <string>

namespace stoppedrun {

std::string Path(const std::string& caseDir);
// Records the run's outcome; a record that cannot be written leaves the case reading as
// without results, which it is.
void Keep(const std::string& caseDir, const runoutcome::Outcome& outcome);
// What the case's lists say of its recorded run; "" when none is recorded.
std::string Text(const std::string& caseDir);
// What a list of the case's flow results says instead of them: the engines' word while they
// tell, then the record; "" when the run ended.
std::string Refusal(const std::string& caseDir, const runoutcome::Outcome& flow);

} // namespace stoppedrun
