#pragma once
// The import dialog "データファイル読み込み" of a one-line kind; for the flow distribution
// its box "一から読み込み直す" stays set. A thin form over ImportDialogRules.
#include "pellock/rules/registration/importer.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The import dialog (データファイル読み込み) of a one-line kind.
class frmF1 : public QDialog {
public:
    frmF1(pellock::PellockState& state, pellock::ImportKind& kind, const char* title, QWidget* parent = nullptr);

    // The chooser's result: the path into Text1 and the river of line 1 into Text2.
    void FileChosen(const QString& path);
    // For the kinds with an update mode: "一から読み込み直す" starts cleared and may be set.
    void AllowUpdateMode();
    pellock::ImportDialogRules& Rules() { return rules_; }

    QLabel* LabelTitle;
    QLineEdit* Text1;
    QPushButton* cmdSelect;
    QCheckBox* Check1;
    QLineEdit* Text2;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

private:
    QMetaObject::Connection keepReplacing_;
    pellock::PellockState& state_;
    pellock::ImportDialogRules rules_;
};
