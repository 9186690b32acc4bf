#include "platform/files/replace.h"

#include "platform/files/files.h"

#include "platform/testing/crashfiles.h"
#include "platform/testing/synccalls.h"
#include "platform/testing/scratch.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <stdexcept>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

std::vector<std::string> names(const fs::path& folder)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

mode_t modeOf(const fs::path& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(ReplaceFile, AWriterThatThrowsMidwayLeavesTheOldFileAndNoTemporaryFile)
{
    testsupport::ScratchDir dir("replace");
    WriteFile(dir / "Result.prm", "old\r\n");
    EXPECT_THROW(static_cast<void>(files::replaceFile((dir / "Result.prm").string(),
                                    [](std::ostream& out) {
                                        out << std::string(100000, 'x');
                                        throw std::runtime_error("midway");
                                    })),
                 std::runtime_error);
    EXPECT_EQ(ReadFile(dir / "Result.prm"), "old\r\n");
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"Result.prm"});
}

TEST(ReplaceFile, ReplacesWholeKeepingTheOldModeAndTheExistingSpelling)
{
    testsupport::ScratchDir dir("replace");
    WriteFile(dir / "RESULT.PRM", "old");
    ::chmod((dir / "RESULT.PRM").c_str(), 0640);
    EXPECT_EQ(files::replaceFile((dir / "result.prm").string(), [](std::ostream& out) { out << "new"; }),
              files::Replaced::Done);
    EXPECT_EQ(ReadFile(dir / "RESULT.PRM"), "new");
    EXPECT_EQ(modeOf(dir / "RESULT.PRM"), mode_t(0640));
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"RESULT.PRM"});
}

TEST(ReplaceFile, ANewFileGetsTheUsualModeNotThePrivateOneOfATemporaryFile)
{
    testsupport::ScratchDir dir("replace");
    const mode_t mask = ::umask(022);
    EXPECT_EQ(files::replaceFile((dir / "new.dat").string(), [](std::ostream& out) { out << "a"; }),
              files::Replaced::Done);
    ::umask(mask);
    EXPECT_EQ(modeOf(dir / "new.dat"), mode_t(0644));
}

TEST(ReplaceFile, ACopyTakesTheTargetsModeOrTheSourcesWhenAsked)
{
    testsupport::ScratchDir dir("replace");
    WriteFile(dir / "Pavlek", "program");
    ::chmod((dir / "Pavlek").c_str(), 0755);
    WriteFile(dir / "old", "old");
    ::chmod((dir / "old").c_str(), 0640);
    struct Case {
        const char* target;
        files::CopyMode mode;
        mode_t expected;
    };
    const Case cases[] = {
        {"old", files::CopyMode::OfTarget, 0640},
        {"old", files::CopyMode::OfSource, 0755},
        {"new", files::CopyMode::OfSource, 0755},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files::copyFile((dir / "pavlek").string(), (dir / c.target).string(), c.mode), files::Replaced::Done);
        EXPECT_EQ(ReadFile(dir / c.target), "program");
        EXPECT_EQ(modeOf(dir / c.target), c.expected) << c.target;
    }
}

TEST(ReplaceFile, FailuresAreReportedAndLeaveNothingBehind)
{
    testsupport::ScratchDir dir("replace");
    // A missing folder: nothing can be made there.
    EXPECT_EQ(files::replaceFile((dir / "no" / "file.dat").string(), [](std::ostream& out) { out << "a"; }),
              files::Replaced::NotCreated);
    // A folder in the target's place cannot be renamed over.
    fs::create_directories(dir / "target" / "inside");
    EXPECT_EQ(files::replaceFile((dir / "target").string(), [](std::ostream& out) { out << "a"; }),
              files::Replaced::NotRenamed);
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"target"});
    EXPECT_TRUE(fs::is_directory(dir / "target" / "inside"));
}

// A disk that fills up part-way through: the write or the copy is reported, the old file
// stays whole and no temporary file is left.
TEST(ReplaceFile, AWriteOrCopyCutShortByAFullDiskKeepsTheOldFile)
{
    testsupport::ScratchDir dir("replace");
    const std::string big(300000, 'b');
    WriteFile(dir / "source.mdb", big);
    const std::pair<const char*, std::function<files::Replaced(const std::string&)>> writes[] = {
        {"one insertion", [&](const std::string& to) { return files::replaceFile(to, [&](std::ostream& out) { out << big; }); }},
        {"a copy", [&](const std::string& to) { return files::copyFile((dir / "source.mdb").string(), to); }},
        {"a program's copy",
         [&](const std::string& to) { return files::copyFile((dir / "source.mdb").string(), to, files::CopyMode::OfSource); }},
    };
    for (const auto& [what, write] : writes) {
        fs::create_directories(dir / "case");
        WriteFile(dir / "case" / "data_01.MDB", "old case");
        {
            testsupport::FileSizeLimit nearlyFull(100000);
            EXPECT_EQ(write((dir / "case" / "data_01.MDB").string()), files::Replaced::NotWritten) << what;
        }
        EXPECT_EQ(ReadFile(dir / "case" / "data_01.MDB"), "old case") << what;
        EXPECT_EQ(names(dir / "case"), std::vector<std::string>{"data_01.MDB"}) << what;
    }
    EXPECT_EQ(files::copyFile((dir / "source.mdb").string(), (dir / "case" / "data_01.MDB").string()), files::Replaced::Done);
    EXPECT_EQ(ReadFile(dir / "case" / "data_01.MDB"), big);
    // A source that is not there copies nothing.
    EXPECT_EQ(files::copyFile((dir / "none.mdb").string(), (dir / "case" / "data_01.MDB").string()),
              files::Replaced::NotWritten);
    EXPECT_EQ(ReadFile(dir / "case" / "data_01.MDB"), big);
}

// The same on a real small file system, where the superuser may mount one: a child of its
// own mount namespace, so nothing stays mounted whatever happens.
TEST(ReplaceFile, ACopyOntoAFullFileSystemKeepsTheOldFile)
{
    testsupport::ScratchDir dir("replace");
    WriteFile(dir / "source.mdb", std::string(600000, 's'));
    fs::create_directories(dir / "small");
    enum { Kept = 0, NotPermitted = 77, Reported = 1, Lost = 2, LeftBehind = 3 };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string small = (dir / "small").string();
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=512k") != 0)
            ::_exit(NotPermitted);
        WriteFile(dir / "small" / "data_01.MDB", "old case");
        if (files::copyFile((dir / "source.mdb").string(), small + "/data_01.MDB") != files::Replaced::NotWritten ||
            files::notWrittenText(small + "/data_01.MDB", errno) !=
                "ファイル '" + small + "/data_01.MDB' に書き込めません。ディスクの空き領域が不足しています。")
            ::_exit(Reported);
        if (ReadFile(dir / "small" / "data_01.MDB") != "old case")
            ::_exit(Lost);
        ::_exit(names(dir / "small") == std::vector<std::string>{"data_01.MDB"} ? Kept : LeftBehind);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == NotPermitted)
        GTEST_SKIP() << "no small file system can be mounted here";
    EXPECT_EQ(WEXITSTATUS(status), Kept) << "1 not reported as a full disk, 2 old file lost, 3 temporary left";
}

TEST(ReplaceFile, AFailureNamesTheFileAndItsCause)
{
    testsupport::ScratchDir dir("replace");
    // A folder where the file goes, and a folder that cannot be written (unless the test
    // runs with the rights to write anywhere).
    fs::create_directories(dir / "Kasen.mdb" / "inside");
    fs::create_directories(dir / "locked");
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const auto write = [](const fs::path& path) { return files::replaceFile(path.string(), [](std::ostream& out) { out << "x"; }); };
    EXPECT_EQ(write(dir / "Kasen.mdb"), files::Replaced::NotRenamed);
    EXPECT_EQ(files::notWrittenText("Kasen.mdb", errno), "ファイル 'Kasen.mdb' に書き込めません。同じ名前のフォルダーがあります。");
    if (::geteuid() != 0) {
        EXPECT_EQ(write(dir / "locked" / "a.dat"), files::Replaced::NotCreated);
        EXPECT_EQ(files::notWrittenText("a.dat", errno), "ファイル 'a.dat' に書き込めません。このフォルダーに書き込む権限がありません。");
    }
    // A folder without the right to write is no read-only file; a file marked read-only is.
    EXPECT_EQ(files::notWrittenText((dir / "locked" / "a.csv").string(), EACCES),
              "ファイル '" + (dir / "locked" / "a.csv").string() + "' に書き込めません。このフォルダーに書き込む権限がありません。");
    const fs::path marked = dir / "marked.csv";
    testsupport::WriteFile(marked, "x");
    fs::permissions(marked, fs::perms::owner_read);
    EXPECT_EQ(files::notWrittenText(marked.string(), EACCES),
              "ファイル '" + marked.string() + "' に書き込めません。ファイルが読み取り専用です。");
    fs::permissions(dir / "locked", fs::perms::owner_all);
    // A folder that is not there, and one that is there but takes no file (the process
    // table answers "no such file" even to its owner).
    const std::string gone = (dir / "gone" / "a.csv").string();
    EXPECT_EQ(write(gone), files::Replaced::NotCreated);
    EXPECT_EQ(files::notWrittenText(gone, errno), "ファイル '" + gone + "' に書き込めません。フォルダーが見つかりません。");
    if (fs::is_directory("/proc/self")) {
        EXPECT_EQ(write("/proc/a.csv"), files::Replaced::NotCreated);
        EXPECT_EQ(files::notWrittenText("/proc/a.csv", errno),
                  "ファイル '/proc/a.csv' に書き込めません。このフォルダーにはファイルを作成できません。");
    }
    // A cause without a text of its own is given in Japanese with its number and the
    // system's text; none at all is said to be unknown.
    EXPECT_EQ(files::notWrittenText("a.dat", EXDEV),
              "ファイル 'a.dat' に書き込めません。システム エラー (No." + std::to_string(EXDEV) + ") が発生しました。" +
                  std::strerror(EXDEV));
    EXPECT_EQ(files::notReadText("a.dat", 0), "ファイル 'a.dat' を読み込めません。原因不明のエラーです。");
}

// A pair whose second rename fails (an I/O error, a folder in its place) is put back: the
// failure the caller reports leaves the old pair, at once and after the next read; a new
// file of the pair is removed with the rest.
TEST(ReplaceFiles, ARenameThatFailsAfterTheFirstLeavesTheOldPair)
{
    testsupport::ScratchDir dir("replace");
    const std::string first = (dir / "data7311.dat").string();
    const std::string second = (dir / "data7312.dat").string();
    const auto text = [](const char* t) { return [t](std::ostream& out) { out << t; }; };
    struct Case {
        const char* name;
        bool secondExists;
    };
    for (const Case& c : {Case{"both exist", true}, Case{"the second is new", false}}) {
        WriteFile(first, "old 1");
        fs::remove(second);
        if (c.secondExists)
            WriteFile(second, "old 2");
        int renames = 0;
        files::observeChanges({[&](const files::ChangeEvent& e) {
                                   return e.what == files::Change::Renamed && e.to == second && ++renames == 1 ? EIO : 0;
                               },
                               {}});
        EXPECT_EQ(files::replaceFiles({{first, text("new 1")}, {second, text("new 2")}}), files::Replaced::NotRenamed) << c.name;
        EXPECT_EQ(errno, EIO) << c.name;
        files::observeChanges({});
        const auto oldPair = [&] {
            EXPECT_EQ(ReadFile(first), "old 1") << c.name;
            EXPECT_EQ(fs::exists(second), c.secondExists) << c.name;
            if (c.secondExists) {
                EXPECT_EQ(ReadFile(second), "old 2") << c.name;
            }
            EXPECT_EQ(names(dir.path()), c.secondExists ? (std::vector<std::string>{"data7311.dat", "data7312.dat"})
                                                         : (std::vector<std::string>{"data7311.dat"}))
                << c.name;
        };
        oldPair();
        files::finishReplacingIn(dir.str());
        oldPair();
    }

    // A folder in the first one's place changes nothing and leaves nothing.
    fs::create_directories(dir / "data7311.dat.dir");
    fs::remove(first);
    fs::rename(dir / "data7311.dat.dir", first);
    EXPECT_NE(files::replaceFiles({{first, text("newer 1")}, {second, text("newer 2")}}), files::Replaced::Done);
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"data7311.dat"}));
}

// A kill after the record is finished forward at the next read; one while the failed set was
// being put back is put back.
TEST(ReplaceFiles, ARecordLeftByAKillIsFinishedItsWay)
{
    testsupport::ScratchDir dir("replace");
    const std::string first = (dir / "data7311.dat").string();
    const std::string second = (dir / "data7312.dat").string();
    const auto setUp = [&](const char* direction) {
        WriteFile(first, "new 1"); // renamed already
        WriteFile(first + ".replacing-keep01", "old 1");
        WriteFile(second, "old 2");
        WriteFile(second + ".replacing-made02", "new 2");
        WriteFile(second + ".replacing-keep02", "old 2");
        WriteFile(first + ".replacing", std::string(direction) + "\n" + first + ".replacing-made01\n" + first + "\n" + first +
                                           ".replacing-keep01\n" + second + ".replacing-made02\n" + second + "\n" + second +
                                           ".replacing-keep02\nend\n");
    };
    setUp("forward");
    files::finishReplacingIn(dir.str());
    EXPECT_EQ(ReadFile(first) + ReadFile(second), "new 1new 2");
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"data7311.dat", "data7312.dat"}));
    setUp("undo");
    files::finishReplacing({first, second});
    EXPECT_EQ(ReadFile(first) + ReadFile(second), "old 1old 2");
    EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"data7311.dat", "data7312.dat"}));
}

// A power cut anywhere in a pair's replacement, or in its completion at the next read, leaves
// both old or both new once the next read has finished it: every state the model of
// crashstates.h allows, the pair side by side or in two folders.
TEST(ReplaceFiles, APowerCutAnywhereLeavesThePairOldOrNew)
{
    for (const char* second : {"data_01/data7312.dat", "data_02/data7312.dat"}) {
        SCOPED_TRACE(second);
        testsupport::ScratchDir dir("replace");
        fs::create_directories(dir / "data_01");
        fs::create_directories(dir / "data_02");
        const std::string a = "data_01/data7311.dat", b = second;
        WriteFile(dir / a, "old 1");
        WriteFile(dir / b, "old 2");
        const auto text = [](const char* t) { return [t](std::ostream& out) { out << t; }; };
        std::vector<testsupport::CrashStates::State> states;
        {
            testsupport::RecordedFiles recorded(dir.str());
            ASSERT_EQ(files::replaceFiles({{(dir / a).string(), text("new 1")}, {(dir / b).string(), text("new 2")}}),
                      files::Replaced::Done);
            states = recorded.states();
        }
        std::cout << "a pair replaced: " << states.size() << " crash states\n";
        testsupport::ScratchDir crash("crash");
        const std::string failures = testsupport::checkEachState(states, crash.path(), "root", [&](const std::string& root) {
            files::finishReplacing({root + "/" + a, root + "/" + b});
            const auto read = [&](const std::string& name) { return fs::exists(root + "/" + name) ? ReadFile(root + "/" + name) : "-"; };
            const std::string pair = read(a) + "," + read(b);
            return pair == "old 1,old 2" || pair == "new 1,new 2" ? std::string() : pair;
        });
        EXPECT_EQ(failures, "");
    }
}

namespace {

// The syncs the process makes, a path each as the system names it, while it lives.
struct Syncs {
    std::vector<std::string> paths;
    testsupport::SyncCalls calls{[this](const testsupport::SyncCall& c) { paths.push_back(c.path); }};
    long count(const fs::path& path) const
    {
        return std::count(paths.begin(), paths.end(), fs::weakly_canonical(path).string());
    }
    std::size_t at(const fs::path& path) const
    {
        return std::size_t(std::find(paths.begin(), paths.end(), fs::weakly_canonical(path).string()) - paths.begin());
    }
};

} // namespace

// A pair side by side syncs each new file once and its folder once a step: before the
// record, as the record is placed, after the renames.
TEST(ReplaceFiles, APairSyncsItsFolderOnceAStep)
{
    testsupport::ScratchDir dir("replace");
    const std::string first = (dir / "data7311.dat").string(), second = (dir / "data7312.dat").string();
    WriteFile(first, "old 1");
    const auto text = [](const char* t) { return [t](std::ostream& out) { out << t; }; };
    Syncs syncs;
    ASSERT_EQ(files::replaceFiles({{first, text("new 1")}, {second, text("new 2")}}), files::Replaced::Done);
    EXPECT_EQ(syncs.count(dir.path()), 3);
    EXPECT_EQ(syncs.paths.size(), 6u); // and the two new files and the record, once each
}

// A kill while the record itself was being written leaves its temporary file: the next
// read removes it with the rest.
TEST(ReplaceFiles, WhatAKillLeftOfTheRecordIsRemoved)
{
    testsupport::ScratchDir dir("replace");
    const std::string first = (dir / "data7311.dat").string();
    WriteFile(first, "old 1");
    WriteFile(first + ".replacing.replacing-Ab12Cd", "half a rec");
    WriteFile(first + ".replacing-Xy34Zw", "new 1");
    files::finishReplacing({first, (dir / "data7312.dat").string()});
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"data7311.dat"});
    EXPECT_EQ(ReadFile(first), "old 1");
}

// A kill before any record named them (a pair's new files, a file replaced alone) leaves
// temporaries that the start's sweep of the folder removes; names that only look alike, and
// a temporary written since the sweep began (a write under way), stay.
TEST(ReplaceFiles, TheSweepOfAFolderRemovesTemporariesNoRecordNames)
{
    testsupport::ScratchDir dir("replace");
    WriteFile(dir / "data7311.dat", "old 1");
    for (const char* left : {"data7311.dat.replacing-a1B2c3", "data7312.dat.replacing-Zz9900", "Result.prm.replacing-000000"})
        WriteFile(dir / left, "half");
    const std::vector<std::string> kept = {"b.replacing-a1B2c", "b.replacing-a1B2c3d", "b.replacing-a1-2c3", "under.way.replacing-q1w2e3"};
    for (const auto& name : kept)
        WriteFile(dir / name, "x");
    fs::last_write_time(dir / "under.way.replacing-q1w2e3", fs::file_time_type::clock::now() + std::chrono::hours(1));
    fs::create_directories(dir / "folder.replacing-a1B2c3");
    files::finishReplacingIn(dir.str());
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"data7311.dat", "folder.replacing-a1B2c3"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(dir.path()), expected);
}

TEST(FlushFolder, EachVerbFailsOnWhatIsNotThere)
{
    testsupport::ScratchDir dir("replace");
    std::filesystem::create_directories(dir / "case" / "ZvC00001");
    std::ofstream(dir / "case" / "data711.dat") << "1\r\n";
    EXPECT_TRUE(files::flushTree((dir / "case").string()));
    EXPECT_TRUE(files::flushFolder((dir / "case").string()));
    EXPECT_TRUE(files::flushFile((dir / "case" / "data711.dat").string()));
    EXPECT_TRUE(files::flushNameOf((dir / "case" / "data711.dat").string()));
    EXPECT_FALSE(files::flushTree((dir / "none").string()));
    EXPECT_FALSE(files::flushFolder((dir / "none").string()));
    EXPECT_FALSE(files::flushFile((dir / "none.dat").string()));
    EXPECT_FALSE(files::flushNameOf((dir / "none" / "data711.dat").string()));
}

// A tree of files written in place (an extracted archive) goes to the disk file by file,
// each synced once and each folder after what it holds, and nothing else on the disk is
// waited for: no sync of the whole file system.
TEST(FlushFolder, ATreeGoesToTheDiskEachFileOnce)
{
    testsupport::ScratchDir dir("replace");
    std::vector<fs::path> made;
    for (int i = 0; i < 40; ++i) {
        const fs::path folder = dir / "tree" / ("d" + std::to_string(i / 10));
        fs::create_directories(folder);
        made.push_back(folder / ("f" + std::to_string(i)));
        WriteFile(made.back(), std::to_string(i));
    }
    Syncs syncs;
    ASSERT_TRUE(files::flushTree((dir / "tree").string()));
    EXPECT_EQ(syncs.paths.size(), made.size() + 5);
    for (const fs::path& file : made) {
        EXPECT_EQ(syncs.count(file), 1) << file;
        EXPECT_LT(syncs.at(file), syncs.at(file.parent_path())) << file;
    }
    for (int d = 0; d < 4; ++d)
        EXPECT_EQ(syncs.count(dir / "tree" / ("d" + std::to_string(d))), 1);
    EXPECT_EQ(syncs.count(dir / "tree"), 1);
}

// A tree that nothing relies on before its rename (a root being laid out, <name>.making-XXXXXX)
// is not flushed piece by piece: only what lies outside it is, and its maker's one pass from
// its own folder takes everything in it.
TEST(FlushFolder, NothingInATreeBeingMadeIsFlushedButByItsMakersPass)
{
    testsupport::ScratchDir dir("replace");
    const fs::path making = dir / "root.making-Ab12cD";
    fs::create_directories(making / "Master");
    fs::create_directories(dir / "elsewhere");
    Syncs syncs;
    const auto write = [](std::ostream& out) { out << "x"; };
    ASSERT_EQ(files::replaceFile((making / "Master" / "a.ini").string(), write), files::Replaced::Done);
    ASSERT_TRUE(files::flushTree((making / "Master").string()));
    EXPECT_TRUE(syncs.paths.empty());
    ASSERT_EQ(files::replaceFile((dir / "elsewhere" / "b.ini").string(), write), files::Replaced::Done);
    EXPECT_EQ(syncs.count(dir / "elsewhere"), 1);
    ASSERT_TRUE(files::flushTree(making.string()));
    for (const fs::path& entry : {making / "Master" / "a.ini", making / "Master", making})
        EXPECT_EQ(syncs.count(entry), 1) << entry;
    EXPECT_TRUE(files::inTreeBeingMade(making.string()));
    EXPECT_FALSE(files::inTreeBeingMade((dir / "root.making-Ab12c" / "a.ini").string()));
}

// In a batch, a file replaced in the batch's new folder waits for the batch and goes to the
// disk with the folder; one replaced elsewhere is on the disk before its rename, its folder
// with the batch; each file and folder synced once.
TEST(FlushFolder, ABatchTakesItsNewFolderToTheDiskEachFileOnce)
{
    testsupport::ScratchDir dir("replace");
    fs::create_directories(dir / "data_01");
    fs::create_directories(dir / "WorkData");
    WriteFile(dir / "data_01" / "data711.dat", "written in place");
    Syncs syncs;
    {
        files::BatchedFlushes batch((dir / "data_01").string());
        for (const char* name : {"Result.prm", "Kasen.mdb"})
            ASSERT_EQ(files::replaceFile((dir / "data_01" / name).string(), [](std::ostream& out) { out << "new"; }, batch),
                      files::Replaced::Done);
        ASSERT_EQ(files::replaceFile((dir / "WorkData" / "Kasen.mdb").string(), [](std::ostream& out) { out << "new"; }, batch),
                  files::Replaced::Done);
        // WorkData/Kasen.mdb's bytes, under their temporary name before the rename.
        ASSERT_EQ(syncs.paths.size(), 1u);
        EXPECT_EQ(fs::path(syncs.paths[0]).parent_path(), fs::weakly_canonical(dir / "WorkData"));
        const files::NotFlushed failed = batch.flush();
        ASSERT_FALSE(failed) << failed.entry;
    }
    EXPECT_EQ(syncs.paths.size(), 6u);
    for (const char* name : {"data711.dat", "Result.prm", "Kasen.mdb"})
        EXPECT_EQ(syncs.count(dir / "data_01" / name), 1) << name;
    EXPECT_EQ(syncs.count(dir / "data_01"), 1);
    EXPECT_EQ(syncs.count(dir / "WorkData"), 1);
}

// A batch changes only the writes it is handed: another write into its new folder, made while
// it lives, is on the disk before it returns. Its failure comes back with the entry and the
// cause, whatever errno says by then.
TEST(FlushFolder, ABatchTakesOnlyTheWritesHandedToItAndReturnsItsFailureWithItsCause)
{
    testsupport::ScratchDir dir("replace");
    const fs::path folder = dir / "data_01";
    fs::create_directories(folder);
    const auto write = [](std::ostream& out) { out << "new"; };
    files::BatchedFlushes batch(folder.string());
    {
        Syncs syncs;
        ASSERT_EQ(files::replaceFile((folder / "alone.txt").string(), write), files::Replaced::Done);
        EXPECT_EQ(syncs.count(folder), 1);
        EXPECT_EQ(syncs.paths.size(), 2u);
    }
    {
        Syncs syncs;
        ASSERT_EQ(files::replaceFile((folder / "batched.txt").string(), write, batch), files::Replaced::Done);
        EXPECT_TRUE(syncs.paths.empty());
    }
    const std::string failing = fs::weakly_canonical(folder).string();
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Flushed && fs::weakly_canonical(e.path).string() == failing ? EIO : 0;
                           },
                           {}});
    const files::NotFlushed failed = batch.flush();
    files::observeChanges({});
    EXPECT_EQ(fs::weakly_canonical(failed.entry).string(), failing);
    EXPECT_EQ(failed.error, EIO);
}

// A batch whose flush failed still holds what it could not take to the disk: flushed again
// while the fault lasts it fails again, never reporting the save durable, and once the fault
// is gone it takes the new folder and the folders renamed into.
TEST(FlushFolder, ABatchFlushedAgainAfterAFailureTakesWhatFailedAgain)
{
    testsupport::ScratchDir dir("replace");
    const fs::path folder = dir / "data_01";
    fs::create_directories(folder);
    fs::create_directories(dir / "WorkData");
    const auto write = [](std::ostream& out) { out << "new"; };
    files::BatchedFlushes batch(folder.string());
    ASSERT_EQ(files::replaceFile((folder / "data711.dat").string(), write, batch), files::Replaced::Done);
    ASSERT_EQ(files::replaceFile((dir / "WorkData" / "Kasen.mdb").string(), write, batch), files::Replaced::Done);
    const std::string failing = fs::weakly_canonical(dir / "WorkData").string();
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Flushed && fs::weakly_canonical(e.path).string() == failing ? EIO : 0;
                           },
                           {}});
    for (int attempt = 0; attempt < 2; ++attempt) {
        const files::NotFlushed failed = batch.flush();
        EXPECT_EQ(fs::weakly_canonical(failed.entry).string(), failing) << "attempt " << attempt;
        EXPECT_EQ(failed.error, EIO) << "attempt " << attempt;
    }
    files::observeChanges({});
    Syncs syncs;
    const files::NotFlushed failed = batch.flush();
    EXPECT_FALSE(failed) << failed.entry;
    EXPECT_EQ(syncs.count(folder / "data711.dat"), 1);
    EXPECT_EQ(syncs.count(folder), 1);
    EXPECT_EQ(syncs.count(dir / "WorkData"), 1);
}

namespace {

// A tree takes its name only where nothing is: an empty folder or a file at the name (another
// maker's a moment before) refuses it with EEXIST, and both stay as they were.
TEST(PlaceTree, ATreeTakesOnlyANameWhereNothingIs)
{
    testsupport::ScratchDir dir("placetree");
    const std::string target = (dir / "set1").string();
    for (const bool folder : {true, false}) {
        if (folder)
            fs::create_directory(target);
        else
            WriteFile(target, "another's");
        const std::string making = files::makeTreeFolder(target);
        ASSERT_FALSE(making.empty());
        WriteFile(making + "/file", "mine");
        errno = 0;
        EXPECT_FALSE(files::placeTree(making, target)) << folder;
        EXPECT_EQ(errno, EEXIST);
        EXPECT_EQ(ReadFile(making + "/file"), "mine");
        EXPECT_EQ(folder ? names(target) : std::vector<std::string>{}, std::vector<std::string>{});
        fs::remove(target);
        EXPECT_TRUE(files::placeTree(making, target));
        EXPECT_EQ(ReadFile(target + "/file"), "mine");
        fs::remove_all(target);
    }
}

} // namespace
