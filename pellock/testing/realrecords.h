#pragma once
// Records as real rivers hold them, a file of every kind the import reads for each of two
// rivers: 塩入川 (SHIOIRI), tidal, its bed 5 m below the datum, surveyed in 1953; 高嶺川
// (TAKANE), a torrent at 1,500 m surveyed in 2005, its distances written by the export from
// 9 × 0.1 km.
#include <map>
#include <string>
#include <vector>

namespace pellocktest {

struct RiverFile {
    int kind; // of the Read menu, 1 to 9
    const char* what;
    std::vector<std::string> lines; // UTF-8
};

// The files of each river by its name on the files.
std::map<std::string, std::vector<RiverFile>> RealRiverFiles();

} // namespace pellocktest
