#pragma once
// Crash states of what the file layer changes below a root, for the tests of programs that
// link it: the file layer's observer feeds CrashStates for the life of the object.
#include "platform/files/files.h"
#include "platform/testing/crashstates.h"

#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

static_assert(int(files::Change::Made) == int(FsChange::Made) && int(files::Change::Removed) == int(FsChange::Removed));

class RecordedFiles {
public:
    explicit RecordedFiles(const std::string& root) : crash_(root)
    {
        files::observeChanges({{}, [this](const files::ChangeEvent& e) { crash_.note(FsChange(int(e.what)), e.path, e.to); }});
    }
    ~RecordedFiles() { files::observeChanges({}); }
    RecordedFiles(const RecordedFiles&) = delete;
    RecordedFiles& operator=(const RecordedFiles&) = delete;

    // Stops recording; the states found so far.
    std::vector<CrashStates::State> states()
    {
        files::observeChanges({});
        crash_.end();
        return crash_.states();
    }
    std::size_t changesNoted() const { return crash_.changesNoted(); }

private:
    CrashStates crash_;
};

// Lays each state out in a folder of its own below `scratch` (as `name` in it) and hands its
// path to `check`, which tells what is wrong with it ("" when nothing is); the failures, one a
// line with how the state came about, "" when every state passed.
inline std::string checkEachState(const std::vector<CrashStates::State>& states, const std::filesystem::path& scratch,
                                  const std::string& name, const std::function<std::string(const std::string&)>& check)
{
    std::string failures;
    int i = 0;
    for (const auto& state : states) {
        const std::filesystem::path at = scratch / ("state" + std::to_string(++i));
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
