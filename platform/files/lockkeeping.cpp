/*
 * Keeps, under one mutex, a table of open descriptors by device and inode, so that two names of
 * one file share an entry. Opening takes a fitting spare before it opens the file anew. Giving
 * back parks the descriptor as a spare while others are in use; when the count reaches zero, it
 * and the spares are closed together and the entry goes.
 */
#include "platform/files/lockkeeping.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace files {

namespace {

using FileKey = std::pair<dev_t, ino_t>;

struct Spare {
    int fd;
    bool writable;
};

struct OpenFile {
    int inUse = 0;
    std::vector<Spare> spares;
    std::map<int, bool> writable; // of every descriptor in use
};

struct Registry {
    std::mutex mutex;
    std::map<FileKey, OpenFile> files;
    std::map<int, FileKey> keyOf;
};

Registry& registry()
{
    static Registry* r = new Registry; // never destroyed: a static's destructor may run after a last give-back
    return *r;
}

void giveUpOwnLocks(int fd)
{
    ::flock(fd, LOCK_UN);
    // A zero length reaches to the end of the file, so this gives up the open-file-description
    // locks of fd over its whole range; the process's record locks are of another kind and stay.
    struct flock all {};
    all.l_type = F_UNLCK;
    all.l_whence = SEEK_SET;
    ::fcntl(fd, F_OFD_SETLK, &all);
}

} // namespace

int openKeepingLocks(const std::string& name, bool writable)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    struct stat st {};
    // Looked up by device and inode, so a name that now leads to a new file gets no spare of the
    // old one.
    if (::stat(name.c_str(), &st) == 0) {
        const auto found = r.files.find({st.st_dev, st.st_ino});
        if (found != r.files.end()) {
            auto& spares = found->second.spares;
            for (auto s = spares.begin(); s != spares.end(); ++s) {
                if (writable && !s->writable)
                    continue;
                const Spare spare = *s;
                spares.erase(s);
                ++found->second.inUse;
                found->second.writable[spare.fd] = spare.writable;
                return spare.fd;
            }
        }
    }
    const int fd = ::open(name.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Asked of the descriptor, since the name may have come to lead to another file after the stat
    // above.
    if (::fstat(fd, &st) != 0) {
        const int cause = errno;
        ::close(fd); // just opened: it holds no lock yet
        errno = cause;
        return -1;
    }
    const FileKey key{st.st_dev, st.st_ino};
    OpenFile& file = r.files[key];
    ++file.inUse;
    file.writable[fd] = writable;
    r.keyOf[fd] = key;
    return fd;
}

void closeKeepingLocks(int fd)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.keyOf.find(fd);
    if (found == r.keyOf.end())
        return;
    const FileKey key = found->second;
    OpenFile& file = r.files[key];
    const bool writable = file.writable[fd];
    file.writable.erase(fd);
    if (--file.inUse > 0) {
        giveUpOwnLocks(fd);
        file.spares.push_back({fd, writable});
        return;
    }
    ::close(fd);
    r.keyOf.erase(fd);
    for (const Spare& s : file.spares) {
        ::close(s.fd);
        r.keyOf.erase(s.fd);
    }
    r.files.erase(key);
}

LockKeepingFile& LockKeepingFile::operator=(LockKeepingFile&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void LockKeepingFile::close()
{
    // fd_ is emptied before the give-back, so a second close does nothing.
    if (fd_ >= 0)
        closeKeepingLocks(std::exchange(fd_, -1));
}

} // namespace files
