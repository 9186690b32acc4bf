/*
 * Gives tests surroundings that are undone when an object goes: a temporary folder, a folder that
 * refuses writes, another PATH, a limit on file size. Each constructor saves or notes what its
 * destructor needs, and plain functions read and write whole files. PATH, the signal handling and
 * the size limit belong to the whole process, so other threads are affected while such an object
 * lives.
 */
#include "platform/testing/scratch.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

ScratchDir::ScratchDir(const std::string& prefix)
{
    // mkdtemp picks a name no other process holds, so parallel ctest runs of two build
    // trees cannot collide.
    std::string pattern = (fs::temp_directory_path() / (prefix + "_XXXXXX")).string();
    // Replaces the X's in pattern itself, so the string holds the real name afterwards.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a scratch folder below " +
                                 fs::temp_directory_path().string());
    path_ = pattern;
}

ScratchDir::~ScratchDir()
{
    if (kept_ || std::getenv("VALMORA_KEEP_SCRATCH"))
        return;
    // Taking an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string PictureFile(const std::string& name)
{
    const char* chosen = std::getenv("VALMORA_TEST_PICTURES");
    const fs::path folder = chosen && *chosen ? fs::path(chosen) : fs::temp_directory_path() / "valmora-pictures";
    std::error_code ec;
    fs::create_directories(folder, ec);
    return (folder / name).string();
}

ReadOnlyFolder::ReadOnlyFolder(const fs::path& folder) : folder_(folder)
{
    // Permission bits do not stop root from writing, so root gets a read-only mount instead.
    if (::geteuid() != 0) {
        std::error_code ec;
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec, ec);
        made_ = !ec;
        return;
    }
    // The namespace keeps the mount from every other process; made once, it serves them all.
    static const bool ownNamespace = ::unshare(CLONE_NEWNS) == 0 &&
                                     ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string path = folder_.string();
    mounted_ = ownNamespace && ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) == 0;
    // A bind mount ignores the read-only flag when first made, hence this second call. mounted_ is
    // kept apart from made_ so that the destructor detaches the mount even if this step fails.
    made_ = mounted_ && ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (mounted_) {
        ::umount2(folder_.string().c_str(), MNT_DETACH);
    } else if (made_) {
        std::error_code ec;
        fs::permissions(folder_, fs::perms::owner_all, ec);
    }
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Flushed before the test, since a full disk or a size limit may show only when the buffer is
    // written out.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path.string());
}

ScopedPath::ScopedPath(const std::string& path)
{
    const char* saved = std::getenv("PATH");
    saved_ = saved ? saved : "";
    ::setenv("PATH", path.c_str(), 1);
}

ScopedPath::~ScopedPath()
{
    ::setenv("PATH", saved_.c_str(), 1);
}

FileSizeLimit::FileSizeLimit(unsigned long bytes)
{
    // Without this the write past the limit ends the process instead of failing.
    savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    savedCurrent_ = limit.rlim_cur;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
    // without privileges.
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("cannot limit the file size");
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = savedCurrent_;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Restored after the limit, so that no write meets the low limit with the signal's old action
    // back.
    std::signal(SIGXFSZ, savedSignal_);
}

std::string ScopedPath::BuildProgramsFirst()
{
    const char* bin = std::getenv("VALMORA_BIN_DIR");
    const char* path = std::getenv("PATH");
    return std::string(bin ? bin : "") + ":" + (path ? path : "");
}

} // namespace testsupport
