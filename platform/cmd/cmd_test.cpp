/*
 * Checks the batch interpreter from outside, by what its runs print, the errorlevel they leave and
 * the files they change on disk. A fixture builds a small data root in a scratch folder, tests
 * write CP932 batches into its simulate folder, and these run in one of three ways: as the built
 * vcmd in a child process, through cmd::run, or on an Interpreter held by the test. Runs inside
 * the test process need the working folder moved to simulate first, and the fixture moves it back.
 * Tests about failing disks and power cuts hook into the files layer, either to make a chosen
 * change fail or to record changes and inspect the states a cut could leave.
 */
#include "platform/cmd/cmd.h"

#include "platform/files/files.h"
#include "platform/testing/crashfiles.h"
#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Gives each test its own data root with simulate and Bin side by side. The working folder and the
// environment belong to the whole process, so a test that changes either must not leave the change
// to the next one: TearDown restores the folder, and tests that set variables in this process
// unset them themselves.
class CmdTest : public ::testing::Test {
protected:
    // Created in SetUp and released in TearDown, so its life follows one test; root is its path.
    std::unique_ptr<testsupport::ScratchDir> scratch;
    fs::path root;
    fs::path saved;
    void SetUp() override
    {
        // Taken before anything else, because many tests move into the scratch tree and TearDown
        // needs a folder outside it to return to.
        saved = fs::current_path();
        scratch = std::make_unique<testsupport::ScratchDir>("cmd");
        root = scratch->path();
        fs::create_directories(root / "simulate");
        // Bin sits beside simulate because, with VALMORA_ROOT unset, the interpreter takes the Bin
        // next to the batch's folder. A value inherited from the caller's environment would send
        // the lookup elsewhere, hence the unsetenv.
        fs::create_directories(root / "Bin");
        ::unsetenv("VALMORA_ROOT");
        // A program of the Bin folder that writes its arguments, one a line, into args.txt.
        write(root / "Bin" / "hello", "#!/bin/sh\nprintf '%s\\n' \"$@\" > args.txt\n");
        // The script has to be executable to be started as a program. The copy test later compares
        // a copied hello against this same mode.
        fs::permissions(root / "Bin" / "hello", fs::perms::owner_all);
    }
    void TearDown() override
    {
        // The process leaves the scratch tree before the scratch folder is released, so it is not
        // left standing in a folder that goes away.
        fs::current_path(saved);
        scratch.reset();
    }
    static void write(const fs::path& p, const std::string& text) { testsupport::WriteFile(p, text); }
    // A batch file as the programs write them: CP932 with CR LF.
    void batch(const std::string& name, const std::vector<std::string>& lines)
    {
        std::string text;
        // Lines are given in UTF-8 and converted one at a time; the last one gets its CR LF too.
        // The file name is not converted, only the text.
        for (const auto& l : lines)
            text += cp932::fromUtf8(l) + "\r\n";
        write(root / "simulate" / name, text);
    }
    // The batch run to its end with every change recorded: the errorlevel, the flushes it made
    // and the states a power cut after it can leave.
    struct RecordedRun {
        int errorLevel;
        std::string errors;
        unsigned long flushes;
        std::vector<testsupport::CrashStates::State> states;
    };
    // Runs the batch with no arguments and with an empty Bin folder name, so it suits batches made
    // of built-in commands. The name is relative: the caller must have moved to the batch's
    // folder.
    RecordedRun runRecorded(const std::string& name)
    {
        std::istringstream none;
        std::ostringstream out, err;
        cmd::Interpreter interpreter(none, out, err, "");
        // Recording starts after the test has laid out its files, so the starting tree is the
        // state before the batch and not part of the changes. The recorder must still be alive
        // when statesNow is asked in the return statement.
        testsupport::RecordedFiles recorded(root.string());
        // The counter keeps running across calls, so the run's own flushes are the difference
        // between two readings.
        const unsigned long before = files::flushesMade();
        EXPECT_TRUE(interpreter.runBatch(name, {}));
        const unsigned long flushes = files::flushesMade() - before;
        return {interpreter.errorLevel(), err.str(), flushes, recorded.statesNow()};
    }
    static std::string read(const fs::path& p) { return testsupport::ReadFile(p); }
};

// Runs the built program in a folder, its output into files; returns its exit status.
int runVcmd(const fs::path& dir, const std::vector<std::string>& args, const fs::path& outFile)
{
    std::string program = std::string(std::getenv("VALMORA_BIN_DIR")) + "/vcmd";
    pid_t child = ::fork();
    // The child changes folder and output for itself alone, leaving the test's own untouched. It
    // leaves through _exit, which skips the exit handlers and stream buffers inherited from the
    // test: 126 when the folder cannot be entered, 127 when the program cannot be started.
    if (child == 0) {
        if (::chdir(dir.c_str()) != 0)
            ::_exit(126);
        // Standard output and standard error go to the same file, so a test can look for messages
        // without knowing which stream carried them.
        FILE* out = std::fopen(outFile.c_str(), "w");
        ::dup2(fileno(out), 1);
        ::dup2(fileno(out), 2);
        // execv wants writable char pointers, so the arguments are copied first. argv points into
        // program and copy, which therefore must stay unchanged until the call.
        std::vector<char*> argv{program.data()};
        std::vector<std::string> copy = args;
        for (auto& a : copy)
            argv.push_back(a.data());
        // execv finds the end of the list by this null pointer.
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal gives -1, which no real exit status (0 to 255) can equal, so a
    // crash does not pass for a result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs one batch through the built program with the usual commands in sequence. Names are written
// in a different case from the files on purpose: flowbat.bat for Flowbat.bat, SUB.BAT for sub.bat,
// HELLO for hello and *.TXT for input.txt must each find their file.
TEST_F(CmdTest, SlashCRunsBatchWithCopyDelCallIfExistAndBinProgram)
{
    write(root / "simulate" / "input.txt", "data\n");
    write(root / "simulate" / "old.wrk", "stale\n");
    batch("Flowbat.bat", {
                             "@echo off",
                             "rem 不等流計算",
                             "echo 計算開始 %1",
                             "md out",
                             "copy input.txt copied.txt",
                             "call SUB.BAT old.wrk",
                             "if exist copied.txt HELLO \"a b\" %1",
                             "if not exist copied.txt copy input.txt wrong.txt",
                             "if exist missing.txt del input.txt",
                             "nosuchprogram x",
                             "copy *.TXT out",
                             "echo 終了",
                         });
    // Called with old.wrk as its first argument, so its %1 is the caller's word and not the
    // caller's own %1, case1. Its del is what removes old.wrk.
    batch("sub.bat", {"@echo off", "del %1", "echo sub %1"});

    fs::path log = root / "log.txt";
    // The status is 0 although one line names an unknown program: that line is reported and does
    // not decide the result of the whole batch.
    ASSERT_EQ(runVcmd(root / "simulate", {"/c", "flowbat.bat", "case1"}, log), 0);
    std::string output = read(log);

    EXPECT_NE(output.find("計算開始 case1"), std::string::npos) << output;
    EXPECT_NE(output.find("sub old.wrk"), std::string::npos) << output;
    EXPECT_NE(output.find("'nosuchprogram' は、内部コマンドまたは外部コマンド、\n操作可能なプログラムまたはバッチ ファイルとして認識されていません。"), std::string::npos) << output;
    EXPECT_NE(output.find("終了"), std::string::npos) << "the batch goes on after an unknown command";
    EXPECT_EQ(output.find("rem"), std::string::npos) << "echo off hides the commands";
    EXPECT_EQ(read(root / "simulate" / "copied.txt"), "data\n");
    EXPECT_FALSE(fs::exists(root / "simulate" / "old.wrk"));
    // The file copied.txt exists by then, so "if not exist" must skip its copy; likewise
    // missing.txt is absent, so the del of input.txt must not run.
    EXPECT_FALSE(fs::exists(root / "simulate" / "wrong.txt"));
    EXPECT_TRUE(fs::exists(root / "simulate" / "input.txt"));
    EXPECT_EQ(read(root / "simulate" / "args.txt"), "a b\ncase1\n") << "arguments reach the program as a list";
    EXPECT_TRUE(fs::exists(root / "simulate" / "out" / "input.txt"));
    EXPECT_TRUE(fs::exists(root / "simulate" / "out" / "copied.txt"));
}

// The words after /c come in two shapes. A single argument "a.bat x y" is a whole command line and
// is split into a batch and two arguments, while a path holding a blank, followed by its own
// argument, must stay one word.
TEST_F(CmdTest, ACommandLineInOneArgumentAndABatchWithABlankInItsPath)
{
    std::filesystem::create_directories(root / "simulate" / "河道 データ");
    // Written directly, without the CP932 helper, since the text is plain ASCII; only the folder's
    // name holds a blank and Japanese characters.
    write(root / "simulate" / "河道 データ" / "b.bat", "@echo off\r\necho in %1\r\n");
    batch("a.bat", {"@echo off", "echo got %1 %2"});
    fs::current_path(root / "simulate");
    std::istringstream none;
    std::ostringstream out, err;
    cmd::run({"/c", "a.bat x y"}, none, out, err);
    EXPECT_EQ(out.str(), "got x y\n");
    std::ostringstream out2;
    cmd::run({"/c", (root / "simulate" / "河道 データ" / "b.bat").string(), "z"}, none, out2, err);
    EXPECT_EQ(out2.str(), "in z\n");
    EXPECT_EQ(err.str(), "");
    std::ostringstream out3;
    EXPECT_EQ(cmd::run({"/c", "  "}, none, out3, err), 0) << "a blank command line runs nothing";
}

// A batch that does not exist is answered with the message for an unknown command, and the failure
// reaches the caller as a nonzero exit status.
TEST_F(CmdTest, MissingBatchIsReportedAndFails)
{
    fs::path log = root / "log.txt";
    EXPECT_NE(runVcmd(root / "simulate", {"/c", "none.bat"}, log), 0);
    EXPECT_NE(read(log).find("として認識されていません。"), std::string::npos);
}

// The batch runs first, then the prompt reads from the input stream. The variable set in the batch
// is still there for the typed line, which is why it is unset at the end.
TEST_F(CmdTest, SlashKKeepsAPromptUntilEndOfInput)
{
    fs::current_path(root / "simulate");
    batch("a.bat", {"@echo off", "set VCMD_TEST_NAME=river"});
    // The first typed line ends in CR LF and the others in LF, and both endings must be accepted.
    // The text after exit is still waiting in the stream, so its absence from the output shows
    // that exit ended the prompt, not the end of input.
    std::istringstream in("echo typed %VCMD_TEST_NAME%\r\nexit\necho never\n");
    std::ostringstream out, err;
    cmd::run({"/k", "a.bat"}, in, out, err);
    EXPECT_NE(out.str().find("typed river"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("never"), std::string::npos);
    ::unsetenv("VCMD_TEST_NAME");
}

TEST_F(CmdTest, ExpansionAndEcho)
{
    fs::current_path(root / "simulate");
    // Each line runs as the second line of t.bat with the arguments "one" and "two". So %5 has no
    // argument and becomes nothing, %% becomes a single percent sign, and %0 is the batch's name
    // as it was given. The newline that echo adds is left out of the expected text here.
    struct Case {
        std::string line;
        std::string shown;
    } cases[] = {
        {"echo %1-%2", "one-two"},
        {"echo [%5]", "[]"},
        {"echo 100%%", "100%"},
        {"echo.", ""},
        {"echo", "ECHO は <OFF> です。"},
        {"echo %0", "t.bat"},
    };
    std::istringstream none;
    for (const auto& c : cases) {
        batch("t.bat", {"@echo off", c.line});
        std::ostringstream out, err;
        cmd::Interpreter interpreter(none, out, err, "");
        // The empty binDir means no Bin folder is searched; the cases need built-in commands
        // alone.
        ASSERT_TRUE(interpreter.runBatch("t.bat", {"one", "two"}));
        EXPECT_EQ(out.str(), c.shown + "\n") << c.line;
    }
}

// With echo on, a command is shown after a prompt ending in ">" and its output follows on the next
// line. A batch named without call takes over for good: first.bat hands over to second.bat and its
// third line does not run.
TEST_F(CmdTest, EchoOnShowsEachCommandAndBatchWithoutCallDoesNotReturn)
{
    fs::current_path(root / "simulate");
    // The "@" keeps the last line itself from being shown, so finding "not reached" in the output
    // could only mean that it ran.
    batch("first.bat", {"echo one", "second.bat", "@echo not reached"});
    batch("second.bat", {"@echo two"});
    std::istringstream none;
    std::ostringstream out, err;
    cmd::Interpreter interpreter(none, out, err, "");
    ASSERT_TRUE(interpreter.runBatch("first.bat", {}));
    EXPECT_NE(out.str().find(">echo one\none\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("two"), std::string::npos);
    EXPECT_EQ(out.str().find("not reached"), std::string::npos);
}

TEST_F(CmdTest, FoldersAndDeletes)
{
    fs::current_path(root / "simulate");
    // The steps depend on each other: md a/b makes both levels, cd Work enters work despite the
    // capital, and the copy leaves hello inside it. After cd .., plain rd must refuse a, which
    // holds b, while rd /s /q must remove work together with hello.
    batch("f.bat", {"@echo off", "md a/b", "md work", "cd Work", "copy ../../Bin/hello .", "del nothing.txt",
                    "cd ..", "rd a", "rd /s /q work"});
    std::istringstream none;
    std::ostringstream out, err;
    cmd::Interpreter interpreter(none, out, err, "");
    ASSERT_TRUE(interpreter.runBatch("f.bat", {}));
    EXPECT_NE(err.str().find("nothing.txt が見つかりませんでした。"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("ディレクトリが空ではありません。"), std::string::npos) << "rd without /s keeps a folder that holds one";
    EXPECT_TRUE(fs::exists(root / "simulate" / "a"));
    EXPECT_FALSE(fs::exists(root / "simulate" / "work"));
}

// rd /s that leaves something says what stayed and why; what it removed stays removed after
// a power cut.
TEST_F(CmdTest, ATreeThatStaysIsReported)
{
    fs::current_path(root / "simulate");
    const fs::path held = root / "simulate" / "work" / "held";
    write(held / "x.dat", "x");
    write(held / "deeper" / "y.dat", "y");
    batch("rd.bat", {"@echo off", "rd /s /q work"});
    std::istringstream none;
    std::ostringstream out, err;
    std::vector<testsupport::CrashStates::State> after;
    {
        // The hook is asked about each change and answers with an error number to make it fail, or
        // 0 to let it happen. Only the removal of held itself is refused, so its contents still go
        // and work stays because held is in it.
        testsupport::RecordedFiles recorded(root.string(), [&](const files::ChangeEvent& e) {
            return e.what == files::Change::Removed && e.path == held.string() ? EBUSY : 0;
        });
        EXPECT_EQ(cmd::run({"/c", "rd.bat"}, none, out, err), 1);
        // Taken inside the block, while the recorder still exists; the check below runs after it
        // is gone, so its own file work is not recorded.
        after = recorded.statesNow();
    }
    // The whole error text is compared: the folder that could not be removed is named once, and
    // its parent work, which stays only as a consequence, adds no message.
    EXPECT_EQ(err.str(), held.string() + " を削除できません。ファイルが他のプログラムで使用中です。\n");
    EXPECT_TRUE(fs::exists(held));
    // The callback gets the folder where one possible state after the cut can be inspected. It
    // returns what is wrong there, or an empty string when the state is acceptable.
    const std::string failures = testsupport::checkEachState(after, scratch->path() / "cut", "root", [&](const std::string& at) {
        const fs::path heldThere = fs::path(at) / "simulate" / "work" / "held";
        return fs::exists(heldThere / "x.dat") || fs::exists(heldThere / "deeper") ? std::string("a file removed is back") : std::string();
    });
    EXPECT_EQ(failures, "");
}

// A line that grows past the interpreter's longest, a variable doubled line after line say,
// stops the batch naming the line and what made it grow.
TEST_F(CmdTest, ALineTooLongStopsTheBatchNamingIt)
{
    fs::current_path(root / "simulate");
    std::vector<std::string> doubling = {"@echo off", "set A=x"};
    for (int i = 0; i < 27; ++i)
        doubling.push_back("set A=%A%%A%");
    doubling.push_back("echo after");
    batch("doubling.bat", doubling);
    batch("literal.bat", {"@echo off", "echo " + std::string(8186, 'x'), "echo " + std::string(8187, 'y'), "echo after"});
    const struct {
        const char* name;
        std::string why;
    } cases[] = {
        {"doubling.bat", " の 15 行目: 変数 A を展開した行が 8191 文字を超えます。バッチの処理を中止します。\n"},
        {"literal.bat", " の 3 行目: 行が 8191 文字を超えます。バッチの処理を中止します。\n"},
    };
    for (const auto& c : cases) {
        std::istringstream none;
        std::ostringstream out, err;
        EXPECT_EQ(cmd::run({"/c", c.name}, none, out, err), 1);
        ::unsetenv("A");
        // The batch was started by its bare name, but the message gives its full path.
        EXPECT_EQ(err.str(), (fs::current_path() / c.name).string() + c.why);
        // Neither batch may reach its last line: a line too long ends the batch, unlike an unknown
        // command, which is reported and passed over.
        EXPECT_EQ(out.str().find("after"), std::string::npos) << c.name;
    }
}

// copy takes the source's mode, so a program copied stays one, and a copy cut short (a full
// disk) is reported and leaves the old file.
TEST_F(CmdTest, CopyKeepsAProgramRunnableAndReportsACopyCutShort)
{
    fs::current_path(root / "simulate");
    write(root / "simulate" / "big.dat", std::string(300000, 'b'));
    write(root / "simulate" / "kept.dat", "old");
    std::istringstream none;
    std::ostringstream out, err;
    cmd::Interpreter interpreter(none, out, err, "");
    // Runs a single line with no batch around it, as typed at the prompt. The mode must come
    // across with the bytes, since hello2 would otherwise not start as a program.
    interpreter.runLine("copy ../Bin/hello hello2");
    EXPECT_EQ(fs::status(root / "simulate" / "hello2").permissions(), fs::perms::owner_all);
    EXPECT_EQ(interpreter.errorLevel(), 0);
    {
        // The limit holds for this block alone. With 300000 bytes to copy and 100000 allowed, the
        // write breaks off part way, after the copy has already begun.
        testsupport::FileSizeLimit nearlyFull(100000);
        interpreter.runLine("copy big.dat kept.dat");
    }
    EXPECT_NE(err.str().find("にコピーできませんでした。"), std::string::npos) << err.str();
    EXPECT_EQ(interpreter.errorLevel(), 1);
    // The old content must be whole: the failed copy may neither truncate kept.dat nor leave part
    // of big.dat in it.
    EXPECT_EQ(read(root / "simulate" / "kept.dat"), "old");
}

// A batch moves a run's results into place (copy, then del of the source) and removes the
// run's marker, as the capacity batch does: once a line has run, no power cut takes back what
// it did, and a command of many files waits on the disk once per folder, not once per file.
TEST_F(CmdTest, WhatACopyOrDelDidSurvivesAPowerCutWithOneFlushPerFolder)
{
    fs::current_path(root / "simulate");
    fs::create_directories(root / "simulate" / "out");
    const int results = 5;
    for (int i = 0; i < results; ++i)
        write(root / "simulate" / ("r" + std::to_string(i) + ".dat"), "result " + std::to_string(i));
    // One target exists already, so the check also covers replacing a file: a state that still
    // shows this text means the copy was lost by the cut.
    write(root / "simulate" / "out" / "r0.dat", "an earlier run's");
    write(root / "simulate" / "run.err", "the run's marker");
    // The order matters for the results: the sources are deleted after the copies, so if a copy
    // were not yet on the disk when the del took effect, a cut could lose both.
    batch("move.bat", {"@echo off", "copy r*.dat out", "del r*.dat", "del run.err"});
    const RecordedRun run = runRecorded("move.bat");
    EXPECT_EQ(run.errorLevel, 0) << run.errors;
    // Each copy's bytes, then the two folders once for each command.
    EXPECT_EQ(run.flushes, results + 3u);
    const std::string failures = testsupport::checkEachState(run.states, scratch->path() / "cut", "root", [&](const std::string& at) {
        std::string wrong;
        // Both halves of the move are checked for each result: the copy must be in out with its
        // full text, and the source must be gone from simulate.
        for (int i = 0; i < results; ++i) {
            const std::string name = "r" + std::to_string(i) + ".dat";
            if (testsupport::ReadFile(fs::path(at) / "simulate" / "out" / name) != "result " + std::to_string(i))
                wrong += "out/" + name + " is not the copy; ";
            if (fs::exists(fs::path(at) / "simulate" / name))
                wrong += name + " is back; ";
        }
        if (fs::exists(fs::path(at) / "simulate" / "run.err"))
            wrong += "the marker is back; ";
        return wrong;
    });
    EXPECT_EQ(failures, "");
}

// A batch makes a run's folder and fills it, and removes the last runs' trees and an empty
// folder: once a line has run, no power cut takes back what it did, and md or rd waits on the
// disk once per folder, however many folders it made or removed there.
TEST_F(CmdTest, WhatAnMdOrRdDidSurvivesAPowerCutWithOneFlushPerFolder)
{
    fs::current_path(root / "simulate");
    write(root / "simulate" / "r.dat", "result");
    // Each tree has a file and a subfolder with a file, so rd /s has to go down a level before the
    // top folder can be removed.
    for (const char* tree : {"old1", "old2"}) {
        write(root / "simulate" / tree / "a.dat", "a");
        write(root / "simulate" / tree / "deep" / "b.dat", "b");
    }
    fs::create_directories(root / "simulate" / "empty");
    // The first md makes out and, inside it, run, while other lies next to out; one flush of
    // simulate therefore covers the names of both out and other. In the same way old1 and old2
    // share one flush.
    batch("runs.bat", {"@echo off", "md out/run other", "copy r.dat out/run", "rd /s /q old1 old2", "rd empty"});
    const RecordedRun run = runRecorded("runs.bat");
    EXPECT_EQ(run.errorLevel, 0) << run.errors;
    // md: simulate and out; copy: the bytes and out/run; each rd: simulate.
    EXPECT_EQ(run.flushes, 6u);
    const std::string failures = testsupport::checkEachState(run.states, scratch->path() / "cut", "root", [&](const std::string& at) {
        const fs::path simulate = fs::path(at) / "simulate";
        std::string wrong;
        if (testsupport::ReadFile(simulate / "out" / "run" / "r.dat") != "result")
            wrong += "out/run/r.dat is not the copy; ";
        if (!fs::is_directory(simulate / "other"))
            wrong += "other is gone; ";
        for (const char* gone : {"old1", "old2", "empty"})
            if (fs::exists(simulate / gone))
                wrong += std::string(gone) + " is back; ";
        return wrong;
    });
    EXPECT_EQ(failures, "");
}

// A file that del or rd finds but cannot remove is named with the cause and fails the
// command, never said to be missing; a wildcard's other files go all the same.
TEST_F(CmdTest, ARemovalThatFailsNamesTheFileAndWhy)
{
    fs::current_path(root / "simulate");
    const fs::path dir = root / "simulate";
    // The error is injected for one path per case. In the wildcard case a.dat is refused with EIO
    // while b.dat must still go; in the other two b.dat is not addressed and must stay.
    const struct {
        const char* line;
        const char* fails; // the one whose removal fails
        int error;
        std::string said;
        bool otherGoes; // b.dat
    } cases[] = {
        {"del a.dat", "a.dat", EBUSY, (dir / "a.dat").string() + " を削除できません。ファイルが他のプログラムで使用中です。\n", false},
        {"del *.dat", "a.dat", EIO, (dir / "a.dat").string() + " を削除できません。デバイス I/O エラーです。\n", true},
        {"rd held", "held", EACCES, (dir / "held").string() + " を削除できません。このフォルダーに書き込む権限がありません。\n", false},
    };
    for (const auto& c : cases) {
        // Laid out afresh for each case, because the wildcard case deletes b.dat.
        write(dir / "a.dat", "a");
        write(dir / "b.dat", "b");
        fs::create_directories(dir / "held");
        std::istringstream none;
        std::ostringstream out, err;
        cmd::Interpreter interpreter(none, out, err, "");
        const fs::path failing = dir / c.fails;
        // The first function decides whether a change happens; the second is left empty because
        // nothing needs to be noted. Both the path and the kind of change must match, so other
        // removals go through.
        files::observeChanges({[&](const files::ChangeEvent& e) {
                                   return e.what == files::Change::Removed && e.path == failing.string() ? c.error : 0;
                               },
                               {}});
        interpreter.runLine(c.line);
        // Taken off before the checks and before the loop turn ends, because the hook refers to
        // the case and the path of this turn.
        files::observeChanges({});
        EXPECT_EQ(err.str(), c.said) << c.line;
        EXPECT_EQ(interpreter.errorLevel(), 1) << c.line;
        EXPECT_TRUE(fs::exists(failing)) << c.line;
        EXPECT_EQ(fs::exists(dir / "b.dat"), !c.otherGoes) << c.line;
    }
}

// A folder whose new names cannot be taken to the disk fails the command, naming the folder
// and why, whether a copy or a del changed them; a copy that fails takes the others to the
// disk all the same.
TEST_F(CmdTest, AFolderThatCannotBeFlushedFailsTheCommandNamingIt)
{
    fs::current_path(root / "simulate");
    const fs::path folder = root / "simulate" / "out";
    // Both commands change names in out, one by adding and one by removing, so both need that
    // folder flushed. The files are written again each turn because the del removes its target.
    for (const char* line : {"copy *.dat out", "del out/a.dat"}) {
        fs::create_directories(folder);
        write(root / "simulate" / "a.dat", "a");
        write(folder / "a.dat", "old");
        std::istringstream none;
        std::ostringstream out, err;
        cmd::Interpreter interpreter(none, out, err, "");
        // Compares the whole path, so a flush of a file inside the folder succeeds and the failure
        // is the folder's alone.
        files::observeChanges({[&](const files::ChangeEvent& e) {
                                   return e.what == files::Change::Flushed && e.path == folder.string() ? EIO : 0;
                               },
                               {}});
        interpreter.runLine(line);
        files::observeChanges({});
        EXPECT_EQ(err.str(), folder.string() + " の変更をディスクに書き込めません。デバイス I/O エラーです。\n") << line;
        EXPECT_EQ(interpreter.errorLevel(), 1) << line;
    }
    // One copy fails (its bytes cannot be flushed), the other's name still goes to the disk.
    write(root / "simulate" / "b.dat", "b");
    std::istringstream none;
    std::ostringstream out, err;
    cmd::Interpreter interpreter(none, out, err, "");
    std::vector<std::string> flushed;
    // Here the flush of the copied file fails instead of the folder's. The path is searched for
    // the name rather than compared, so one with something before or after it matches too.
    files::observeChanges({[&](const files::ChangeEvent& e) {
                               return e.what == files::Change::Flushed && e.path.find("/out/a.dat") != std::string::npos ? EIO : 0;
                           },
                           [&](const files::ChangeEvent& e) {
                               if (e.what == files::Change::Flushed)
                                   flushed.push_back(e.path);
                           }});
    // The pattern takes in a.dat, still there from the loop, and b.dat. The failure of the first
    // sets the errorlevel to 1 but must not keep b.dat from being copied or its folder from being
    // flushed.
    interpreter.runLine("copy *.dat out");
    files::observeChanges({});
    EXPECT_EQ(interpreter.errorLevel(), 1);
    EXPECT_EQ(read(folder / "b.dat"), "b");
    EXPECT_NE(std::find(flushed.begin(), flushed.end(), folder.string()), flushed.end()) << err.str();
}

// A line whose bytes are no CP932 text is named with its line and column and not run (its
// folder would be made with '?' in its name); the lines around it run.
TEST_F(CmdTest, ALineThatIsNotCp932IsReportedAndNotRun)
{
    fs::current_path(root / "simulate");
    // Written raw, since the bad bytes could not come from converting text: 0x81 opens a two-byte
    // character and 0x7F cannot close one. The column counts bytes from 1: "md " takes 3 and the
    // kanji 2, so the bad byte is at 6.
    write(root / "simulate" / "b.bat", "@echo off\r\nmd before\r\nmd " + cp932::fromUtf8("河") + "\x81\x7f\r\nmd after\r\n");
    std::istringstream none;
    std::ostringstream out, err;
    cmd::Interpreter interpreter(none, out, err, "");
    ASSERT_TRUE(interpreter.runBatch("b.bat", {}));
    EXPECT_NE(err.str().find("b.bat の 3 行目 6 桁目: CP932 の文字ではないバイトがあります。"), std::string::npos) << err.str();
    EXPECT_TRUE(fs::exists(root / "simulate" / "before"));
    EXPECT_TRUE(fs::exists(root / "simulate" / "after"));
    std::size_t folders = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root / "simulate"))
        ++folders;
    // Counting the entries catches a folder made under whatever name, which a test for one
    // particular name would miss.
    EXPECT_EQ(folders, 3u) << "b.bat, before and after";
}

// Batches the programs write name files by absolute paths, quoted or not.
TEST_F(CmdTest, AbsolutePathsAreArgumentsNotSwitches)
{
    fs::current_path(root / "simulate");
    // The path begins with "/", just as a switch does, which is what the commands must tell apart.
    // Some lines use it without quotes, so it must hold no blank.
    const std::string dir = (root / "simulate").string();
    write(root / "simulate" / "in.txt", "x");
    // Runs as a chain: in.txt is copied to out.txt and into made, then both in.txt files are
    // deleted, once with the real switch /q before the path. The final rd, without /s, succeeds
    // only because made is empty again.
    batch("p.bat", {"@echo off", "copy \"" + dir + "/in.txt\" \"" + dir + "/out.txt\"", "md " + dir + "/made",
                    "copy " + dir + "/in.txt " + dir + "/made/in.txt", "del \"" + dir + "/in.txt\"",
                    "del /q " + dir + "/made/in.txt", "rd \"" + dir + "/made\""});
    std::istringstream none;
    std::ostringstream out, err;
    cmd::Interpreter interpreter(none, out, err, "");
    ASSERT_TRUE(interpreter.runBatch("p.bat", {}));
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(read(root / "simulate" / "out.txt"), "x");
    EXPECT_FALSE(fs::exists(root / "simulate" / "in.txt"));
    EXPECT_FALSE(fs::exists(root / "simulate" / "made"));
}

TEST_F(CmdTest, ASubstitutedArgumentKeepsItsQuotesAndIsNeverSplitIntoACommand)
{
    // Both files exist so that a split would show. If %1 fell apart into words, "if exist x" would
    // be true and the rest, touch PWNED1, would run as its command.
    write(root / "simulate" / "x", "");
    write(root / "simulate" / "x touch PWNED1", "");
    batch("t.bat", {"@echo off", "if exist %1 echo found %1", "if exist %1 hello %1 %2", "call sub.bat %1 \"b c\" d",
                    "set VCMD_TEST_ARG=%1"});
    batch("sub.bat", {"@echo off", "echo sub %1 %2 %3"});
    fs::path log = root / "log.txt";
    // The first argument holds blanks and the second an "&", which must stay an ordinary
    // character. The variable set by the last line lives in the child process, so nothing has to
    // be unset here.
    ASSERT_EQ(runVcmd(root / "simulate", {"/c", "t.bat", "x touch PWNED1", "y&touch PWNED2"}, log), 0);
    std::string output = read(log);
    EXPECT_FALSE(fs::exists(root / "simulate" / "PWNED1")) << output;
    EXPECT_FALSE(fs::exists(root / "simulate" / "PWNED2")) << output;
    // An argument with blanks is shown in quotes although it came from an argument list, and it
    // keeps them when passed on through call. The program, in contrast, gets the bare text, as
    // args.txt shows.
    EXPECT_NE(output.find("found \"x touch PWNED1\"\n"), std::string::npos) << output;
    EXPECT_NE(output.find("sub \"x touch PWNED1\" \"b c\" d\n"), std::string::npos) << output;
    EXPECT_EQ(read(root / "simulate" / "args.txt"), "x touch PWNED1\ny&touch PWNED2\n");
}

TEST_F(CmdTest, PathsGivenToTheInterpreterAreTakenAsTheyAre)
{
    ::setenv("VCMD_TEST_NAME", "elsewhere", 1);
    // The variable is set, so an expansion would be visible: r%VCMD_TEST_NAME% would turn into
    // relsewhere, where no batch exists. The quotes in the other names would likewise change the
    // path if they were dropped or used to group words.
    for (std::string folder : {"da\"ta", "r%VCMD_TEST_NAME%", "a \"b %VCMD_TEST_NAME% c"}) {
        fs::path dataRoot = root / folder;
        fs::create_directories(dataRoot / "simulate");
        fs::create_directories(dataRoot / "Bin");
        fs::copy_file(root / "Bin" / "hello", dataRoot / "Bin" / "hello");
        write(dataRoot / "simulate" / "Kasyo.Bat", "@echo off\r\nhello %0\r\n");
        fs::path log = root / "log.txt";
        EXPECT_EQ(runVcmd(dataRoot / "simulate", {"/c", (dataRoot / "simulate" / "Kasyo.Bat").string()}, log), 0)
            << folder << ": " << read(log);
        // Covers the way through twice: vcmd had to find the batch by this path and its Bin beside
        // it, and %0 had to reach hello as one unchanged word.
        EXPECT_EQ(read(dataRoot / "simulate" / "args.txt"), (dataRoot / "simulate" / "Kasyo.Bat").string() + "\n")
            << folder << ": " << read(log);
    }
    ::unsetenv("VCMD_TEST_NAME");
}

TEST_F(CmdTest, ProgramsComeFromBinThenPathNeverTheWorkingFolderAndPauseRunsNothing)
{
    // Look-alikes dropped into the working folder.
    for (const char* name : {"hello", "pause", "touch"}) {
        // Each look-alike would leave dropped.txt in the working folder if it were started, so one
        // check covers the three names.
        write(root / "simulate" / name, "#!/bin/sh\necho dropped > dropped.txt\n");
        fs::permissions(root / "simulate" / name, fs::perms::owner_all);
    }
    batch("hello.bat", {"echo dropped > dropped.txt"});
    batch("t.bat", {"@echo off", "hello from-bin", "pause", "touch made-by-path", "echo after"});
    fs::current_path(root / "simulate");
    // The pause takes this line as its answer. Were it run as a command, a file named typed would
    // appear.
    std::istringstream typed("touch typed\n");
    std::ostringstream out, err;
    cmd::Interpreter interpreter(typed, out, err, (root / "Bin").string());
    ASSERT_TRUE(interpreter.runBatch("t.bat", {}));
    EXPECT_FALSE(fs::exists(root / "simulate" / "dropped.txt"));
    EXPECT_FALSE(fs::exists(root / "simulate" / "typed"));
    // Shows which hello ran: the Bin program records its arguments, while the look-alike and
    // hello.bat do not.
    EXPECT_EQ(read(root / "simulate" / "args.txt"), "from-bin\n");
    EXPECT_TRUE(fs::exists(root / "simulate" / "made-by-path"));
    EXPECT_NE(out.str().find("続行するには何かキーを押してください . . . "), std::string::npos);
    EXPECT_NE(out.str().find("after"), std::string::npos) << "end of input at a pause goes on";
}

// The interpreter's own messages read as the Japanese console's do; none is English.
TEST_F(CmdTest, TheInterpretersOwnMessagesAreJapanese)
{
    fs::current_path(root / "simulate");
    write(root / "simulate" / "in.txt", "x");
    // The cases share one folder and depend on their order: the first md Bin2 is silent because it
    // makes the folder, and the second finds it there.
    const struct {
        const char* line;
        std::string said;
    } cases[] = {
        {"copy in.txt out.txt", "        1 個のファイルをコピーしました。\n"},
        {"copy none.wrk out.txt", "指定されたファイルが見つかりません。\nnone.wrk\n"},
        {"del none.wrk", (fs::current_path() / "none.wrk").string() + " が見つかりませんでした。\n"},
        {"cd nowhere", "指定されたパスが見つかりません。\n"},
        {"md Bin2", ""},
        {"md Bin2", "サブディレクトリまたはファイル Bin2 は既に存在します。\n"},
        {"rd nowhere", "指定されたファイルが見つかりません。\n"},
        {"if 1==1 echo x", "コマンドの構文が誤っています。if 1==1 echo x\n"},
        {"copy", "コマンドの構文が誤っています。\n"},
    };
    std::istringstream none;
    for (const auto& c : cases) {
        std::ostringstream out, err;
        cmd::Interpreter interpreter(none, out, err, "");
        interpreter.runLine(c.line);
        // The two streams are joined and compared whole, so a message may come from either, but
        // nothing extra may be printed.
        EXPECT_EQ(out.str() + err.str(), c.said) << c.line;
    }
    std::ostringstream out, err;
    // With no arguments at all, run prints the usage and returns 2, apart from the 1 of a failed
    // command.
    EXPECT_EQ(cmd::run({}, none, out, err), 2);
    EXPECT_EQ(err.str(), "使い方: vcmd /c|/k [バッチ [引数...]]\n");
}

// A batch that calls itself, or runs itself without call, stops at the depth limit with a
// message instead of running the interpreter out of stack; every batch ends there, the lines
// after the calls do not run, and the prompt of /k goes on.
TEST_F(CmdTest, ABatchThatRunsItselfStopsAtTheDepthLimit)
{
    fs::current_path(root / "simulate");
    // The two batches reach the limit by different routes: self.bat through call, which would
    // return to the echo, and chain.bat by naming itself without call. Both count as one level
    // deeper each time.
    batch("self.bat", {"@echo off", "call %0", "echo after the call"});
    batch("chain.bat", {"@echo off", "%0"});
    for (const char* name : {"self.bat", "chain.bat"}) {
        SCOPED_TRACE(name);
        std::istringstream typed("echo typed at the prompt\n");
        std::ostringstream out, err;
        // The result is still 1 after the prompt has run an echo, so that echo does not clear the
        // errorlevel.
        EXPECT_EQ(cmd::run({"/k", name}, typed, out, err), 1);
        // The text is compared whole, so the message may appear only once, however many levels are
        // unwound.
        EXPECT_EQ(err.str(), "バッチの呼び出しが 100 段を超えました。バッチの処理を中止します: " +
                                 (fs::current_path() / name).string() + "\n");
        EXPECT_EQ(out.str().find("after the call"), std::string::npos);
        EXPECT_NE(out.str().find("typed at the prompt"), std::string::npos) << out.str();
    }
}

} // namespace
