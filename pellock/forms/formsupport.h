#pragma once
// What the data program's forms share: the fixed dialog frame without a close box,
// centring on the screen, the file chooser of the imports, and UTF-8 texts between the
// rules and the widgets.
#include <QString>
#include <QWidget>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

#include <functional>
#include <string>

namespace pellockforms {

// Caption, fixed border, no control box; centred on the screen when shown.
void DialogFrame(QWidget* form, const char* caption);
void CentreOnScreen(QWidget* form);

// The first four rows of an import dialog "データファイル読み込み": its title, "ファイル名"
// with the locked path and "選択", "一から読み込み直す", "河川名". "選択" opens the file
// chooser in `lastDir` (which then keeps the folder browsed last) and hands the file picked
// to `chosen`.
struct ImportRows {
    QLabel* title;
    QLineEdit* path;
    QPushButton* select;
    QCheckBox* replace;
    QLineEdit* river;
};
ImportRows AddImportRows(QWidget* form, QGridLayout* grid, const QString& title, std::string& lastDir,
                         std::function<void(const QString& path)> chosen);

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

} // namespace pellockforms
