#pragma once
// A form walked by keys alone, as a hand walks it on the managed display.
#include <string>

class QLineEdit;
class QWidget;

namespace testapp {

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
// Types `text` over the box's text as the engineer types: its window brought in front, the keys
// going where the focus is (an editable list's own widget for its box); fails the test, naming
// the window, when the window or the box does not take the keys.
void TypeInFront(QLineEdit& box, const char* text = "7");

} // namespace testapp
