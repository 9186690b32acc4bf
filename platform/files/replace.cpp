#include "platform/files/replace.h"

#include "platform/files/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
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
        // The cause of a failure outlives the clean-up, for the caller's message.
        const int cause = errno;
        if (!name_.empty())
            ::unlink(name_.c_str());
        errno = cause;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    bool made() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    void renamed() { name_.clear(); }

private:
    std::string name_;
};

// The process's file creation mask, read where the system tells it without setting it:
// umask() sets the mask to read it, and a file another thread made meanwhile would miss it.
mode_t creationMask()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The record of a replaceFiles and the line that ends a whole one.
const char* const kRecordSuffix = ".replacing";
const char* const kRecordEnd = "end";

// Flushed to the disk and given the permission bits of `modeOf` (the target when empty),
// ready to be renamed over the target.
Replaced readyToPlace(const std::string& made, const std::string& target, const std::string& modeOf = {});

// putInPlace, the file taking the bits of `modeOf` (the target's when empty).
Replaced placeTakingMode(const std::string& made, const std::string& target, const std::string& modeOf);

// replaceFile, the new file taking the bits of `modeOf` (the target's when empty).
Replaced replaceTakingMode(const std::string& path, const std::function<void(std::ostream&)>& writer,
                           const std::string& modeOf);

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

std::vector<std::string> reservedWith(const std::string& prefix, bool folders)
{
    namespace fs = std::filesystem;
    const fs::path path(prefix);
    const std::string base = path.filename().string();
    const auto kind = folders ? fs::file_type::directory : fs::file_type::regular;
    std::vector<std::string> found;
    std::error_code ec;
    for (fs::directory_iterator it(path.has_parent_path() ? path.parent_path() : fs::path("."), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e;
        if (name.size() == base.size() + 6 && name.compare(0, base.size(), base) == 0 && it->symlink_status(e).type() == kind)
            found.push_back(it->path().string());
    }
    return found;
}

Replaced writeWhole(const std::string& path, const std::function<void(std::ostream&)>& writer)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return Replaced::NotCreated;
    writer(out);
    const std::streamoff written = out.flush() ? std::streamoff(out.tellp()) : -1;
    out.close();
    struct stat made {};
    if (!out || written < 0)
        return Replaced::NotWritten;
    if (::stat(path.c_str(), &made) != 0 || made.st_size < written) {
        // A full disk took part of the write without an error.
        errno = ENOSPC;
        return Replaced::NotWritten;
    }
    return Replaced::Done;
}

Replaced replaceFile(const std::string& path, const std::function<void(std::ostream&)>& writer)
{
    return replaceTakingMode(path, writer, {});
}

void copyInto(std::ostream& out, const std::string& from)
{
    std::ifstream in(resolve(from), std::ios::binary);
    char buffer[1 << 16];
    while (in && out) {
        in.read(buffer, sizeof buffer);
        out.write(buffer, in.gcount());
    }
    if (!in.eof() || in.bad())
        out.setstate(std::ios::badbit);
}

Replaced copyFile(const std::string& from, const std::string& to, CopyMode mode)
{
    return replaceTakingMode(to, [&](std::ostream& out) { copyInto(out, from); },
                             mode == CopyMode::OfSource ? resolve(from) : std::string());
}

Replaced putInPlace(const std::string& made, const std::string& target)
{
    return placeTakingMode(made, target, {});
}

bool flushToDisk(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

bool flushFolder(const std::string& folder)
{
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return false;
    for (const auto& entry : it)
        // A file removed since the folder was listed has nothing left to flush.
        if (entry.is_regular_file(ec) && !flushToDisk(entry.path().string()) && errno != ENOENT)
            return false;
    return flushToDisk(folder);
}

Replaced replaceFiles(const std::vector<FileWrite>& writes)
{
    if (writes.empty())
        return Replaced::Done;
    std::vector<std::unique_ptr<TempFile>> temps;
    std::vector<std::string> targets;
    for (const FileWrite& write : writes) {
        targets.push_back(resolve(write.path));
        temps.push_back(std::make_unique<TempFile>(targets.back()));
        if (!temps.back()->made())
            return Replaced::NotCreated;
        const Replaced written = writeWhole(temps.back()->name(), write.writer);
        if (written != Replaced::Done)
            return written;
        const Replaced ready = readyToPlace(temps.back()->name(), targets.back());
        if (ready != Replaced::Done)
            return ready;
    }
    const std::string record = targets.front() + kRecordSuffix;
    const Replaced recorded = replaceFile(record, [&](std::ostream& out) {
        for (std::size_t i = 0; i < temps.size(); ++i)
            out << temps[i]->name() << '\n' << targets[i] << '\n';
        out << kRecordEnd << '\n';
    });
    if (recorded != Replaced::Done)
        return recorded;
    for (std::size_t i = 0; i < temps.size(); ++i) {
        if (std::rename(temps[i]->name().c_str(), targets[i].c_str()) == 0) {
            temps[i]->renamed();
            continue;
        }
        const int cause = errno;
        if (i > 0) {
            // Some targets are new already: the record and the files it names stay, so that
            // finishReplacing completes the set rather than leave it half old, half new.
            for (auto& temp : temps)
                temp->renamed();
        } else {
            ::unlink(record.c_str());
        }
        errno = cause;
        return Replaced::NotRenamed;
    }
    ::unlink(record.c_str());
    return Replaced::Done;
}

void finishReplacing(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return;
    const std::string record = resolve(paths.front()) + kRecordSuffix;
    std::vector<std::string> lines;
    {
        std::ifstream in(record, std::ios::binary);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    if (!lines.empty() && lines.back() == kRecordEnd && lines.size() % 2 == 1)
        for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
            if (::access(lines[i].c_str(), F_OK) == 0 && std::rename(lines[i].c_str(), lines[i + 1].c_str()) != 0)
                return; // the record and its files stay for the next time
    ::unlink(record.c_str());
    // What a kill left: the new files of a set cut short before its record, and the record's
    // own temporary file.
    for (const std::string& left : reservedWith(record + kReplacingSuffix))
        ::unlink(left.c_str());
    for (const std::string& path : paths)
        for (const std::string& left : reservedWith(resolve(path) + kReplacingSuffix))
            ::unlink(left.c_str());
}

std::string notWrittenText(const std::string& path, int err)
{
    std::string why;
    switch (err) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        why = "ディスクの空き領域が不足しています。";
        break;
    case EROFS:
        why = "ディスクが読み取り専用です。";
        break;
    case EACCES:
    case EPERM:
        why = "フォルダーまたはファイルが読み取り専用です。";
        break;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        why = "ファイルが他のプログラムで使用中です。";
        break;
    case EISDIR:
        why = "同じ名前のフォルダーがあります。";
        break;
    case ENOENT:
    case ENOTDIR: {
        // Some file systems answer so for a folder that is there but takes no new file.
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(path).parent_path();
        const bool folderThere = std::filesystem::is_directory(folder.empty() ? "." : folder, ec);
        why = folderThere ? "このフォルダーにはファイルを作成できません。" : "フォルダーが見つかりません。";
        break;
    }
    case EIO:
        why = "デバイス I/O エラーです。";
        break;
    default:
        why = std::strerror(err);
    }
    return "ファイル '" + path + "' に書き込めません。" + why;
}

namespace {

Replaced replaceTakingMode(const std::string& path, const std::function<void(std::ostream&)>& writer,
                           const std::string& modeOf)
{
    const std::string target = resolve(path);
    TempFile temp(target);
    if (!temp.made())
        return Replaced::NotCreated;
    const Replaced written = writeWhole(temp.name(), writer);
    if (written != Replaced::Done)
        return written;
    const Replaced placed = placeTakingMode(temp.name(), target, modeOf);
    if (placed == Replaced::Done)
        temp.renamed();
    return placed;
}

Replaced placeTakingMode(const std::string& made, const std::string& target, const std::string& modeOf)
{
    const Replaced ready = readyToPlace(made, target, modeOf);
    if (ready != Replaced::Done)
        return ready;
    if (std::rename(made.c_str(), target.c_str()) != 0)
        return Replaced::NotRenamed;
    return Replaced::Done;
}

Replaced readyToPlace(const std::string& made, const std::string& target, const std::string& modeOf)
{
    if (!flushToDisk(made))
        return Replaced::NotWritten;
    // mkstemp makes the file private; the new file keeps the old one's bits (or those of
    // `modeOf`), or the usual ones of a new file.
    struct stat old {};
    mode_t mode;
    if (::stat((modeOf.empty() ? target : modeOf).c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode = 0666 & ~creationMask();
    }
    if (::chmod(made.c_str(), mode) != 0)
        return Replaced::NotWritten;
    return Replaced::Done;
}

} // namespace

} // namespace files
