#pragma once
// The application object of the desktop programs: an error that leaves any event handler (a
// button, a timer, a dialog's own loop) is shown in the error-trap box and the event loop goes
// on, so that no error ends a program and its unsaved work with it; the keys follow the windows
// (keyboard::FollowWindows), every road out of a form asks over typed values
// (typedwork::Watch) and its lists draw as current only the row they hold as chosen
// (choicelists::DrawOnlyTheChoice).
#include <QApplication>

#include <functional>

class TrappingApplication : public QApplication {
public:
    TrappingApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // Runs `deliver`; whatever it throws is shown in the error-trap box labelled by `receiver`'s
    // window and name, and false returned. Nothing leaves it, not even what the box throws.
    static bool Trap(const QObject* receiver, const std::function<bool()>& deliver);
};
