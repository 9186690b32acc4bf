#pragma once
// A data root per test: Master with the Kasen.mdb and ZvC.mdb templates, WorkData with an
// installed work database, and the program environment on it.
#include "shared/common/apppaths.h"
#include "platform/files/files.h"
#include "valmora/calc/riverbed/kasen.h"
#include "shared/store/schema.h"
#include "platform/testing/scratch.h"
#include "platform/text/cp932.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace calctest {

// The riverbed condition set folder `number` of a case folder, with its closing slash. The
// folders are numbered from a counter that runs on for the whole run of the program, so a test
// counts from the number its first set took.
inline std::string SetDir(const std::string& caseDir, int number)
{
    const std::string digits = std::to_string(number);
    return caseDir + "/ZvC" + std::string(5 - digits.size(), '0') + digits + "/";
}
// The number of a set folder (`SetDir`), or -1 when the path is not one.
inline int SetNumber(const std::string& dir)
{
    const std::size_t at = dir.rfind("/ZvC");
    if (at == std::string::npos || dir.size() != at + 10 || dir.back() != '/' ||
        dir.find_first_not_of("0123456789", at + 4) != dir.size() - 1)
        return -1;
    return std::stoi(dir.substr(at + 4, 5));
}

// The CR LF lines of a file the run wrote for the engines, as UTF-8.
inline std::vector<std::string> LinesOf(const std::string& path)
{
    const std::string all = testsupport::ReadFile(path);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = all.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(cp932::toUtf8(all.substr(at, end - at)));
    return lines;
}

class RootTest : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ScratchDir> scratch;
    std::filesystem::path root;
    apppaths::Folders folders;
    std::unique_ptr<clsApp> app;
    std::shared_ptr<jet::Database> work;

    void SetUp() override
    {
        scratch = std::make_unique<testsupport::ScratchDir>("calc");
        root = scratch->path();
        folders = apppaths::FillFolders(root.string());
        std::filesystem::create_directories(folders.gstrMasterDir);
        std::filesystem::create_directories(folders.gstrWorkDataDir);
        store::createDatabase(store::DbKind::Kasen, folders.gstrMasterDir + "/Kasen.mdb");
        store::createDatabase(store::DbKind::ZvC, folders.gstrMasterDir + "/ZvC.mdb");
        const std::string workPath = files::resolve(apppaths::GetWorkMdbPath(root.string()));
        store::createDatabase(store::DbKind::Work, workPath);
        work = jet::Database::open(workPath);
        app = std::make_unique<clsApp>(folders);
    }
    void TearDown() override
    {
        work.reset();
        scratch.reset();
    }
    ProgramEnv env() { return {folders, *app, [this]() -> jet::Database& { return *work; }}; }
    std::string caseDir(std::int16_t n) const { return apppaths::GetCaseDir(root.string(), n); }
    static void touch(const std::string& path) { std::ofstream(path) << "x\r\n"; }
};

} // namespace calctest
