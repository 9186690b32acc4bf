#pragma once
// What the levee, bed material, structure and vegetation editor forms share: value boxes,
// the button column headed "移動：" and a command run under the hourglass.
#include <QString>

#include <functional>

class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace pellockforms {

// A right-aligned box of at most `maxLength` characters.
QLineEdit* ValueBox(QWidget* parent, int maxLength = 10);

// "上流", "下流", "新規", "修正", "削除", "一括削除", "閉じる" under "移動：".
struct MoveButtons {
    QPushButton* cmdUp;
    QPushButton* cmdDown;
    QPushButton* cmdNew;
    QPushButton* cmdRef;
    QPushButton* cmdDel;
    QPushButton* AllDel_Button;
    QPushButton* cmdCancel;
};
MoveButtons AddMoveColumn(QWidget* form, QGridLayout* grid, int column);

// Runs a command under the hourglass, then `after` (the form shows the stored values).
std::function<void()> Command(std::function<void()> run, std::function<void()> after);

} // namespace pellockforms
