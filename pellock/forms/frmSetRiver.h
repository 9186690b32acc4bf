#pragma once
// River settings "河川情報設定": the river, its main river, datum code and end connections.
// A thin form over RiverSettingsRules.
#include "pellock/rules/registration/riversettings.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

// River settings (河川情報設定): main river, datum code and end connections.
class frmSetRiver : public QDialog {
public:
    // Load() of the rules must have passed (the menu command checks it first).
    frmSetRiver(pellock::RiverSettingsRules& rules, QWidget* parent = nullptr);

    QListWidget* ListShiryu;
    QLineEdit* Text1;
    QLineEdit* Text5;
    QLineEdit* Text6;
    QLineEdit* Text7;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QListWidget* ListKanji;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    // A double click on a name box, or alt+Down or F4 in it: the list of names beside it.
    void OpenNameList(QLineEdit* box);
    // The list's chosen name into the box it was opened for, then closed; nothing without a choice.
    void TakeName();
    // The list closed; its box keeps what it had.
    void CloseNameList();

private:
    // The river drawn as chosen in the river list, "" when none is.
    std::string chosenRiver() const;
    void emptyBoxes();
    // The chosen river's stored settings in the six boxes.
    void showStored();
    QLineEdit* boxOf(pellock::NameList::Box box) const;
    void closeList(pellock::NameList::Box owner);
    pellock::RiverSettingsRules& rules_;
    pellock::NameList nameList_;
};
