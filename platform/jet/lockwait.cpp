// The wait for another program's lock on a database file, and what names the holder.
#include "platform/jet/jet.h"

#include "platform/msg/msg.h"

#include "platform/jet/internal/jet_internal.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace jet {
namespace {

// The longest import, reach read or compaction of the largest data the programs support holds
// a file for seconds; a holder that keeps it past this has hung or is left open by a person.
// Only tests shorten it (platform/jet/testing/lockwaitlimit.h).
std::atomic<long long> lockWaitLimitMs{10 * 60 * 1000};

} // namespace

namespace detail {

long long exchangeLockWaitLimit(long long limitMs)
{
    return lockWaitLimitMs.exchange(limitMs);
}

namespace {

// The files of the connection: main first, then the attached ones.
std::vector<std::string> connectionFiles(sqlite3* db)
{
    std::vector<std::string> files;
    for (int i = 0; db && sqlite3_db_name(db, i); ++i)
        if (const char* file = sqlite3_db_filename(db, sqlite3_db_name(db, i)); file && *file)
            files.emplace_back(file);
    return files;
}

// Another process holding a lock on the database file, from the system's table of locks
// (SQLite locks byte ranges of the file, "POSIX"; this layer locks it whole while it is open,
// "FLOCK"; this process's own locks never stop it).
std::optional<std::pair<long, std::string>> lockHolder(const std::string& file, const std::string& lockKind = "POSIX")
{
    struct stat st {};
    if (file.empty() || ::stat(file.c_str(), &st) != 0)
        return std::nullopt;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        // "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 1073741824 1073741824"; "->" marks a waiter
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long pid = 0;
        if (!(fields >> number >> kind >> mode >> access >> pid >> device) || kind != lockKind || pid == long(::getpid()))
            continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3 || inode != st.st_ino ||
            major != ::major(st.st_dev) || minor != ::minor(st.st_dev))
            continue;
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        return std::make_pair(pid, name);
    }
    return std::nullopt;
}

// One wait at a time per thread: SQLite asks its busy handler on the thread of the statement.
thread_local std::chrono::steady_clock::time_point waitStarted;
thread_local std::unique_ptr<msg::Waiting> waitBox;
// A wait shorter than this is not shown: most are over in a moment.
constexpr std::chrono::milliseconds kWaitShownAfter{300};

// The box of a wait: which program holds which file of the connection.
std::string waitingText(sqlite3* db)
{
    for (const std::string& file : connectionFiles(db))
        if (auto found = lockHolder(file))
            return "ファイル '" + file + "' は " + (found->second.empty() ? std::string("?") : found->second) + " (PID " +
                   std::to_string(found->first) + ") が使用中です。処理が終わるまで待っています。";
    return "ファイル '" + schemaFile(db, "main") + "' は別のプログラムが使用中です。処理が終わるまで待っています。";
}

} // namespace

// Which file another program holds and who holds it: of the file the statement writes and
// then the connection's other files, the first one that another process has locked.
std::string lockedText(sqlite3* db, const std::string& written)
{
    std::vector<std::string> candidates{written};
    for (const std::string& file : connectionFiles(db))
        candidates.push_back(file);
    std::string named = written.empty() ? schemaFile(db, "main") : written;
    std::string holder;
    for (const std::string& file : candidates)
        if (auto found = lockHolder(file)) {
            named = file;
            holder = "ロックしているプログラム： " + (found->second.empty() ? std::string("?") : found->second) +
                     " (PID " + std::to_string(found->first) + ")。";
            break;
        }
    return "ファイル '" + named + "' は別のプログラムがロックしています。" + holder +
           "そのプログラムの処理が終わってから、もう一度実行してください。";
}

int waitForLock(void* handle, int count)
{
    // Called by SQLite: nothing may be thrown through it.
    try {
        const auto now = std::chrono::steady_clock::now();
        if (count == 0)
            waitStarted = now;
        if (now - waitStarted >= std::chrono::milliseconds(lockWaitLimitMs.load())) {
            waitBox.reset();
            return 0;
        }
        if (!waitBox && now - waitStarted >= kWaitShownAfter) {
            try {
                waitBox = msg::wait(waitingText(static_cast<sqlite3*>(handle)));
            } catch (const std::logic_error&) {
                // No message service: a tool without a screen waits unseen.
            }
        }
        if (waitBox && waitBox->cancelled()) {
            waitBox.reset();
            return 0;
        }
        ::usleep(count < 20 ? 5000 : 20000);
        return 1;
    } catch (...) {
        waitBox.reset();
        return 0;
    }
}

void endWait()
{
    waitBox.reset();
}

// Takes a lock of each of `count` files without ever waiting while it holds one: each is tried
// without waiting, in the order given; at a busy one, the locks taken are given back and that
// file alone is waited for (the wait's box, キャンセル and limit), then the others are tried
// again. Two programs taking files so never wait on each other, whatever each holds of them.
// `failed` makes the error of a lock not taken (SQLITE_BUSY once the wait ended).
void takeInTurn(std::size_t count, const std::function<int(std::size_t)>& take, const std::function<void(std::size_t)>& giveBack,
                const std::function<sqlite3*(std::size_t)>& handle, const std::function<Error(std::size_t, int)>& failed)
{
    std::vector<bool> held(count, false);
    int waits = 0;
    for (std::size_t i = 0; i < count;) {
        if (held[i]) {
            ++i;
            continue;
        }
        int rc = take(i);
        if (rc != SQLITE_OK) {
            for (std::size_t j = count; j-- > 0;)
                if (held[j]) {
                    giveBack(j);
                    held[j] = false;
                }
            while (rc == SQLITE_BUSY && detail::waitForLock(handle(i), waits++))
                rc = take(i);
            if (rc != SQLITE_OK) {
                detail::endWait();
                throw failed(i, rc);
            }
            held[i] = true;
            i = 0;
            continue;
        }
        held[i] = true;
        ++i;
    }
    detail::endWait();
}

// The other program that holds `file` open ("valmora (PID 123)"); empty when only this one does.
std::string otherHolder(const std::string& file)
{
    const auto found = detail::lockHolder(file, "FLOCK");
    return found ? (found->second.empty() ? std::string("?") : found->second) + " (PID " + std::to_string(found->first) + ")"
                 : std::string();
}

} // namespace detail
} // namespace jet
