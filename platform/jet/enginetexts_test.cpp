#include "platform/jet/jet.h"
#include "platform/files/files.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cerrno>

using testsupport::ScratchDir;

// A commit whose journal cannot be removed at its end names the journal and the cause in
// Japanese, not the engine's English text.
TEST(EngineTexts, AJournalThatCannotBeRemovedIsNamedWithItsCause)
{
    ScratchDir dir("enginetexts");
    const std::string file = (dir / "work.mdb").string();
    auto db = jet::Database::create(file);
    db->execute("CREATE TABLE t (n INTEGER)");
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Removed && e.path == file + "-journal" ? EIO : 0;
                           },
                           {}});
    std::string said;
    try {
        jet::Transaction trans(*db);
        db->execute("INSERT INTO t VALUES (1)");
        EXPECT_TRUE(trans.commit().durable());
    } catch (const jet::Error& e) {
        said = e.what();
    }
    files::observeChanges({});
    EXPECT_EQ(said, "ファイル '" + file + "-journal' に書き込めません。デバイス I/O エラーです。");
}
