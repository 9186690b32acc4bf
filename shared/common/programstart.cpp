/*
 * Starts other programs in a given folder and tests whether a file can be opened. ShellInDir
 * checks the folder and the command, puts the interpreter found by GetCmdShell in front of a
 * batch, and hands the result to the process launcher. Its failures are thrown inside the function
 * and end in one message and a return of 0.
 */
#include "shared/common/programstart.h"

#include "platform/msg/errors.h"
#include "platform/files/files.h"
#include "shared/common/messages.h"
#include "shared/common/runoutcome.h"
#include "platform/process/process.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace mdlZvCommon {
namespace {

bool isBatch(const std::string& path)
{
    std::string ext = fs::path(path).extension().string();
    // The cast matters because tolower is undefined for negative char values, which bytes of
    // non-ASCII names can be.
    for (auto& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".bat" || ext == ".cmd";
}

} // namespace

std::string GetCmdShell()
{
    std::error_code ec;
    // With the error code passed, a failed lookup does not throw and the search goes on to the
    // path.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = self.parent_path() / "vcmd";
        if (::access(beside.c_str(), X_OK) == 0)
            return beside.string();
    }
    return process::findOnPath("vcmd");
}

std::int64_t ShellInDir(const std::vector<std::string>& commandLine, int windowStyle, const std::string& folder)
{
    try {
        std::string dir = files::resolve(folder);
        if (!files::isDirectory(dir))
            throw msg::error(msg::ErrPathNotFound, folder);
        if (commandLine.empty() || commandLine.front().empty())
            throw msg::error(msg::ErrFileNotFound);
        process::Command command;
        command.workingDir = dir;
        // Any style other than WindowHidden opens a normal window.
        command.window = windowStyle == WindowHidden ? process::Window::Hidden : process::Window::Normal;
        std::vector<std::string> argv = commandLine;
        if (isBatch(argv.front())) {
            // A batch is run by the interpreter and ends with it.
            std::string shell = GetCmdShell();
            if (shell.empty())
                throw msg::error(msg::ErrFileNotFound, "vcmd");
            // {"run.bat", "x"} becomes {shell, "/c", "run.bat", "x"}, which puts the batch at
            // index 2, where the log name below takes it from.
            argv.insert(argv.begin(), {shell, "/c"});
        }
        command.program = argv.front();
        command.arguments.assign(argv.begin() + 1, argv.end());
        // The interpreter keeps a console: a terminal, or a log beside the batch.
        if (argv.size() >= 3 && fs::path(argv[0]).filename() == "vcmd") {
            command.console = true;
            fs::path batch(argv[2]);
            command.logFile = (batch.is_absolute() ? batch : fs::path(dir) / batch).string() + ".log";
        }
        std::int64_t id = process::launcher().start(command);
        // An id of 0 means the start failed, so callers can tell failure by 0 alone.
        if (id == 0)
            throw msg::error(msg::ErrFileNotFound, command.program);
        return id;
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("mdlZvCommon.ShellInDir");
        return 0;
    }
}

bool FileExists(const std::string& path)
{
    std::string p = path;
    if (!p.empty() && p.back() == '/')
        p.pop_back();
    std::string resolved = files::resolve(p);
    std::error_code ec;
    // A directory must be ruled out first, since opening one for reading can succeed on Linux.
    if (fs::is_directory(resolved, ec))
        return false;
    std::ifstream in(resolved, std::ios::binary);
    // The test is whether the file opens, so one that exists but may not be read gives false.
    return bool(in);
}

} // namespace mdlZvCommon
