#pragma once
// Lays out a data root as the programs expect it installed. Nothing that exists is
// overwritten: databases are made only when missing, settings keys only when absent
// (the root named in davidaz.ini aside), programs copied only when they differ; so a
// second run changes no byte.
#include <string>
#include <vector>

namespace setup {

struct Options {
    std::string root;
    // Folder of the built programs to install into <root>/Bin; empty installs none.
    std::string programs;
    // Folder of davidaz.ini.
    std::string windowsDirectory;
    // False while the root is laid out in parts (the sample after it): davidaz.ini then
    // names it only once it is whole, through nameInSettings, so that a run that fails
    // leaves the settings on the root they named.
    bool whole = true;
};

// The lines of the report; throws std::runtime_error naming what could not be made.
std::vector<std::string> layOut(const Options& options);

// Names the root in davidaz.ini, with the settings a fresh installation starts from; throws
// std::runtime_error when the file cannot be written.
void nameInSettings(const Options& options, std::vector<std::string>& report);

} // namespace setup
