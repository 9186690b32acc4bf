#include "platform/testing/crashstates.h"
#include "platform/jet/jet.h"
#include "platform/testing/crashfiles.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

using testsupport::CrashStates;
using testsupport::FsChange;

void flush(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ::fsync(fd);
    ::close(fd);
}

// The bytes of `name` in each state ("-" where it is missing).
std::set<std::string> seen(const std::vector<CrashStates::State>& states, const std::string& name)
{
    std::set<std::string> found;
    for (const auto& s : states)
        found.insert(s.files.count(name) ? *s.files.at(name) : "-");
    return found;
}

// A file replaced by a rename: without flushes a power cut may leave the new name with no
// bytes, or the old file; flushed file and folder before the rename, it leaves old or new.
TEST(CrashStates, AReplaceIsOldOrNewOnlyWhenFlushed)
{
    for (const bool flushed : {false, true}) {
        testsupport::ScratchDir dir("crash");
        const std::string target = (dir / "a.dat").string(), temp = (dir / "a.dat.tmp").string();
        testsupport::WriteFile(target, "old");
        CrashStates crash(dir.str());
        testsupport::WriteFile(temp, "new");
        crash.note(FsChange::Written, temp);
        if (flushed) {
            flush(temp);
            crash.note(FsChange::Flushed, temp);
        }
        ASSERT_EQ(std::rename(temp.c_str(), target.c_str()), 0);
        crash.note(FsChange::Renamed, temp, target);
        if (flushed) {
            flush(dir.str());
            crash.note(FsChange::Flushed, dir.str());
        }
        const auto states = crash.states();
        EXPECT_EQ(seen(states, "a.dat"), flushed ? (std::set<std::string>{"old", "new"})
                                                 : (std::set<std::string>{"old", "new", "", std::string("n\0\0", 3)}))
            << flushed;
        // Once the folder is flushed the new file is there in every later state.
        EXPECT_EQ(crash.changesNoted(), flushed ? 4u : 2u);
    }
}

// The states of now are those the changes not yet flushed allow, a state also found before
// (the tree at the start) among them; once flushed, only the tree as it is.
TEST(CrashStates, TheStatesOfNowAreWhatTheUnflushedChangesAllow)
{
    testsupport::ScratchDir dir("crash");
    const std::string file = (dir / "a.dat").string();
    testsupport::WriteFile(file, "old");
    CrashStates crash(dir.str());
    testsupport::WriteFile(file, "new");
    crash.note(FsChange::Written, file);
    EXPECT_EQ(seen(crash.statesNow(), "a.dat"), (std::set<std::string>{"old", "new", "nld"}));
    flush(file);
    crash.note(FsChange::Flushed, file);
    EXPECT_EQ(seen(crash.statesNow(), "a.dat"), (std::set<std::string>{"new"}));
    EXPECT_EQ(seen(crash.states(), "a.dat"), (std::set<std::string>{"old", "new", "nld"}));
}

// A folder's changes reach the disk in order: a folder set aside and one made in its place
// are never seen as the new folder without the old one set aside.
TEST(CrashStates, OneFolderChangesInOrder)
{
    testsupport::ScratchDir dir("crash");
    std::filesystem::create_directories(dir / "data_01");
    testsupport::WriteFile((dir / "data_01" / "x").string(), "old");
    CrashStates crash(dir.str());
    std::filesystem::rename(dir / "data_01", dir / "data_01.save1");
    crash.note(FsChange::Renamed, (dir / "data_01").string(), (dir / "data_01.save1").string());
    std::filesystem::create_directory(dir / "data_01");
    crash.note(FsChange::Made, (dir / "data_01").string());
    for (const auto& s : crash.states())
        EXPECT_TRUE(s.files.count("data_01/x") || s.files.count("data_01.save1/x")) << s.how;
    EXPECT_EQ(crash.states().size(), 3u);
}

// A commit that writes a file through its attachment to another database's connection is on
// the disk when it returns, as one of the connection's own file is: once it has returned, every
// state a power cut leaves holds it. A statement of its own that writes the attached file alone
// commits that file by its own journal; a transaction over both by a journal over the two.
TEST(CrashStates, ACommitThroughAnAttachedFileSurvivesAPowerCut)
{
    const struct {
        const char* how;
        bool both;
    } commits[] = {{"a statement writing the attached file alone", false}, {"a transaction writing both files", true}};
    for (const auto& c : commits) {
        SCOPED_TRACE(c.how);
        testsupport::ScratchDir dir("crash");
        const std::string own = (dir / "Master.MDB").string(), attached = (dir / "work.MDB").string();
        for (const std::string& path : {own, attached}) {
            auto db = jet::Database::create(path);
            jet::createTable(*db, "河川", {{"レコード情報", "LONG"}, {"支流名", "TEXT(19)"}}, {"レコード情報"});
        }
        jet::Database::open(own)->execute("INSERT INTO 河川 (レコード情報, 支流名) VALUES (1, 'AOBA')");
        const std::string copy = "INSERT INTO 河川 IN \"" + attached + "\" SELECT * FROM 河川";
        std::vector<CrashStates::State> states;
        {
            const auto db = jet::Database::open(own);
            testsupport::RecordedFiles recorded(dir.str());
            if (c.both) {
                jet::Transaction trans(*db);
                db->execute(copy);
                db->execute("INSERT INTO 河川 (レコード情報, 支流名) VALUES (2, 'HIROSE')");
                ASSERT_TRUE(trans.commit().durable());
            } else
                db->execute(copy);
            states = recorded.statesNow();
        }
        ASSERT_GT(states.size(), 0u);
        testsupport::ScratchDir crash("crash");
        const std::string failures = testsupport::checkEachState(states, crash.path(), "root", [&](const std::string& root) {
            const auto rows = [](const std::string& path) {
                return jet::Database::open(path)->scalar("SELECT COUNT(*) FROM 河川").toLong();
            };
            const long inOwn = rows(root + "/Master.MDB"), inAttached = rows(root + "/work.MDB");
            return inOwn == (c.both ? 2 : 1) && inAttached == 1
                       ? std::string()
                       : "Master.MDB " + std::to_string(inOwn) + ", work.MDB " + std::to_string(inAttached);
        });
        EXPECT_EQ(failures, "");
    }
}

} // namespace
