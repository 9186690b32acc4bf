#include "platform/process/process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace process {
namespace {

SystemLauncher& systemLauncher()
{
    static SystemLauncher instance;
    return instance;
}

Launcher* current = nullptr;

ConsoleWindowStart& consoleWindowStart()
{
    static ConsoleWindowStart start;
    return start;
}

bool isExecutable(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

// Runs in the started child: only async-signal-safe calls until exec. Its output goes to
// `piped` when that is open, else to the log when `ownOutput`, else where this process's goes.
[[noreturn]] void execInChild(char* const* argv, bool ownOutput, const Command& command, int reportFd, int piped)
{
    if (!command.workingDir.empty() && ::chdir(command.workingDir.c_str()) != 0) {
        int err = errno;
        writeAll(reportFd, &err, sizeof err);
        ::_exit(127);
    }
    int in = ::open("/dev/null", O_RDONLY);
    if (in >= 0) {
        ::dup2(in, 0);
        ::close(in);
    }
    if (piped >= 0) {
        // A group of its own, so that closing its window ends everything it started.
        ::setpgid(0, 0);
        ::dup2(piped, 1);
        ::dup2(piped, 2);
    } else if (ownOutput) {
        int out = command.logFile.empty() ? ::open("/dev/null", O_WRONLY)
                                          : ::open(command.logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::close(out);
        }
    }
    ::execvp(argv[0], argv);
    int err = errno;
    writeAll(reportFd, &err, sizeof err);
    ::_exit(127);
}

} // namespace

std::string findOnPath(const std::string& name)
{
    if (name.empty())
        return {};
    if (name.find('/') != std::string::npos)
        return isExecutable(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (isExecutable(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

std::string terminalEmulator()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland))
        return {};
    for (const char* name : {"x-terminal-emulator", "xterm"}) {
        std::string found = findOnPath(name);
        if (!found.empty())
            return found;
    }
    return {};
}

std::vector<std::string> commandLine(const Command& command, const std::string& terminal)
{
    std::vector<std::string> argv;
    if (command.console && command.window == Window::Normal && !terminal.empty())
        argv = {terminal, "-e"};
    argv.push_back(command.program);
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    return argv;
}

ConsoleWindowStart setConsoleWindow(ConsoleWindowStart show)
{
    ConsoleWindowStart previous = std::move(consoleWindowStart());
    consoleWindowStart() = std::move(show);
    return previous;
}

PipedProgram::~PipedProgram()
{
    endGroup();
    ::close(output_);
}

namespace {

// What /proc tells of a process: its state, its group and its start (clock ticks after the
// boot); false once it cannot be read, as when it is gone.
struct Stat {
    char state = 0;
    long group = 0;
    std::uint64_t start = 0;
};

bool statOf(const std::string& pid, Stat& stat)
{
    const int fd = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer - 1);
    ::close(fd);
    if (n <= 0)
        return false;
    buffer[n] = '\0';
    // "pid (name) state ppid pgrp ... starttime ...": the name may hold blanks and parentheses.
    const char* close = std::strrchr(buffer, ')');
    int parent = 0;
    unsigned long long start = 0;
    // Fields 6 to 21 lie between the group and the start.
    if (!close || std::sscanf(close + 1, " %c %d %ld %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                              &stat.state, &parent, &stat.group, &start) != 4)
        return false;
    stat.start = start;
    return true;
}

std::string bootId()
{
    std::string id;
    const int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return id;
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n > 0)
        id.assign(buffer, std::size_t(n));
    while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
        id.pop_back();
    return id;
}

} // namespace

Group GroupLedBy(std::int64_t id)
{
    Group group{id, bootId(), 0};
    if (Stat leader; statOf(std::to_string(id), leader))
        group.start = leader.start;
    return group;
}

bool GroupRuns(const Group& group)
{
    if (group.id <= 0 || (!group.boot.empty() && group.boot != bootId()))
        return false;
    // A leader of the number that started at another time leads a later group.
    if (Stat leader; group.start != 0 && statOf(std::to_string(group.id), leader) && leader.group == group.id &&
                     leader.start != group.start)
        return false;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return false;
    bool there = false;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        // A zombie holds the group's number until its parent waits for it.
        if (Stat member; statOf(entry->d_name, member) && member.group == group.id && member.state != 'X') {
            there = true;
            break;
        }
    }
    ::closedir(proc);
    return there;
}

bool PipedProgram::end() { return endGroup(); }

bool PipedProgram::endGroup()
{
    if (waited_)
        return true;
    const pid_t group = pid_t(id_);
    // The programs it started are no children of ours, and an ended one would stay in the group
    // until whoever adopts it waits for it (not every init does): while the group ends, this
    // process adopts what the group's deaths orphan, so that all of it is waited for here.
    int adopting = 0;
    ::prctl(PR_GET_CHILD_SUBREAPER, &adopting);
    if (!adopting)
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The whole group: the engine a batch runs is the interpreter's child and would live on,
    // writing its files, after the interpreter alone was ended.
    ::kill(-group, SIGKILL);
    // A killed process ends at once unless the kernel holds it in a device's wait: the window's
    // thread waits a moment for that, no more.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    auto pause = std::chrono::milliseconds(1);
    bool left = true;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(-group, &status, WNOHANG);
        if (ended < 0 && errno == EINTR)
            continue;
        if (ended == group) {
            waited_ = true;
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (ended > 0)
            continue;
        // None of the group is ours to wait for now: what is still in it came from elsewhere.
        left = GroupRuns(Group{group, {}, 0});
        if (!left || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    if (!adopting)
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    return !left;
}

bool PipedProgram::read(std::string& text)
{
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, std::size_t(n));
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

int PipedProgram::wait()
{
    if (!waited_) {
        int status = 0;
        while (::waitpid(pid_t(id_), &status, 0) < 0)
            if (errno != EINTR) {
                status = -1;
                break;
            }
        waited_ = true;
        code_ = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return code_;
}

int runAndWait(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0)
        return -1;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::int64_t SystemLauncher::start(const Command& command)
{
    if (command.program.empty())
        return 0;
    // The program's own window shows the output in a Japanese font, which a terminal emulator
    // may lack: it is the engineer's only report of a failed run.
    if (command.console && command.window == Window::Normal && consoleWindowStart()) {
        std::string error;
        std::unique_ptr<PipedProgram> program = startPiped(command, error);
        const std::int64_t id = program ? program->id() : 0;
        consoleWindowStart()(command, std::move(program), error);
        return id;
    }
    const std::string terminal = command.console ? terminalEmulator() : std::string();
    return startArgv(command, commandLine(command, terminal));
}

std::int64_t SystemLauncher::startArgv(const Command& command, const std::vector<std::string>& argv)
{
    // Hidden programs, and console programs without a terminal, write to the log (or nowhere).
    const bool ownOutput =
        (command.window == Window::Hidden || command.console) && argv.front() == command.program;
    // Everything the children need is made before fork: after it only async-signal-safe calls.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // Two pipes: the grandchild's pid comes back on one, an exec failure on the other
    // (closed on exec, so an empty read means the program runs).
    int pidPipe[2];
    int errPipe[2];
    if (::pipe2(pidPipe, O_CLOEXEC) != 0)
        return 0;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return 0;
    }
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0)
            execInChild(args.data(), ownOutput, command, errPipe[1], -1);
        std::int64_t id = grandchild > 0 ? grandchild : 0;
        writeAll(pidPipe[1], &id, sizeof id);
        ::_exit(0);
    }
    ::close(pidPipe[1]);
    ::close(errPipe[1]);
    std::int64_t id = 0;
    if (child > 0) {
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (::read(pidPipe[0], &id, sizeof id) != ssize_t(sizeof id))
            id = 0;
        int err = 0;
        ssize_t n;
        while ((n = ::read(errPipe[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        if (n > 0)
            id = 0;
    }
    ::close(pidPipe[0]);
    ::close(errPipe[0]);
    return id;
}

std::unique_ptr<PipedProgram> SystemLauncher::startPiped(const Command& command, std::string& error)
{
    std::vector<char*> args;
    args.push_back(const_cast<char*>(command.program.c_str()));
    for (const auto& a : command.arguments)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The output's pipe, and one that brings back an exec failure (closed on exec).
    int output[2];
    int errPipe[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        ::close(output[0]);
        ::close(output[1]);
        return nullptr;
    }
    const pid_t child = ::fork();
    if (child == 0)
        execInChild(args.data(), false, command, errPipe[1], output[1]);
    const int forkError = errno;
    // Also here: the group must stand before anyone may end it.
    if (child > 0)
        ::setpgid(child, child);
    ::close(output[1]);
    ::close(errPipe[1]);
    int err = child < 0 ? forkError : 0;
    if (child > 0) {
        ssize_t n;
        while ((n = ::read(errPipe[0], &err, sizeof err)) < 0 && errno == EINTR) {
        }
        if (n <= 0)
            err = 0;
        else
            while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
    ::close(errPipe[0]);
    if (child < 0 || err != 0) {
        ::close(output[0]);
        error = std::strerror(err);
        return nullptr;
    }
    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    return std::make_unique<PipedProgram>(child, output[0]);
}

std::int64_t RecordingLauncher::start(const Command& command)
{
    started_.push_back(command);
    if (failNext_) {
        failNext_ = false;
        return 0;
    }
    return std::int64_t(started_.size());
}

Launcher& launcher() { return current ? *current : systemLauncher(); }

Launcher* install(Launcher* launcher)
{
    Launcher* previous = current;
    current = launcher;
    return previous;
}

} // namespace process
