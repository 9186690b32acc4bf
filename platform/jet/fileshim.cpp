// The file shim: every file SQLite opens is seen through it.
#include "platform/jet/internal/fileshim.h"

#include "platform/files/files.h"
#include "platform/files/lockkeeping.h"
#include "platform/files/replace.h"
#include "platform/jet/internal/jet_internal.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace jet::detail {

namespace {

// The commit under way on this thread (a connection is used by one thread at a time).
struct CommitUnderWay {
    bool begun = false;
    std::string superJournal; // the one it made, when it writes several files
    bool superRemoved = false;
    std::string journalOf; // the database whose journal went first
    int error = 0;         // the first refusal of the disk after the commit point
    // The first write, flush or removal of the commit that the disk refused before its commit
    // point. SQLite then rolls the commit back, and the journals its rollback removes mark no
    // commit: a removal is the commit point only with every call before it done.
    int failed = 0;
    std::string failedFile;
    bool pointPassed() const { return superJournal.empty() ? !journalOf.empty() : superRemoved; }
};
thread_local CommitUnderWay underWay;

void superJournalMade(const char* path)
{
    if (underWay.begun)
        underWay.superJournal = path;
}

void removed(const std::string& path)
{
    if (!underWay.begun || underWay.failed)
        return;
    static const std::string journal = "-journal";
    if (path == underWay.superJournal)
        underWay.superRemoved = true;
    else if (underWay.journalOf.empty() && path.size() > journal.size() && path.ends_with(journal))
        underWay.journalOf = path.substr(0, path.size() - journal.size());
}

// A call of the commit that the disk refused with `error` (an errno).
void refused(const char* path, int error)
{
    if (!underWay.begun)
        return;
    error = error ? error : EIO;
    if (underWay.pointPassed()) {
        if (underWay.error == 0)
            underWay.error = error;
    } else if (underWay.failed == 0) {
        underWay.failed = error;
        underWay.failedFile = path ? path : "";
    }
}

// A write, truncation or flush of a commit (`call`, SQLite's own) is asked of the file layer
// first, so that a test can fail each one; the changes are the databases' own, not a file
// changed inside a transaction. A refusal is noted with its cause, a full disk told to SQLite as
// such (`ioError` otherwise).
template <class Call>
int duringCommit(sqlite3_file* f, files::Change what, int ioError, Call call)
{
    const char* path = told(f).path;
    if (underWay.begun && path) {
        const files::DatabasesOwnWork own;
        if (!files::mayChange(what, path)) {
            const int error = errno;
            refused(path, error);
            return error == ENOSPC ? SQLITE_FULL : ioError;
        }
    }
    const int rc = call();
    if (rc != SQLITE_OK)
        refused(path, rc == SQLITE_FULL ? ENOSPC : errno);
    return rc;
}

sqlite3_vfs* baseVfs()
{
    static sqlite3_vfs* base = sqlite3_vfs_find(nullptr);
    return base;
}

int toldWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return duringCommit(f, files::Change::Written, SQLITE_IOERR_WRITE,
                        [&] { return realOf(f)->pMethods->xWrite(realOf(f), b, n, o); });
}

int toldTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    return duringCommit(f, files::Change::Written, SQLITE_IOERR_TRUNCATE,
                        [&] { return realOf(f)->pMethods->xTruncate(realOf(f), size); });
}

int toldSync(sqlite3_file* f, int flags)
{
    if (told(f).path && files::inTreeBeingMade(told(f).path))
        return SQLITE_OK; // its tree goes to the disk in one pass
    const int rc = duringCommit(f, files::Change::Flushed, SQLITE_IOERR_FSYNC,
                                [&] { return realOf(f)->pMethods->xSync(realOf(f), flags); });
    ToldFile& t = told(f);
    if (rc == SQLITE_OK && t.path) {
        files::changed(files::Change::Flushed, t.path);
        if (t.folderToFlush)
            files::changed(files::Change::Flushed, fs::path(t.path).parent_path().string());
        t.folderToFlush = false;
    }
    return rc;
}

} // namespace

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

namespace {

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
            files::closeKeepingLocks(told(f).gateFd);
        return rc;
    },
    [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return realOf(f)->pMethods->xRead(realOf(f), b, n, o); },
    toldWrite,
    toldTruncate,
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
    if (name && (flags & SQLITE_OPEN_SUPER_JOURNAL))
        superJournalMade(name);
    t.folderToFlush = made && (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_SUPER_JOURNAL | SQLITE_OPEN_WAL)) != 0;
    const int rc = baseVfs()->xOpen(baseVfs(), name, t.real, flags, outFlags);
    f->pMethods = t.real->pMethods ? &toldMethods : nullptr;
    // Kept for its locks, and given back with the file, never before: closing a descriptor of the file drops
    // every lock this process holds on it.
    if (rc == SQLITE_OK && name && (flags & SQLITE_OPEN_MAIN_DB) && (flags & SQLITE_OPEN_READWRITE))
        t.gateFd = files::openKeepingLocks(name, true);
    if (rc == SQLITE_OK && made && name)
        files::changed(files::Change::Made, name);
    return rc;
}

int holdingDelete(sqlite3_vfs*, const char* path, int syncDir)
{
    const files::DatabasesOwnWork own;
    if (journalHeld(path)) {
        // The journal held is on the disk under its new name before the commit goes on.
        return files::rename(path, std::string(path) + ".held") && files::flushNameOf(path) ? SQLITE_OK
                                                                                          : SQLITE_IOERR_DELETE;
    }
    if (!files::mayChange(files::Change::Removed, path)) {
        refused(path, errno);
        return SQLITE_IOERR_DELETE;
    }
    // A journal's removal is on the disk before the commit returns, for an attached file too:
    // SQLite asks for it of the main file alone (synchronous = EXTRA, which a transaction cannot
    // set on a file it attaches). The folder is flushed here rather than by SQLite, so that a
    // test can fail the flush too.
    static const std::string journal = "-journal";
    if (const std::string name = path; name.size() > journal.size() && name.ends_with(journal))
        syncDir = 1;
    const int rc = baseVfs()->xDelete(baseVfs(), path, 0);
    if (rc != SQLITE_OK) {
        refused(path, errno);
        return rc;
    }
    files::changed(files::Change::Removed, path);
    removed(path);
    // What lies in a tree being made goes to the disk with the tree, in one pass.
    if (syncDir && !files::inTreeBeingMade(path) && !files::flushNameOf(path)) {
        refused(fs::path(path).parent_path().c_str(), errno);
        return SQLITE_IOERR_DIR_FSYNC;
    }
    return SQLITE_OK;
}

} // namespace

void commitBegins()
{
    underWay = CommitUnderWay{};
    underWay.begun = true;
}

bool commitUnderWay()
{
    return underWay.begun;
}

CommitPoint commitEnded()
{
    CommitPoint point;
    // A commit over several files takes effect as its super-journal goes; the journals of its
    // files go after it, or, rolled back before it, as each file is put back.
    point.passed = underWay.pointPassed();
    if (point.passed) {
        const std::string& named = underWay.superJournal.empty() ? underWay.journalOf : underWay.superJournal;
        point.file = underWay.superJournal.empty() ? named : named.substr(0, named.rfind("-mj"));
        point.error = underWay.error;
    } else if (underWay.failed) {
        point.failed = underWay.failed;
        point.failedFile = underWay.failedFile;
    }
    underWay = CommitUnderWay{};
    return point;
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

} // namespace jet::detail
