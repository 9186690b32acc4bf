#include "replace.h"

#include "files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// Removes the temporary file unless the rename took it.
class TempFile {
public:
    explicit TempFile(const std::string& target) : name_(reservePrivate(target + kReplacingSuffix)) {}
    ~TempFile()
    {
        if (!name_.empty())
            ::unlink(name_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    bool made() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    void renamed() { name_.clear(); }

private:
    std::string name_;
};

bool flushToDisk(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

} // namespace

std::string reservePrivate(const std::string& prefix)
{
    std::string name = prefix + "XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}

Replaced replaceFile(const std::string& path, const std::function<void(std::ostream&)>& writer)
{
    const std::string target = resolve(path);
    TempFile temp(target);
    if (!temp.made())
        return Replaced::NotCreated;
    {
        std::ofstream out(temp.name(), std::ios::binary | std::ios::trunc);
        if (!out)
            return Replaced::NotCreated;
        writer(out);
        out.close();
        if (!out)
            return Replaced::NotWritten;
    }
    if (!flushToDisk(temp.name()))
        return Replaced::NotWritten;
    // mkstemp makes the file private; the new file keeps the old one's bits, or the
    // usual ones of a new file.
    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::chmod(temp.name().c_str(), mode) != 0)
        return Replaced::NotWritten;
    if (std::rename(temp.name().c_str(), target.c_str()) != 0)
        return Replaced::NotRenamed;
    temp.renamed();
    return Replaced::Done;
}

} // namespace files
