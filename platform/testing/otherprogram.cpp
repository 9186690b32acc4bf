/*
 * Forks a child that runs the caller's function and reports over a pipe when its changes are held,
 * and kills and reaps such a child.
 */
#include "platform/testing/otherprogram.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

pid_t HoldInAnotherProgram(const char* name, const std::function<void(const std::function<void()>& held)>& write)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::prctl(PR_SET_NAME, name);
        try {
            write([&] {
                const char one = 1;
                static_cast<void>(::write(ready[1], &one, 1));
            });
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(ready[1]);
    char one = 0;
    // Returns on the byte, or at end of file if the child ended early or never started; that needs
    // the parent's write end closed first.
    static_cast<void>(::read(ready[0], &one, 1));
    ::close(ready[0]);
    return child;
}

void OtherProgram::End()
{
    if (pid_ <= 0)
        return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

} // namespace testsupport
