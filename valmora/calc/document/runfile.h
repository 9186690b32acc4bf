#pragma once
// The files the main program writes for an engine run: control and condition files, written
// whole before the batch starts (the earlier files a run removes first go through
// runoutcome::RemoveEarlier).
#include <sstream>
#include <string>

namespace runfile {

// A text file written whole: lines in UTF-8 become CP932 lines ended by CR LF, put on the disk
// at close() through the file layer, which refuses a write inside a transaction. Errors are
// thrown as the numbered errors of the writers' boxes.
class TextFile {
public:
    explicit TextFile(const std::string& path);
    TextFile& line(const std::string& utf8);
    std::ostream& raw() { return out_; }
    void close();

private:
    std::string path_;
    std::ostringstream out_;
};

} // namespace runfile
