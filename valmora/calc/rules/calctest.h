/*
 * Builds a separate calculation environment for each test. Setup derives the folder paths, creates
 * the databases under them, then opens the work database and constructs the application object
 * that env() hands to the code under test.
 */
#pragma once
// A data root per test: Master with the Kasen.mdb and ZvC.mdb templates, WorkData with an
// installed work database, and the program environment on it.
#include "valmora/ground/common/apppaths.h"
#include "platform/files/files.h"
#include "valmora/calc/rules/kasen.h"
#include "valmora/store/schema.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace calctest {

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
        // Drops the fixture's database handle before the scratch directory holding its file, so
        // the fixture no longer keeps it open.
        work.reset();
        scratch.reset();
    }
    // The lambda captures the fixture and dereferences work at each call, so it must not be called
    // before SetUp or after TearDown, when work is null.
    ProgramEnv env() { return {folders, *app, [this]() -> jet::Database& { return *work; }}; }
    std::string caseDir(std::int16_t n) const { return apppaths::GetCaseDir(root.string(), n); }
    // Replaces the content of an existing file; a missing parent folder is not created and raises
    // no error.
    static void touch(const std::string& path) { std::ofstream(path) << "x\r\n"; }
};

} // namespace calctest
