#pragma once
// The batch files installed in <root>/simulate, in the batch syntax of vcmd. They chain
// the engines, which are found by name in <root>/Bin.
#include <string>
#include <vector>

namespace setup {

struct BatchFile {
    std::string name;
    std::string text; // CP932 (ASCII here), CR LF
};

const std::vector<BatchFile>& installedBatchFiles();

// Writes each batch file into the folder when no file of its name is there (names compared
// without regard to case); the report names what was written.
void installBatchFiles(const std::string& simulateDir, std::vector<std::string>& report);

} // namespace setup
