#pragma once
// A process that comes into another program's process group from outside it: killed with the
// group, it stays in it until its parent, a process of the test's, waits for it, which that
// parent does only when this goes. No ending of the group can wait it out.
#include <sys/types.h>

namespace testsupport {

class GroupVisitor {
public:
    // Returns once the process is in `group`; joined() says whether it got there.
    explicit GroupVisitor(pid_t group);
    ~GroupVisitor();
    GroupVisitor(const GroupVisitor&) = delete;
    GroupVisitor& operator=(const GroupVisitor&) = delete;
    bool joined() const { return joined_; }

private:
    pid_t parent_ = -1;
    int release_ = -1;
    bool joined_ = false;
};

} // namespace testsupport
