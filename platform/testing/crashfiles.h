#pragma once
// Crash states of what the file layer changes below a root, for the tests of programs that
// link it: the file layer's observer tells CrashStates of the changes, and the syncs are
// those the process made (synccalls.h), whatever the file layer says it flushed.
#include "platform/files/files.h"
#include "platform/testing/crashstates.h"
#include "platform/testing/synccalls.h"

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace testsupport {

static_assert(int(files::Change::Made) == int(FsChange::Made) && int(files::Change::Removed) == int(FsChange::Removed));

class RecordedFiles {
public:
    // `fails`, when given, fails changes as files::ChangeObserver's `before` does.
    explicit RecordedFiles(const std::string& root, std::function<int(const files::ChangeEvent&)> fails = {})
        : crash_(root), root_(std::filesystem::absolute(root).lexically_normal().string()),
          systemRoot_(std::filesystem::weakly_canonical(root).string()), syncs_([this](const SyncCall& call) { synced(call); })
    {
        files::observeChanges({std::move(fails), [this](const files::ChangeEvent& e) {
                                   if (e.what == files::Change::Flushed)
                                       return; // taken from the sync itself
                                   const std::lock_guard<std::mutex> lock(mutex_);
                                   if (recording_)
                                       crash_.note(FsChange(int(e.what)), e.path, e.to);
                               }});
    }
    ~RecordedFiles() { files::observeChanges({}); }
    RecordedFiles(const RecordedFiles&) = delete;
    RecordedFiles& operator=(const RecordedFiles&) = delete;

    // Stops recording; the states found so far.
    std::vector<CrashStates::State> states()
    {
        files::observeChanges({});
        const std::lock_guard<std::mutex> lock(mutex_);
        recording_ = false;
        crash_.end();
        return crash_.states();
    }
    // The states a power cut now could leave (CrashStates::statesNow); recording goes on.
    std::vector<CrashStates::State> statesNow()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return crash_.statesNow();
    }
    std::size_t changesNoted() const { return crash_.changesNoted(); }

private:
    // A sync names its file as the system does; the changes name it below the root as given.
    void synced(const SyncCall& call)
    {
        std::string path = call.path;
        if (path.compare(0, systemRoot_.size(), systemRoot_) == 0 &&
            (path.size() == systemRoot_.size() || path[systemRoot_.size()] == '/'))
            path = root_ + path.substr(systemRoot_.size());
        else if (!path.empty())
            return; // nothing below the root
        const std::lock_guard<std::mutex> lock(mutex_);
        if (recording_)
            crash_.note(FsChange::Flushed, path);
    }

    std::mutex mutex_;
    bool recording_ = true;
    CrashStates crash_;
    std::string root_, systemRoot_;
    SyncCalls syncs_;
};

// A share of a long walk over states, so that it can run as several tests: the states whose
// number leaves `index` when divided by `count`.
struct Slice {
    int index = 0;
    int count = 1;
};

// Lays each state of `slice` out in a folder of its own below `scratch` (as `name` in it) and
// hands its path to `check`, which tells what is wrong with it ("" when nothing is); the
// failures, one a line with how the state came about, "" when every state passed.
inline std::string checkEachState(const std::vector<CrashStates::State>& states, const std::filesystem::path& scratch,
                                  const std::string& name, const std::function<std::string(const std::string&)>& check,
                                  Slice slice = {})
{
    std::string failures;
    int i = 0;
    for (const auto& state : states) {
        if (++i % slice.count != slice.index)
            continue;
        const std::filesystem::path at = scratch / ("state" + std::to_string(i));
        std::filesystem::create_directories(at / name);
        state.writeTo((at / name).string());
        const std::string wrong = check((at / name).string());
        if (!wrong.empty())
            failures += "state " + std::to_string(i) + " (" + state.how + "): " + wrong + "\n";
        std::filesystem::remove_all(at);
    }
    return failures;
}

} // namespace testsupport
