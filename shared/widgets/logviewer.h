#pragma once
// A log of the programs (an import's ErrMsg.txt, an engine's log) in a read-only window of
// its own: the file is CP932, which the desktop's text viewer would show as garbage.
#include <QDialog>

#include <string>

class QPlainTextEdit;

class LogViewer : public QDialog {
public:
    // Shows the end of the log; the window deletes itself when closed.
    LogViewer(const std::string& path, QWidget* parent = nullptr);
    QPlainTextEdit* Text;
};
