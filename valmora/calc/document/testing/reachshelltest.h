/*
 * Gives a test a shell with a river already opened. SetUp lays out the folders, creates the four
 * database files, opens them through the shell's workspace and then works the open-river dialog as
 * a user would. The body of a test runs only if the dialog accepts and no message box appeared.
 * work(), index() and result() lend the shell's databases, so their references end with TearDown.
 * dump() turns a query into text rows that can be compared before and after a step.
 */
#pragma once
// A test's shell on the fixture reach: the master, work, index and result databases of a
// scratch data root opened through the shell's workspace, and 青葉川 with its tributary
// read as present sections of 2010.
#include "shared/common/apppaths.h"
#include "shared/store/keisankukan.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/reach/rules/openmaster.h"
#include "fixtures/river/river.h"
#include "shared/store/schema.h"
#include "platform/testing/scratch.h"
#include "valmora/shell/rules/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace calctest {

class ReachShellTest : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ScratchDir> scratch;
    std::filesystem::path root;
    std::unique_ptr<Shell> shell;

    void SetUp() override
    {
        scratch = std::make_unique<testsupport::ScratchDir>("reachshell");
        root = scratch->path();
        shell = std::make_unique<Shell>();
        // Fills the folder names first, since the paths below are built from them.
        shell->folders = apppaths::FillFolders(root.string());
        // The folders are made before the database files that go into them.
        std::filesystem::create_directories(shell->folders.gstrMasterDir);
        std::filesystem::create_directories(shell->folders.gstrWorkDataDir);
        const std::string data = shell->folders.gstrWorkDataDir + "/";
        fixture::createRiverMaster(shell->folders.gstrMasterDir + "/Master.MDB");
        store::createDatabase(store::DbKind::Work, data + "work.MDB");
        store::createDatabase(store::DbKind::Index, data + "index.MDB");
        store::createDatabase(store::DbKind::Result, data + "result.MDB");
        shell->gdbMaster = shell->gwsMain.openDatabase(shell->folders.gstrMasterDir + "/Master.MDB");
        shell->gdbWork = shell->gwsMain.openDatabase(data + "work.MDB");
        shell->dbIndex = shell->gwsMain.openDatabase(data + "index.MDB");
        shell->dbResult = shell->gwsMain.openDatabase(data + "result.MDB");

        reach::OpenMaster dialog({*shell->gdbMaster, *shell->gdbWork, *shell->dbIndex}, shell->state, 2026);
        clsKeisanKukan ranges({shell->gdbMaster.get(), shell->dbIndex.get(), shell->dbResult.get()});
        // Stands before the dialog's steps, so that a message from any of them is recorded and the
        // last check sees it.
        msg::ScriptedMessages boxes;
        dialog.river = fixture::kMainRiver;
        EXPECT_TRUE(ranges.DBList1_Click(fixture::kMainRiver));
        dialog.YearTextChanged("2010");
        dialog.kindOption = SectionKind::Present;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test works on a
        // half-opened river.
        ASSERT_TRUE(dialog.Ok());
        ASSERT_TRUE(boxes.shown().empty());
    }
    void TearDown() override
    {
        // The shell goes first, because it holds databases open in the scratch folder that is
        // removed next.
        shell.reset();
        scratch.reset();
    }
    jet::Database& work() { return *shell->gdbWork; }
    jet::Database& index() { return *shell->dbIndex; }
    jet::Database& result() { return *shell->dbResult; }
    // Every row of a table in stored order, one text per row, for before/after comparisons.
    static std::vector<std::string> dump(jet::Database& db, const std::string& sql,
                                         const std::vector<jet::Value>& params = {})
    {
        std::vector<std::string> rows;
        auto rs = db.openRecordset(sql, jet::RecordsetType::Snapshot, params);
        for (; !rs.isEOF(); rs.MoveNext()) {
            // A bar follows each field, so that the values 1, 23 and 12, 3 stay apart as "1|23|"
            // and "12|3|".
            std::string line;
            for (int i = 0; i < rs.fieldCount(); ++i)
                line += rs.field(i).toString() + "|";
            rows.push_back(line);
        }
        return rows;
    }
};

} // namespace calctest
