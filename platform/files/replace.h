#pragma once
// Replacing a file whole or not at all: the new bytes go to a temporary file of a unique
// name beside the target, are flushed to the disk, take the old file's permission bits and
// are renamed over it. A reader sees the old file or the new one, never half of one.
#include <functional>
#include <iosfwd>
#include <string>

namespace files {

// The temporary beside the target is named <target>.replacing-XXXXXX: a name no user file
// takes, so that what a killed write left behind can be told apart and removed.
inline constexpr const char* kReplacingSuffix = ".replacing-";

// Makes an empty private file (mode 0600) named <prefix>XXXXXX, unique, and returns its
// name; empty when it cannot be made.
std::string reservePrivate(const std::string& prefix);

enum class Replaced {
    Done,
    NotCreated, // the temporary file could not be made (missing folder, no permission)
    NotWritten, // writing or flushing failed (disk full, I/O error)
    NotRenamed, // the rename over the target failed
};

// Writes the file at `path` (resolved without regard to case) through `writer`. On any
// failure the old file stays as it was and no temporary file is left; an exception from
// the writer is passed on after that clean-up.
Replaced replaceFile(const std::string& path, const std::function<void(std::ostream&)>& writer);

} // namespace files
