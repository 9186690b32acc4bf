#pragma once
// Values typed and not stored: which form holds them, and every road out of a form that would
// lose them. Installed once on the application (Watch), it holds for every form of the
// program without a call of the form's own: a box typed into since the program last filled it
// (or the form's button that takes the values took them without a refusal) holds its value.
// The title bar's ×, alt+F4, ctrl+F4, Esc, a navigation or close button (上流, 下流, 次, 前,
// 閉じる), a row of a list chosen by a click or a key (it refills the boxes), and a read, an
// open, a new case or the quit (MayLeaveAll) first ask 保存 / 破棄 / キャンセル, キャンセル the default: 保存
// presses the button that takes the values, 破棄 drops them. A キャンセル button of the form's
// own is the engineer's own choice and asks nothing. Return in a box presses the button that
// takes the typed value (ＯＫ, 更新, 設定, 追加, 修正, ...), never a navigation, a close or a
// batch action.
#include <functional>

class QAbstractButton;
class QApplication;
class QWidget;

namespace typedwork {
// From now on every form of the application is watched as above.
void Watch(QApplication& app);
// Whether the form holds values typed and not stored (its boxes, and its own work where it
// asks for itself).
bool Holds(const QWidget& form);
// A form whose work is more than its boxes' text (rows set in a list, a drawing) answers for
// itself: `holds` says whether it has work not stored, and `mayLeave` asks its own question
// (one with キャンセル, the default) and answers whether the road goes on. The owner asks it on
// every road instead of its own question.
void AsksItself(QWidget& form, std::function<bool()> holds, std::function<bool()> mayLeave);
// The road out of `form` (`closing`: a close, else a road that goes on elsewhere): true at
// once when it holds nothing, else after the question, when the values were stored or
// dropped. False keeps the form and all it holds.
bool MayLeave(QWidget& form, bool closing);
// Each shown form of the program holding typed values asks, in turn: true when every one
// let the action go on.
bool MayLeaveAll();
// The button of the form that takes its typed values, null when it has none.
QAbstractButton* StoringButton(const QWidget& form);
// The button that takes the typed values where its caption does not say so (a 閉じる that
// writes the record as it closes, a ｺﾝﾊﾞｰﾄ that runs on the typed fields): the form's storing
// button, asking nothing before it.
void Takes(QAbstractButton& button);
// Whether the button takes the typed values, and whether it leaves them (moves to another
// record, closes).
bool Stores(const QAbstractButton& button);
bool Leaves(const QAbstractButton& button);
// Whether the button drops the typed values by the engineer's own choice (キャンセル).
bool OwnChoice(const QAbstractButton& button);
} // namespace typedwork
