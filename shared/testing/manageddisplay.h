#pragma once
// A display of the test's own with a real window manager on it (Xvfb and openbox), for the
// tests of how windows stack: what a window manager does with owned windows cannot be
// seen offscreen, and a private display keeps the manager away from the other tests.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class QWidget;

namespace testapp {

class ManagedDisplay {
public:
    // Starts both with a screen of that size and points DISPLAY and the Qt platform at them;
    // call before the application object is made. Throws when either cannot be started.
    ManagedDisplay(int width, int height);
    ~ManagedDisplay();
    ManagedDisplay(const ManagedDisplay&) = delete;
    ManagedDisplay& operator=(const ManagedDisplay&) = delete;

    // The managed windows from the bottom up, as the window manager stacks them.
    std::vector<unsigned long> Stacking() const;

private:
    pid_t server_ = 0, manager_ = 0;
    std::string display_;
};

// The managed display of the test program, started at the first call (before the
// application object is made) with a screen of the size that call gives.
ManagedDisplay& Display(int width = 1280, int height = 1024);
// How long a test waits for the display to show what it needs: long enough for a machine
// running the whole suite at twice as many tests as it has cores.
constexpr int kPatienceMs = 60000;
// Processes the program's events until `condition` holds or `limitMs` has passed; whether it
// held.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition, int limitMs = kPatienceMs);
// Whether the window manager stacks the window (it is mapped and managed).
bool Managed(const QWidget& window);
// Whether the window has the keyboard and the window manager stacks it above every other.
bool ActiveOnTop(const QWidget& window);
// Lets the window manager, the X server and Qt exchange their events until the display is
// quiet: the same window active and the same stacking over several polls.
void Settle();

} // namespace testapp
