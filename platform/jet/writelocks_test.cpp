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
// and writes elsewhere commits. One that names nothing locks every open file, as before.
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
        trans.commit();
    }
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(work->scalar("SELECT n FROM t").toLong(), 2);
    boxes.cancelWait();
    EXPECT_THROW(jet::Transaction every(ws), jet::Error);
    other.End();
}
