#pragma once
// The database layer's hook for tests; linked only by tests.
#include <chrono>

namespace jet {

// How long a wait for another program's lock may last before it fails (3186); a person may end
// it sooner with キャンセル. The default outlasts the longest action of the programs; a test
// that holds a file sets a short one.
void setLockWaitLimit(std::chrono::milliseconds limit);

} // namespace jet
