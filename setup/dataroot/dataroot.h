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
};

// The lines of the report; throws std::runtime_error naming what could not be made.
std::vector<std::string> layOut(const Options& options);

} // namespace setup
