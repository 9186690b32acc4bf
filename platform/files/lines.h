#pragma once
// Text files of the programs end their lines with CR LF, files written here with LF alone.
#include <istream>
#include <string>

namespace files {

// The next line of `in` without its line end, CR LF or LF; false at the end of the file.
inline bool ReadLine(std::istream& in, std::string& line)
{
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace files
