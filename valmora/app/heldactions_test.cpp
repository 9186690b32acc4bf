// Every menu command of the main program with each database it uses held by another program:
// the program goes on, one box names the file and the program holding it, and a refused
// command leaves the data as they were.
#include "valmora/app/testing/mainreach.h"
#include "shared/testing/heldactions.h"
#include "shared/testing/testapp.h"

#include "platform/jet/jet.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/testing/otherprogram.h"
#include "platform/process/process.h"
#include "valmora/shell/rules/menus.h"

#include <QApplication>

#include <chrono>

namespace {

// Quitting ends the program: its compaction is told by its own tests.
bool swept(const MenuNode& node) { return !node.separator && MenuChildren(node.id).empty() && node.id != "menuQuit"; }

} // namespace

// One case a held lock and database, so that the sweep runs in shards side by side.
class HeldDatabases : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(HeldDatabases, EveryMenuCommandGoesOnAndARefusalChangesNothing)
{
    const auto [lockIndex, databaseIndex] = GetParam();
    const testapp::HeldLock& lock = testapp::kHeldLocks[lockIndex];
    testapp::Application();
    const std::string name = "heldactions" + std::to_string(lockIndex) + std::to_string(databaseIndex);
    testapp::StartedWithReach program(name.c_str());
    ASSERT_NO_FATAL_FAILURE(program.start());
    testapp::SaveCase(program.window, 1);
    process::RecordingLauncher launcher;
    process::Launcher* previousLauncher = process::install(&launcher);
    const std::string root = program.root.root.string();
    const std::vector<std::string> databases = {
        files::resolve(apppaths::GetMasterMdbPath(root)), files::resolve(apppaths::GetWorkMdbPath(root)),
        files::resolve(apppaths::GetIndexMdbPath(root)), files::resolve(apppaths::GetResultMdbPath(root))};
    const std::string& held = databases[databaseIndex];

    std::vector<std::string> before = testapp::DatabaseFiles(databases);
    const jet::testing::LockWaitLimit shortWait(lock.cancelled ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(200));
    for (const MenuNode& node : MenuTree()) {
        if (!swept(node) || !program.shell.menus.Enabled(node.id))
            continue;
        const std::string what = node.id + " (" + node.caption + ") with " + held + " held, " + lock.name;
        testsupport::OtherProgram other(testapp::HoldDatabase(held, lock));
        const std::string holder = testapp::HolderNamed(other.pid());
        testapp::GoingOn person(lock.cancelled);
        {
            testapp::PressingOk pressing;
            EXPECT_NO_THROW(program.window.RunCommand(node.id)) << what;
            QApplication::processEvents();
        }
        other.End();
        std::vector<std::string> after = testapp::DatabaseFiles(databases);
        testapp::ExpectRefusedCleanly(person, holder, held, databases, before, after, what);
        before = std::move(after);
    }
    process::install(previousLauncher);
}

INSTANTIATE_TEST_SUITE_P(EachLockAndDatabase, HeldDatabases,
                         testing::Combine(testing::Range(0, 3), testing::Range(0, 4)));
