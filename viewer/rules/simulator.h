#pragma once
// Start-up, the controller and the end of the viewer: `quillet <kind> <plot file>` shows one
// plot file; one viewer runs at a time; a rerun writes the settings and the print area,
// starts the plot batch of the kind and ends.
#include "viewer/rules/settingsfiles.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLockFile;

namespace viewer {

// One row of the kind table.
struct PlotKind {
    std::int16_t number;
    const char* title;      // window title
    PrintAreaFile printArea; // written on a rerun
    const char* batch;       // in the simulate folder, run on a rerun
    const char* engines;     // the plot engines the batch runs, as a message names them
};
// The row of a kind, nullptr for an invalid kind.
const PlotKind* FindPlotKind(std::int16_t kind);

// The kind and the plot file of the command line (the program's arguments). The kind is
// the leading number of the first argument rounded to a whole number (ties to even); the
// path is the second argument whole, blanks included. False after the warning box
// "mdlMain.ChkArg" (too many words, a kind beyond 16 bits), with what was set before.
[[nodiscard]] bool ChkArg(const std::vector<std::string>& args, std::int16_t& kind, std::string& path);

// Paths below the data root, from the program file's name.
struct Paths {
    std::string root, bin, simulate;
    std::string ini;  // bin/<program>.ini
    std::string prm;  // bin/<program>.prm
    std::string page; // simulate/page
};
Paths InitPaths(const std::string& rootDir, const std::string& programName);
// The data root named by davidaz.ini ([DUZOZ] ROOT_DIR), else $HOME/Corlenta; none after the
// warning naming the file and line when the file holds bytes that are no CP932 text.
std::optional<std::string> ReadRootDir();
// The program's name for its settings files and messages: the executable's name without
// folder and extension, first letter in capitals ("quillet" gives "Quillet").
std::string ProgramName(const std::string& argv0);

// What the viewer takes from the program around it: the main program's file test and
// program start, and the end of the process (tests record these calls instead).
struct Host {
    std::function<bool(const std::string&)> FileExists;
    // A command line started in a folder (0 hidden) without waiting; 0 on failure.
    std::function<std::int64_t(const std::vector<std::string>&, int, const std::string&)> ShellInDir;
    // Ends the process at once.
    std::function<void()> EndProgram;
};

// The controller: reads both settings files at creation, writes Quillet.ini when released.
class clsSimulator {
public:
    clsSimulator(DisplaySettings& form, const Paths& paths, const Host& host);
    ~clsSimulator();
    clsSimulator(const clsSimulator&) = delete;
    clsSimulator& operator=(const clsSimulator&) = delete;

    std::int16_t SyoriKind = 0;

    // Sets the plot and the title; false after the warning box when the kind is invalid or
    // the plot file cannot be read (the caller then ends the viewer). A plot file the batch
    // did not write names the kind's engines and what the batch said last: the engine's stop.
    [[nodiscard]] bool DispPlot(const std::string& strPath);
    [[nodiscard]] std::int16_t Param_Write();
    // The print-area file of the kind; a failure is reported and the rerun goes on.
    [[nodiscard]] std::int16_t PrnAreaWrite();

private:
    DisplaySettings& form_;
    const Paths& paths_;
    const Host& host_;
};

// The program's own state (the module of the start): paths, controller, settings, lock.
class Viewer {
public:
    Viewer(std::string programName, std::string lockFolder, Host host);
    ~Viewer();

    enum class Started { AlreadyRunning, Show, Ended };
    // Steps of the start: one instance, command line, paths and controller, DispPlot.
    // Show: the caller initialises and shows the plot window.
    Started Main(const std::vector<std::string>& args, const std::string& rootDir);

    // Releases the controller (Quillet.ini is written), then ends the program.
    void EndViewer();
    // The rerun: Quillet.prm, the print area, the batch of the kind started hidden in the
    // simulate folder with the plot file, then the end.
    void ReStart();

    DisplaySettings& Settings() { return settings_; }
    const Paths& PathsInUse() const { return paths_; }
    const std::string& ProgramFileName() const { return programName_; }

private:
    std::string programName_;
    std::string lockFolder_;
    Host host_;
    std::unique_ptr<QLockFile> lock_;
    DisplaySettings settings_;
    Paths paths_;
    std::int16_t kind_ = 0;
    std::string plotPath_;
    std::unique_ptr<clsSimulator> simulator_;
};

} // namespace viewer
