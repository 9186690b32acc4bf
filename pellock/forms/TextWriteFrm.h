#pragma once
// The export dialog "テキストファイル書き出し": file, river and optional survey year,
// handed to the writer of the kind the menu chose. A thin form over ExportDialogRules.
#include "pellock/rules/registration/exporter.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The export dialog (テキストファイル書き出し).
class TextWriteFrm : public QDialog {
public:
    TextWriteFrm(pellock::PellockState& state, const char* title, QWidget* parent = nullptr);

    QLabel* LabelTitle;
    QLineEdit* TextFileName;
    QPushButton* CmdSelect;
    QListWidget* DBListShiryu;
    QLineEdit* TextYear;
    QPushButton* CmdOk;
    QPushButton* CmdCancel;

private:
    pellock::PellockState& state_;
    pellock::ExportDialogRules rules_;
};
