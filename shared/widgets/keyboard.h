#pragma once
// Where the keyboard goes: which screens are dialogs, and the window that takes the keys when
// another closes.
class QAbstractButton;
class QApplication;
class QWidget;

namespace keyboard {
// The ＯＫ (or OK) button of the form, null when it has none. Buttons of windows of the form's
// own (its tool dialogs) do not count.
QAbstractButton* OkButton(const QWidget& form);
// Whether the form asks and closes with ＯＫ and キャンセル: a dialog, whatever it is built as.
bool AsksOkCancel(const QWidget& form);
// Gives the keys to the control of `container` that had them last, else to its first control
// that takes them, unless they are inside it already; a push button that had them (clicked
// to open another window) gives them to the box of `container` typed into last.
void GiveKeysWithin(QWidget& container);
// From now on, whenever a window is activated or a screen of a client area closes, the keys
// go to the window used last that is still open, to the control that had them there, else
// to its first control that takes them, a caret or selection showing; a dialog that asks with
// ＯＫ/キャンセル and names no default button gets ＯＫ as its default.
void FollowWindows(QApplication& app);
} // namespace keyboard
