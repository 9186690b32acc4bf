#pragma once
// Replacing a file whole or not at all: the new bytes go to a temporary file of a unique
// name beside the target, are flushed to the disk, take the old file's permission bits and
// are renamed over it. A reader sees the old file or the new one, never half of one.
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <vector>

namespace files {

// The temporary beside the target is named <target>.replacing-XXXXXX: a name no user file
// takes, so that what a killed write left behind can be told apart and removed.
inline constexpr const char* kReplacingSuffix = ".replacing-";
// True for a file name of that form (<target>.replacing-XXXXXX): bytes of no one's until
// renamed, never data to keep or pass on.
bool isReplacing(const std::string& name);

// Makes an empty private file (mode 0600) named <prefix>XXXXXX, unique, and returns its
// name; empty when it cannot be made.
std::string reservePrivate(const std::string& prefix);

// The paths of what reservePrivate(prefix) may have made: the entries beside `prefix` named
// <prefix> and six more characters, of the given kind (regular files unless `folders`).
std::vector<std::string> reservedWith(const std::string& prefix, bool folders = false);

// A tree being laid out (a data root) is made as <name>.making-XXXXXX and renamed to its name
// once whole: nothing relies on what is inside before, so the flushes that the file layer and
// the databases would make of files and folders inside it are left out, and its maker takes
// the tree to the disk in one pass (flushTree) before the rename. A power cut meanwhile
// leaves a tree that is thrown away.
inline constexpr const char* kMakingSuffix = ".making-";
// True for a path that lies in such a tree (or names one). flushTree and flushFolder of the
// tree's own folder are its maker's, which take it to the disk.
bool inTreeBeingMade(const std::string& path);
// Makes the folder of a tree to be placed at `target`: <target>.making-XXXXXX, unique and
// empty, with the permission bits of a new folder; its name, or empty with errno set.
std::string makeTreeFolder(const std::string& target);
// Puts the finished tree `making` in its place at `target`, where nothing is: the tree taken
// to the disk in one pass, renamed, and its new name taken to the disk. False with errno set;
// the tree then stays for its maker to remove. EEXIST when anything is at `target`, also what
// another maker placed there a moment before: the name is taken by one tree alone.
[[nodiscard]] bool placeTree(const std::string& making, const std::string& target);
// At a start: removes the trees being made in `folder` that a kill or a power cut left.
void sweepTreesBeingMade(const std::string& folder);

class BatchedFlushes;

// What a flush could not take to the disk, and why (an errno); false when everything went.
struct NotFlushed {
    std::string entry;
    int error = 0;
    explicit operator bool() const { return !entry.empty(); }
};

enum class Replaced {
    Done,
    NotCreated, // the temporary file could not be made (missing folder, no permission)
    NotWritten, // writing or flushing failed (disk full, I/O error)
    NotRenamed, // the rename over the target failed
};

// Writes the file at `path` (resolved without regard to case) through `writer`. On any
// failure the old file stays as it was, no temporary file is left and errno tells why (for
// notWrittenText); an exception from the writer is passed on after that clean-up. The write
// is checked as writeWhole checks it. Every file the programs replace or place whole goes
// through here, copyFile or putInPlace. Its flushes are done before it returns, or, handed an
// action's `batch`, left to that batch.
[[nodiscard]] Replaced replaceFile(const std::string& path, const std::function<void(std::ostream&)>& writer);
[[nodiscard]] Replaced replaceFile(const std::string& path, const std::function<void(std::ostream&)>& writer,
                                   BatchedFlushes& batch);

// Writes the file at `path` in place through `writer`, for a file no one else reads (a
// private copy). Done only when every byte reached the file: the stream stayed good through
// the flush and the close, and the file holds as many bytes as were put into it (a full
// disk may take part of a write without an error). A writer that meets a fault of its own
// sets badbit on the stream. NotCreated when the file cannot be opened. On failure errno
// tells why.
[[nodiscard]] Replaced writeWhole(const std::string& path, const std::function<void(std::ostream&)>& writer);

// The one copy of a file's bytes for every program: writes the bytes of `from` (resolved
// without regard to case) into `out`, setting badbit on `out` when `from` cannot be read to
// its end, so that replaceFile reports it.
void copyInto(std::ostream& out, const std::string& from);
// Whose permission bits a copy takes: those of the file it replaces (the usual ones of a new
// file), or those of its source, so that an installed program stays executable.
enum class CopyMode { OfTarget, OfSource };
// Copies `from` over `to` through replaceFile and copyInto: NotWritten when `from` could not
// be read to its end or the copy fell short. Flushed as replaceFile is.
[[nodiscard]] Replaced copyFile(const std::string& from, const std::string& to, CopyMode mode = CopyMode::OfTarget);
[[nodiscard]] Replaced copyFile(const std::string& from, const std::string& to, CopyMode mode, BatchedFlushes& batch);

// Puts `made`, a finished file beside `target`, in its place: flushed to the disk, given the
// old file's permission bits (or the usual ones of a new file) and renamed over it. On
// failure `made` stays for its maker to remove and errno tells why. Flushed as replaceFile is.
[[nodiscard]] Replaced putInPlace(const std::string& made, const std::string& target);
[[nodiscard]] Replaced putInPlace(const std::string& made, const std::string& target, BatchedFlushes& batch);

// What a later step may rely on after a power cut, each taken to the disk by one call; false,
// with errno set, when it cannot be opened or its flush fails:
// - the bytes of one file;
[[nodiscard]] bool flushFile(const std::string& file);
// - a folder's own entries: the names made, renamed or removed in it, not the files' bytes;
[[nodiscard]] bool flushFolder(const std::string& folder);
// - the name `path` has in its folder (made, renamed or removed): flushFolder of its folder;
[[nodiscard]] bool flushNameOf(const std::string& path);
// - a tree of files written in place: every file's bytes in and below `folder`, then every
//   folder's entries, each synced once, side by side; nothing else on the disk is waited for.
[[nodiscard]] bool flushTree(const std::string& folder);

// The flushes of one action that writes many files, taken to the disk together: the action
// owns the batch and hands it to each replaceFile, copyFile and putInPlace it makes (from any
// thread). A file placed in `newFolder` is renamed into place without a flush of its own, and
// the folder a file is renamed into is not flushed at once: flush() takes the new folder
// whole, every file in it and its entries, and then every other such folder to the disk, each
// synced once. Until then a power cut may leave a name there without its bytes, so
// `newFolder` is a folder that nothing relies on before flush() has returned (a save's new
// folder, which its record undoes whole until then). A batch flushes nothing as it goes: an
// action that fails before its flush undoes what it placed.
class BatchedFlushes {
public:
    explicit BatchedFlushes(const std::string& newFolder = {});
    BatchedFlushes(const BatchedFlushes&) = delete;
    BatchedFlushes& operator=(const BatchedFlushes&) = delete;
    // Whether `path` (resolved) lies directly in the batch's new folder.
    bool inNewFolder(const std::string& path) const;
    // Leaves the flush of the folder holding `path` (resolved), renamed into, to flush().
    void flushFolderLater(const std::string& path);
    // Takes the batch to the disk; what failed and why when a flush fails, and then the batch
    // keeps all it held, so that a flush again tries it again. The new folder is taken once:
    // what is placed in it after a flush that succeeded is flushed as anywhere else.
    [[nodiscard]] NotFlushed flush();

private:
    mutable std::mutex mutex_;
    std::string newFolder_;
    std::vector<std::string> folders_;
};

// Files that belong together (the two of one result) replaced as one: every new file is
// written whole beside its target, and each old one linked under a name of its own, first;
// then a record naming them, <first target>.replacing; then each is renamed over its target
// and the record removed, each step on the disk before the next relies on it. A kill before
// the record leaves the old files; a kill after it is finished by finishReplacing, so the set
// is old or new. A rename that fails puts the files renamed before it back: NotRenamed, with
// the old set in place at once and after any restart.
struct FileWrite {
    std::string path;
    std::function<void(std::ostream&)> writer;
};
// `failed`, when given, takes the name of the file a failure met, for the message.
[[nodiscard]] Replaced replaceFiles(const std::vector<FileWrite>& writes, std::string* failed = nullptr);

// Before the files of a replaceFiles are read: finishes the replacement a kill or a failed
// rename cut short after its record, and removes the new files of one cut short before (and
// what a kill left of the record itself). A rename that fails here keeps the record for the
// next time.
void finishReplacing(const std::vector<std::string>& paths);
// finishReplacing for every record in `folder`, at a program's start: what reads the files
// without this program (an engine, another case's run) then finds whole sets too.
void finishReplacingIn(const std::string& folder);

// What a box says when a file cannot be written, from the errno its write met: the file
// named, and the disk full, the disk or folder read-only, the file locked by another program
// or a folder in its place, else the system's own reason.
std::string notWrittenText(const std::string& path, int err);
// That reason alone, for a box that says what could not be done to the file (a removal).
std::string causeText(const std::string& path, int err);
// What a box says when a file cannot be read, from the errno its read met: the file named,
// and why.
std::string notReadText(const std::string& path, int err);

} // namespace files
