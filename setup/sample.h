#pragma once
// The sample river system of a new data root: the river data text files of setup/sample,
// listed in its sample.lst, imported into Master.MDB through the data program's imports,
// with the rivers' kanji names and settings entered as its forms enter them.
#include "setup/dataroot/dataroot.h"

#include <string>
#include <vector>

namespace setup {

// Lays out the root; when it did not exist before, imports the sample into it as well. A
// root that exists keeps its data; one that an earlier run left unfinished is set aside
// under <root>.unfinished<n> (the report says where) and laid out again. The new root takes
// its name only once whole: when the import fails, nothing is left of it and
// std::runtime_error names the file and what was wrong.
std::vector<std::string> layOutWithSample(const Options& options, const std::string& sampleDir);

// Imports the sample of `sampleDir` into the master database of a laid-out root.
void importSample(const std::string& root, const std::string& sampleDir, std::vector<std::string>& report);

} // namespace setup
