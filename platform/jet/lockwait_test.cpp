#include "platform/jet/testing/jettest.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/otherprogram.h"

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using jettest::JetTest;
using testsupport::ReadFile;
using namespace jet;

namespace {

// Another program (named `name`) writing the database: it has written row `id` when this
// returns, and commits `heldMs` later.
pid_t writeInAnotherProgram(const std::string& path, const char* name, int id, int heldMs)
{
    return testsupport::HoldInAnotherProgram(name, [&](const std::function<void()>& held) {
        auto db = Database::open(path);
        Transaction trans(*db);
        db->execute("INSERT INTO 河川 (レコード情報, 支流名) VALUES (?, 'other')", {id});
        held();
        ::usleep(useconds_t(heldMs) * 1000);
        EXPECT_TRUE(trans.commit().durable());
    });
}

} // namespace

// A write transaction begun while another program writes the file waits for it, so that what
// it reads first (the highest record id, say) is what it writes after, however long the other
// takes; after a moment the wait shows a box naming that program. Only キャンセル or a holder
// that keeps the file past the limit ends it, with one error naming the file, the program and
// that the user may try again.
TEST_F(JetTest, AWriteTransactionWaitsOutAnotherProgramsWriteUntilCancelledOrTheLimit)
{
    riverDb("Master.MDB")->close();
    auto master = Database::open(file("Master.MDB"));
    const auto writeAfter = [&] {
        Transaction trans(*master);
        const int highest = int(master->scalar("SELECT MAX(レコード情報) FROM 河川").toLong());
        addRiver(*master, highest + 1, "after", 0);
        EXPECT_TRUE(trans.commit().durable());
        return highest;
    };
    const auto lockedError = [&](pid_t other) {
        return "ファイル '" + file("Master.MDB") + "' は別のプログラムがロックしています。ロックしているプログラム： pellock (PID " +
               std::to_string(other) + ")。そのプログラムの処理が終わってから、もう一度実行してください。";
    };
    int status = 0;
    {
        msg::ScriptedMessages boxes;
        // Longer than any wait used to last.
        const pid_t other = writeInAnotherProgram(file("Master.MDB"), "pellock", 100, 3000);
        ASSERT_GT(other, 0);
        EXPECT_EQ(writeAfter(), 100);
        ::waitpid(other, &status, 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.last().isWait);
        EXPECT_EQ(boxes.last().prompt, "ファイル '" + file("Master.MDB") + "' は pellock (PID " + std::to_string(other) +
                                           ") が使用中です。処理が終わるまで待っています。");
    }
    EXPECT_EQ(count(*master, "河川"), 2);

    {
        msg::ScriptedMessages boxes;
        boxes.cancelWait();
        const pid_t other = writeInAnotherProgram(file("Master.MDB"), "pellock", 200, 60000);
        ASSERT_GT(other, 0);
        const auto started = std::chrono::steady_clock::now();
        try {
            writeAfter();
            ADD_FAILURE() << "written past キャンセル";
        } catch (const Error& e) {
            EXPECT_EQ(e.number(), ErrLocked);
            EXPECT_EQ(std::string(e.what()), lockedError(other));
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        EXPECT_EQ(boxes.shown().size(), 1u);

        // Nobody there to cancel: the limit ends the wait for a holder that never lets go. A
        // shorter one a scope left early set (a failed assertion) is gone with its scope.
        const jet::testing::LockWaitLimit shortWait(std::chrono::milliseconds(800));
        try {
            const jet::testing::LockWaitLimit shorter(std::chrono::milliseconds(1));
            throw std::runtime_error("left early");
        } catch (const std::runtime_error&) {
        }
        const auto waited = std::chrono::steady_clock::now();
        try {
            writeAfter();
            ADD_FAILURE() << "written past the limit";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), lockedError(other));
        }
        EXPECT_GE(std::chrono::steady_clock::now() - waited, std::chrono::milliseconds(800));
        ::kill(other, SIGKILL);
        ::waitpid(other, &status, 0);
    }
    EXPECT_EQ(master->transactionDepth(), 0);
    EXPECT_EQ(count(*master, "河川"), 2);
}

// A workspace's transaction holds the write lock of each of its files from its start, before it
// reads anything: SQLite would refuse a later turn from reading to writing at once, without a
// wait, while another program writes.
TEST_F(JetTest, AWorkspaceTransactionHoldsEveryFilesWriteLockFromItsStart)
{
    riverDb("Master.MDB")->close();
    riverDb("result.MDB")->close();
    Workspace ws;
    auto result = ws.openDatabase(file("result.MDB"));
    auto master = ws.openDatabase(file("Master.MDB"));
    const auto writable = [&](const std::string& name) {
        sqlite3* other = nullptr;
        sqlite3_open_v2(file(name).c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
        const int rc = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        return rc;
    };
    {
        Transaction trans(ws, lockingEveryFile);
        EXPECT_EQ(writable("Master.MDB"), SQLITE_BUSY);
        EXPECT_EQ(writable("result.MDB"), SQLITE_BUSY);
    }
    EXPECT_EQ(writable("Master.MDB"), SQLITE_OK);
}
