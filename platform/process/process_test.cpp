#include "platform/process/process.h"
#include "platform/testing/groupvisitor.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string waitForText(const fs::path& file)
{
    for (int i = 0; i < 200; ++i) {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (!text.empty() && text.back() == '\n')
            return text;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

// A pipe whose write end every program started meanwhile inherits, with what it starts in
// turn: its read end reaches the end of the file once all of them have ended, so whatever
// they were to write is written by then.
class StartedPrograms {
public:
    StartedPrograms()
    {
        if (::pipe(fds_) != 0)
            fds_[0] = fds_[1] = -1;
    }
    ~StartedPrograms()
    {
        for (int fd : fds_)
            if (fd >= 0)
                ::close(fd);
    }
    StartedPrograms(const StartedPrograms&) = delete;
    StartedPrograms& operator=(const StartedPrograms&) = delete;

    // True once every program started since this object was made has ended.
    [[nodiscard]] bool waitForTheirEnd()
    {
        if (fds_[0] < 0)
            return false;
        ::close(fds_[1]);
        fds_[1] = -1;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        char buffer[64];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds_[0], POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(fds_[0], buffer, sizeof buffer);
            if (n == 0)
                return true;
            if (n < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

private:
    int fds_[2];
};

process::Command cmd(std::string program, std::vector<std::string> args = {}, std::string dir = {})
{
    process::Command c;
    c.program = std::move(program);
    c.arguments = std::move(args);
    c.workingDir = std::move(dir);
    return c;
}

} // namespace

TEST(Process, StartsInTheFolderWithoutWaitingAndLogsHiddenOutput)
{
    testsupport::ScratchDir scratch("vprocess_folder");
    const fs::path dir = scratch.path();
    // The program cannot end before the test writes to its fifo: a launcher that waited for
    // it would never return on its own.
    const fs::path gate = dir / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    process::Command c = cmd("/bin/sh", {"-c", "cat gate >/dev/null; pwd"}, dir.string());
    c.window = process::Window::Hidden;
    c.logFile = (dir / "out.log").string();
    auto started = std::async(std::launch::async, [&c] { return process::SystemLauncher().start(c); });
    const bool returned = started.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the launcher waited for the program";
    std::ofstream(gate) << "go\n";
    EXPECT_GT(started.get(), 0);
    EXPECT_EQ(waitForText(dir / "out.log"), fs::canonical(dir).string() + "\n");
}

TEST(Process, AProgramThatCannotStartGivesZero)
{
    testsupport::ScratchDir scratch("vprocess_missing");
    const fs::path dir = scratch.path();
    process::SystemLauncher system;
    EXPECT_EQ(system.start(cmd("no-such-program-of-valmora", {}, dir.string())), 0);
    EXPECT_EQ(system.start(cmd("/bin/true", {}, (dir / "absent").string())), 0);
}

TEST(Process, VisibleConsoleProgramsRunInATerminal)
{
    process::Command console = cmd("vcmd", {"/k", "Flowbat.bat"}, "/x");
    console.console = true;
    EXPECT_EQ(process::commandLine(console, "/usr/bin/xterm"),
              (std::vector<std::string>{"/usr/bin/xterm", "-e", "vcmd", "/k", "Flowbat.bat"}));
    EXPECT_EQ(process::commandLine(console, ""), (std::vector<std::string>{"vcmd", "/k", "Flowbat.bat"}));
    console.window = process::Window::Hidden;
    EXPECT_EQ(process::commandLine(console, "/usr/bin/xterm").front(), "vcmd");
    EXPECT_EQ(process::commandLine(cmd("xdg-open", {"/r/simulate/Selmar.Log"}, "/r/simulate"), "/usr/bin/xterm").front(), "xdg-open");
}

TEST(Process, RecordingLauncherKeepsCommandsAndIsInstalledForCallers)
{
    process::RecordingLauncher rec;
    process::Launcher* previous = process::install(&rec);
    EXPECT_EQ(process::launcher().start(cmd("a", {"1"}, "/d")), 1);
    rec.failNext();
    EXPECT_EQ(process::launcher().start(cmd("b")), 0);
    EXPECT_EQ(process::launcher().start(cmd("c")), 3);
    process::install(previous);
    ASSERT_EQ(rec.started().size(), 3u);
    EXPECT_EQ(rec.started()[0].workingDir, "/d");
    EXPECT_EQ(rec.started()[0].arguments, std::vector<std::string>{"1"});
}

// The program's window shows the output in a Japanese font; a terminal emulator, there or
// not, working or not, is not used while that window is installed.
TEST(Process, AVisibleConsoleProgramGoesToTheProgramsWindowWhateverTerminalExists)
{
    testsupport::ScratchDir scratch("vprocess_console_window");
    const fs::path dir = scratch.path();
    // A terminal emulator that cannot be started: its interpreter is missing.
    fs::create_directories(dir / "broken");
    std::ofstream(dir / "broken" / "xterm") << "#!/nonexistent/interpreter\n";
    fs::permissions(dir / "broken" / "xterm", fs::perms::owner_all);
    fs::create_directories(dir / "none");
    // One that starts, and leaves a mark when it does (by the shell alone: the search path
    // holds nothing else).
    fs::create_directories(dir / "working");
    std::ofstream(dir / "working" / "xterm") << "#!/bin/sh\n: > '" << (dir / "terminal-ran").string() << "'\n";
    fs::permissions(dir / "working" / "xterm", fs::perms::owner_all);
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    ::setenv("DISPLAY", ":99", 1);

    std::vector<process::Command> windowed;
    std::int64_t shownId = 0;
    auto previous = process::setConsoleWindow(
        [&](const process::Command& c, std::unique_ptr<process::PipedProgram> program, const std::string&) {
            windowed.push_back(c);
            shownId = program ? program->id() : 0;
        });
    process::Command console = cmd("/bin/true", {"/k", "Flowbat.bat"}, dir.string());
    console.console = true;
    StartedPrograms started;
    for (const char* path : {"none", "broken", "working"}) {
        const testsupport::ScopedPath searched((dir / path).string());
        windowed.clear();
        const std::int64_t id = process::SystemLauncher().start(console);
        EXPECT_GT(id, 0) << path;
        EXPECT_EQ(shownId, id) << path;
        ASSERT_EQ(windowed.size(), 1u) << path;
        EXPECT_EQ(windowed[0].arguments, console.arguments);
    }
    EXPECT_TRUE(started.waitForTheirEnd());
    EXPECT_FALSE(fs::exists(dir / "terminal-ran"));
    // Hidden, it writes to its log as before.
    process::Command hidden = console;
    hidden.window = process::Window::Hidden;
    windowed.clear();
    EXPECT_GT(process::SystemLauncher().start(hidden), 0);
    EXPECT_TRUE(windowed.empty());

    process::setConsoleWindow(std::move(previous));
    if (display)
        ::setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

// The console window is handed the program it shows, started by the launcher in its folder with
// nothing to read: all it writes on either stream, as it comes, then how it ended. One that
// cannot be started comes with why, and the launcher answers 0.
TEST(Process, TheConsoleWindowReadsWhatItsProgramWritesAndHowItEnded)
{
    testsupport::ScratchDir scratch("vprocess_piped");
    std::string output;
    std::string error;
    int code = -2;
    auto previous = process::setConsoleWindow(
        [&](const process::Command&, std::unique_ptr<process::PipedProgram> program, const std::string& why) {
            error = why;
            if (!program)
                return;
            while (true) {
                pollfd p{program->output(), POLLIN, 0};
                if (::poll(&p, 1, 30000) <= 0 || !program->read(output))
                    break;
            }
            code = program->wait();
        });
    process::Command run = cmd("/bin/sh", {"-c", "pwd; echo 流下能力計算; read line || echo 入力なし >&2; exit 3"},
                               scratch.path().string());
    run.console = true;
    EXPECT_GT(process::SystemLauncher().start(run), 0);
    EXPECT_EQ(output, fs::canonical(scratch.path()).string() + "\n流下能力計算\n入力なし\n");
    EXPECT_EQ(code, 3);
    EXPECT_EQ(error, "");

    run.arguments = {"-c", "kill -9 $$"};
    EXPECT_GT(process::SystemLauncher().start(run), 0);
    EXPECT_EQ(code, -1);

    code = -2;
    run.program = (scratch.path() / "none").string();
    EXPECT_EQ(process::SystemLauncher().start(run), 0);
    EXPECT_EQ(code, -2);
    EXPECT_NE(error, "");
    process::setConsoleWindow(std::move(previous));
}

namespace {

// The process runs and has not yet exited: a zombie, waiting for its parent, writes nothing.
bool running(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X';
}

} // namespace

// A console closed while its batch runs an engine: the batch and the engine both end before the
// window's program is gone, and nothing the engine was still to write appears afterwards. A
// program that ended of itself is only waited for.
TEST(Process, AnEndedConsoleProgramTakesWhatItStartedWithIt)
{
    testsupport::ScratchDir scratch("vprocess_end");
    const fs::path dir = scratch.path();
    std::unique_ptr<process::PipedProgram> held;
    auto previous = process::setConsoleWindow(
        [&](const process::Command&, std::unique_ptr<process::PipedProgram> program, const std::string&) {
            held = std::move(program);
        });
    // The "batch" starts an "engine" that says who it is, waits, then writes its files; the batch
    // waits for it as the interpreter does.
    process::Command batch =
        cmd("/bin/sh",
            {"-c", "/bin/sh -c 'echo $$ > engine.pid; sleep 1; : > Pavlek.err; echo late > Pavlek.log'; echo after > batch.txt"},
            dir.string());
    batch.console = true;
    for (const bool byDestructor : {false, true}) {
        fs::remove(dir / "engine.pid");
        ASSERT_GT(process::SystemLauncher().start(batch), 0);
        ASSERT_TRUE(held);
        const std::string engineText = waitForText(dir / "engine.pid");
        ASSERT_FALSE(engineText.empty());
        const pid_t engine = pid_t(std::stol(engineText));
        const pid_t interpreter = pid_t(held->id());
        EXPECT_TRUE(running(engine));
        if (byDestructor)
            held.reset();
        else
            EXPECT_TRUE(held->end());
        EXPECT_FALSE(running(engine)) << byDestructor;
        EXPECT_FALSE(running(interpreter)) << byDestructor;
        if (!byDestructor) {
            EXPECT_EQ(held->wait(), -1);
            held.reset();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        for (const char* file : {"Pavlek.err", "Pavlek.log", "batch.txt"})
            EXPECT_FALSE(fs::exists(dir / file)) << file << (byDestructor ? " (destructor)" : " (end)");
    }

    // Ended of itself: its exit code stays, and ending it after is nothing.
    batch.arguments = {"-c", "exit 4"};
    ASSERT_GT(process::SystemLauncher().start(batch), 0);
    ASSERT_TRUE(held);
    std::string output;
    while (true) {
        pollfd p{held->output(), POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0 || !held->read(output))
            break;
    }
    EXPECT_EQ(held->wait(), 4);
    EXPECT_TRUE(held->end());
    EXPECT_EQ(held->wait(), 4);
    held.reset();
    process::setConsoleWindow(std::move(previous));
}

// Ending a console's batch waits for its group, not for a fixed time: a batch whose engine
// goes with it is over at once and nothing is left; a group that still holds a process
// afterwards (one that came in from elsewhere and that its parent has not waited for) is
// said to, within a moment, and is said to by GroupRuns as well.
TEST(Process, EndingAConsoleProgramSaysWhetherAnyOfItsGroupIsLeft)
{
    std::unique_ptr<process::PipedProgram> held;
    auto previous = process::setConsoleWindow(
        [&](const process::Command&, std::unique_ptr<process::PipedProgram> program, const std::string&) {
            held = std::move(program);
        });
    process::Command batch = cmd("/bin/sh", {"-c", "sleep 30 & sleep 30; wait"});
    batch.console = true;
    for (const bool visited : {false, true}) {
        ASSERT_GT(process::SystemLauncher().start(batch), 0);
        ASSERT_TRUE(held);
        std::optional<testsupport::GroupVisitor> visitor;
        if (visited) {
            visitor.emplace(pid_t(held->id()));
            ASSERT_TRUE(visitor->joined());
        }
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(held->end(), !visited) << visited;
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LT(took, std::chrono::seconds(visited ? 5 : 1)) << visited;
        // A running record asks as the end does: the visitor, killed and not yet waited for,
        // holds the group.
        EXPECT_EQ(process::GroupRuns(process::GroupLedBy(held->id())), visited) << visited;
        EXPECT_EQ(held->wait(), -1) << visited;
        held.reset();
    }
    process::setConsoleWindow(std::move(previous));
}
