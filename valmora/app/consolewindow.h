#pragma once
// The output window of a console program the main program starts (a batch and its engines):
// the program's output as it comes, in the IPA font, then the line that says it ended. It
// stays until the user closes it, keeping the whole run, and stays over its owner (the main
// window), whatever screen opens there or is clicked, so a run going is never hidden.
#include "platform/process/process.h"
#include "shared/common/runoutcome.h"

#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QPlainTextEdit;
class QSocketNotifier;

class ConsoleWindow : public QWidget {
public:
    // Shows in a new window owned by `owner` the output of `program`, which the launcher started
    // for `command`; without a program, the window says why it could not be started (`error`).
    // A run's batch is recorded as going while it runs (runoutcome::RecordRunning). Closing the
    // window ends the program and all it started, and a run's batch ended so is recorded as
    // stopped by the engineer. `ended` is called once the program has ended, of itself or by
    // the close (not when the owner's end takes the window).
    static void Show(const process::Command& command, std::unique_ptr<process::PipedProgram> program,
                     const std::string& error, QWidget* owner, std::function<void()> ended = {});

    QPlainTextEdit* Output;
    bool Finished() const { return finished_; }
    // The run whose batch the window still runs; none once it ended, or for a batch of no run.
    std::optional<runoutcome::Batch> RunGoing() const;

    // Closes the window as the quit does, which named the run going already: no question.
    void CloseForQuit();

    // The window's frame: centred over the owner's frame, at most the size wanted and never
    // beyond the screen's free area, so that its title bar and its end can be reached.
    static QRect Placement(const QRect& available, const QRect& owner);

private:
    explicit ConsoleWindow(QWidget* owner);
    // The watcher of the output goes before the program closes it; a program still running
    // is stopped.
    ~ConsoleWindow() override;
    void closeEvent(QCloseEvent* event) override;
    // Ends a program still running with everything it started and records a run's batch as
    // stopped by the engineer: what the engineer is told (a program of the batch left running,
    // naming the program and its id; a record that could not be written), else "".
    std::string stop();
    // Appends the complete lines of the pending bytes; the rest waits for more.
    void append(bool all);
    // Takes what the program wrote; at its output's end, its last line and how it ended.
    void readOutput();

    // The batch file the program runs (its last argument), else the program.
    std::string batchFile() const;

    process::Command command_;
    std::function<void()> ended_;
    bool quitting_ = false;
    std::unique_ptr<process::PipedProgram> program_;
    QSocketNotifier* output_ = nullptr;
    std::string pending_;
    bool finished_ = false;
};
