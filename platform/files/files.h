#pragma once
// Names below the data root are found without regard to case: Windows-era batch files,
// control files and settings spell one file several ways (SELMAR.INP, selmar.inp).
// Every open, existence test, delete and rename goes through resolve().
#include <string>

namespace files {

// ASCII letters only: Japanese names have no case, and folding them would need a locale.
bool sameIgnoringCase(const std::string& a, const std::string& b);

// The existing path whose components match `path` without regard to case; components
// that match nothing keep the spelling given, so a new file gets the name its writer chose.
std::string resolve(const std::string& path);

bool exists(const std::string& path);
bool isDirectory(const std::string& path);
// Deletes a file; true when it is gone afterwards.
bool remove(const std::string& path);
// Renames (replacing the target); false on failure.
[[nodiscard]] bool rename(const std::string& from, const std::string& to);
// Creates the folder and its parents; true when it exists afterwards.
bool makeDirectories(const std::string& path);

} // namespace files
