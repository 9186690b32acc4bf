#pragma once
// A recording launcher installed for the life of the object, with the built programs first
// on PATH, where the interpreter is looked up: starts are recorded instead of run.
#include "platform/process/process.h"
#include "platform/testing/scratch.h"

namespace calctest {

class InstalledLauncher : public process::RecordingLauncher {
public:
    InstalledLauncher() : previous_(process::install(this)) {}
    ~InstalledLauncher() override { process::install(previous_); }
    InstalledLauncher(const InstalledLauncher&) = delete;
    InstalledLauncher& operator=(const InstalledLauncher&) = delete;

private:
    testsupport::ScopedPath path_{testsupport::ScopedPath::BuildProgramsFirst()};
    process::Launcher* previous_ = nullptr;
};

} // namespace calctest
