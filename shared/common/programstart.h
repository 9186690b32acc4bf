#pragma once
// Starting the engine and plot batches and the choice of the command interpreter, shared by
// the main program and the viewer. No program is ever waited for.
#include <cstdint>
#include <string>
#include <vector>

// Starting other programs and batch files.
namespace mdlZvCommon {

// Window styles of a start.
constexpr int WindowHidden = 0;
constexpr int WindowNormal = 1;

// The command interpreter: the project's vcmd beside the running program, else on PATH;
// "" when there is none (a start through it then fails in ShellInDir).
std::string GetCmdShell();

// Starts a program with its arguments in a folder without waiting, through the installed
// launcher; a batch file is run by the interpreter ("/c"). The interpreter with "/k" in a
// normal window runs in a terminal when a display is there, else detached with its output
// appended to "<batch>.log" beside the batch. Returns the task identifier, 0 after the
// error box "mdlZvCommon.ShellInDir" when the folder or the program is missing.
[[nodiscard]] std::int64_t ShellInDir(const std::vector<std::string>& commandLine, int windowStyle, const std::string& folder);

// True when the file can be opened for reading; one trailing "/" is dropped first.
bool FileExists(const std::string& path);

} // namespace mdlZvCommon
