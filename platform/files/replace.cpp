#include "platform/files/replace.h"

#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "platform/files/lockkeeping.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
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
        // One that stays carries the replacing suffix, which the next start's sweep removes.
        if (!name_.empty())
            discard(files::remove(name_), DiscardReason::FinishedLater);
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

// The record of a replaceFiles, its first line (the set goes forward, or back once its
// failure has been told) and the line that ends a whole one.
const char* const kRecordSuffix = ".replacing";
const char* const kForward = "forward";
const char* const kUndo = "undo";
const char* const kRecordEnd = "end";

// How a record names a file: from the record's folder, so that a folder moved or copied whole
// with its record finishes as well.
std::string nameFrom(const std::string& record, const std::string& path)
{
    return std::filesystem::path(path).lexically_relative(std::filesystem::path(record).parent_path()).string();
}

std::string pathFrom(const std::string& record, const std::string& name)
{
    return (std::filesystem::path(record).parent_path() / name).lexically_normal().string();
}

// Gives the reserved name `name` to the file `target` as well (a hard link), so that the
// old file outlives a rename over it.
bool linkOver(const std::string& target, const std::string& name)
{
    if (!files::remove(name) || !mayChange(Change::Made, name) || ::link(target.c_str(), name.c_str()) != 0)
        return false;
    changed(Change::Made, name);
    return true;
}

// Puts the kept old file back over `target`.
bool keepRenamed(TempFile& keep, const std::string& target)
{
    if (!files::rename(keep.name(), target))
        return false;
    keep.renamed();
    return true;
}

// Starts the writing of a file's bytes to the disk without waiting for it.
void startWriting(const std::string& path)
{
    const LockKeepingFile file(path, false);
    if (file)
        discard(::sync_file_range(file.fd(), 0, 0, SYNC_FILE_RANGE_WRITE), DiscardReason::NextStepReports);
}

// Syncs a file's bytes or a folder's entries through a descriptor kept for its locks: the file
// may be a database whose open transaction holds record locks on it, which closing a plain
// descriptor of it would drop. False with errno set when it cannot.
bool syncKeepingLocks(const std::string& name)
{
    LockKeepingFile file(name, false);
    if (!file)
        return false;
    const bool synced = ::fsync(file.fd()) == 0;
    const int cause = errno;
    file.close();
    errno = cause;
    return synced;
}

// Flushed to the disk (unless `flushed` is false: a batch flushes it later) and given the
// permission bits of `modeOf` (the target when empty), ready to be renamed over the target.
Replaced readyToPlace(const std::string& made, const std::string& target, const std::string& modeOf = {},
                      bool flushed = true);

// putInPlace, the file taking the bits of `modeOf` (the target's when empty).
Replaced placeTakingMode(const std::string& made, const std::string& target, const std::string& modeOf,
                         BatchedFlushes* batch);

// replaceFile, the new file taking the bits of `modeOf` (the target's when empty).
Replaced replaceTakingMode(const std::string& path, const std::function<void(std::ostream&)>& writer,
                           const std::string& modeOf, BatchedFlushes* batch);

} // namespace

std::string reservePrivate(const std::string& prefix)
{
    std::string name = prefix + "XXXXXX";
    if (!mayChange(Change::Made, prefix))
        return {};
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return {};
    ::close(fd);
    changed(Change::Made, name);
    return name;
}

bool isReplacing(const std::string& name)
{
    const std::size_t suffix = std::strlen(kReplacingSuffix);
    return name.size() > suffix + 6 && name.compare(name.size() - 6 - suffix, suffix, kReplacingSuffix) == 0 &&
           std::all_of(name.end() - 6, name.end(), [](unsigned char c) { return std::isalnum(c); });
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
    if (!mayChange(Change::Written, path))
        return Replaced::NotWritten;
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
    changed(Change::Written, path);
    return Replaced::Done;
}

Replaced replaceFile(const std::string& path, const std::function<void(std::ostream&)>& writer)
{
    return replaceTakingMode(path, writer, {}, nullptr);
}

Replaced replaceFile(const std::string& path, const std::function<void(std::ostream&)>& writer, BatchedFlushes& batch)
{
    return replaceTakingMode(path, writer, {}, &batch);
}

void copyInto(std::ostream& out, const std::string& from)
{
    // Kept for its locks: the source may be a database another connection of this process has locked.
    LockKeepingFile in(resolve(from), false);
    char buffer[1 << 16];
    off_t at = 0;
    ssize_t got = in ? 0 : -1;
    while (in && out && ((got = ::pread(in.fd(), buffer, sizeof buffer, at)) > 0 || (got < 0 && errno == EINTR)))
        if (got > 0) {
            out.write(buffer, got);
            at += got;
        }
    if (got != 0)
        out.setstate(std::ios::badbit);
}

namespace {

Replaced copyTakingMode(const std::string& from, const std::string& to, CopyMode mode, BatchedFlushes* batch)
{
    return replaceTakingMode(to, [&](std::ostream& out) { copyInto(out, from); },
                             mode == CopyMode::OfSource ? resolve(from) : std::string(), batch);
}

} // namespace

Replaced copyFile(const std::string& from, const std::string& to, CopyMode mode)
{
    return copyTakingMode(from, to, mode, nullptr);
}

Replaced copyFile(const std::string& from, const std::string& to, CopyMode mode, BatchedFlushes& batch)
{
    return copyTakingMode(from, to, mode, &batch);
}

Replaced putInPlace(const std::string& made, const std::string& target)
{
    return placeTakingMode(made, target, {}, nullptr);
}

Replaced putInPlace(const std::string& made, const std::string& target, BatchedFlushes& batch)
{
    return placeTakingMode(made, target, {}, &batch);
}

namespace {

// A name of the form <name>.making-XXXXXX.
bool namesTreeBeingMade(const std::string& name)
{
    const std::size_t suffix = std::strlen(kMakingSuffix);
    return name.size() > suffix + 6 && name.compare(name.size() - 6 - suffix, suffix, kMakingSuffix) == 0 &&
           std::all_of(name.end() - 6, name.end(), [](unsigned char c) { return std::isalnum(c); });
}

} // namespace

bool inTreeBeingMade(const std::string& path)
{
    std::error_code ec;
    for (const auto& part : std::filesystem::absolute(path, ec).lexically_normal())
        if (namesTreeBeingMade(part.string()))
            return true;
    return false;
}

std::string makeTreeFolder(const std::string& target)
{
    std::string name = target + kMakingSuffix + "XXXXXX";
    if (!mayChange(Change::Made, name))
        return {};
    if (!::mkdtemp(name.data()))
        return {};
    changed(Change::Made, name);
    // Made private; it takes the bits of any new folder before it can take its name.
    if (::chmod(name.c_str(), 0777 & ~creationMask()) != 0) {
        const int cause = errno;
        discard(files::remove(name), DiscardReason::FinishedLater);
        errno = cause;
        return {};
    }
    return name;
}

namespace {

// Renames the folder `from` to `to` where nothing is, in one step on the disk: of two makers
// racing for one name, one takes it and the other is told EEXIST (a plain rename would put a
// tree over an empty folder made meanwhile).
bool renameWhereNothingIs(const std::string& from, const std::string& to)
{
    const std::string target = resolve(to);
    if (!mayChange(Change::Renamed, from, target))
        return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without that rename (a network share): an empty folder takes the name
        // first, which mkdir makes only where nothing is, and the tree is renamed over it.
        if (!mayChange(Change::Made, target) || ::mkdir(target.c_str(), 0700) != 0)
            return false;
        changed(Change::Made, target);
        if (::rename(from.c_str(), target.c_str()) != 0) {
            const int cause = errno;
            discard(files::remove(target), DiscardReason::FinishedLater);
            errno = cause;
            return false;
        }
    }
    changed(Change::Renamed, from, target);
    return true;
}

} // namespace

bool placeTree(const std::string& making, const std::string& target)
{
    return flushTree(making) && renameWhereNothingIs(making, target) && flushNameOf(target);
}

void sweepTreesBeingMade(const std::string& folder)
{
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (std::error_code e; namesTreeBeingMade(it->path().filename().string()) && it->is_directory(e))
            // One that stays is tried again at the next start.
            discard(bool(removeAll(it->path().string())), DiscardReason::FinishedLater);
}

namespace {

std::string folderOf(const std::string& path)
{
    const std::filesystem::path name(path);
    return name.has_parent_path() ? name.parent_path().lexically_normal().string() : std::string(".");
}

// Syncs one file's bytes or one folder's entries; what lies in a tree being made is left to
// its maker.
bool syncOne(const std::string& name)
{
    if (inTreeBeingMade(name))
        return true;
    if (!mayChange(Change::Flushed, name))
        return false;
    if (!syncKeepingLocks(name))
        return false;
    changed(Change::Flushed, name);
    return true;
}

// Lists the regular files of `folder` (and of the folders below it when `deep`), then the
// folders themselves, innermost first; the errno of a folder that cannot be read, else 0.
int listForFlush(const std::string& folder, bool deep, std::vector<std::string>& entries)
{
    std::error_code ec;
    std::vector<std::string> below;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        const auto type = it->symlink_status(e).type();
        if (type == std::filesystem::file_type::regular)
            entries.push_back(it->path().string());
        else if (deep && type == std::filesystem::file_type::directory)
            below.push_back(it->path().string());
    }
    if (ec)
        return ec.value();
    for (const std::string& sub : below)
        if (const int error = listForFlush(sub, deep, entries))
            return error;
    entries.push_back(folder);
    return 0;
}

// Takes every file listed, then every folder, to the disk: each synced once, so that the
// wait is for these bytes alone and never for what other programs have written to the same
// disk. The syncs run side by side, so that the file system commits many of them together
// (an archive of thousands of files would otherwise wait on the disk once a file). An entry
// removed meanwhile has nothing left to flush.
NotFlushed syncAll(const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries)
        if (!mayChange(Change::Flushed, entry))
            return {entry, errno};
    std::vector<std::string> folders;
    std::vector<std::string> plain;
    for (const std::string& entry : entries) {
        struct stat st {};
        if (::lstat(entry.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(entry);
        else if (S_ISREG(st.st_mode))
            plain.push_back(entry);
    }
    // Bytes not yet on their way start now, so that the syncs below overlap their writes.
    for (const std::string& file : plain)
        startWriting(file);
    // The files' bytes are on the disk before the names that lead to them.
    for (const std::vector<std::string>* group : {&plain, &folders}) {
        std::atomic<std::size_t> next{0};
        std::mutex failMutex;
        std::string failing;
        int cause = 0;
        const auto work = [&] {
            for (std::size_t i; (i = next.fetch_add(1)) < group->size();) {
                const std::string& entry = (*group)[i];
                if (!syncKeepingLocks(entry)) {
                    if (errno == ENOENT)
                        continue;
                    const int err = errno;
                    const std::lock_guard<std::mutex> lock(failMutex);
                    if (failing.empty()) {
                        failing = entry;
                        cause = err;
                    }
                    continue;
                }
                changed(Change::Flushed, entry);
            }
        };
        // One thread a sync, up to sixteen: a thread starts in far less than a sync waits.
        const std::size_t helpers = group->size() > 1 ? std::min<std::size_t>(15, group->size() - 1) : 0;
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < helpers; ++t)
            threads.emplace_back(work);
        work();
        for (std::thread& thread : threads)
            thread.join();
        if (!failing.empty())
            return {failing, cause};
    }
    return {};
}

// The entries listed but those left to the maker of a tree being made.
std::vector<std::string> notLeftToAMaker(std::vector<std::string> entries)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(), inTreeBeingMade), entries.end());
    return entries;
}

// The new folder's files and entries first, then the folders whose names changed.
NotFlushed flushBatched(const std::string& newFolder, const std::vector<std::string>& folders)
{
    std::vector<std::string> entries;
    if (!newFolder.empty() && std::filesystem::exists(newFolder))
        if (const int error = listForFlush(newFolder, false, entries))
            return {newFolder, error};
    for (const std::string& folder : folders)
        if (std::find(entries.begin(), entries.end(), folder) == entries.end())
            entries.push_back(folder);
    return syncAll(notLeftToAMaker(std::move(entries)));
}

} // namespace

bool flushFile(const std::string& file)
{
    return syncOne(file);
}

bool flushFolder(const std::string& folder)
{
    return syncOne(folder);
}

bool flushNameOf(const std::string& path)
{
    return syncOne(folderOf(path));
}

bool flushTree(const std::string& folder)
{
    std::vector<std::string> entries;
    NotFlushed failed;
    if (const int error = listForFlush(folder, true, entries))
        failed = {folder, error};
    // From a tree being made's own folder this is its maker's pass, which takes everything in it.
    else if (namesTreeBeingMade(std::filesystem::path(folder).lexically_normal().filename().string()))
        failed = syncAll(entries);
    else
        failed = syncAll(notLeftToAMaker(std::move(entries)));
    if (failed)
        errno = failed.error;
    return !failed;
}

BatchedFlushes::BatchedFlushes(const std::string& newFolder)
    : newFolder_(newFolder.empty() ? std::string() : std::filesystem::path(resolve(newFolder)).lexically_normal().string())
{
}

NotFlushed BatchedFlushes::flush()
{
    // The new folder is taken once: a file placed in it while the flush runs, or after it
    // succeeded, is flushed as any other.
    std::string newFolder;
    std::vector<std::string> folders;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        newFolder.swap(newFolder_);
        folders.swap(folders_);
    }
    const NotFlushed failed = flushBatched(newFolder, folders);
    if (failed) {
        // Nothing of it is known to be on the disk: a flush again takes it all again.
        const std::lock_guard<std::mutex> lock(mutex_);
        if (newFolder_.empty())
            newFolder_ = newFolder;
        for (const std::string& folder : folders)
            if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
                folders_.push_back(folder);
    }
    return failed;
}

bool BatchedFlushes::inNewFolder(const std::string& path) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return !newFolder_.empty() && folderOf(path) == newFolder_;
}

void BatchedFlushes::flushFolderLater(const std::string& path)
{
    const std::string folder = folderOf(path);
    const std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end())
        folders_.push_back(folder);
}

Replaced replaceFiles(const std::vector<FileWrite>& writes, std::string* failed)
{
    std::string failing;
    // The name a failure met goes to the caller whichever way this returns.
    struct Tell {
        std::string& name;
        std::string* to;
        ~Tell()
        {
            if (to)
                *to = name;
        }
    } tell{failing, failed};
    if (writes.empty())
        return Replaced::Done;
    std::vector<std::unique_ptr<TempFile>> temps;
    std::vector<std::unique_ptr<TempFile>> keeps; // the old targets, linked under names of their own
    std::vector<std::string> targets;
    for (const FileWrite& write : writes) {
        targets.push_back(resolve(write.path));
        failing = targets.back();
        temps.push_back(std::make_unique<TempFile>(targets.back()));
        if (!temps.back()->made())
            return Replaced::NotCreated;
        const Replaced written = writeWhole(temps.back()->name(), write.writer);
        if (written != Replaced::Done)
            return written;
        const Replaced ready = readyToPlace(temps.back()->name(), targets.back());
        if (ready != Replaced::Done)
            return ready;
        keeps.push_back(nullptr);
        if (::access(targets.back().c_str(), F_OK) != 0)
            continue;
        keeps.back() = std::make_unique<TempFile>(targets.back());
        if (!keeps.back()->made() || !linkOver(targets.back(), keeps.back()->name()))
            return Replaced::NotCreated;
    }
    // Each folder of the set once: the files of a result lie side by side.
    std::vector<std::string> folders;
    for (const std::string& target : targets)
        if (std::find(folders.begin(), folders.end(), folderOf(target)) == folders.end())
            folders.push_back(folderOf(target));
    // The new files and the old ones' links are on the disk before the record names them.
    for (const std::string& folder : folders)
        if (failing = folder; !flushFolder(folder))
            return Replaced::NotWritten;
    const std::string record = targets.front() + kRecordSuffix;
    failing = record;
    const auto writeRecord = [&](const char* direction) {
        return replaceFile(record, [&](std::ostream& out) {
            out << direction << '\n';
            const auto named = [&](const std::string& path) { return nameFrom(record, path); };
            for (std::size_t i = 0; i < temps.size(); ++i)
                out << named(temps[i]->name()) << '\n' << named(targets[i]) << '\n' << (keeps[i] ? named(keeps[i]->name()) : "") << '\n';
            out << kRecordEnd << '\n';
        });
    };
    const Replaced recorded = writeRecord(kForward);
    if (recorded != Replaced::Done)
        return recorded;
    for (std::size_t i = 0; i < temps.size(); ++i) {
        if (files::rename(temps[i]->name(), targets[i])) {
            temps[i]->renamed();
            continue;
        }
        const int cause = errno;
        failing = targets[i];
        // A failure the user is told of leaves the old set: marked to be undone first, so
        // that a kill meanwhile is undone at the next read too, then put back.
        if (i > 0) {
            discard(writeRecord(kUndo), DiscardReason::NextStepReports);
            for (std::size_t j = 0; j < i; ++j)
                discard(keeps[j] ? keepRenamed(*keeps[j], targets[j]) : files::remove(targets[j]), DiscardReason::FinishedLater);
            for (const std::string& folder : folders)
                discard(flushFolder(folder), DiscardReason::FinishedLater);
        }
        discard(files::remove(record), DiscardReason::FinishedLater);
        errno = cause;
        return Replaced::NotRenamed;
    }
    // The set is new on the disk before the record that could undo it goes.
    for (const std::string& folder : folders)
        if (!flushFolder(folder))
            return Replaced::Done; // the record finishes it at the next read
    discard(files::remove(record), DiscardReason::FinishedLater);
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
    for (std::string& line : lines)
        if (line != kForward && line != kUndo && line != kRecordEnd && !line.empty())
            line = pathFrom(record, line);
    std::vector<std::string> targets;
    if (!lines.empty() && lines.back() == kRecordEnd) {
        lines.pop_back();
        // A record of an earlier build names new files and targets only, and goes forward.
        const bool direction = !lines.empty() && (lines.front() == kForward || lines.front() == kUndo);
        const bool undo = direction && lines.front() == kUndo;
        const std::size_t first = direction ? 1 : 0, step = direction ? 3 : 2;
        if ((lines.size() - first) % step == 0)
            for (std::size_t i = first; i + step <= lines.size(); i += step) {
                const std::string &made = lines[i], &target = lines[i + 1];
                const std::string keep = step == 3 ? lines[i + 2] : std::string();
                targets.push_back(target);
                const bool placed = ::access(made.c_str(), F_OK) != 0;
                bool done = true;
                if (!undo && !placed)
                    done = files::rename(made, target);
                else if (undo && placed && !keep.empty())
                    done = ::access(keep.c_str(), F_OK) != 0 || files::rename(keep, target);
                else if (undo && placed)
                    done = files::remove(target);
                if (!done)
                    return; // the record and its files stay for the next time
            }
        for (const std::string& target : targets)
            if (!flushNameOf(target))
                return;
    }
    discard(files::remove(record), DiscardReason::FinishedLater);
    // What a kill left: the new files and old ones' links of the set, and the record's own
    // temporary file.
    for (const std::string& left : reservedWith(record + kReplacingSuffix))
        discard(files::remove(left), DiscardReason::FinishedLater);
    for (const std::string& path : paths)
        for (const std::string& left : reservedWith(resolve(path) + kReplacingSuffix))
            discard(files::remove(left), DiscardReason::FinishedLater);
    for (const std::string& target : targets)
        for (const std::string& left : reservedWith(target + kReplacingSuffix))
            discard(files::remove(left), DiscardReason::FinishedLater);
}

void finishReplacingIn(const std::string& folder)
{
    const auto startedAt = std::filesystem::file_time_type::clock::now();
    std::error_code ec;
    std::vector<std::string> records;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().string();
        std::error_code e;
        if (name.size() > std::strlen(kRecordSuffix) && name.ends_with(kRecordSuffix) && it->is_regular_file(e))
            records.push_back(name);
    }
    for (const std::string& record : records)
        finishReplacing({record.substr(0, record.size() - std::strlen(kRecordSuffix))});
    // What a kill left before any record named it (a set's new files, a file replaced alone):
    // a temporary written before this call belongs to no write under way.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (isReplacing(it->path().filename().string()) &&
            it->symlink_status(e).type() == std::filesystem::file_type::regular &&
            std::filesystem::last_write_time(it->path(), e) < startedAt && !e)
            discard(files::remove(it->path().string()), DiscardReason::FinishedLater);
    }
}

std::string causeText(const std::string& path, int err)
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
    case EPERM: {
        // A file is replaced by a rename in its folder, so a refusal is the folder's
        // permissions unless the file itself is marked read-only.
        std::error_code ec;
        const auto status = std::filesystem::status(path, ec);
        const bool readOnlyFile = !ec && std::filesystem::is_regular_file(status) &&
                                  (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
        why = readOnlyFile ? "ファイルが読み取り専用です。" : "このフォルダーに書き込む権限がありません。";
        break;
    }
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
        why = "ファイルが他のプログラムで使用中です。";
        break;
    case EDEADLK:
        why = "データベースの変更の途中では、ファイルを変更できません。";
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
    case ENAMETOOLONG:
        why = "パス名が長すぎます。";
        break;
    case ELOOP:
        why = "シンボリックリンクが多すぎます。";
        break;
    case 0:
        // A failure the system gave no reason for.
        why = "原因不明のエラーです。";
        break;
    default:
        // The number finds the cause where the system's own text is not Japanese.
        why = "システム エラー (No." + std::to_string(err) + ") が発生しました。" + std::strerror(err);
    }
    return why;
}

std::string notWrittenText(const std::string& path, int err)
{
    return "ファイル '" + path + "' に書き込めません。" + causeText(path, err);
}

std::string notReadText(const std::string& path, int err)
{
    std::string why;
    switch (err) {
    case ENOENT:
        why = "ファイルが見つかりません。";
        break;
    case EACCES:
    case EPERM:
        why = "ファイルを読む権限がありません。";
        break;
    default:
        why = causeText(path, err);
    }
    return "ファイル '" + path + "' を読み込めません。" + why;
}

namespace {

Replaced replaceTakingMode(const std::string& path, const std::function<void(std::ostream&)>& writer,
                           const std::string& modeOf, BatchedFlushes* batch)
{
    const std::string target = resolve(path);
    TempFile temp(target);
    if (!temp.made())
        return Replaced::NotCreated;
    const Replaced written = writeWhole(temp.name(), writer);
    if (written != Replaced::Done)
        return written;
    const Replaced placed = placeTakingMode(temp.name(), target, modeOf, batch);
    if (placed == Replaced::Done)
        temp.renamed();
    return placed;
}

Replaced placeTakingMode(const std::string& made, const std::string& target, const std::string& modeOf,
                         BatchedFlushes* batch)
{
    // A file in a batch's new folder goes to the disk with the batch, under its new name.
    const Replaced ready = readyToPlace(made, target, modeOf, !(batch && batch->inNewFolder(target)));
    if (ready != Replaced::Done)
        return ready;
    if (!files::rename(made, target))
        return Replaced::NotRenamed;
    // The new name is on the disk before anything that relies on it.
    if (batch) {
        batch->flushFolderLater(target);
        return Replaced::Done;
    }
    return flushNameOf(target) ? Replaced::Done : Replaced::NotWritten;
}

Replaced readyToPlace(const std::string& made, const std::string& target, const std::string& modeOf, bool flushed)
{
    if (flushed && !flushFile(made))
        return Replaced::NotWritten;
    // One left to its batch starts on its way to the disk now, so that the batch's one flush
    // finds little left to write (the copy of a case's database is tens of megabytes).
    if (!flushed)
        startWriting(made);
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
