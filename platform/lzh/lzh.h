#pragma once
// LZH case archives. Archives are read through liblhasa and written by our own -lh5-
// encoder with level-2 headers and CP932 names, so that standard LHA tools list, test and
// extract them. Extraction never writes outside its target folder.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace lzh {

// Every failure names the archive and, where there is one, the entry.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Entry {
    std::string path;      // UTF-8, "/" between folders, no trailing "/"
    bool directory = false;
    std::string method;    // "-lh5-", "-lh0-", "-lhd-", ...
    std::uint64_t size = 0;
    std::uint64_t packed = 0;
};

// The entries in stored order; throws Error on a damaged header or an unsafe name
// (absolute, "..", a link).
std::vector<Entry> List(const std::string& archive);

// Writes every file and folder below `folder` into `archive` (folders as entries of their
// own, relative names, links not followed). The archive is written to a temporary file
// beside it and renamed, so a failure leaves any previous archive as it was; an archive
// inside `folder` is never taken into itself. Throws Error.
void Archive(const std::string& archive, const std::string& folder);

// Extracts every entry below `folder` (created when missing), checking sizes and CRCs.
// The names are checked before anything is written; on a failure the files already
// written stay, so callers extract into a folder of their own. Throws Error.
void Extract(const std::string& archive, const std::string& folder);

// The archiver as the program calls it: a version, a busy flag, and the background and
// cursor modes it switches off before use. Archive and extract report 0 for success, as
// the command calls did, and leave the error's text in `output`.
class Archiver {
public:
    static constexpr int kVersion = 100;

    virtual ~Archiver() = default;
    virtual int GetVersion() const { return kVersion; }
    virtual bool GetRunning() const { return running_; }
    virtual int GetBackGroundMode() const { return backGround_; }
    [[nodiscard]] virtual bool SetBackGroundMode(int mode);
    virtual int GetCursorMode() const { return cursor_; }
    [[nodiscard]] virtual bool SetCursorMode(int mode);

    // "a -rx": the whole of `folder` into `archive`.
    [[nodiscard]] virtual int Archive(const std::string& archive, const std::string& folder, std::string& output);
    // "x -rxm": the archive's files and folders into `folder`.
    [[nodiscard]] virtual int Extract(const std::string& archive, const std::string& folder, std::string& output);

private:
    bool running_ = false;
    int backGround_ = 0;
    int cursor_ = 0;
};

} // namespace lzh
