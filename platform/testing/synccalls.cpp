#include "platform/testing/synccalls.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <unistd.h>

namespace testsupport {

namespace {

std::mutex toldMutex;
std::function<void(const SyncCall&)> told;
std::atomic<bool> listening{false}; // no name looked up while no one listens

// The name of an open file; empty for one no longer named.
std::string nameOf(int fd)
{
    char name[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), name, sizeof name - 1);
    const std::string path(name, n > 0 ? std::size_t(n) : 0);
    return path.size() > 10 && path.ends_with(" (deleted)") ? std::string() : path;
}

void tell(const std::string& path)
{
    const int cause = errno;
    const std::lock_guard<std::mutex> lock(toldMutex);
    if (told)
        told(SyncCall{path});
    errno = cause;
}

template <typename F>
F real(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// A sync of one open file, told once it succeeded.
int fileSync(int fd, int (*call)(int))
{
    const int rc = call(fd);
    if (rc == 0 && listening)
        if (const std::string path = nameOf(fd); !path.empty())
            tell(path);
    return rc;
}

} // namespace

SyncCalls::SyncCalls(std::function<void(const SyncCall&)> t)
{
    const std::lock_guard<std::mutex> lock(toldMutex);
    told = std::move(t);
    listening = true;
}

SyncCalls::~SyncCalls()
{
    const std::lock_guard<std::mutex> lock(toldMutex);
    told = nullptr;
    listening = false;
}

} // namespace testsupport

// The system's calls, taken over for every test program that links this: the programs' code
// and the shared libraries they load reach these first.
extern "C" {

int fsync(int fd)
{
    static const auto call = testsupport::real<int (*)(int)>("fsync");
    return testsupport::fileSync(fd, call);
}

int fdatasync(int fd)
{
    static const auto call = testsupport::real<int (*)(int)>("fdatasync");
    return testsupport::fileSync(fd, call);
}

} // extern "C"
