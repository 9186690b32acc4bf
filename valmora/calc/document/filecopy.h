#pragma once
// File copies of case folders and working copies: a database file is replaced whole or
// not at all (filewrite::replace).
#include <string>

namespace files {
class BatchedFlushes;
}

namespace filecopy {

// Copies `from` over `to` (names resolved without regard to case); throws
// msg::NumberedError 53 (file not found), 75 (path/file access error) or 57 (I/O error)
// naming the file. Handed an action's `batch`, what the batch takes to the disk later is left
// to it.
void copyOver(const std::string& from, const std::string& to);
void copyOver(const std::string& from, const std::string& to, files::BatchedFlushes& batch);

} // namespace filecopy
