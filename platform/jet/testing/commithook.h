#pragma once
// The database layer's hook for tests; linked only by tests.
#include "platform/jet/jet.h"

#include <functional>
#include <string>

namespace jet {

// Called after each file of a commit over several files of `ws` has committed, with its path
// (a test kills its process there); an empty hook calls nothing.
void setAfterEachCommit(Workspace& ws, std::function<void(const std::string& path)> hook);

} // namespace jet
