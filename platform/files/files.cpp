/*
 * Finds, reads, makes, renames and removes files under names matched regardless of letter case,
 * and lets hooks watch or refuse the changes. A change resolves its name, asks mayChange, calls
 * the file system, and tells changed only once something was really altered. Refusals and failures
 * both come back with their cause in errno or in a Removal, so a caller handles them alike. The
 * hooks are shared by all threads under one mutex, while the exemption for a database's own work
 * is kept per thread.
 */
#include "platform/files/files.h"

#include "platform/files/lockkeeping.h"
#include "platform/files/replace.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace files {

namespace {
// Guards observer and openTransaction, and stays held while either is called: a hook must not call
// changed, mayChange or the setters, which would lock it again on the same thread.
std::mutex observerMutex;
ChangeObserver observer;
std::atomic<unsigned long> flushes{0};
std::function<std::string()> openTransaction;
// Depth of live DatabasesOwnWork objects on this thread, a count so that they can nest. Each must
// be destroyed on the thread that made it.
thread_local int ownWork = 0;

// The file of a transaction that a change now would outlive.
std::string transactionOutlived(Change what)
{
    if (what == Change::Flushed || ownWork > 0)
        return {};
    const std::lock_guard<std::mutex> lock(observerMutex);
    return openTransaction ? openTransaction() : std::string();
}
} // namespace

// An empty function turns the transaction check off.
void watchTransactions(std::function<std::string()> open)
{
    const std::lock_guard<std::mutex> lock(observerMutex);
    openTransaction = std::move(open);
}

DatabasesOwnWork::DatabasesOwnWork()
{
    ++ownWork;
}

DatabasesOwnWork::~DatabasesOwnWork()
{
    --ownWork;
}

unsigned long flushesMade()
{
    return flushes.load(std::memory_order_relaxed);
}

void observeChanges(ChangeObserver o)
{
    const std::lock_guard<std::mutex> lock(observerMutex);
    observer = std::move(o);
}

void changed(Change what, const std::string& path, const std::string& to)
{
    // Counted even with no observer set. Relaxed order is enough, since no other data is read on
    // the strength of this count.
    if (what == Change::Flushed)
        flushes.fetch_add(1, std::memory_order_relaxed);
    const std::lock_guard<std::mutex> lock(observerMutex);
    if (observer.after)
        observer.after(ChangeEvent{what, path, to});
}

bool mayChange(Change what, const std::string& path, const std::string& to)
{
    // transactionOutlived locks observerMutex itself and has let go of it on return, so this call
    // must stay above the lock below.
    if (!transactionOutlived(what).empty()) {
        errno = EDEADLK;
        return false;
    }
    const std::lock_guard<std::mutex> lock(observerMutex);
    // The observer's answer is both verdict and cause: 0 allows the change, anything else refuses
    // it and becomes errno.
    const int fault = observer.before ? observer.before(ChangeEvent{what, path, to}) : 0;
    if (fault != 0)
        errno = fault;
    return fault == 0;
}

bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    // Sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter too: tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Given Data/Log.TXT where data/log.txt exists, returns data/log.txt; with data there but no such
// file in it, returns data/Log.TXT, so a new file lands in the existing folder.
std::string resolve(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || fs::exists(path, ec))
        return path;
    fs::path given(path);
    // current is where to look, out is what to return: a relative path is searched from "." but
    // comes back without that prefix.
    fs::path current = given.has_root_path() ? given.root_path() : fs::path(".");
    fs::path out = given.has_root_path() ? given.root_path() : fs::path();
    bool matching = true;
    for (const auto& part : given.relative_path()) {
        std::string name = part.string();
        fs::path next;
        if (matching && name != "." && name != "..") {
            // An exact name wins over one differing in case, and a link counts even when its
            // target is gone.
            if (fs::exists(fs::symlink_status(current / name, ec))) {
                next = name;
            } else {
                for (const auto& entry : fs::directory_iterator(current, ec)) {
                    std::string candidate = entry.path().filename().string();
                    if (sameIgnoringCase(candidate, name)) {
                        next = candidate;
                        break;
                    }
                }
            }
        }
        if (next.empty()) {
            next = name;
            // Below a part that was not found there is nothing to search, so the remaining parts
            // keep their given spelling.
            if (name != "." && name != "..")
                matching = false;
        }
        current /= next;
        out /= next;
    }
    return out.string();
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(resolve(path), ec);
}

bool readWhole(const std::string& path, std::string& bytes)
{
    bytes.clear();
    LockKeepingFile file(resolve(path), false);
    if (!file)
        return false;
    // Read to the end rather than to the size: files of /proc tell a size of 0. At offsets: a
    // descriptor kept for its locks may have been read before.
    char buffer[65536];
    ssize_t got = 0;
    // The offset is what has been gathered so far: with full reads, 100000 bytes come as 65536 at
    // 0, 34464 at 65536, then 0 at 100000, which ends the loop. An interrupted read is tried
    // again.
    while ((got = ::pread(file.fd(), buffer, sizeof buffer, off_t(bytes.size()))) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            bytes.append(buffer, std::size_t(got));
    // Saved because closing may overwrite the errno of a failed read.
    const int cause = errno;
    file.close();
    errno = cause;
    return got == 0;
}

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(resolve(path), ec);
}

namespace {

// `name` resolved; a link is removed, not followed.
bool removeEntry(const std::string& name)
{
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(name, ec)))
        return true;
    if (!mayChange(Change::Removed, name))
        return false;
    // If another process removed the entry first, fs::remove returns false without an error:
    // nothing is told, yet the result is success.
    if (fs::remove(name, ec))
        changed(Change::Removed, name);
    if (ec) {
        errno = ec.value();
        return false;
    }
    return true;
}

// `batch`, when given, takes each folder that something was removed from.
Removal removeTree(const std::string& name, BatchedFlushes* batch)
{
    std::error_code ec;
    // A link to a folder is not entered, so what it points to stays.
    if (fs::is_directory(fs::symlink_status(name, ec))) {
        std::vector<std::string> inside;
        // Names are gathered before any is removed, since removing entries during a listing may
        // upset it.
        for (fs::directory_iterator it(name, ec), end; !ec && it != end; it.increment(ec))
            inside.push_back(it->path().string());
        for (const std::string& entry : inside) {
            const Removal left = removeTree(entry, batch);
            if (batch)
                batch->flushFolderLater(entry);
            if (!left)
                return left;
        }
    }
    // Comes after the contents, as fs::remove takes only an empty folder. The Removal names the
    // very entry that stayed, which may lie deep below the one asked for.
    if (!removeEntry(name))
        return Removal{name, errno};
    return {};
}

} // namespace

bool remove(const std::string& path)
{
    return removeEntry(resolve(path));
}

Removal removeAll(const std::string& path)
{
    return removeTree(resolve(path), nullptr);
}

Removal removeAll(const std::string& path, BatchedFlushes& batch)
{
    const std::string name = resolve(path);
    const Removal left = removeTree(name, &batch);
    // removeTree queues only entries inside the tree, so the top one is added here, even after a
    // failure.
    batch.flushFolderLater(name);
    return left;
}

bool rename(const std::string& from, const std::string& to)
{
    const std::string source = resolve(from), target = resolve(to);
    if (!mayChange(Change::Renamed, source, target))
        return false;
    std::error_code ec;
    fs::rename(source, target, ec);
    if (ec) {
        errno = ec.value();
        return false;
    }
    changed(Change::Renamed, source, target);
    return true;
}

namespace {

// `batch`, when given, takes the folder of each folder made.
bool makeFolders(const std::string& path, BatchedFlushes* batch)
{
    // Made one folder at a time, so that each is told of.
    const fs::path name(resolve(path));
    fs::path at;
    int error = 0;
    for (const auto& part : name) {
        at /= part;
        std::error_code ec;
        if (part.empty() || part == "." || part == ".." || fs::exists(at, ec))
            continue;
        if (!mayChange(Change::Made, at.string())) {
            error = errno;
            break;
        }
        // False without an error means the folder appeared since the check above; the loop then
        // goes on to the next part.
        if (fs::create_directory(at, ec)) {
            changed(Change::Made, at.string());
            if (batch)
                batch->flushFolderLater(at.string());
        } else if (ec) {
            error = ec.value();
            break;
        }
    }
    // The check below would leave its own errno (no such folder) in place of the cause.
    const bool made = isDirectory(path);
    if (!made && error)
        errno = error;
    return made;
}

} // namespace

bool makeDirectories(const std::string& path)
{
    return makeFolders(path, nullptr);
}

bool makeDirectories(const std::string& path, BatchedFlushes& batch)
{
    return makeFolders(path, &batch);
}

} // namespace files
