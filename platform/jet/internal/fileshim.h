#pragma once
// The file shim's view of a file, shared with the commit over several files that keeps its
// locks; not part of the layer's interface.
#include <sqlite3.h>

#include <string>
#include <sys/types.h>

namespace jet::detail {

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

inline ToldFile& told(sqlite3_file* f)
{
    return *reinterpret_cast<ToldFile*>(f);
}

inline sqlite3_file* realOf(sqlite3_file* f)
{
    return told(f).real;
}

// Takes (F_RDLCK, F_WRLCK) or gives back (F_UNLCK) the gate byte without waiting; false when
// another program holds it.
bool gate(int fd, short type);

// The system's VFS but for the deletion of a held journal, its files seen through ToldFile;
// every database is opened on it.
const char* holdingVfs();

// Whether a commit made on this thread passed its commit point: the removal of its journal, or
// of its super-journal when it wrote several files of one connection, with every write, flush
// and removal of the commit before it done (the removals of a rollback's journals come without
// it, or after a call the disk refused). Begun by the connection's commit hook; ended by the
// statement that ran the commit, which tells a commit kept from one rolled back by it, not by
// the error code, should the statement fail.
struct CommitPoint {
    bool passed = false;
    std::string file; // the database whose journal went, once passed
    int error = 0;    // the errno of the first removal or flush the disk refused after the point
    // Not passed: the errno of the first call the disk refused before the point (0: none), and
    // the file it was made on.
    int failed = 0;
    std::string failedFile;
};
void commitBegins();
// Whether a commit began on this thread since the last commitEnded (cheap: a statement asks it
// after every step).
bool commitUnderWay();
CommitPoint commitEnded();

} // namespace jet::detail
