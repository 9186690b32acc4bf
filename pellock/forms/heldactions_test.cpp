// Every menu command of the data program with each database it uses held by another program:
// the program goes on, one box names the file and the program holding it, and a refused
// command leaves the data as they were.
#include "pellock/forms/testing/formstesting.h"
#include "shared/testing/heldactions.h"

#include "platform/jet/jet.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/testing/otherprogram.h"

#include <QAction>
#include <QApplication>

#include <chrono>
#include <iterator>
#include <utility>
#include <vector>

using pellockformstest::Program;

// One test per kind of lock, so that the kinds run side by side.
class HeldDatabases : public ::testing::TestWithParam<int> {};

TEST_P(HeldDatabases, EveryMenuCommandGoesOnAndARefusalChangesNothing)
{
    const testapp::HeldLock& lock = testapp::kHeldLocks[GetParam()];
    Program p;
    std::vector<std::pair<std::string, QAction*>> commands = {{"コンバート", p.window.mnuConvert},
                                                              {"設定", p.window.mnuSetRiver},
                                                              {"漢字河川名設定", p.window.mnuKanji}};
    for (int i = 0; i < 9; ++i)
        for (const auto& [menu, items] : {std::pair{"読み込み", &p.window.mnuRead}, std::pair{"修正", &p.window.mnuEdit},
                                          std::pair{"書き出し", &p.window.mnuWrite}})
            commands.emplace_back(std::string(menu) + " › " + (*items)[i]->text().toStdString(), (*items)[i]);
    std::vector<std::string> databases;
    for (const auto& db : {p.r.state.gdbMaster, p.r.state.gdbResult, p.r.state.gdbExchange})
        if (db)
            databases.push_back(db->path());
    ASSERT_FALSE(databases.empty());

    std::vector<std::string> before = testapp::DatabaseFiles(databases);
    const jet::testing::LockWaitLimit shortWait(lock.cancelled ? std::chrono::milliseconds(5000) : std::chrono::milliseconds(200));
    for (const std::string& held : databases)
        for (const auto& [caption, action] : commands) {
            if (!action->isEnabled())
                continue;
            const std::string what = caption + " with " + held + " held, " + lock.name;
            testsupport::OtherProgram other(testapp::HoldDatabase(held, lock));
            const std::string holder = testapp::HolderNamed(other.pid());
            testapp::GoingOn person(lock.cancelled);
            {
                testapp::PressingOk pressing;
                EXPECT_NO_THROW(action->trigger()) << what;
                QApplication::processEvents();
            }
            other.End();
            std::vector<std::string> after = testapp::DatabaseFiles(databases);
            testapp::ExpectRefusedCleanly(person, holder, held, databases, before, after, what);
            before = std::move(after);
        }
}

INSTANTIATE_TEST_SUITE_P(EachLock, HeldDatabases, ::testing::Range(0, int(std::size(testapp::kHeldLocks))));
