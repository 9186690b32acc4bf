#pragma once
// A recording launcher installed for the life of the object, with the built programs first
// on PATH, where the interpreter is looked up: starts are recorded instead of run.
#include "process.h"

#include <cstdlib>
#include <string>

namespace calctest {

class InstalledLauncher : public process::RecordingLauncher {
public:
    InstalledLauncher() : savedPath_(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        ::setenv("PATH", (std::string(std::getenv("VALMORA_BIN_DIR")) + ":" + savedPath_).c_str(), 1);
        previous_ = process::install(this);
    }
    ~InstalledLauncher() override
    {
        process::install(previous_);
        ::setenv("PATH", savedPath_.c_str(), 1);
    }
    InstalledLauncher(const InstalledLauncher&) = delete;
    InstalledLauncher& operator=(const InstalledLauncher&) = delete;

private:
    std::string savedPath_;
    process::Launcher* previous_ = nullptr;
};

} // namespace calctest
