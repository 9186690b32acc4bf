#pragma once
// A data root for the shell's tests: the folders, the four databases with the tables that
// start-up touches, and davidaz.ini naming it in a Windows directory of its own; all in a
// scratch folder of the test's own, removed with the root.
#include "platform/testing/scratch.h"
#include "shared/testing/testapp.h"

#include <filesystem>
#include <string>

struct TestRoot {
    enum Databases { All, NoMaster, NoWork };
    explicit TestRoot(const std::string& name, Databases databases = All);
    testsupport::ScratchDir scratch;
    std::filesystem::path windir, root;
    std::string path(const std::string& below) const { return (root / below).string(); }
};

