#pragma once
// Numbered folders (ZvC00001, ...) made below a parent folder, with one counter for the
// whole run of the program.
#include <cstdint>
#include <string>

namespace mdlZvCommon {

// Makes the next free folder parent/prefix + the counter in as many digits as `largest`
// has (leading zeros), trying numbers after the counter and wrapping after `largest`.
// `start` receives the counter at entry. "" after the warning when every number is taken,
// or after the error box "MakeTmpDir" when a folder cannot be made.
std::string MakeTmpDir(const std::string& parent, const std::string& prefix, std::int32_t& start, std::int32_t largest);

// The counter as a new run of the program has it (0), for tests that start over.
void ResetTmpDirCounter();

} // namespace mdlZvCommon
