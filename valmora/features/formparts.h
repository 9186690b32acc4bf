#pragma once
// The boxes and labels the feature record windows share.
#include <QLabel>
#include <QLineEdit>
#include <QString>

#include <functional>
#include <string>

namespace featureforms {

inline QString u(const std::string& s) { return QString::fromStdString(s); }
inline std::string text(const QLineEdit* e) { return e->text().toStdString(); }

// A right-aligned box of at most `width` characters whose every edit runs `changed`.
QLineEdit* numberBox(QWidget* owner, const std::function<void()>& changed, int width = 10);
// The white bordered label a record shows its river in.
QLabel* whiteBox();
// A fixed dialog border without control box: a title bar without buttons over a form held
// at its laid-out size. The main window gives the form's frame the same title bar.
void FixedBorder(QWidget& form);
// Runs a user action under the hourglass pointer and passes on its result.
bool busy(const std::function<bool()>& action);

} // namespace featureforms
