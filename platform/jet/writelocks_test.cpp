#include "platform/jet/jet.h"
#include "platform/jet/testing/heldelsewhere.h"
#include "platform/jet/testing/lockwaitlimit.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/otherprogram.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <chrono>

using testsupport::ScratchDir;

// A workspace's transaction that names the files it writes takes their write locks alone:
// another program writing a file it only reads is not waited for, and what it reads there
// and writes elsewhere commits; a write to a file it left off fails at once, naming the file,
// and leaves the transaction to its guard. One locking every file waits for them all.
TEST(WriteLocks, ATransactionWaitsOnlyForTheFilesItWrites)
{
    ScratchDir dir("writelocks");
    for (const char* name : {"Master.MDB", "work.mdb"}) {
        auto db = jet::Database::create((dir / name).string());
        db->execute("CREATE TABLE t (n INTEGER)");
        db->execute("INSERT INTO t VALUES (1)");
        db->close();
    }
    jet::Workspace ws;
    auto master = ws.openDatabase((dir / "Master.MDB").string());
    auto work = ws.openDatabase((dir / "work.mdb").string());
    testsupport::OtherProgram other(jet::testing::HoldElsewhere("pellock", master->path(), false));
    ASSERT_GT(other.pid(), 0);
    const jet::testing::LockWaitLimit shortWait(std::chrono::seconds(2));
    msg::ScriptedMessages boxes;
    {
        jet::Transaction trans(ws, {work.get()});
        work->execute("UPDATE t SET n = n + ?", {master->scalar("SELECT n FROM t")});
        EXPECT_TRUE(trans.commit().durable());
    }
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(work->scalar("SELECT n FROM t").toLong(), 2);
    const auto leftOff = [&] {
        jet::Transaction trans(ws, {work.get()});
        work->execute("UPDATE t SET n = 10");
        try {
            master->execute("UPDATE t SET n = 5");
            ADD_FAILURE() << "written";
        } catch (const jet::Error& e) {
            EXPECT_EQ(e.number(), jet::ErrNotUpdatable);
            EXPECT_NE(std::string(e.what()).find("ファイル '" + master->path() + "' はこのトランザクションの書き込み先にありません。"),
                      std::string::npos)
                << e.what();
        }
    };
    leftOff();
    EXPECT_TRUE(boxes.shown().empty());
    boxes.cancelWait();
    EXPECT_THROW(jet::Transaction every(ws, jet::lockingEveryFile), jet::Error);
    other.End();
    // Uncontended, the same, and the file is written again once the transaction is over.
    leftOff();
    EXPECT_EQ(work->scalar("SELECT n FROM t").toLong(), 2);
    master->execute("UPDATE t SET n = 5");
    EXPECT_EQ(master->scalar("SELECT n FROM t").toLong(), 5);
}
