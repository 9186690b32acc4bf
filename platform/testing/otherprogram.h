#pragma once
// Another program holding a database: the tests of waiting for a lock start it in a child process.
#include <sys/types.h>

#include <functional>

namespace testsupport {

// Runs `write` in a child process named `name` and returns the child's id once `write` has
// called the `held` it is given (its changes made, not yet committed), or -1 when no child
// could start. The child ends with 0 when `write` returns, 1 when it throws.
pid_t HoldInAnotherProgram(const char* name, const std::function<void(const std::function<void()>& held)>& write);

// Such a child, killed and reaped when this goes, however the test ends: a child left behind
// would keep the test's output open.
class OtherProgram {
public:
    explicit OtherProgram(pid_t pid) : pid_(pid) {}
    ~OtherProgram() { End(); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    pid_t pid() const { return pid_; }
    void End();

private:
    pid_t pid_;
};

} // namespace testsupport
