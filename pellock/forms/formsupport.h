#pragma once
// What the data program's forms share: the fixed dialog frame without a close box,
// centring on the screen, the file chooser of the imports, and UTF-8 texts between the
// rules and the widgets.
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace pellockforms {

// Caption, fixed border, no control box; centred on the screen when shown.
void DialogFrame(QWidget* form, const char* caption);
void CentreOnScreen(QWidget* form);

// "ファイル選択" in `lastDir`: `chosen` receives the file picked, then `lastDir` becomes
// the folder browsed last, picked or not.
void ChooseFile(QWidget* parent, std::string& lastDir, const std::function<void(const QString& path)>& chosen);

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

} // namespace pellockforms
