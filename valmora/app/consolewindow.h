#pragma once
// The output window of a console program the main program starts (a batch and its engines):
// the program's output as it comes, in the IPA font, then the line that says it ended. It
// stays until the user closes it, keeping the whole run.
#include "platform/process/process.h"

#include <QRect>
#include <QWidget>

#include <memory>
#include <string>

class QPlainTextEdit;
class QSocketNotifier;

class ConsoleWindow : public QWidget {
public:
    // Shows in a new window over `owner` the output of `program`, which the launcher started
    // for `command`; without a program, the window says why it could not be started (`error`).
    // Closing the window ends the program.
    static void Show(const process::Command& command, std::unique_ptr<process::PipedProgram> program,
                     const std::string& error, QWidget* owner);

    QPlainTextEdit* Output;
    bool Finished() const { return finished_; }

    // The window's frame: centred over the owner's frame, at most the size wanted and never
    // beyond the screen's free area, so that its title bar and its end can be reached.
    static QRect Placement(const QRect& available, const QRect& owner);

private:
    explicit ConsoleWindow(QWidget* owner);
    // The watcher of the output goes before the program closes it.
    ~ConsoleWindow() override;
    // Appends the complete lines of the pending bytes; the rest waits for more.
    void append(bool all);
    // Takes what the program wrote; at its output's end, its last line and how it ended.
    void readOutput();

    std::unique_ptr<process::PipedProgram> program_;
    QSocketNotifier* output_ = nullptr;
    std::string pending_;
    bool finished_ = false;
};
