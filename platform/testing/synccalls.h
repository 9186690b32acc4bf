#pragma once
// The syncs this process makes, seen at the call: fsync and fdatasync, from
// the programs' own code and from the libraries they load (SQLite's). A test that models a
// power cut follows these calls, not what a file layer says it flushed, so that a sync left
// out shows.
#include <functional>
#include <string>

namespace testsupport {

struct SyncCall {
    // The file or folder synced, as the system names the open file. No program syncs a whole
    // file system: the dependency check refuses syncfs and sync.
    std::string path;
};

// While one lives, `told` hears of every sync that succeeded, on any thread, one at a time.
class SyncCalls {
public:
    explicit SyncCalls(std::function<void(const SyncCall&)> told);
    ~SyncCalls();
    SyncCalls(const SyncCalls&) = delete;
    SyncCalls& operator=(const SyncCalls&) = delete;
};

} // namespace testsupport
