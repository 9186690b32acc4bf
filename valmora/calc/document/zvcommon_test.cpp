/*
 * Tests the case line, file paths, program starts and numbered folders on scratch folders and
 * databases. Starts go to a recording launcher, so that their arguments can be checked without
 * running anything, and message boxes are scripted so that failures can be counted. The folder
 * tests cannot assume a number, because the counter lives as long as the process; they work from
 * where a first call finds it. The race test forks two children to get two makers at the same
 * moment.
 */
#include "valmora/calc/document/zvcommon.h"

#include "valmora/calc/document/testing/launchertest.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"
#include "shared/store/testing/testdb.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class ZvCommon : public storetest::DbTest {};

TEST_F(ZvCommon, CaseFilePaths)
{
    const std::string root = "/r";
    // The case number is padded to two digits in the folder name: 9 gives data_09.
    EXPECT_EQ(mdlZvCommon::Path_Data71Dat(root, 9), "/r/河道データ/data_09/data71.dat");
    EXPECT_EQ(mdlZvCommon::Path_Fig2Plt(root, 30), "/r/河道データ/data_30/fig2.plt");
    EXPECT_EQ(mdlZvCommon::Path_HqDsk(root, 3), "/r/河道データ/data_03/hq.dsk");
    EXPECT_EQ(mdlZvCommon::Path_HqDsk(root, -1, "/r/河道データ/rm001/hq.dsk"), "/r/河道データ/rm001/hq.dsk");
    EXPECT_EQ(mdlZvCommon::Path_SimHqDsk(root), "/r/simulate/hq.dsk");
}

TEST_F(ZvCommon, StartsGoThroughTheLauncherWithArgumentLists)
{
    calctest::InstalledLauncher recorder;
    std::filesystem::create_directories(dir / "Simulate");
    const std::string sim = (dir / "simulate").string(); // folders match without regard to case
    const std::string shell = mdlZvCommon::GetCmdShell();
    msg::ScriptedMessages boxes;

    EXPECT_EQ(mdlZvCommon::ShellInDir({shell, "/k", "Flowbat.bat"}, mdlZvCommon::WindowNormal, sim), 1);
    EXPECT_EQ(mdlZvCommon::ShellInDir({sim + "/Jyudan.bat", "/r/河道 データ/fig1.plt"}, mdlZvCommon::WindowHidden, sim), 2);
    ASSERT_EQ(recorder.started().size(), 2u);
    const auto& flow = recorder.started()[0];
    // The folder is asked for as "simulate" but passed on under the name it has on the disk.
    EXPECT_EQ(flow.workingDir, (dir / "Simulate").string());
    // The program itself is not among the arguments.
    EXPECT_EQ(flow.arguments, (std::vector<std::string>{"/k", "Flowbat.bat"}));
    EXPECT_TRUE(flow.console);
    // The log is named after the batch file, with .log added to its full name.
    EXPECT_EQ(flow.logFile, (dir / "Simulate" / "Flowbat.bat").string() + ".log");
    const auto& plot = recorder.started()[1];
    EXPECT_EQ(plot.window, process::Window::Hidden);
    EXPECT_EQ(plot.arguments, (std::vector<std::string>{"/c", sim + "/Jyudan.bat", "/r/河道 データ/fig1.plt"}))
        << "a batch runs through the interpreter; a blank stays inside its argument";
    EXPECT_TRUE(boxes.shown().empty());

    // A missing folder, a failing start: the error box and 0.
    EXPECT_EQ(mdlZvCommon::ShellInDir({shell, "/k", "x.bat"}, 1, (dir / "none").string()), 0);
    // Makes the next start fail, so that the error path runs although the folder exists.
    recorder.failNext();
    EXPECT_EQ(mdlZvCommon::ShellInDir({shell, "/k", "x.bat"}, 1, sim), 0);
    // One box for each of the two failures.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_NE(boxes.last().prompt.find("mdlZvCommon.ShellInDir"), std::string::npos);
}

TEST_F(ZvCommon, TheInterpreterIsTheBuiltVcmd)
{
    // Held for its PATH setting alone; nothing is started here.
    const calctest::InstalledLauncher programs;
    EXPECT_EQ(std::filesystem::path(mdlZvCommon::GetCmdShell()).filename(), "vcmd");
    ::setenv("PATH", (dir / "empty").c_str(), 1);
    // PATH now names a folder without the interpreter, and the lookup answers with an empty text.
    EXPECT_EQ(mdlZvCommon::GetCmdShell(), "");
}

TEST_F(ZvCommon, FileExistsAndNumberedFolders)
{
    std::ofstream(dir / "Result.prm") << "0\n";
    // The name matches without regard to case, and the next check allows a slash after a file
    // name.
    EXPECT_TRUE(mdlZvCommon::FileExists((dir / "result.PRM").string()));
    EXPECT_TRUE(mdlZvCommon::FileExists((dir / "Result.prm").string() + "/"));
    EXPECT_FALSE(mdlZvCommon::FileExists(dir.string() + "/")) << "a folder cannot be opened for reading";
    EXPECT_FALSE(mdlZvCommon::FileExists((dir / "none").string()));

    // The counter runs on for the whole run of the program: a first call finds where it stands.
    std::int32_t start = -1;
    // An empty fill: only the numbering matters here.
    const auto nothing = [](const std::string&) {};
    const std::string probe = mdlZvCommon::MakeTmpDir((dir / "probe").string(), "y", start, 9, nothing);
    // start holds the counter as it was before the call. The probe folder is new, so its first
    // candidate is free and the counter moves by exactly one.
    const int counter = (start + 1) % 10;
    EXPECT_EQ(probe, (dir / "probe" / ("y" + std::to_string(counter))).string());
    // The folder that lies step numbers on, wrapping at 10: with counter 8, x(3) is x1.
    auto x = [&](int step) { return dir / ("x" + std::to_string((counter + step) % 10)); };
    // The next two numbers are occupied, so the call must pass over both and take the third.
    std::filesystem::create_directories(x(1));
    std::filesystem::create_directories(x(2));
    EXPECT_EQ(mdlZvCommon::MakeTmpDir(dir.string(), "x", start, 9, nothing), x(3).string());
    EXPECT_EQ(start, counter);
    EXPECT_TRUE(std::filesystem::is_directory(x(3)));
    // One counter serves every prefix and range.
    const std::string next = std::to_string((counter + 3) % 10 + 1);
    // The wider range no longer wraps at 10. From counter 6 the call before stopped at 9, so this
    // one takes 10 and pads it to five digits: ZvC00010.
    EXPECT_EQ(mdlZvCommon::MakeTmpDir(dir.string(), "ZvC", start, 99999, nothing),
              (dir / ("ZvC" + std::string(5 - next.size(), '0') + next)).string());
}

// Two programs making a numbered folder at one moment, both finding one number free: each
// takes a number of its own, and neither tree goes over the other's.
TEST_F(ZvCommon, TwoMakersRacingForOneNumberTakeTwo)
{
    namespace fs = std::filesystem;
    const fs::path parent = dir / "race";
    fs::create_directories(parent);
    msg::ScriptedMessages boxes;
    pid_t makers[2];
    for (int i = 0; i < 2; ++i) {
        // Each child gets its own copy of the counter with the same value, so both try the same
        // number first.
        makers[i] = ::fork();
        // The parent goes on to the next fork; only a child runs the rest of the loop body.
        if (makers[i] != 0)
            continue;
        // Both trees are filled before either takes its name.
        const auto fill = [&](const std::string& making) {
            // Leaves the maker's number in the tree, so that the parent can tell later whose
            // folder it is.
            std::ofstream(making + "/maker") << i;
            std::ofstream(parent / ("ready" + std::to_string(i))).close();
            // fill runs after a number was found free, so waiting here for the other's ready file
            // brings both makers to the same free number. The limit of 20 seconds keeps a maker
            // from waiting forever if the other has died.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!fs::exists(parent / ("ready" + std::to_string(1 - i))) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
        };
        std::int32_t start = 0;
        const std::string made = mdlZvCommon::MakeTmpDir(parent.string(), "s", start, 99, fill);
        // Hands the path to the parent through a file. The temporary stream closes at the end of
        // this statement, which it must, because _exit runs no destructors and flushes no streams.
        std::ofstream(parent / ("made" + std::to_string(i))) << made;
        ::_exit(made.empty() || !boxes.shown().empty() ? 1 : 0);
    }
    for (const pid_t maker : makers) {
        int status = 0;
        // Both makers must have ended before their files and folders are examined.
        ASSERT_EQ(::waitpid(maker, &status, 0), maker);
        // A maker exits with 0 only if it got a folder and no message box appeared.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a maker failed";
    }
    std::string made[2];
    for (int i = 0; i < 2; ++i) {
        made[i] = testsupport::ReadFile(parent / ("made" + std::to_string(i)));
        // Each folder must still hold its own maker's number, which shows that neither tree
        // replaced the other.
        EXPECT_EQ(testsupport::ReadFile(fs::path(made[i]) / "maker"), std::to_string(i)) << made[i];
    }
    EXPECT_NE(made[0], made[1]);
    // The ready and made entries are plain files and are not counted, so only the two numbered
    // folders may remain.
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(parent))
        folders += entry.is_directory();
    EXPECT_EQ(folders, 2) << "nothing of a tree being made stays";
}

TEST_F(ZvCommon, CaseLine)
{
    auto index = make(store::DbKind::Index, "index.MDB");
    index->execute("INSERT INTO バックアップテーブル VALUES (3, '2026/12/13', 2010, '青葉川', 12.34, 10.5, 1, 'メモ')");
    index->execute("INSERT INTO バックアップテーブル VALUES (4, '2026/12/13', 2010, 'ABCDEFGHIJ', 0, 1, 0, NULL)");
    // The name gets 5 full-width blanks, 12.34 becomes 12.3, code 1 shows as 現況, and the memo of 2
    // characters is filled with 21 blanks to 23.
    EXPECT_EQ(mdlZvCommon::BackupDbListStr2(*index, 3),
              "   3  2026/12/13  2010   　　　　　青葉川         12.3   10.5     現況    メモ                     ");
    msg::ScriptedMessages boxes;
    EXPECT_EQ(mdlZvCommon::BackupDbListStr2(*index, 4), std::nullopt) << "a Null memo";
    // Case 5 has no row; like the Null memo, it gives one box and no line.
    EXPECT_EQ(mdlZvCommon::BackupDbListStr2(*index, 5), std::nullopt);
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(mdlZvCommon::BatMoveLine("a", "b"), "copy \"a\" \"b\"\r\ndel \"a\"\r\n");
}

} // namespace
