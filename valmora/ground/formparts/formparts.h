#pragma once
// The boxes, rows and window borders that the feature, position search and interpolation
// windows share.
#include "shared/common/numbers.h"

#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <string>

class QGridLayout;

namespace formparts {

// A box's text without the blanks around it.
inline std::string trimmedText(const QLineEdit* box) { return box->text().trimmed().toStdString(); }

// A right-aligned box of at most `width` characters whose every edit runs `changed`; by
// default any stored single fits.
QLineEdit* numberBox(QWidget* owner, const std::function<void()>& changed, int width = numbers::ShortestSingleLength);
// The white bordered label a record shows its river in.
QLabel* whiteBox();
// The river and distance rows of a record from `row` on: "河川名" with the river's white box
// across `riverColumns` columns, then "距離" with the distance box and "Ｋｍ".
void RiverAndDistanceRows(QGridLayout* grid, int row, QLabel* river, int riverColumns, QLineEdit* distance);

// The buttons of a title bar: none (no control box) or the close button alone.
enum class ControlBox { None, CloseOnly };
// A fixed border: the title bar over a form held at its laid-out size; a tool window stays
// one. The main window gives the form's frame the same title bar.
void FixedBorder(QWidget& form, ControlBox box = ControlBox::None);
// A sizable border whose title bar has no buttons.
void NoControlBox(QWidget& form);
// Runs a user action under the hourglass pointer and passes on its result.
bool busy(const std::function<bool()>& action);

} // namespace formparts
