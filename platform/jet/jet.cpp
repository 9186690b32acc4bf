#include "platform/jet/jet.h"

#include "platform/msg/errors.h"
#include "platform/msg/msg.h"

#include "platform/files/files.h"
#include "platform/jet/jet_internal.h"
#include "platform/files/replace.h"
#include "platform/jet/translate.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <strings.h>
#include <cstdio>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace jet {

// ---------------------------------------------------------------- values

std::int64_t Value::toLong() const
{
    switch (kind_) {
    case Kind::Integer:
        return i_;
    case Kind::Real:
        return std::int64_t(std::nearbyint(d_));
    case Kind::Text:
        return std::int64_t(std::nearbyint(toDouble()));
    default:
        return 0;
    }
}

double Value::toDouble() const
{
    switch (kind_) {
    case Kind::Integer:
        return double(i_);
    case Kind::Real:
        return d_;
    case Kind::Text: {
        const char* b = s_.c_str();
        while (*b == ' ')
            ++b;
        char* end = nullptr;
        double d = std::strtod(b, &end);
        while (end && *end == ' ')
            ++end;
        return (end && *end == 0 && end != b) ? d : 0.0;
    }
    default:
        return 0.0;
    }
}

std::string Value::toString() const
{
    char buf[64];
    switch (kind_) {
    case Kind::Integer:
        return std::to_string(i_);
    case Kind::Real: {
        // A SINGLE value prints as the float it is: 12.3, not 12.300000190734863.
        float f = float(d_);
        auto r = double(f) == d_ ? std::to_chars(buf, buf + sizeof buf, f) : std::to_chars(buf, buf + sizeof buf, d_);
        return std::string(buf, r.ptr);
    }
    case Kind::Text:
        return s_;
    default:
        return {};
    }
}

// ---------------------------------------------------------------- statements

namespace detail {

bool isSingleType(const char* declared)
{
    return declared && strncasecmp(declared, "SINGLE", 6) == 0;
}

namespace {

// What a statement meets once the engine has rolled back the transaction it belonged to (a
// full disk, say): it runs no more, since outside the transaction it would stay whatever the
// transaction's end.
const char* const kLostTransaction = "先のエラーで処理全体が取り消されたため、実行できません。データベースは変更されていません。";

// The file behind a schema of the connection; empty for a temporary or an in-memory one.
std::string schemaFile(sqlite3* db, const std::string& schema)
{
    const char* file = db ? sqlite3_db_filename(db, schema.c_str()) : nullptr;
    return file ? file : "";
}

// The files of the connection: main first, then the attached ones.
std::vector<std::string> connectionFiles(sqlite3* db)
{
    std::vector<std::string> files;
    sqlite3_stmt* list = nullptr;
    if (db && sqlite3_prepare_v2(db, "PRAGMA database_list", -1, &list, nullptr) == SQLITE_OK)
        while (sqlite3_step(list) == SQLITE_ROW)
            if (const unsigned char* file = sqlite3_column_text(list, 2); file && *file)
                files.emplace_back(reinterpret_cast<const char*>(file));
    sqlite3_finalize(list);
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

// The longest import, reach read or compaction of the largest data the programs support holds
// a file for seconds; a holder that keeps it past this has hung or is left open by a person.
std::atomic<long long> lockWaitLimitMs{10 * 60 * 1000};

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

Error engineError(sqlite3* db, int rc, const std::string& context)
{
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (db)
        rc = sqlite3_extended_errcode(db);
    int primary = rc & 0xff;
    // The file a statement writes: the attached one its target names, else the connection's own.
    const std::string written = schemaFile(db, writtenSchema(context));
    const std::string file = written.empty() ? schemaFile(db, "main") : written;
    int number = ErrEngine;
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_UNIQUE)
        number = ErrDuplicateKey;
    else if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        // The user has to find the other program, and may try again once it is done; the
        // engine's text and the statement tell nothing.
        return Error(ErrLocked, lockedText(db, written));
    else if (primary == SQLITE_FULL && !file.empty())
        return Error(ErrEngine, files::notWrittenText(file, ENOSPC));
    else if ((rc == SQLITE_IOERR_WRITE || rc == SQLITE_IOERR_FSYNC || rc == SQLITE_IOERR_TRUNCATE ||
              rc == SQLITE_IOERR_DIR_FSYNC) && !file.empty())
        return Error(ErrEngine, files::notWrittenText(file, db && sqlite3_system_errno(db) ? sqlite3_system_errno(db) : EIO));
    else if (rc == SQLITE_CONSTRAINT_COMMITHOOK)
        return Error(ErrEngine, kLostTransaction);
    else if (primary == SQLITE_READONLY)
        number = ErrNotUpdatable;
    else if (primary == SQLITE_NOTADB)
        number = ErrNotADatabase;
    else if (message.rfind("no such table", 0) == 0)
        number = ErrTableNotFound;
    else if (message.rfind("no such column", 0) == 0)
        number = ErrTooFewParameters;
    else if (message.find("syntax error") != std::string::npos)
        number = ErrSyntax;
    return Error(number, message + (context.empty() ? "" : " (" + context + ")"));
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db)
{
    int rc = sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &stmt_, nullptr);
    endWait();
    if (rc != SQLITE_OK)
        throw engineError(db, rc, sql);
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

void Statement::bindValue(int index, const Value& v)
{
    int rc;
    switch (v.kind_) {
    case Value::Kind::Integer:
        rc = sqlite3_bind_int64(stmt_, index, v.i_);
        break;
    case Value::Kind::Real:
        rc = sqlite3_bind_double(stmt_, index, v.d_);
        break;
    case Value::Kind::Text:
        rc = sqlite3_bind_text(stmt_, index, v.s_.data(), int(v.s_.size()), SQLITE_TRANSIENT);
        break;
    default:
        rc = sqlite3_bind_null(stmt_, index);
    }
    if (rc != SQLITE_OK)
        throw engineError(db_, rc, "bind");
}

void Statement::bind(const std::vector<Value>& values)
{
    int count = sqlite3_bind_parameter_count(stmt_);
    if (int(values.size()) < count)
        throw Error(ErrTooFewParameters, "パラメータが少なすぎます。" + std::to_string(count) + " を指定してください。");
    for (int i = 0; i < count; ++i)
        bindValue(i + 1, values[i]);
}

void Statement::bind(const std::vector<Param>& params)
{
    int count = sqlite3_bind_parameter_count(stmt_);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt_, i);
        std::string name = raw ? raw + 1 : "";
        auto it = std::find_if(params.begin(), params.end(),
                               [&](const Param& p) { return strcasecmp(p.name.c_str(), name.c_str()) == 0; });
        if (it == params.end())
            throw Error(ErrTooFewParameters, "パラメータが少なすぎます。" + name + " を指定してください。");
        bindValue(i, it->value);
    }
}

bool Statement::step()
{
    int rc = sqlite3_step(stmt_);
    endWait();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw engineError(db_, rc, sqlite3_sql(stmt_));
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(stmt_);
}

std::string Statement::columnName(int i) const
{
    const char* n = sqlite3_column_name(stmt_, i);
    return n ? n : "";
}

Value Statement::column(int i) const
{
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER:
        return Value(static_cast<long long>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: {
        double d = sqlite3_column_double(stmt_, i);
        if (isSingle(i))
            return Value(float(d));
        return Value(d);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                 std::size_t(sqlite3_column_bytes(stmt_, i))));
    default:
        return Value();
    }
}

// The typed reads look at the engine's value once: a bulk read calls them millions of times.
bool Statement::columnIsNull(int i) const
{
    return sqlite3_value_type(sqlite3_column_value(stmt_, i)) == SQLITE_NULL;
}

bool Statement::columnIsText(int i) const
{
    const int type = sqlite3_value_type(sqlite3_column_value(stmt_, i));
    return type == SQLITE_TEXT || type == SQLITE_BLOB;
}

std::int64_t Statement::columnLong(int i) const
{
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_NULL:
        return 0;
    case SQLITE_FLOAT:
        return std::int64_t(std::nearbyint(columnDouble(i)));
    default:
        return column(i).toLong();
    }
}

double Statement::columnDouble(int i) const
{
    return columnDoubleOrNull(i).value_or(0.0);
}

std::optional<double> Statement::columnDoubleOrNull(int i) const
{
    sqlite3_value* v = sqlite3_column_value(stmt_, i);
    switch (sqlite3_value_type(v)) {
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        return isSingle(i) ? double(float(d)) : d;
    }
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(v));
    case SQLITE_NULL:
        return std::nullopt;
    default:
        return column(i).toDouble();
    }
}

std::string_view Statement::columnText(int i, std::string& numberText) const
{
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return {reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)), std::size_t(sqlite3_column_bytes(stmt_, i))};
    case SQLITE_NULL:
        return {};
    default:
        numberText = column(i).toString();
        return numberText;
    }
}

bool Statement::isSingle(int i) const
{
    if (std::size_t(i) < singles_.size() && singles_[std::size_t(i)] >= 0)
        return singles_[std::size_t(i)] == 1;
    if (i < 0 || i >= sqlite3_column_count(stmt_))
        return false;
    if (singles_.size() <= std::size_t(i))
        singles_.resize(std::size_t(i) + 1, -1);
    signed char& single = singles_[std::size_t(i)];
    single = isSingleType(sqlite3_column_decltype(stmt_, i)) ? 1 : 0;
    return single == 1;
}

std::string Statement::originName(int i) const
{
    const char* n = sqlite3_column_origin_name(stmt_, i);
    return n ? n : "";
}

} // namespace detail

using detail::Statement;

// ---------------------------------------------------------------- files and locks

namespace {

const char* kQueryTable = "jet_querydefs";

// A shared or exclusive advisory lock held for as long as the file is open here; a
// compaction needs the file to itself. Returns -1 when the lock is taken elsewhere.
int lockFile(const std::string& path, bool exclusive)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw Error(ErrCannotOpen, "ファイル '" + path + "' を開けません。");
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void checkDatabaseFile(const std::string& path)
{
    if (!fs::is_regular_file(path))
        throw Error(ErrFileNotFound, "ファイル '" + path + "' が見つかりません。");
    if (!isSqliteFile(path))
        throw Error(ErrNotADatabase, "データベース形式 '" + path + "' を認識できません。");
}

std::string otherHolder(const std::string& file);

Error inUse(const std::string& path)
{
    const std::string holder = otherHolder(path);
    return Error(ErrFileInUse, "ファイル '" + path + "' を使用できません。既に使用中です。" +
                                   (holder.empty() ? std::string() : "使用しているプログラム： " + holder + "。"));
}

// A commit over several databases of a workspace. SQLite commits each file alone, so the
// workspace holds each file's rollback journal at its commit (renamed to <file>-journal.held
// instead of deleted) until every file has committed; dropping the first file's held journal
// is the one moment the change takes effect. A record <file>.commit beside each file names the
// files of the commit, so that whichever is opened or read first after a kill finishes it, in
// any program: with the first file's held journal still there, every held journal becomes a
// hot journal again and SQLite puts its file back at the next read; without it, the held
// journals are dropped. Every file stays locked from before the first commits until the
// records are gone, so no program reads the files meanwhile.
const char* const kCommitSuffix = ".commit";
const char* const kHeldSuffix = "-journal.held";

std::mutex heldMutex;
std::set<std::string> heldJournals; // journals whose deletion is held

sqlite3_vfs* baseVfs()
{
    static sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    return base;
}

// Every file SQLite opens is seen through this one, so that its flushes and new files reach
// the file layer's observer (the crash-state tests) as the programs' own files do.
struct ToldFile {
    sqlite3_file base;
    sqlite3_file* real;
    const char* path; // SQLite keeps the name until the file is closed; null for a temporary
    bool folderToFlush; // a new journal: SQLite flushes its folder with its first sync
    // A file of a commit over several: its exclusive lock is kept until every file has
    // committed, and the level SQLite asked to go down to (-1: none) is taken only then.
    bool lockKept;
    int unlockTo;
    // A database file's own descriptor for the gate byte (-1: none), see gate().
    int gateFd;
};

ToldFile& told(sqlite3_file* f)
{
    return *reinterpret_cast<ToldFile*>(f);
}

sqlite3_file* realOf(sqlite3_file* f)
{
    return told(f).real;
}

int toldSync(sqlite3_file* f, int flags)
{
    if (told(f).path && files::UnflushedTree::holds(told(f).path))
        return SQLITE_OK; // its tree goes to the disk in one pass
    const int rc = realOf(f)->pMethods->xSync(realOf(f), flags);
    ToldFile& t = told(f);
    if (rc == SQLITE_OK && t.path) {
        files::changed(files::Change::Flushed, t.path);
        if (t.folderToFlush)
            files::changed(files::Change::Flushed, fs::path(t.path).parent_path().string());
        t.folderToFlush = false;
    }
    return rc;
}

void finishCutCommit(const std::string& file);

// A write lock that a commit over several files took and gives back goes down to RESERVED, which
// the system's locks cannot do in one step: down to SHARED, then RESERVED again. A gate byte,
// beyond SQLite's own lock bytes, keeps every other program of this layer from taking RESERVED
// between the two: each takes it shared around its own RESERVED, the give-back alone.
constexpr off_t kGateByte = off_t(0x40000000) + 512;

bool gate(int fd, short type)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kGateByte;
    lock.l_len = 1;
    return fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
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

// Takes a file of a commit over several from RESERVED (a write under way) up to EXCLUSIVE without
// waiting; on SQLITE_BUSY it may be left at PENDING, which lets no new reader in.
int takeExclusive(sqlite3_file* f)
{
    return realOf(f)->pMethods->xLock(realOf(f), SQLITE_LOCK_EXCLUSIVE);
}

// Gives the exclusive lock of takeExclusive back, keeping RESERVED: the transaction's writes stay
// its own. False when the gate stayed busy (the lock is then kept).
bool giveBackExclusive(sqlite3_file* f)
{
    const ToldFile& t = told(f);
    for (int tries = 0; !gate(t.gateFd, F_WRLCK); ++tries) {
        if (t.gateFd < 0 || tries >= 1000)
            return false;
        ::usleep(1000); // another program is between its gate and its RESERVED: a moment
    }
    sqlite3_file* real = realOf(f);
    const bool kept = real->pMethods->xUnlock(real, SQLITE_LOCK_SHARED) == SQLITE_OK &&
                      real->pMethods->xLock(real, SQLITE_LOCK_RESERVED) == SQLITE_OK;
    gate(t.gateFd, F_UNLCK);
    return kept;
}

// A read begins with the shared lock: a commit over several files that a kill cut short is
// finished first (see finishCommit), so that no program that had the files open all along
// reads one file new and another old. Holding the lock, no commit of this file is running:
// a commit keeps every file of it locked until its records are gone.
int toldLock(sqlite3_file* f, int lock)
{
    const ToldFile& t = told(f);
    if (lock == SQLITE_LOCK_RESERVED && t.gateFd >= 0) {
        if (!gate(t.gateFd, F_RDLCK))
            return SQLITE_BUSY; // a give-back is under way: over in a moment
        const int rc = realOf(f)->pMethods->xLock(realOf(f), lock);
        gate(t.gateFd, F_UNLCK);
        return rc;
    }
    const int rc = realOf(f)->pMethods->xLock(realOf(f), lock);
    if (rc == SQLITE_OK && lock == SQLITE_LOCK_SHARED && t.path && !t.lockKept)
        finishCutCommit(t.path);
    return rc;
}

int toldUnlock(sqlite3_file* f, int lock)
{
    ToldFile& t = told(f);
    if (t.lockKept) {
        t.unlockTo = lock;
        return SQLITE_OK;
    }
    return realOf(f)->pMethods->xUnlock(realOf(f), lock);
}

const sqlite3_io_methods toldMethods = {
    3,
    [](sqlite3_file* f) {
        const int rc = realOf(f)->pMethods->xClose(realOf(f));
        if (told(f).gateFd >= 0)
            ::close(told(f).gateFd);
        return rc;
    },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); },
    [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xWrite(realOf(f), b, n, o); },
    [](sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); },
    toldSync,
    [](sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); },
    toldLock,
    toldUnlock,
    [](sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); },
    [](sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); },
    [](sqlite3_file* f, int region, int size, int extend, void volatile** out) {
        return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags); },
    [](sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); },
    [](sqlite3_file* f, int remove) { return realOf(f)->pMethods->xShmUnmap(realOf(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return realOf(f)->pMethods->xFetch(realOf(f), o, n, out); },
    [](sqlite3_file* f, sqlite3_int64 o, void* p) { return realOf(f)->pMethods->xUnfetch(realOf(f), o, p); },
};

int toldOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    ToldFile& t = told(f);
    t.real = reinterpret_cast<sqlite3_file*>(&t + 1);
    t.path = name;
    t.lockKept = false;
    t.unlockTo = -1;
    t.gateFd = -1;
    const bool made = (flags & SQLITE_OPEN_CREATE) != 0;
    t.folderToFlush = made && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL)) != 0;
    const int rc = baseVfs()->xOpen(baseVfs(), name, t.real, flags, outFlags);
    f->pMethods = t.real->pMethods ? &toldMethods : nullptr;
    // Closed with the file, never before: closing a descriptor of the file drops every lock
    // this process holds on it.
    if (rc == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE))
        t.gateFd = ::open(name, O_RDWR | O_CLOEXEC);
    if (rc == SQLITE_OK && made && name)
        files::changed(files::Change::Made, name);
    return rc;
}

int holdingDelete(sqlite3_vfs*, const char* path, int syncDir)
{
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        if (heldJournals.count(path)) {
            // The journal held is on the disk under its new name before the commit goes on.
            return files::rename(path, std::string(path) + ".held") && files::flushFolderOf(path) ? SQLITE_OK
                                                                                              : SQLITE_IOERR_DELETE;
        }
    }
    const int rc = baseVfs()->xDelete(baseVfs(), path, syncDir);
    if (rc == SQLITE_OK) {
        files::changed(files::Change::Removed, path);
        if (syncDir)
            files::changed(files::Change::Flushed, fs::path(path).parent_path().string());
    }
    return rc;
}

// The system's VFS but for the deletion of a held journal, its files seen through ToldFile;
// every database is opened on it.
const char* holdingVfs()
{
    static sqlite3_vfs vfs = [] {
        sqlite3_vfs copy = *baseVfs();
        copy.zName = "jet-holding";
        copy.szOsFile = int(sizeof(ToldFile)) + baseVfs()->szOsFile;
        copy.xOpen = toldOpen;
        copy.xDelete = holdingDelete;
        copy.pNext = nullptr;
        return copy;
    }();
    static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
    return registered ? vfs.zName : nullptr;
}

std::string heldJournal(const std::string& file)
{
    return file + kHeldSuffix;
}

// A journal made, renamed or removed is on the disk only once its folder's entries are: a
// failed flush leaves the decision to the next open, as a kill would.
void flushFolderOf(const std::string& file)
{
    static_cast<void>(files::flushFolderOf(file)); // the next open decides, as after a kill
}

// The other program that holds `file` open ("valmora (PID 123)"); empty when only this one does.
std::string otherHolder(const std::string& file)
{
    const auto found = detail::lockHolder(file, "FLOCK");
    return found ? (found->second.empty() ? std::string("?") : found->second) + " (PID " + std::to_string(found->first) + ")"
                 : std::string();
}

// The files of a commit are named from the record's folder, so that a root moved or copied
// whole with its records finishes as well (a record of an earlier build names them whole).
std::vector<std::string> commitFiles(const std::string& file)
{
    std::vector<std::string> files;
    std::ifstream in(file + kCommitSuffix, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            files.push_back((fs::path(file).parent_path() / line).lexically_normal().string());
    return files;
}

// Finishes the commit over several databases that `file` took part in, when one was cut
// short: undone while the first file's held journal is there, else completed. Others first,
// the first file last, so that a kill meanwhile leaves the same decision to the next open.
void finishCommit(const std::string& file)
{
    // A record whose writing a kill cut short: the record before it, if any, still stands.
    for (const std::string& left : files::reservedWith(file + kCommitSuffix + files::kReplacingSuffix))
        static_cast<void>(files::remove(left)); // else tried again at the next open
    std::error_code ec;
    if (!fs::exists(file + kCommitSuffix, ec))
        return;
    const std::vector<std::string> members = commitFiles(file);
    if (!members.empty()) {
        // The first file's journal still under its own name is a rename to held that a power
        // cut took back: its file is put back by SQLite, so the others are too.
        const bool undo = fs::exists(heldJournal(members.front()), ec) || fs::exists(members.front() + "-journal", ec);
        for (auto it = members.rbegin(); it != members.rend(); ++it) {
            const std::string held = heldJournal(*it);
            if (!fs::exists(held, ec))
                continue;
            // A rename or unlink that fails leaves the held journal for the next open to decide on.
            if (undo)
                static_cast<void>(files::rename(held, *it + "-journal"));
            else
                static_cast<void>(files::remove(held));
            flushFolderOf(*it);
        }
    }
    // A record that stays is decided on again at the next open, the same way.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        static_cast<void>(files::remove(*it + kCommitSuffix));
    static_cast<void>(files::remove(file + kCommitSuffix));
}

// SQLite's super-journal of a commit over attached files, <file>-mj and nine hex digits,
// outlives a kill before its children's journals named it: SQLite removes one only while
// playing back a child that names it. Called with `file` held alone, so no commit of its connection is under
// way; one that a child's journal (or its held copy) still names stays for that playback.
void removeStaleSuperJournals(const std::string& file)
{
    const fs::path path(file);
    const std::string base = path.filename().string() + "-mj";
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e;
        if (name.size() != base.size() + 9 || name.compare(0, base.size(), base) != 0 ||
            !std::all_of(name.begin() + long(base.size()), name.end(), [](unsigned char c) { return std::isxdigit(c); }) ||
            it->symlink_status(e).type() != fs::file_type::regular)
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string children((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool named = !in.good() && !in.eof();
        for (std::size_t from = 0; !named && from < children.size();) {
            std::size_t to = children.find('\0', from);
            if (to == std::string::npos)
                to = children.size();
            const std::string child = children.substr(from, to - from);
            from = to + 1;
            for (const std::string& journal : {child, child + ".held"}) {
                std::ifstream j(journal, std::ios::binary);
                const std::string bytes((std::istreambuf_iterator<char>(j)), std::istreambuf_iterator<char>());
                named = named || (!child.empty() && bytes.find(name) != std::string::npos);
            }
        }
        if (!named)
            static_cast<void>(files::remove(it->path().string())); // else tried again at the next open
    }
}

void finishCutCommit(const std::string& file)
{
    {
        // This program's own commit of the file is under way, not cut.
        const std::lock_guard<std::mutex> lock(heldMutex);
        if (heldJournals.count(file + "-journal"))
            return;
    }
    if (::access((file + kCommitSuffix).c_str(), F_OK) == 0)
        finishCommit(file);
}

// A compaction killed before its rename leaves <file>.replacing-XXXXXX (or, from earlier
// builds, <file>.compact~) beside the database, and the journal of that copy. Called with the
// file locked, so no compaction of it is running: a temporary of that exact name written
// before this open belongs to none.
void removeStaleTemporaries(const std::string& file, fs::file_time_type openedAt)
{
    const fs::path path(file);
    const std::string base = path.filename().string() + files::kReplacingSuffix;
    auto isTemporary = [&](std::string name) {
        if (name == path.filename().string() + ".compact~")
            return true;
        static const std::string journal = "-journal";
        if (name.size() > journal.size() && name.compare(name.size() - journal.size(), journal.size(), journal) == 0)
            name.resize(name.size() - journal.size());
        return name.size() == base.size() + 6 && name.compare(0, base.size(), base) == 0 &&
               std::all_of(name.begin() + long(base.size()), name.end(), [](unsigned char c) { return std::isalnum(c); });
    };
    std::error_code ec;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code e;
        if (isTemporary(it->path().filename().string()) && it->symlink_status(e).type() == fs::file_type::regular &&
            fs::last_write_time(it->path(), e) < openedAt && !e)
            static_cast<void>(files::remove(it->path().string())); // else tried at the next open
    }
}

} // namespace

bool isSqliteFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    return in.gcount() == 16 && std::memcmp(header, "SQLite format 3", 16) == 0;
}

std::string quoteName(const std::string& name)
{
    // Double quotes, not brackets: a bracketed name cannot hold a ']'.
    std::string quoted = "\"";
    for (char c : name)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string quoteFile(const std::string& path)
{
    std::string quoted = "\"";
    for (char c : path)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// ---------------------------------------------------------------- database

struct Database::Attached {
    std::string file;
    std::string alias;
    int fd;
};

Database::Database(std::string path, sqlite3* db, int lockFd) : path_(std::move(path)), db_(db), lockFd_(lockFd)
{
    sqlite3_busy_handler(db_, &detail::waitForLock, db_);
    sqlite3_commit_hook(db_, &Database::refuseOutsideTransaction, this);
    sqlite3_rollback_hook(db_, &Database::noteRollback, this);
    sqlite3_update_hook(db_, &Database::noteRowChange, this);
    sqlite3_set_authorizer(db_, &Database::noteAction, this);
    // Debian builds SQLite to overwrite deleted rows with zeros; the river data holds no
    // secrets, and emptying a reach's tables would cost several times more.
    sqlite3_exec(db_, "PRAGMA secure_delete = OFF", nullptr, nullptr, nullptr);
    // The page cache stays the engine's own 2 MB: with a larger one a bulk copy takes fresh
    // memory for every page it writes, which costs more than writing pages out before the
    // commit (the read of a reach of 1,500 sections took 0.31 s with 64 MB, 0.27 s without).
    //
    // Reading the pages in place, not copied through read(), halves the time of a scan of a
    // long reach; writes still go through the journal as before.
    sqlite3_exec(db_, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
}

Database::~Database()
{
    close();
}

std::shared_ptr<Database> Database::open(const std::string& path, Mode mode)
{
    const fs::file_time_type openedAt = fs::file_time_type::clock::now();
    std::string file = files::resolve(path);
    checkDatabaseFile(file);
    int fd = lockFile(file, mode == Mode::Exclusive);
    if (fd < 0)
        throw inUse(file);
    removeStaleTemporaries(file, openedAt);
    // Only a program alone with the file finishes a commit over several: in another one that
    // holds it open, the commit may still be under way.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        finishCommit(file);
        removeStaleSuperJournals(file);
        if (mode != Mode::Exclusive)
            ::flock(fd, LOCK_SH);
    }
    sqlite3* db = nullptr;
    int flags = (mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, holdingVfs());
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        ::close(fd);
        throw Error(ErrCannotOpen, "ファイル '" + file + "' を開けません。");
    }
    return std::shared_ptr<Database>(new Database(file, db, fd));
}

std::shared_ptr<Database> Database::create(const std::string& path)
{
    std::string file = files::resolve(path);
    if (fs::exists(file))
        throw Error(ErrDatabaseExists, "データベース '" + file + "' は既に存在します。");
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, holdingVfs());
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        throw Error(ErrCannotOpen, "データベース '" + file + "' を作成できません。");
    }
    // A reach's point tables hold hundreds of thousands of rows: with pages four times the
    // default, a copy or an emptying of one walks a quarter of the pages.
    sqlite3_exec(db, "PRAGMA page_size = 16384", nullptr, nullptr, nullptr);
    int fd = lockFile(file, false);
    auto database = std::shared_ptr<Database>(new Database(file, db, fd));
    database->ensureQueryTable();
    return database;
}

void Database::close()
{
    if (!db_)
        return;
    kept_.clear();
    for (auto& a : attached_)
        ::close(a->fd);
    attached_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
    // Closing ends every open transaction (SQLite rolls it back).
    depth_ = 0;
    lost_ = false;
    if (lockFd_ >= 0)
        ::close(lockFd_);
    lockFd_ = -1;
}

std::string Database::attach(const std::string& file)
{
    std::string resolved = files::resolve(file);
    std::error_code ec;
    std::string key = fs::weakly_canonical(resolved, ec).string();
    for (auto& a : attached_)
        if (a->file == key)
            return a->alias;
    if (key == fs::weakly_canonical(path_, ec).string())
        return "main";
    checkDatabaseFile(resolved);
    int fd = lockFile(resolved, false);
    if (fd < 0)
        throw inUse(resolved);
    std::string alias = "jet_in" + std::to_string(attached_.size() + 1);
    try {
        Statement s(db_, "ATTACH DATABASE ? AS " + alias);
        s.bind(std::vector<Value>{Value(resolved)});
        s.step();
    } catch (...) {
        ::close(fd);
        throw;
    }
    attached_.push_back(std::make_unique<Attached>(Attached{key, alias, fd}));
    return alias;
}

// Attached files stay attached until the outermost transaction ends: SQLite cannot detach
// a file that a transaction is writing.
void Database::detachIdle()
{
    if (depth_ > 0 || !sqlite3_get_autocommit(db_))
        return;
    for (auto& a : attached_) {
        sqlite3_exec(db_, ("DETACH DATABASE " + a->alias).c_str(), nullptr, nullptr, nullptr);
        ::close(a->fd);
    }
    attached_.clear();
}

std::string Database::translate(const std::string& sql, bool* alone)
{
    if (alone)
        *alone = true;
    detail::TranslateContext context;
    context.attach = [this, alone](const std::string& file) {
        if (alone)
            *alone = false;
        return attach(file);
    };
    context.columns = [this, alone](const std::string& schema, const std::string& table) {
        if (alone)
            *alone = false;
        std::vector<std::string> names;
        if (table.empty())
            return names;
        // A name without a file is looked up as the statement will find it: a temporary
        // table of the connection first.
        Statement s(db_, "PRAGMA " + (schema == "main" ? std::string() : schema + ".") + "table_info(" + quoteName(table) + ")");
        while (s.step())
            names.push_back(s.column(1).toString());
        return names;
    };
    return detail::translate(sql, context);
}

long Database::run(const std::string& translated, const std::function<void(detail::Statement&)>& bind)
{
    // A changed table layout invalidates the kept column types.
    const std::size_t start = std::min(translated.size(), translated.find_first_not_of(" \t\r\n"));
    for (const char* word : {"ALTER", "DROP", "CREATE"})
        if (strncasecmp(translated.c_str() + start, word, std::strlen(word)) == 0)
            forgetSchema();
    try {
        deleting_.clear();
        Statement s(db_, translated);
        const std::vector<std::string> deletes = deleting_;
        bind(s);
        const long long heardBefore = rowsHeard_;
        const long long changesBefore = sqlite3_total_changes64(db_);
        while (s.step()) {
        }
        affected_ = long(sqlite3_changes(db_));
        noteEmptied(changesBefore, heardBefore, deletes);
    } catch (...) {
        detachIdle();
        throw;
    }
    detachIdle();
    return affected_;
}

const std::vector<std::pair<std::string, bool>>& Database::singleColumns(const std::string& schema, const std::string& table)
{
    // Aliases of attached files change meaning; only main's tables are kept.
    const std::string key = schema == "main" ? table : "";
    if (!key.empty())
        if (auto it = singles_.find(key); it != singles_.end())
            return it->second;
    std::vector<std::pair<std::string, bool>> columns;
    Statement s(db_, "PRAGMA " + schema + ".table_info(" + quoteName(table) + ")");
    while (s.step())
        columns.push_back({s.column(1).toString(), detail::isSingleType(s.column(2).toString().c_str())});
    return singles_[key] = std::move(columns);
}

// Values written into SINGLE columns are stored rounded to float, as they read back.
void Database::roundSingles(const std::string& translated, std::vector<Value>* positional, std::vector<Param>* named)
{
    const bool anyReal = positional ? std::any_of(positional->begin(), positional->end(), [](const Value& v) { return v.isReal(); })
                                    : std::any_of(named->begin(), named->end(), [](const Param& p) { return p.value.isReal(); });
    if (!anyReal)
        return;
    detail::ParameterTargets targets = detail::parameterTargets(translated);
    if (targets.table.empty())
        return;
    const auto& columns = singleColumns(targets.schema, targets.table);
    auto isSingle = [&](const std::string& column, int index) {
        if (index >= 0)
            return index < int(columns.size()) && columns[index].second;
        for (const auto& [name, single] : columns)
            if (name == column)
                return single;
        return false;
    };
    auto round = [](Value& v) {
        if (v.isReal())
            v = Value(v.toSingle());
    };
    if (positional)
        for (std::size_t i = 0; i < targets.positional.size() && i < positional->size(); ++i) {
            if (isSingle(targets.positional[i], targets.positionalIndex[i]))
                round((*positional)[i]);
        }
    if (named)
        for (const auto& [param, column] : targets.named)
            for (auto& p : *named)
                if (strcasecmp(p.name.c_str(), param.c_str()) == 0 && isSingle(column, -1))
                    round(p.value);
}

namespace {

// At most this many action statements are kept prepared per database; text built with its
// values written in would otherwise fill the store.
constexpr std::size_t kKeptActions = 64;

bool startsWith(const std::string& sql, const char* word)
{
    const std::size_t start = std::min(sql.size(), sql.find_first_not_of(" \t\r\n"));
    return strncasecmp(sql.c_str() + start, word, std::strlen(word)) == 0;
}

} // namespace

long Database::runKept(PreparedAction& action, const std::vector<Value>& params)
{
    try {
        const long long heardBefore = rowsHeard_;
        const long long changesBefore = sqlite3_total_changes64(db_);
        affected_ = action.execute(params);
        noteEmptied(changesBefore, heardBefore, action.deletes_);
    } catch (...) {
        // Let go of what the failed run holds, as a finalized statement would.
        action.statement_->reset();
        detachIdle();
        throw;
    }
    detachIdle();
    return affected_;
}

long Database::execute(const std::string& sql, const std::vector<Value>& params)
{
    if (auto kept = kept_.find(sql); kept != kept_.end())
        return runKept(kept->second, params);
    bool alone = false;
    std::string translated = translate(sql, &alone);
    // Only a row action whose translation stands on its text alone can be kept: one that
    // attaches a file or expands a table's columns is translated at each run.
    if (alone && (startsWith(translated, "INSERT") || startsWith(translated, "UPDATE") || startsWith(translated, "DELETE"))) {
        std::optional<PreparedAction> action;
        try {
            action.emplace(prepareTranslated(translated));
        } catch (...) {
            detachIdle();
            throw;
        }
        if (kept_.size() >= kKeptActions)
            kept_.clear();
        return runKept(kept_.emplace(sql, std::move(*action)).first->second, params);
    }
    std::vector<Value> values = params;
    roundSingles(translated, &values, nullptr);
    return run(translated, [&](Statement& s) { s.bind(values); });
}

long Database::executeNamed(const std::string& sql, const std::vector<Param>& params)
{
    std::string translated = translate(sql);
    std::vector<Param> values = params;
    roundSingles(translated, nullptr, &values);
    return run(translated, [&](Statement& s) { s.bind(values); });
}

PreparedAction Database::prepare(const std::string& sql) { return prepareTranslated(translate(sql)); }

PreparedAction Database::prepareTranslated(const std::string& translated)
{
    // Which parameters land in SINGLE columns, found once for every run.
    std::vector<bool> singles;
    const detail::ParameterTargets targets = detail::parameterTargets(translated);
    if (!targets.table.empty()) {
        const auto& columns = singleColumns(targets.schema, targets.table);
        for (std::size_t i = 0; i < targets.positional.size(); ++i) {
            const int index = targets.positionalIndex[i];
            bool single = false;
            if (index >= 0)
                single = index < int(columns.size()) && columns[index].second;
            else
                for (const auto& [name, isSingle] : columns)
                    single = single || (isSingle && name == targets.positional[i]);
            singles.push_back(single);
        }
    }
    deleting_.clear();
    PreparedAction action(db_, std::make_unique<Statement>(db_, translated), std::move(singles));
    action.deletes_ = deleting_;
    return action;
}

PreparedAction::PreparedAction(sqlite3* db, std::unique_ptr<Statement> statement, std::vector<bool> singles)
    : db_(db), statement_(std::move(statement)), singles_(std::move(singles))
{
}
PreparedAction::~PreparedAction() = default;
PreparedAction::PreparedAction(PreparedAction&&) noexcept = default;
PreparedAction& PreparedAction::operator=(PreparedAction&&) noexcept = default;

long PreparedAction::execute(std::vector<Value> params)
{
    for (std::size_t i = 0; i < singles_.size() && i < params.size(); ++i)
        if (singles_[i] && params[i].isReal())
            params[i] = Value(params[i].toSingle());
    statement_->reset();
    statement_->bind(params);
    while (statement_->step()) {
    }
    return long(sqlite3_changes(db_));
}

Error noCurrentRecord(const std::string& detail)
{
    return Error(ErrNoCurrentRecord, msg::errorText(ErrNoCurrentRecord) + detail);
}

Cursor::Cursor(std::unique_ptr<Statement> statement) : statement_(std::move(statement)) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
Cursor& Cursor::operator=(Cursor&&) noexcept = default;

bool Cursor::next()
{
    if (statement_ && statement_->step())
        return true;
    // The engine would start the statement over on another step.
    statement_.reset();
    return false;
}

const Statement& Cursor::row() const
{
    if (!statement_)
        throw noCurrentRecord();
    return *statement_;
}

bool Cursor::isNull(int column) const { return row().columnIsNull(column); }

bool Cursor::isText(int column) const { return row().columnIsText(column); }

Value Cursor::value(int column) const { return row().column(column); }

std::int64_t Cursor::toLong(int column) const { return row().columnLong(column); }

double Cursor::toDouble(int column) const { return row().columnDouble(column); }

std::optional<double> Cursor::toDoubleOrNull(int column) const { return row().columnDoubleOrNull(column); }

std::string_view Cursor::text(int column) const { return row().columnText(column, numberText_); }

Cursor Database::openCursor(const std::string& sql, const std::vector<Value>& params)
{
    auto statement = std::make_unique<Statement>(db_, translate(sql));
    statement->bind(params);
    return Cursor(std::move(statement));
}

Value Database::scalar(const std::string& sql, const std::vector<Value>& params)
{
    Statement s(db_, translate(sql));
    s.bind(params);
    Value v = s.step() ? s.column(0) : Value();
    return v;
}

void Database::ensureQueryTable()
{
    std::string sql = std::string("CREATE TABLE IF NOT EXISTS ") + kQueryTable +
                      " (Name TEXT PRIMARY KEY, SQL TEXT NOT NULL, Parameters TEXT NOT NULL DEFAULT '')";
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string message = err ? err : "";
        sqlite3_free(err);
        throw Error(ErrEngine, message);
    }
}

QueryDef Database::createQueryDef(const std::string& name, const std::string& sql, const std::vector<std::string>& parameters)
{
    if (name.empty())
        return QueryDef(*this, name, sql, parameters);
    ensureQueryTable();
    if (queryDefExists(name))
        throw Error(ErrObjectExists, "オブジェクト '" + name + "' は既に存在します。");
    std::string joinedNames;
    for (const auto& p : parameters)
        joinedNames += (joinedNames.empty() ? "" : ";") + p;
    Statement s(db_, std::string("INSERT INTO ") + kQueryTable + " (Name, SQL, Parameters) VALUES (?, ?, ?)");
    s.bind(std::vector<Value>{name, sql, joinedNames});
    s.step();
    return QueryDef(*this, name, sql, parameters);
}

bool Database::queryDefExists(const std::string& name)
{
    if (!tableExists(kQueryTable))
        return false;
    return !scalar(std::string("SELECT 1 FROM ") + kQueryTable + " WHERE Name = ?", {name}).isNull();
}

QueryDef Database::queryDef(const std::string& name)
{
    if (tableExists(kQueryTable)) {
        Statement s(db_, std::string("SELECT SQL, Parameters FROM ") + kQueryTable + " WHERE Name = ?");
        s.bind(std::vector<Value>{name});
        if (s.step()) {
            std::vector<std::string> parameters;
            std::string list = s.column(1).toString();
            std::size_t start = 0;
            while (start < list.size()) {
                std::size_t end = list.find(';', start);
                if (end == std::string::npos)
                    end = list.size();
                parameters.push_back(list.substr(start, end - start));
                start = end + 1;
            }
            return QueryDef(*this, name, s.column(0).toString(), parameters);
        }
    }
    throw Error(ErrItemNotFound, "クエリ '" + name + "' はこのコレクションにありません。");
}

void Database::deleteQueryDef(const std::string& name)
{
    if (!queryDefExists(name))
        throw Error(ErrItemNotFound, "クエリ '" + name + "' はこのコレクションにありません。");
    Statement s(db_, std::string("DELETE FROM ") + kQueryTable + " WHERE Name = ?");
    s.bind(std::vector<Value>{name});
    s.step();
}

std::vector<std::string> Database::queryDefNames()
{
    std::vector<std::string> names;
    if (!tableExists(kQueryTable))
        return names;
    Statement s(db_, std::string("SELECT Name FROM ") + kQueryTable + " ORDER BY rowid");
    while (s.step())
        names.push_back(s.column(0).toString());
    return names;
}

std::vector<std::string> Database::tableNames()
{
    std::vector<std::string> names;
    Statement s(db_, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                     "AND name <> ? ORDER BY rowid");
    s.bind(std::vector<Value>{kQueryTable});
    while (s.step())
        names.push_back(s.column(0).toString());
    return names;
}

bool Database::tableExists(const std::string& name)
{
    return !scalar("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", {name}).isNull();
}

std::vector<FieldInfo> Database::fields(const std::string& table)
{
    std::vector<FieldInfo> out;
    Statement s(db_, "PRAGMA table_info(" + quoteName(table) + ")");
    while (s.step())
        out.push_back({s.column(1).toString(), s.column(2).toString(), s.column(5).toLong() > 0});
    if (out.empty())
        throw Error(ErrTableNotFound, "入力テーブル '" + table + "' が見つかりません。");
    return out;
}

void Database::forgetSchema()
{
    singles_.clear();
    kept_.clear();
}

void Database::addColumn(const std::string& table, const std::string& column, const std::string& jetType)
{
    execute("ALTER TABLE " + quoteName(table) + " ADD COLUMN " + quoteName(column) + " " + jetType);
}

int Database::refuseOutsideTransaction(void* self)
{
    // Called at every commit: the guard's own commit has a transaction open and never gets here lost.
    auto* db = static_cast<Database*>(self);
    if (db->depth_ > 0 && db->lost_)
        return 1;
    db->noteCommit();
    return 0;
}

void Database::noteRowChange(void* self, int, const char* schema, const char*, long long)
{
    auto* db = static_cast<Database*>(self);
    ++db->rowsHeard_;
    auto& changed = db->changedSchemas_;
    for (auto it = changed.rbegin(); it != changed.rend(); ++it)
        if (it->first == schema)
            return;
    changed.emplace_back(schema, schema);
}

int Database::noteAction(void* self, int action, const char*, const char*, const char* schema, const char*)
{
    if (action == SQLITE_DELETE && schema)
        static_cast<Database*>(self)->deleting_.emplace_back(schema);
    return SQLITE_OK;
}

void Database::noteEmptied(long long changesBefore, long long heardBefore, const std::vector<std::string>& deletes)
{
    // Rows changed that the row hook never heard of: a table emptied whole.
    if (sqlite3_total_changes64(db_) - changesBefore > rowsHeard_ - heardBefore)
        for (const std::string& schema : deletes)
            noteSchemaChanged(schema);
}

void Database::noteSchemaChanged(const std::string& schema)
{
    if (sqlite3_get_autocommit(db_)) {
        tellListener({schema});
        return;
    }
    for (const auto& changed : changedSchemas_)
        if (changed.second == schema)
            return;
    changedSchemas_.emplace_back(nullptr, schema);
}

void Database::tellListener(const std::vector<std::string>& schemas)
{
    if (!committed_ || !*committed_)
        return;
    try {
        std::vector<std::string> written;
        std::error_code ec;
        for (const std::string& schema : schemas) {
            if (schema == "main")
                written.push_back(fs::weakly_canonical(path_, ec).string());
            for (const auto& a : attached_)
                if (a->alias == schema)
                    written.push_back(a->file);
        }
        if (!written.empty())
            (*committed_)(written);
    } catch (...) {
        // A listener's failure is no reason to undo the user's change.
    }
}

void Database::noteCommit()
{
    // A transaction that only read, or took its write lock and wrote nothing, changed no row.
    std::vector<std::string> schemas;
    for (const auto& changed : changedSchemas_)
        schemas.push_back(changed.second);
    changedSchemas_.clear();
    tellListener(schemas);
}

void Database::noteRollback(void* self)
{
    auto* db = static_cast<Database*>(self);
    // The rows rolled back changed nothing that a later commit should report.
    db->changedSchemas_.clear();
    if (db->depth_ > 0 && !db->rollingBack_)
        db->lost_ = true;
}

void Database::beginTrans()
{
    if (depth_ > 0) {
        if (lost_)
            throw Error(ErrEngine, detail::kLostTransaction);
        execute("SAVEPOINT jet_trans" + std::to_string(depth_ + 1));
        ++depth_;
    } else
        beginOutermost({this});
}

void Database::beginOutermost(const std::vector<Database*>& dbs)
{
    takeInTurn(
        dbs.size(), [&](std::size_t i) { return dbs[i]->tryBegin(); },
        [&](std::size_t i) {
            dbs[i]->depth_ = 0; // rolled back by this layer, not lost
            sqlite3_exec(dbs[i]->db_, "ROLLBACK", nullptr, nullptr, nullptr);
        },
        [&](std::size_t i) { return dbs[i]->db_; },
        [&](std::size_t i, int rc) {
            return rc == SQLITE_BUSY ? Error(ErrLocked, detail::lockedText(dbs[i]->db_, dbs[i]->path_))
                                     : detail::engineError(dbs[i]->db_, rc, "BEGIN IMMEDIATE");
        });
}

bool Database::written() const
{
    // The write lock is taken at the start; SQLite opens the journal at the first page changed.
    sqlite3_file* journal = nullptr;
    return sqlite3_txn_state(db_, "main") == SQLITE_TXN_WRITE &&
           sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK && journal &&
           journal->pMethods;
}

int Database::tryBegin()
{
    // The write lock is taken as the transaction begins, before anything is read: SQLite
    // refuses a read transaction's later turn to writing at once, without a wait, whenever
    // another program writes the file. A file opened read-only is never written.
    sqlite3_busy_handler(db_, nullptr, nullptr);
    const int rc = sqlite3_exec(db_, sqlite3_db_readonly(db_, "main") ? "BEGIN" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_busy_handler(db_, &detail::waitForLock, db_);
    if (rc == SQLITE_OK)
        depth_ = 1;
    else if (!sqlite3_get_autocommit(db_))
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

void Database::commitTrans()
{
    if (depth_ == 0)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    if (lost_)
        throw Error(ErrEngine, detail::kLostTransaction);
    execute(depth_ == 1 ? std::string("COMMIT") : "RELEASE jet_trans" + std::to_string(depth_));
    --depth_;
    detachIdle();
}

void Database::rollback()
{
    if (depth_ == 0)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    rollingBack_ = true;
    try {
        if (lost_) {
            // Nothing of the transaction is left to undo.
        } else if (depth_ > 1) {
            const std::string name = "jet_trans" + std::to_string(depth_);
            execute("ROLLBACK TO " + name);
            execute("RELEASE " + name);
        } else if (!sqlite3_get_autocommit(db_)) {
            // The outermost level ends the transaction without a commit, so that the file is
            // left byte for byte as it was.
            execute("ROLLBACK");
        }
    } catch (...) {
        rollingBack_ = false;
        throw;
    }
    rollingBack_ = false;
    if (--depth_ == 0)
        lost_ = false;
    detachIdle();
}

// ---------------------------------------------------------------- workspace

std::shared_ptr<Database> Workspace::openDatabase(const std::string& path, Database::Mode mode)
{
    auto db = Database::open(path, mode);
    db->committed_ = committed_;
    databases_.push_back(db);
    return db;
}

void Workspace::onCommit(std::function<void(const std::vector<std::string>& files)> listener)
{
    *committed_ = std::move(listener);
}

void Workspace::beginTrans()
{
    std::vector<std::shared_ptr<Database>> open;
    for (auto& weak : databases_)
        if (auto db = weak.lock(); db && db->isOpen())
            open.push_back(db);
    // Every program takes the files' write locks in one order.
    std::sort(open.begin(), open.end(), [](const auto& a, const auto& b) { return a->path() < b->path(); });
    std::vector<Database*> begun;
    for (const auto& db : open)
        if (db->transactionDepth() == 0)
            begun.push_back(db.get());
    Database::beginOutermost(begun);
    try {
        for (const auto& db : open)
            if (std::find(begun.begin(), begun.end(), db.get()) == begun.end()) {
                db->beginTrans();
                begun.push_back(db.get());
            }
    } catch (...) {
        for (Database* db : begun)
            try {
                db->rollback();
            } catch (...) {
            }
        throw;
    }
    ++depth_;
}

void Workspace::commitTrans()
{
    if (depth_ == 0)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    std::vector<std::shared_ptr<Database>> writing;
    for (auto& weak : databases_)
        if (auto db = weak.lock(); db && db->isOpen() && db->transactionDepth() > 0) {
            if (depth_ == 1 && db->written())
                writing.push_back(db);
            else
                db->commitTrans();
        }
    // Locked in the order the transaction began in.
    std::sort(writing.begin(), writing.end(), [](const auto& a, const auto& b) { return a->path() < b->path(); });
    if (writing.size() == 1)
        writing.front()->commitTrans();
    else if (writing.size() > 1)
        commitTogether(writing);
    --depth_;
}

void Workspace::commitTogether(const std::vector<std::shared_ptr<Database>>& dbs)
{
    // The names SQLite gives its journals: the files' full paths as it resolved them.
    std::vector<std::string> paths;
    for (const auto& db : dbs)
        paths.push_back(sqlite3_db_filename(db->handle(), "main"));
    const auto removeRecords = [&] {
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            static_cast<void>(files::remove(*it + kCommitSuffix)); // the next open finds it done
    };
    // Every file is locked for writing before the first commits, and stays so until the last
    // has and the records are gone: a program reading meanwhile waits, and one that reads after
    // a kill finishes the commit first. A reader still at a file is waited out holding no other
    // file's lock: it may be waiting for one of them.
    std::vector<sqlite3_file*> kept;
    const auto release = [&] {
        for (sqlite3_file* f : kept) {
            ToldFile& t = told(f);
            t.lockKept = false;
            if (t.unlockTo >= 0)
                realOf(f)->pMethods->xUnlock(realOf(f), t.unlockTo);
        }
        kept.clear();
    };
    struct Released {
        const std::function<void()> release;
        ~Released() { release(); }
    } released{release};
    std::vector<sqlite3_file*> locked;
    const auto notLocked = [&](std::size_t i) { return Error(ErrEngine, "ファイル '" + dbs[i]->path() + "' をロックできません。"); };
    for (std::size_t i = 0; i < dbs.size(); ++i) {
        sqlite3_file* f = nullptr;
        if (sqlite3_file_control(dbs[i]->handle(), "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
            throw notLocked(i);
        locked.push_back(f);
    }
    takeInTurn(
        locked.size(), [&](std::size_t i) { return takeExclusive(locked[i]); },
        [&](std::size_t i) { static_cast<void>(giveBackExclusive(locked[i])); }, // else kept, as SQLite would
        [&](std::size_t i) { return dbs[i]->handle(); },
        [&](std::size_t i, int rc) {
            return rc == SQLITE_BUSY ? Error(ErrLocked, detail::lockedText(dbs[i]->handle(), dbs[i]->path())) : notLocked(i);
        });
    for (sqlite3_file* f : locked) {
        told(f).lockKept = true;
        told(f).unlockTo = -1;
        kept.push_back(f);
    }
    for (const std::string& path : paths) {
        const files::Replaced recorded = files::replaceFile(path + kCommitSuffix, [&](std::ostream& out) {
            for (const std::string& p : paths)
                out << fs::path(p).lexically_relative(fs::path(path).parent_path()).string() << '\n';
        });
        if (recorded != files::Replaced::Done) {
            const std::string why = files::notWrittenText(path + kCommitSuffix, errno);
            removeRecords();
            throw Error(ErrEngine, why);
        }
    }
    // The journals are held only while the files commit: a rollback from a held journal
    // deletes it as any other.
    std::exception_ptr failed;
    std::size_t committed = 0;
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        for (const std::string& path : paths)
            heldJournals.insert(path + "-journal");
    }
    try {
        for (; committed < dbs.size(); ++committed) {
            dbs[committed]->commitTrans();
            if (afterEachCommit)
                afterEachCommit(paths[committed]);
        }
    } catch (...) {
        failed = std::current_exception();
    }
    {
        const std::lock_guard<std::mutex> lock(heldMutex);
        for (const std::string& path : paths)
            heldJournals.erase(path + "-journal");
    }
    // Every held journal is on the disk under its held name before the one moment the change
    // takes effect in every file, and that moment is on the disk before the commit is done.
    if (!failed)
        for (const std::string& path : paths)
            if (!files::flushFolderOf(path)) {
                failed = std::make_exception_ptr(Error(ErrEngine, files::notWrittenText(path, errno)));
                break;
            }
    if (!failed && !files::remove(heldJournal(paths.front())))
        failed = std::make_exception_ptr(Error(ErrEngine, files::notWrittenText(heldJournal(paths.front()), errno)));
    if (failed) {
        // The files committed so far are put back from their held journals at their next
        // read; the rest stay open for the guard to roll back. A journal counts as one to put
        // back only once no lock of this program is kept on its file.
        finishCommit(paths.front());
        release();
        for (std::size_t j = 0; j < committed; ++j)
            try {
                static_cast<void>(dbs[j]->scalar("SELECT COUNT(*) FROM sqlite_master")); // a read puts the file back now
            } catch (...) {
            }
        std::rethrow_exception(failed);
    }
    flushFolderOf(paths.front());
    finishCommit(paths.front());
}

void setLockWaitLimit(std::chrono::milliseconds limit)
{
    detail::lockWaitLimitMs = limit.count();
}

void Workspace::rollback()
{
    if (depth_ == 0)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    for (auto& weak : databases_)
        if (auto db = weak.lock(); db && db->isOpen() && db->transactionDepth() > 0)
            db->rollback();
    --depth_;
}

// ---------------------------------------------------------------- transaction guard

Transaction::Transaction(Database& db) : db_(&db)
{
    db.beginTrans();
    open_ = true;
}

Transaction::Transaction(Workspace& ws) : ws_(&ws)
{
    ws.beginTrans();
    open_ = true;
}

Transaction::~Transaction()
{
    if (!open_)
        return;
    // A destructor may run while an exception unwinds: a failing rollback is not thrown on.
    try {
        rollback();
    } catch (...) {
    }
}

void Transaction::commit()
{
    if (!open_)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    if (db_)
        db_->commitTrans();
    else
        ws_->commitTrans();
    open_ = false;
}

void Transaction::rollback()
{
    if (!open_)
        throw Error(ErrNoTransaction, "トランザクションが開始されていません。");
    open_ = false;
    if (db_)
        db_->rollback();
    else
        ws_->rollback();
}

// ---------------------------------------------------------------- schema helper

namespace {

std::string columnList(const std::vector<ColumnDef>& columns)
{
    std::string list;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        list += (i ? ", " : "") + quoteName(columns[i].name) + " " + columns[i].type;
        // Jet compared, sorted and keyed text without regard to case.
        if (columns[i].type.find("TEXT") != std::string::npos)
            list += " COLLATE NOCASE";
    }
    return list;
}

} // namespace

void createTemporaryTable(Database& db, const std::string& table, const std::vector<ColumnDef>& columns)
{
    db.execute("DROP TABLE IF EXISTS temp." + quoteName(table));
    db.execute("CREATE TEMP TABLE " + quoteName(table) + " (" + columnList(columns) + ")");
}

void createTable(Database& db, const std::string& table, const std::vector<ColumnDef>& columns,
                 const std::vector<std::string>& primaryKey, const std::string& constraint)
{
    std::string sql = "CREATE TABLE " + quoteName(table) + " (" + columnList(columns);
    if (!primaryKey.empty()) {
        sql += ", CONSTRAINT " + constraint + " PRIMARY KEY (";
        for (std::size_t i = 0; i < primaryKey.size(); ++i)
            sql += (i ? ", " : "") + quoteName(primaryKey[i]);
        sql += ")";
    }
    sql += ")";
    db.execute(sql);
}

// ---------------------------------------------------------------- compaction

namespace {

// The free pages of the database, read in a transaction left open: while it lasts no
// writer commits.
std::int64_t freePagesHeld(sqlite3* db)
{
    Statement begin(db, "BEGIN");
    begin.step();
    Statement freePages(db, "PRAGMA freelist_count");
    return freePages.step() ? freePages.columnLong(0) : -1;
}

// A compacted copy of `source` written beside `target` and renamed over it once whole;
// `lockFd`, the lock held on `source`, is released either way. Without free pages the file is
// as small as a rebuild would make it: compacted in place it stays as it is, and a copy takes
// its bytes as they stand (rebuilding every table and index of a long reach takes ten times
// as long). Otherwise VACUUM INTO rebuilds it.
void compactInto(const std::string& source, const std::string& target, int lockFd)
{
    sqlite3* db = nullptr;
    std::string temp;
    auto cleanUp = [&] {
        sqlite3_close(db);
        if (!temp.empty())
            static_cast<void>(files::remove(temp)); // the next open removes what stays
        ::close(lockFd);
    };
    try {
        if (sqlite3_open_v2(source.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            throw Error(ErrCannotOpen, "ファイル '" + source + "' を開けません。");
        // The copy takes the source's sync setting; it is flushed once before its rename,
        // so syncing it here as well only waits twice. The source is read in place.
        sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA mmap_size = 1073741824", nullptr, nullptr, nullptr);
        const bool compactAlready = freePagesHeld(db) == 0;
        if (compactAlready && source == target) {
            cleanUp();
            return;
        }
        // Beside the target, under the name its next open removes when a kill leaves it; on
        // the same file system, so the finished copy is renamed into place, not copied back.
        temp = files::reservePrivate(target + files::kReplacingSuffix);
        if (temp.empty())
            throw Error(ErrCannotOpen, "一時ファイルを作成できません。");
        if (compactAlready) {
            if (files::writeWhole(temp, [&](std::ostream& out) { files::copyInto(out, source); }) != files::Replaced::Done)
                throw Error(ErrEngine, files::notWrittenText(target, errno));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            try {
                Statement s(db, "VACUUM INTO ?");
                s.bind(std::vector<Value>{Value(temp)});
                s.step();
            } catch (...) {
                // The copy is what could not be written: the box names the file it stands for.
                const int rc = sqlite3_extended_errcode(db);
                const int err = sqlite3_system_errno(db);
                if ((rc & 0xff) == SQLITE_FULL)
                    throw Error(ErrEngine, files::notWrittenText(target, ENOSPC));
                if ((rc & 0xff) == SQLITE_IOERR)
                    throw Error(ErrEngine, files::notWrittenText(target, err ? err : EIO));
                throw;
            }
        }
        sqlite3_close(db);
        db = nullptr;
        if (files::putInPlace(temp, target) != files::Replaced::Done)
            throw Error(ErrCannotOpen, "ファイル '" + target + "' を置き換えられません。" + files::causeText(target, errno));
    } catch (const Error&) {
        cleanUp();
        throw;
    } catch (const std::exception& e) {
        cleanUp();
        throw Error(ErrEngine, e.what());
    }
    ::close(lockFd);
}

} // namespace

void compact(const std::string& path)
{
    std::string file = files::resolve(path);
    checkDatabaseFile(file);
    int fd = lockFile(file, true);
    if (fd < 0)
        throw inUse(file);
    compactInto(file, file, fd);
}

void compactCopy(const std::string& from, const std::string& to)
{
    std::string source = files::resolve(from);
    checkDatabaseFile(source);
    // Read as any reader does: only a compaction of the source holds it alone.
    int fd = lockFile(source, false);
    if (fd < 0)
        throw inUse(source);
    compactInto(source, files::resolve(to), fd);
}

void removeLeftovers(const std::string& file)
{
    removeStaleTemporaries(files::resolve(file), fs::file_time_type::clock::now());
}

} // namespace jet
