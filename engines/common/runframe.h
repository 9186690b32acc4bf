#pragma once
// How every engine runs: control file, error marker, log, console, stops and the normal end.
#include "engines/common/fixed.h"

#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <vector>

namespace eng {

enum class Order { LogFirst, ConsoleFirst };

// What differs between the engines' frames.
struct EngineTraits {
    std::string controlFile;           // e.g. "SELMAR.INP"
    std::string marker;                // e.g. "Selmar.err"; empty when the engine keeps none
    std::string log;                   // e.g. "Selmar.log"; empty when the engine keeps none
    bool stopLineAtNormalEnd = true;   // "Stop - Program terminated." as the last output
};

// Thrown to end a run; runEngine() turns it into the process's exit code.
struct RunEnd {
    int exitCode;
};

// Exit codes of the kinds of end.
constexpr int kExitNormal = 0;
constexpr int kExitStopped = 1;
constexpr int kExitAbnormal = 2;

extern const char* const kStopLine;   // "Stop - Program terminated."
extern const char* const kPausePrompt;

class RunFrame {
public:
    // `dir` is the working directory where the control file, marker and log live.
    RunFrame(EngineTraits traits, std::ostream& console, std::istream& input, std::string dir = ".");
    ~RunFrame();
    RunFrame(const RunFrame&) = delete;
    RunFrame& operator=(const RunFrame&) = delete;

    const EngineTraits& traits() const { return traits_; }
    // A name in the working directory (relative paths of control lines resolve here too).
    std::string inDir(const std::string& name) const;

    // Creates or replaces the empty marker and the log.
    void OpenRunFiles();
    // The control file's lines with their bytes as they stand (ControlLines checks them).
    FixedFile ReadControlFile();
    // `count` lines of the control file, each blank-padded (or cut) to `width` bytes. The lines
    // numbered in `outputs` (from 1) name the run's outputs: the file of an earlier run under
    // each name is removed at once, and a run that stops removes what it wrote there (see
    // KeepReport). An output line that is missing or not whole names nothing; then a control
    // file of fewer lines, or a line that holds a NUL or a byte that is no CP932 text, throws
    // InputError naming it. So every engine takes its outputs here, before the first step that
    // can stop, and a stopped run leaves nothing a later engine, list or plot could read as its own.
    std::vector<FixedRecord> ControlLines(const FixedFile& control, int count, int width,
                                          std::initializer_list<int> outputs = {});
    std::vector<FixedRecord> ReadControlLines(int count, int width, std::initializer_list<int> outputs = {});
    // The integer in the first `width` columns, blanks counting as nothing.
    static int ReadFixedInt(const FixedRecord& line, int width);
    // A path line: the whole line without trailing blanks, relative to the working directory.
    std::string PathOf(const FixedRecord& line) const;
    // An output that a stop keeps, as it keeps the log: a report of what the run read (the network
    // engines' check file). An earlier run's file of that name is still removed at the start.
    void KeepReport(const std::string& path);

    void WriteLogAndConsole(const std::vector<std::string>& lines, Order order);
    // A value that did not fit its field is shown as its asterisks.
    void WriteLog(const Formatted& line);
    void WriteConsole(const Formatted& line);

    // Every end but the normal one removes the run's outputs and keeps its log and marker.
    // Box lines to log and console, the pause, then the stop line.
    [[noreturn]] void FatalBox(const std::vector<std::string>& lines, Order order = Order::LogFirst);
    // Message lines already written by the engine: the stop line without a pause.
    [[noreturn]] void StopAfterLines();
    // The text as the last console line; the marker stays.
    [[noreturn]] void StopWithText(const std::string& text);
    // Ends with no further console line, the marker kept (a failed input check that lets the
    // batch go on ends this way with kExitNormal).
    [[noreturn]] void EndKeepingMarker(int exitCode);
    // The normal end's removal of the marker, once: the log closed, the outputs and the log then
    // taken to the disk with the folders they lie in, and only then the marker removed and its
    // removal taken to the disk, so that no power cut leaves a run that reads as ended without
    // its whole results. An output that cannot be flushed stops the run as Abort does; a marker
    // that cannot be removed ends it abnormally, the console saying why.
    void RemoveMarker();
    // RemoveMarker, then the stop line where the engine writes one.
    [[noreturn]] void FinishRun();
    // An end the engine has no message of its own for (a file that cannot be read, say):
    // the message on the console, the marker kept.
    [[noreturn]] void Abort(const std::string& message);

    // Reads one line and ignores it; end of input counts as a blank line.
    void Pause();

private:
    void clearOutput(const std::string& path);
    // The log closed and the outputs removed: the start of every end but the normal one.
    void endStopped();
    void writeGroup(const std::vector<std::string>& logLines, const std::vector<std::string>& consoleLines,
                    Order order);
    void closeLog();

    EngineTraits traits_;
    std::ostream& console_;
    std::istream& input_;
    std::string dir_;
    LineWriter log_;
    std::vector<std::string> outputs_;
    std::vector<std::string> written_; // every output, a kept report too
    bool markerGone_ = false;
};

// Runs the engine's body in a frame on the process's console, in the current directory,
// and maps the end of the run to the exit code. InputError and other exceptions end it
// abnormally with their message, the marker kept.
int runEngine(const EngineTraits& traits, const std::function<void(RunFrame&)>& body);
// The same on given streams and directory, for tests.
int runEngine(const EngineTraits& traits, const std::function<void(RunFrame&)>& body, std::ostream& console,
              std::istream& input, const std::string& dir);

} // namespace eng
