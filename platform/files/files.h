#pragma once
// Names below the data root are found without regard to case: Windows-era batch files,
// control files and settings spell one file several ways (SELMAR.INP, selmar.inp).
// Every open, existence test, delete and rename goes through resolve().
#include <functional>
#include <string>

namespace files {

class BatchedFlushes;

// What the file layer changes on the disk, and its flushes, told to the one observer a test
// installs: the crash-state tests rebuild from it what a power cut could leave. A change
// made outside this layer is seen at the next one it tells of.
enum class Change { Made, Written, Flushed, Renamed, Removed };
struct ChangeEvent {
    Change what;
    std::string path;
    std::string to; // the new name of a rename
};
// `before` may fail the change with an errno of its own (a fault to test), 0 lets it be made;
// `after` is told once it is made. Empty functions observe nothing.
struct ChangeObserver {
    std::function<int(const ChangeEvent&)> before;
    std::function<void(const ChangeEvent&)> after;
};
void observeChanges(ChangeObserver observer);
// For a layer below this one (the databases' files): tells the observer of a change made.
void changed(Change what, const std::string& path, const std::string& to = {});
// Asks the observer whether a change may be made; false with errno set when a test fails it.
[[nodiscard]] bool mayChange(Change what, const std::string& path, const std::string& to = {});
// A database transaction open on this thread (`open` names its file, empty for none, and is
// asked before every change but a flush): a file changed meanwhile would keep its change when
// the transaction is undone, so the change is refused with errno EDEADLK, but for the changes
// the databases' layer makes for its own commits, inside DatabasesOwnWork.
void watchTransactions(std::function<std::string()> open);
class DatabasesOwnWork {
public:
    DatabasesOwnWork();
    ~DatabasesOwnWork();
    DatabasesOwnWork(const DatabasesOwnWork&) = delete;
    DatabasesOwnWork& operator=(const DatabasesOwnWork&) = delete;
};
// The flushes to the disk made so far by this process, the databases' own included: each
// is a wait on the disk, so a benchmark shows their count beside its times.
unsigned long flushesMade();

// ASCII letters only: Japanese names have no case, and folding them would need a locale.
bool sameIgnoringCase(const std::string& a, const std::string& b);

// The existing path whose components match `path` without regard to case; components
// that match nothing keep the spelling given, so a new file gets the name its writer chose.
std::string resolve(const std::string& path);

bool exists(const std::string& path);
// The whole content of a file, found without regard to case; false with errno set when it
// cannot be opened or read. Never throws: a file of /proc vanishes when its process ends.
[[nodiscard]] bool readWhole(const std::string& path, std::string& bytes);
bool isDirectory(const std::string& path);
// Deletes a file, or a folder when it is empty; a link is removed, not followed. True when
// nothing stays under the name; false with errno set when something does.
[[nodiscard]] bool remove(const std::string& path);
// Renames (replacing the target); false on failure.
[[nodiscard]] bool rename(const std::string& from, const std::string& to);
// Creates the folder and its parents; true when it exists afterwards, else false with errno
// telling why the first folder could not be made.
[[nodiscard]] bool makeDirectories(const std::string& path);
// The same, the name of each folder made left to an action's `batch` to take to the disk.
[[nodiscard]] bool makeDirectories(const std::string& path, BatchedFlushes& batch);
// What a removal of a folder tree left: the entry that could not be removed, and why. It stops
// there, so what stays is whole enough for another try.
struct Removal {
    std::string stayed; // empty when everything is gone
    int error = 0;      // an errno
    explicit operator bool() const { return stayed.empty(); }
};
// Removes a file or a folder with everything in it (a link is removed, not followed); errno
// is set too when something stays.
[[nodiscard]] Removal removeAll(const std::string& path);
// The same, every folder it removed from left to an action's `batch` to flush (those gone
// with the tree have nothing left to flush), so that what went stays gone, also when
// something stayed.
[[nodiscard]] Removal removeAll(const std::string& path, BatchedFlushes& batch);

} // namespace files
