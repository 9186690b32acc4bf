#pragma once
// Starting a program in a folder without waiting for it, in a visible or a hidden window.
// Callers hold a Launcher; the program installs the system one, tests a recording one.
#include <cstdint>
#include <functional>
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

// The program's console window, where the system launcher starts every visible console
// program: returns the identifier, 0 on failure. Installs `start` (empty: none, a terminal
// emulator or the log takes the output) and returns the previous one.
using ConsoleWindowStart = std::function<std::int64_t(const Command&)>;
ConsoleWindowStart setConsoleWindow(ConsoleWindowStart start);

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
