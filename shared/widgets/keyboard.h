#pragma once
// Where the keyboard goes: which screens are dialogs, and the window that takes the keys when
// another closes.
#include <Qt>

#include <QList>
#include <QString>

#include <functional>
#include <string>

class QAbstractButton;
class QApplication;
class QWidget;

namespace keyboard {
// The form a control is in: the screen of a client area it is in, else its window.
QWidget* FormOf(QWidget& control);
// The button that Return presses in the form: its shown default button, whatever its caption,
// null when it names none. Buttons of windows of the form's own (its tool dialogs) do not count.
QAbstractButton* DefaultButton(const QWidget& form);
// Whether the dialog's own code named the button its default, not Qt picking its first button.
bool NamedDefault(const QAbstractButton& button);
// Return in each of the boxes presses the button `button` names at that moment, the one that
// puts the box's value into its list or grid (設定, 追加, 更新), never the form's default: ＯＫ
// would close over the value before it is set. A null button takes Return and presses nothing.
void ReturnPresses(const QList<QWidget*>& boxes, std::function<QAbstractButton*()> button);
void ReturnPresses(const QList<QWidget*>& boxes, QAbstractButton& button);
// The button ReturnPresses names for the box now, null when it names none (Return then goes to
// the form's default button, DefaultButton).
QAbstractButton* ReturnButton(const QWidget& box);
// Names the box as the refusals of its value name it (msg::Box::refused): a refusal naming
// it gives the keys, once it closes, to that box, its text selected.
void NameBox(QWidget& box, const std::string& name);
// The name NameBox gave the box; "" for none.
QString BoxName(const QWidget& box);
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
