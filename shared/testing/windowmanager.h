#pragma once
// A display of the test's own with a real window manager on it (Xvfb and openbox), for the
// tests of how windows stack: what a window manager does with owned windows cannot be
// seen offscreen, and a private display keeps the manager away from the other tests.
#include <string>
#include <sys/types.h>
#include <vector>

namespace testapp {

class ManagedDisplay {
public:
    // Starts both and points DISPLAY and the Qt platform at them; call before the
    // application object is made. Throws when either cannot be started.
    ManagedDisplay();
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
// application object is made).
ManagedDisplay& Display();
// Lets the window manager, the X server and Qt exchange their events for a while.
void Settle();
// Presses the keys (X key names, "Alt_L", "F4") in order on the managed display as a keyboard
// does, so that the window manager sees them first; the program's events are processed while
// they are held, then they are released in reverse order. False when the display's test
// extension cannot be reached.
[[nodiscard]] bool PressKeys(const std::vector<std::string>& keys);

} // namespace testapp
