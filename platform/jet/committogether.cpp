// The commit over several databases of a workspace, and its finishing after a kill.
#include "platform/jet/jet.h"
#include "platform/jet/cutcommit.h"

#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "platform/files/lockkeeping.h"
#include "platform/files/replace.h"
#include "platform/jet/internal/fileshim.h"
#include "platform/jet/internal/jet_internal.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace jet {
namespace detail {

// A commit over several databases of a workspace. SQLite commits each file alone, so the
// workspace holds each file's rollback journal at its commit (renamed to <file>-journal.held
// instead of deleted) until every file has committed; dropping the first file's held journal
// is the one moment the change takes effect. A record <file>.commit beside each file names the
// files of the commit, so that whichever is opened or read first after a kill finishes it, in
// any program: with the first file's held journal still there, every held journal becomes a
// hot journal again and SQLite puts its file back at the next read; without it, the held
// journals are dropped. Every file stays locked from before the first commits until the
// records are gone, so no program reads the files meanwhile. These marks are records the next
// start finishes (shared/store/nextstart.h lists every kind): finished here, as any program
// opens or reads one of the files, or asks for them (finishCommitCutShort).
const char* const kCommitSuffix = ".commit";
const char* const kHeldSuffix = "-journal.held";

namespace {

std::mutex heldMutex;
std::set<std::string> heldJournals; // journals whose deletion is held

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

std::string heldJournal(const std::string& file)
{
    return file + kHeldSuffix;
}

// A journal made, renamed or removed is on the disk only once its folder's entries are: a
// failed flush leaves the decision to the next open, as a kill would.
void flushJournalName(const std::string& file)
{
    discard(files::flushNameOf(file), DiscardReason::FinishedLater);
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

} // namespace

// Finishes the commit over several databases that `file` took part in, when one was cut
// short: undone while the first file's held journal is there, else completed. Others first,
// the first file last, so that a kill meanwhile leaves the same decision to the next open.
void finishCommit(const std::string& file)
{
    const files::DatabasesOwnWork own;
    // A record whose writing a kill cut short: the record before it, if any, still stands.
    for (const std::string& left : files::reservedWith(file + kCommitSuffix + files::kReplacingSuffix))
        discard(files::remove(left), DiscardReason::FinishedLater);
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
                discard(files::rename(held, *it + "-journal"), DiscardReason::FinishedLater);
            else
                discard(files::remove(held), DiscardReason::FinishedLater);
            flushJournalName(*it);
        }
    }
    // A record that stays is decided on again at the next open, the same way.
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        discard(files::remove(*it + kCommitSuffix), DiscardReason::FinishedLater);
    discard(files::remove(file + kCommitSuffix), DiscardReason::FinishedLater);
}

bool journalHeld(const std::string& journal)
{
    const std::lock_guard<std::mutex> lock(heldMutex);
    return heldJournals.count(journal) > 0;
}

void finishCutCommit(const std::string& file)
{
    const files::DatabasesOwnWork own;
    // This program's own commit of the file is under way, not cut.
    if (journalHeld(file + "-journal"))
        return;
    if (::access((file + kCommitSuffix).c_str(), F_OK) == 0)
        finishCommit(file);
}

} // namespace detail

using namespace detail;

void finishCommitCutShort(const std::string& path)
{
    const std::string file = files::resolve(path);
    if (::access((file + kCommitSuffix).c_str(), F_OK) != 0)
        return;
    const int fd = files::openKeepingLocks(file, false);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        finishCommit(file);
    files::closeKeepingLocks(fd);
}

StoredCommit Workspace::commitTogether(const std::vector<std::shared_ptr<Database>>& dbs)
{
    const files::DatabasesOwnWork own;
    // The names SQLite gives its journals: the files' full paths as it resolved them.
    std::vector<std::string> paths;
    for (const auto& db : dbs)
        paths.push_back(sqlite3_db_filename(db->handle(), "main"));
    const auto removeRecords = [&] {
        for (auto it = paths.rbegin(); it != paths.rend(); ++it)
            discard(files::remove(*it + kCommitSuffix), DiscardReason::FinishedLater);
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
        [&](std::size_t i) { discard(giveBackExclusive(locked[i]), DiscardReason::DegradesSafely); }, // else kept, as SQLite would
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
            // Its journal held, no file's commit takes effect by itself: the removal of the
            // first held journal below does.
            discard(dbs[committed]->commitTrans(), DiscardReason::NextStepReports);
            if (afterEachCommit_)
                afterEachCommit_(paths[committed]);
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
            if (!files::flushNameOf(path)) {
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
                discard(dbs[j]->scalar("SELECT COUNT(*) FROM sqlite_master"), DiscardReason::NextStepReports);
            } catch (...) {
            }
        std::rethrow_exception(failed);
    }
    // Past the commit point: a flush that fails now does not undo the commit.
    const bool durable = files::flushNameOf(paths.front());
    const int error = errno;
    finishCommit(paths.front());
    return durable ? StoredCommit::committed() : NotDurable(paths.front(), error).outcome();
}

} // namespace jet
