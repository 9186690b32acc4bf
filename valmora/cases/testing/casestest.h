#pragma once
// A data root laid out as installed, the fixture river system in its master database and
// a reach of it read into the work database; stand-ins for the case data writers and for
// the open document and controller.
#include "shared/common/apppaths.h"
#include "valmora/cases/rules/casehost.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/shell/rules/menus.h"
#include "valmora/reach/rules/openmaster.h"
#include "fixtures/river/river.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

namespace casetest {

// Writes one small file per writer into the case folder, in the writers' own spellings;
// the writer at `throwAt` (1 to 11) throws, and `hook` runs before it writes (with step 0
// and no case number as the section tables are rebuilt).
class Writers : public CaseWriters {
public:
    explicit Writers(std::string rootDir) : root_(std::move(rootDir)) {}
    std::vector<std::string> calls;
    int throwAt = 0;
    std::function<void(int, std::int16_t)> hook;
    bool RebuildSectionTables() override
    {
        if (hook)
            hook(0, 0);
        return true;
    }
    bool Put711WithCase(std::int16_t n) override { return put(1, n, "Data711.dat"); }
    bool Put712WithCase(std::int16_t n, casefiles::Progress& s) override
    {
        s.StatusSet(s.StatusGet() + " 50 %");
        return put(2, n, "data712.dat");
    }
    bool Put713WithCase(std::int16_t n, casefiles::Progress&) override { return put(3, n, "data713.dat"); }
    bool Put714(std::int16_t n) override { return put(4, n, "Data714.dat"); }
    bool Put715(std::int16_t n) override { return put(5, n, "Data715.dat"); }
    bool Put716(std::int16_t n) override { return put(6, n, "Data716.dat"); }
    bool Put717(std::int16_t n) override { return put(7, n, "Data717.dat"); }
    bool Put718(std::int16_t n) override { return put(8, n, "Data718.dat"); }
    bool Put721(std::int16_t n) override { return put(9, n, "Data721.dat"); }
    bool Put722(std::int16_t n) override { return put(10, n, "Data722.dat"); }
    bool Put71WithCase(std::int16_t n) override { return put(11, n, "data71.dat"); }

private:
    bool put(int step, std::int16_t n, const std::string& name);
    std::string root_;
};

// The calculation controller's part in a save and an open, around a real open document
// of the open case with its river database of sediment inputs and run options; calls are
// recorded.
class Document : public DocumentCase {
public:
    Document(ProgramEnv env, jet::Database& index, std::string rootDir, const OpenCase& open);
    // A new open document on the reach of the index database, loaded for the open case.
    void Make();
    std::unique_ptr<clsDoc> document;
    std::vector<std::string> calls;
    std::string caption;
    // Runs before the document saves its river database into case `n`, with the save's
    // flushes (a test spoils the target there, or writes a file of its own in the save).
    std::function<void(std::int16_t n, files::BatchedFlushes& batch)> beforeSerializeOut;

    [[nodiscard]] std::int16_t SerializeOut(std::int16_t n, files::BatchedFlushes& batch) override;
    void SaveRunOptions(std::int16_t n, files::BatchedFlushes& batch) override;
    void CaseSave() override;
    void CaseOpen() override;
    void RedrawIndexMap() override { calls.push_back("RedrawIndexMap"); }
    void SetMenuState() override { calls.push_back("SetMenuState"); }
    void SetBusy(bool) override {}

private:
    void Caption();
    ProgramEnv env_;
    jet::Database& index_;
    std::string rootDir_;
    const OpenCase& open_;
};

class CaseTest : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ScratchDir> scratch;
    std::filesystem::path base;
    std::string root;
    apppaths::Folders folders;
    std::unique_ptr<clsApp> app;
    jet::Workspace workspace;
    std::shared_ptr<jet::Database> master, work, index, result;
    ShellState state;
    std::int16_t &selCaseNo = state.gintSelCaseNo, &dataLoaded = state.gintDataLoaded,
                 &insertDone = state.DanmenInsertDone, &insertMode = state.DanmenInsertMode;
    const std::optional<SectionKind>& danmenKind = state.openCase.DanmenKind();
    std::unique_ptr<Writers> writers;
    std::unique_ptr<Document> doc;

    void SetUp() override;
    void TearDown() override;

    CaseDatabases databases() { return {workspace, work, *index, root}; }
    ShellState& shared() { return state; }
    std::int16_t caseOpened() const { return state.openCase.gintCaseOpened(); }
    std::int16_t openedCaseNo() const { return state.openCase.gintOpenedCaseNo(); }
    ProgramEnv env() { return {folders, *app, [this]() -> jet::Database& { return *work; }}; }
    // Reads a reach of a river (the fixture system's main river) as the reach dialog does; a new
    // document follows.
    void readReach(int year, SectionKind kind, bool mainOnly = false, const std::string& river = fixture::kMainRiver);
    // Saved case n open, as the open dialog leaves it: the work database is n's and a new
    // document is loaded for it.
    void openCase(std::int16_t n);
    std::string caseDir(std::int16_t n) const { return apppaths::GetCaseDir(root, n); }
    static void touch(const std::string& path);
    // Every file below a folder with its bytes.
    static std::map<std::string, std::string> tree(const std::string& folder);
    // Every row of every table of a database, as text, in stored order.
    static std::map<std::string, std::vector<std::string>> tables(jet::Database& db);
};

} // namespace casetest
