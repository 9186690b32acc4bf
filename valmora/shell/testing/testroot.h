#pragma once
// A data root for the shell's tests: the folders, the four databases with the tables that
// start-up touches, and davidaz.ini naming it in a Windows directory of its own.
#include "testapp.h"

#include <filesystem>
#include <string>

struct TestRoot {
    enum Databases { All, NoMaster, NoWork };
    explicit TestRoot(const std::string& name, Databases databases = All);
    std::filesystem::path windir, root;
    std::string path(const std::string& below) const { return (root / below).string(); }
};

