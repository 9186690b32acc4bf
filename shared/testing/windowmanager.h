#pragma once
// A display of the test's own with a real window manager on it (Xvfb and openbox), for the
// tests of how windows stack: what a window manager does with owned windows cannot be
// seen offscreen, and a private display keeps the manager away from the other tests.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

class QLineEdit;
class QPoint;
class QRect;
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
// Acts once on the modal window as soon as it has the keyboard and the window manager stacks
// it on top, polled while the program waits in that window's own loop; a window that never
// gets there is rejected after the patience, unacted on, so that no test hangs.
void OnActiveModal(std::function<void(QWidget&)> act);
// Whether an action of OnActiveModal still waits for its window: the window manager may take
// longer than the application's watch on unhandled modal windows to bring it on top.
bool ModalActionWaiting();
// Presses Esc in the next modal window to have the keyboard, as a hand does; `closed` tells
// whether that closed it (else it is rejected, so that no test hangs).
void EscOnNextModal(bool& closed);
// Presses the keys (X key names, "Alt_L", "F4") in order on the managed display as a keyboard
// does, so that the window manager sees them first; the program's events are processed while
// they are held (briefly, below the repeat delay), then they are released in reverse order and
// the display settles. False when the display's test extension cannot be reached.
[[nodiscard]] bool PressKeys(const std::vector<std::string>& keys);
// Clicks the left button at the screen point on the managed display as a mouse does; false
// when the display's test extension cannot be reached.
[[nodiscard]] bool Click(const QPoint& at);
// Clicks the box and types the key at the end of its text, as a hand does; false when the
// display's test extension cannot be reached or the key did not land there.
[[nodiscard]] bool TypeAtEnd(QLineEdit& box, const std::string& key);

// The widget's place on the screen.
QRect OnScreen(const QWidget& widget);
// The captions (object names, else class names, when empty) of the buttons and entry boxes of
// `form`'s window shown in `form` that a person does not see without scrolling: not wholly
// inside `visible` (screen coordinates) and the view of every scroll area around them. Empty
// when every one is in view.
std::string UnreachableButtons(const QWidget& form, const QRect& visible);
// The buttons and entry boxes of a top-level window that are not inside both the screen's
// available area and the window itself.
std::string UnreachableButtons(const QWidget& window);
// Waits for the manager to frame the top-level window, saves a picture of the display as
// "small_<name>.png", and fails the test unless the frame lies inside the available area and
// every button and entry box is in view.
void ExpectFitsTheScreen(QWidget& window, const std::string& name);

// Walks the form (a window, or a screen inside a main window's client area) by keys alone as
// a hand does, once it has opened and has the keyboard, and returns what went nowhere, "" when
// nothing did: the keys are in `first` (else in its first control that takes them, in Tab
// order); Tab from there visits every shown, enabled control of the form that takes the keys
// and comes back, never leaving them on nothing (no control, a frame, a scrolled area, a
// control of another window) nor staying where they are; a dialog that has an ＯＫ presses it
// on Return, but in a form with a button that puts a box's value into its list (設定, 追加, 変更,
// 更新, 挿入) whose default closes it, every box names the button its Return presses
// (keyboard::ReturnPresses). A splash takes no keys, and a window of pictures and menus alone keeps them
// itself: neither has anything to walk. Esc is pressed by ExpectEscCloses.
std::string KeyWalkFaults(QWidget& form, const QWidget* first = nullptr);
// Presses Esc as a keyboard does in the dialog (a window, or a screen inside a main window's
// client area), which has the keyboard, and fails the test unless that closes it.
void ExpectEscCloses(QWidget& dialog, const std::string& name);
// Fails the test, naming the form, when its walk by keys finds a fault; a dialog is then
// closed with Esc.
void ExpectWalkedByKeys(QWidget& form, const std::string& name, const QWidget* first = nullptr);

} // namespace testapp
