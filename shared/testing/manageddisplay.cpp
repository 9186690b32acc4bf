/*
 * Runs a private X server and window manager as child processes and asks xprop how the windows are
 * stacked. The constructor learns the display number through a pipe, exports it to the
 * environment, and returns once the manager has announced itself. Display() keeps one such object
 * for the whole program, and the window checks and Settle query it. WaitUntil is the polling loop
 * for conditions that need Qt's events to be processed.
 */
#include "shared/testing/manageddisplay.h"
#include "platform/testing/scratch.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testapp {
namespace {

// `errors`, where given, takes what the program says on its error output.
pid_t start(const std::vector<std::string>& args, int keepFd = -1, const std::string& errors = {})
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The child keeps only its standard streams and keepFd, the pipe end Xvfb writes its
        // display number to.
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(errors.empty() ? quiet : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. The parent still gets a valid pid, so callers notice the
        // failure through the pipe's end or waitpid. _exit skips the exit handlers copied from the
        // parent.
        _exit(127);
    }
    if (pid < 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

void stop(pid_t pid)
{
    // kill with 0 or -1 would signal a whole group of processes, not one child.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

} // namespace

ManagedDisplay::ManagedDisplay(int width, int height)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("no pipe for Xvfb");
    server_ = start({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                     "tcp", "-r"},
                    pipeFds[1]);
    // With the parent's copy of the write end closed, the read below ends if Xvfb dies without
    // writing; otherwise it would block forever.
    close(pipeFds[1]);
    std::string number;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        stop(server_);
        throw std::runtime_error("Xvfb did not start");
    }
    // Xvfb writes the number and a newline, so "97\n" becomes ":97".
    display_ = ":" + number;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The manager is ready once it names itself on the root window and lists the windows it
    // manages: in between it is still starting, and a window mapped then may stay unmanaged.
    // On a loaded machine it has been seen to end while starting; it is started once more,
    // and what it said is kept for the failure.
    const testsupport::ScratchDir scratch("openbox");
    const std::string said = (scratch.path() / "openbox.err").string();
    // Each attempt polls up to 1200 times with 50 ms sleeps, at least a minute in all. Only a
    // manager that ended is started again, three attempts at most; one that runs but never gets
    // ready leaves the loop and is stopped.
    for (int attempt = 1;; ++attempt) {
        manager_ = start({"openbox", "--sm-disable"}, -1, said);
        bool ended = false;
        for (int i = 0; i < 1200 && !ended; ++i) {
            const std::string root = output("xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST_STACKING 2>/dev/null");
            if (root.find("_NET_SUPPORTING_WM_CHECK(WINDOW)") != std::string::npos &&
                root.find("_NET_CLIENT_LIST_STACKING(WINDOW)") != std::string::npos)
                return;
            // WNOHANG gives 0 while the manager runs and its pid once it has ended, which also
            // reaps it.
            ended = waitpid(manager_, nullptr, WNOHANG) == manager_;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!ended)
            break;
        manager_ = 0;
        if (attempt == 3) {
            // The destructor does not run when the constructor throws, so the server is stopped
            // here.
            stop(server_);
            std::ifstream text(said);
            throw std::runtime_error("openbox did not start (is it installed? setup/install-deps.sh): " +
                                     std::string(std::istreambuf_iterator<char>(text), {}));
        }
    }
    stop(manager_);
    stop(server_);
    throw std::runtime_error("openbox did not take the display");
}

ManagedDisplay::~ManagedDisplay()
{
    stop(manager_);
    stop(server_);
}

std::vector<unsigned long> ManagedDisplay::Stacking() const
{
    const std::string text = output("DISPLAY=" + display_ + " xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> windows;
    // "... window id # 0x1a00003, 0x1c00007" yields two ids, the last being the topmost window.
    // Without the property there is no '#', and the list is empty.
    const auto hash = text.find('#');
    if (hash == std::string::npos)
        return windows;
    std::istringstream in(text.substr(hash + 1));
    std::string id;
    while (in >> id) {
        if (id.back() == ',')
            id.pop_back();
        windows.push_back(std::stoul(id, nullptr, 16));
    }
    return windows;
}

ManagedDisplay& Display(int width, int height)
{
    // Only the first call's size counts; the helpers below call this with the defaults.
    static ManagedDisplay display(width, height);
    return display;
}

bool WaitUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QApplication::processEvents();
        // Tested before the time limit, so the condition is tried at least once even with a limit
        // of 0.
        if (condition())
            return true;
        if (timer.elapsed() > limitMs)
            return false;
        QThread::msleep(10);
    }
}

bool Managed(const QWidget& window)
{
    const auto order = Display().Stacking();
    return std::find(order.begin(), order.end(), window.winId()) != order.end();
}

bool ActiveOnTop(const QWidget& window)
{
    if (QApplication::activeWindow() != &window)
        return false;
    const auto order = Display().Stacking();
    return !order.empty() && order.back() == window.winId();
}

void Settle()
{
    std::pair<QWidget*, std::vector<unsigned long>> last{QApplication::activeWindow(), Display().Stacking()};
    int quiet = 0;
    static_cast<void>(WaitUntil([&] {
        QThread::msleep(40);
        QApplication::processEvents();
        std::pair<QWidget*, std::vector<unsigned long>> now{QApplication::activeWindow(), Display().Stacking()};
        // Three polls in a row must equal the one before; a change starts the count again. Running
        // out of time is not reported.
        quiet = now == last ? quiet + 1 : 0;
        last = std::move(now);
        return quiet >= 3;
    }));
}

} // namespace testapp
