#include "platform/testing/groupvisitor.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

GroupVisitor::GroupVisitor(pid_t group)
{
    int ready[2], release[2];
    if (::pipe(ready) != 0)
        return;
    if (::pipe(release) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    // Only async-signal-safe calls in the children: the test may run threads.
    parent_ = ::fork();
    if (parent_ == 0) {
        ::close(ready[0]);
        ::close(release[1]);
        const pid_t visitor = ::fork();
        if (visitor == 0) {
            const char joined = ::setpgid(0, group) == 0 ? 1 : 0;
            if (::write(ready[1], &joined, 1) != 1 || !joined)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // Held until the test lets go (its end of the pipe closes), then the visitor is waited for.
        char none = 0;
        while (::read(release[0], &none, 1) < 0 && errno == EINTR) {
        }
        if (visitor > 0) {
            ::kill(visitor, SIGKILL);
            ::waitpid(visitor, nullptr, 0);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char joined = 0;
    while (parent_ > 0 && ::read(ready[0], &joined, 1) < 0 && errno == EINTR) {
    }
    ::close(ready[0]);
    joined_ = joined == 1;
}

GroupVisitor::~GroupVisitor()
{
    if (release_ >= 0)
        ::close(release_);
    if (parent_ > 0)
        while (::waitpid(parent_, nullptr, 0) < 0 && errno == EINTR) {
        }
}

} // namespace testsupport
