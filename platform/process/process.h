#pragma once
// Starting a program in a folder without waiting for it, in a visible or a hidden window.
// Callers hold a Launcher; the program installs the system one, tests a recording one.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace process {

enum class Window {
    Hidden,  // no window; output goes to the log file when one is named, else nowhere
    Normal,  // a normal, focused window
};

struct Command {
    std::string program;             // a path, or a name found on PATH
    std::vector<std::string> arguments;
    std::string workingDir;          // "" keeps the caller's folder
    Window window = Window::Normal;
    // A console program shown in a window runs in the program's console window when one is
    // installed, else in a terminal emulator when a display is there; without either (or
    // hidden) its output is appended to `logFile`.
    bool console = false;
    std::string logFile;
};

// A program whose output (standard output and error together) its starter reads as it
// comes, its standard input empty: for the console window, which shows a batch's output. It
// runs in a process group of its own with all it starts. Ended with its object: a program
// still running then is ended as end() does, as a window closed on it ends it, and what is
// left of it is told to no one.
class PipedProgram {
public:
    PipedProgram(std::int64_t id, int output) : id_(id), output_(output) {}
    ~PipedProgram();
    PipedProgram(const PipedProgram&) = delete;
    PipedProgram& operator=(const PipedProgram&) = delete;

    std::int64_t id() const { return id_; }
    // The output's read end, which does not block: for a watcher of the caller's event loop.
    int output() const { return output_; }
    // Appends what the program has written so far to `text`; false once its output has ended.
    bool read(std::string& text);
    // After the output's end, waits for the program: its exit code, or -1 when it did not exit
    // of itself (killed by a signal).
    int wait();
    // Kills the program and every program it started (its process group) and waits, a moment at
    // most, until none of them is left, so that nothing of it writes afterwards. False when one
    // is still there then: held by the kernel, or come into the group from elsewhere and not
    // yet waited for by its parent; the caller names the program and its id to the engineer.
    // True at once when the program was waited for.
    [[nodiscard]] bool end();

private:
    // Ends the group as end() says; whether none of it is left.
    bool endGroup();

    std::int64_t id_;
    int output_;
    bool waited_ = false;
    int code_ = -1;
};

// A process group told apart from a later one of the same number: the boot it ran in
// (/proc/sys/kernel/random/boot_id) and its leader's start (clock ticks after that boot,
// field 22 of /proc/<id>/stat). Either unknown (empty, 0) leaves the number alone to tell.
struct Group {
    std::int64_t id = 0;
    std::string boot;
    std::uint64_t start = 0;
};
// The group that the process `id` leads (a PipedProgram's), named as it runs now.
Group GroupLedBy(std::int64_t id);
// Whether a process of the group is still there, in this program or after it, not yet waited
// for: never once the machine has started again, nor when its number leads a later group.
bool GroupRuns(const Group& group);

class Launcher {
public:
    virtual ~Launcher() = default;
    // The started process's identifier, 0 when it could not be started.
    [[nodiscard]] virtual std::int64_t start(const Command& command) = 0;
};

// Starts detached processes on this machine.
class SystemLauncher : public Launcher {
public:
    std::int64_t start(const Command& command) override;

private:
    std::int64_t startArgv(const Command& command, const std::vector<std::string>& argv);
    // `command`'s program, arguments and folder, its output piped to this process; nullptr,
    // with `error` saying why, when it could not be started.
    std::unique_ptr<PipedProgram> startPiped(const Command& command, std::string& error);
};

// Records every command and starts nothing; answers with 1, 2, 3, ... (or 0 when failing).
class RecordingLauncher : public Launcher {
public:
    std::int64_t start(const Command& command) override;
    const std::vector<Command>& started() const { return started_; }
    void failNext() { failNext_ = true; }

private:
    std::vector<Command> started_;
    bool failNext_ = false;
};

// Runs `program` (a path) with `arguments` in this folder and waits for it, its output the
// caller's: its exit code, 1 when it did not exit of itself, -1 when it could not be started
// (127 when it could not be run).
int runAndWait(const std::string& program, const std::vector<std::string>& arguments);

// The launcher in use: the system one unless another was installed.
Launcher& launcher();
// Installs a launcher (not owned) and returns the previous one; nullptr restores the system one.
Launcher* install(Launcher* launcher);

// The program's console window, which shows every visible console program the system
// launcher starts: the launcher starts it with its output piped and hands it over (nullptr,
// with why, when it could not be started). Installs `show` (empty: none, a terminal emulator
// or the log takes the output) and returns the previous one.
using ConsoleWindowStart =
    std::function<void(const Command&, std::unique_ptr<PipedProgram> program, const std::string& error)>;
ConsoleWindowStart setConsoleWindow(ConsoleWindowStart show);

// The argument vector the system launcher runs for a command: the program and its
// arguments, wrapped in "<terminal> -e" for a visible console program when `terminal` is
// not empty.
std::vector<std::string> commandLine(const Command& command, const std::string& terminal);

// The terminal emulator to use: x-terminal-emulator, else xterm, found on PATH; "" when
// there is no display or neither exists.
std::string terminalEmulator();

// The first executable of that name on PATH (or the name itself when it holds a "/" and is
// executable); "" when none.
std::string findOnPath(const std::string& name);

} // namespace process
