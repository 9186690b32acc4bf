#pragma once
// The application object of the desktop programs: an error that leaves any event handler (a
// button, a timer, a dialog's own loop) is shown in the error-trap box and the event loop goes
// on, so that no error ends a program and its unsaved work with it; the keys follow the windows
// (keyboard::FollowWindows).
#include <QApplication>

class TrappingApplication : public QApplication {
public:
    TrappingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
