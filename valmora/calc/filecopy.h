#pragma once
// File copies of the case folders and working copies: a database file is replaced whole
// or not at all, so a copy goes to a temporary name beside the target and is renamed.
#include <string>

namespace casefiles {

// Copies `from` over `to` (names resolved without regard to case); throws
// msg::NumberedError 53 (file not found) or 75 (path/file access error) naming the file.
void copyOver(const std::string& from, const std::string& to);

// True when the path names a file that can be opened for reading (a folder cannot);
// one trailing "/" is dropped first.
bool FileExists(std::string path);

} // namespace casefiles
