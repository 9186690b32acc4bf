#pragma once
// What the data program's forms share: the fixed dialog frame without a close box,
// centring on the screen, and UTF-8 texts between the rules and the widgets.
#include <QString>
#include <QWidget>

#include <string>

namespace pellockforms {

// Caption, fixed border, no control box; centred on the screen when shown.
void DialogFrame(QWidget* form, const char* caption);
void CentreOnScreen(QWidget* form);

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

} // namespace pellockforms
