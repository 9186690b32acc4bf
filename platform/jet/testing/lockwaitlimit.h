#pragma once
// The database layer's hook for tests; linked only by tests.
#include <chrono>

namespace jet::testing {

// How long a wait for another program's lock may last before it fails (3186), for the life of
// the guard; a person may end it sooner with キャンセル. The default outlasts the longest action
// of the programs; a test that holds a file sets a short one, and a failed assertion that
// leaves the test early leaves the limit as it was for the next.
class LockWaitLimit {
public:
    explicit LockWaitLimit(std::chrono::milliseconds limit);
    ~LockWaitLimit();
    LockWaitLimit(const LockWaitLimit&) = delete;
    LockWaitLimit& operator=(const LockWaitLimit&) = delete;

private:
    long long previousMs_;
};

} // namespace jet::testing
