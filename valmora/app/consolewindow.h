#pragma once
// The output window of a console program the main program starts (a batch and its engines):
// the program's output as it comes, in the IPA font, then the line that says it ended. It
// stays until the user closes it, keeping the whole run.
#include "platform/process/process.h"

#include <QRect>
#include <QWidget>

#include <string>

class QPlainTextEdit;
class QProcess;

class ConsoleWindow : public QWidget {
public:
    // Starts the command (its standard input empty) in a new window over `owner`; the
    // process's identifier, 0 when it could not be started (the window then says so).
    static std::int64_t Start(const process::Command& command, QWidget* owner);

    QPlainTextEdit* Output;
    bool Finished() const { return finished_; }

    // The window's frame: centred over the owner's frame, at most the size wanted and never
    // beyond the screen's free area, so that its title bar and its end can be reached.
    static QRect Placement(const QRect& available, const QRect& owner);

private:
    explicit ConsoleWindow(QWidget* owner);
    // Appends the complete lines of the pending bytes; the rest waits for more.
    void append(bool all);

    QProcess* process_;
    std::string pending_;
    bool finished_ = false;
};
