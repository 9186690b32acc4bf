#include "platform/jet/jet.h"
#include "platform/files/files.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testsupport::ScratchDir;
using testsupport::WriteFile;

// A super-journal left by a kill stays while a child's journal that SQLite would play back
// names it; a child journal whose header is blank is one SQLite ignores, so the super-journal
// goes at the next open.
TEST(SuperJournals, OnlyALiveJournalKeepsTheSuperJournalItNames)
{
    const std::string magic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
    const struct {
        const char* name;
        std::string header;
        bool stays;
    } cases[] = {
        {"live journal", magic + std::string(20, '\0'), true},
        {"blank header", std::string(28, '\0'), false},
    };
    for (const auto& c : cases) {
        ScratchDir dir("superjournal");
        const std::string file = (dir / "Master.MDB").string();
        jet::Database::create(file)->close();
        const std::string super = file + "-mj01234ABCD";
        const std::string child = (dir / "index.mdb-journal").string();
        WriteFile(super, child + std::string(1, '\0'));
        WriteFile(child, c.header + std::string(484, '\0') + "Master.MDB-mj01234ABCD");
        jet::Database::open(file)->close();
        EXPECT_EQ(fs::exists(super), c.stays) << c.name;
    }
}

// A journal SQLite ignores (empty, or its header blank) goes at the next open that holds the
// file alone; while another holds the file open it stays. A hot journal, which a write killed
// after changing the file leaves, is SQLite's to play back: the write is undone.
TEST(ColdJournals, GoAtAnOpenThatHoldsTheFileAlone)
{
    const struct {
        const char* name;
        std::string bytes;
        bool othersHoldIt;
        bool stays;
        bool hot = false;
    } cases[] = {
        {"empty", "", false, false},
        {"blank header", std::string(49152, '\0'), false, false},
        {"held by another", std::string(512, '\0'), true, true},
        {"hot", "", false, false, true},
    };
    for (const auto& c : cases) {
        ScratchDir dir("coldjournal");
        const std::string file = (dir / "work.MDB").string();
        {
            auto db = jet::Database::create(file);
            jet::createTable(*db, "河川", {{"支流名", "TEXT(19)"}});
            db->execute("INSERT INTO 河川 (支流名) VALUES ('before')");
        }
        std::shared_ptr<jet::Database> other;
        if (c.othersHoldIt)
            other = jet::Database::open(file);
        if (c.hot) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // Killed as the write's journal goes: the file holds the write, the journal what it replaced.
                files::observeChanges({[&](const files::ChangeEvent& e) {
                                           if (e.what == files::Change::Removed && e.path == file + "-journal")
                                               ::raise(SIGKILL);
                                           return 0;
                                       },
                                       {}});
                auto db = jet::Database::open(file);
                jet::Transaction trans(*db);
                db->execute("UPDATE 河川 SET 支流名 = 'after'");
                EXPECT_TRUE(trans.commit().durable());
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            ASSERT_TRUE(WIFSIGNALED(status) && fs::exists(file + "-journal")) << "the write left no hot journal";
        } else {
            WriteFile(file + "-journal", c.bytes);
        }
        auto db = jet::Database::open(file);
        EXPECT_EQ(db->scalar("SELECT 支流名 FROM 河川").toString(), "before") << c.name;
        EXPECT_EQ(fs::exists(file + "-journal"), c.stays) << c.name;
    }
}
