#pragma once
// The import log in a small viewer of the program: the file is CP932, which the desktop's
// own viewer would show as garbage.
#include <QDialog>

#include <string>

class QPlainTextEdit;

class LogViewer : public QDialog {
public:
    LogViewer(const std::string& path, QWidget* parent = nullptr);
    QPlainTextEdit* Text;
};
