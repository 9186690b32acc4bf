#pragma once
// Where the keyboard goes: which screens are dialogs, and the window that takes the keys when
// another closes.
#include <Qt>

class QAbstractButton;
class QApplication;
class QWidget;

namespace keyboard {
// The button that Return presses in the form: its shown default button, whatever its caption,
// null when it names none. Buttons of windows of the form's own (its tool dialogs) do not count.
QAbstractButton* OkButton(const QWidget& form);
// Makes a form that is not a QDialog a dialog, one that asks and closes with ＯＫ/キャンセル: it
// stacks, closes on Esc and takes Return as a dialog does.
void SetDialog(QWidget& form);
// Whether the form is a dialog: a QDialog, or a form made one.
bool IsDialog(const QWidget& form);
// Gives the keys to the control of `container` the engineer used last, its cursor where it
// was; a button (clicked to open another window) gives them to the box of `container` typed
// into last. Where nothing was used since it was shown, unless they are inside it already,
// to the control that had them, else to its first control that takes them, entered afresh.
void GiveKeysWithin(QWidget& container);
// Whether a box that takes the keys for that reason is given them back, not entered afresh:
// it had them before its window or screen went behind another, and that came back.
bool ComesBack(const QWidget& box, Qt::FocusReason reason);
// Esc and ctrl+F4 close the window of its own as its close box does: a window that is its
// program's one screen and closes as a dialog too (the viewer, the run console).
void CloseOnEscAndCtrlF4(QWidget& window);
// From now on, whenever a window is activated or a screen of a client area closes, the keys
// go to the window used last that is still open, as GiveKeysWithin gives them, a caret or
// selection showing; a window or screen that the program closed is entered afresh each time
// it opens again, whatever had the keys in it before; Tab leaves a list, a grid or a text for the
// next control; ctrl+F4 closes a dialog that is a window of its own as Esc does.
void FollowWindows(QApplication& app);
} // namespace keyboard
