#pragma once
// The case archive window (FormBkupDb, caption "バックアップデータベース処理") and the
// case number dialog of an import (FormInpCaseNo, caption "ケース番号入力"): thin forms
// over FormBkupDbRules and FormInpCaseNoRules.
#include "valmora/archive/rules/bkupdb.h"

#include <QDialog>
#include <QString>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class FormInpCaseNo;

// An MDI child; the menu command refills it (FormInit) each time it opens it.
class FormBkupDb : public QWidget {
public:
    explicit FormBkupDb(FormBkupDbRules& rules, QWidget* parent = nullptr);
    void FormInit();
    // List1 from the rules' lines as they stand.
    void ShowLines();

    QListWidget* List1;
    QPushButton* WriteFile;
    QPushButton* ReadFile;
    QPushButton* Delete;
    QPushButton* CloseButton;
    FormInpCaseNo* InpCaseNo;

private:
    void WriteFile_Click();
    void ReadFile_Click();
    void Delete_Click();
    FormBkupDbRules& rules_;
    FormInpCaseNoRules caseNo_;
};

// Modeless; hidden, not closed, so that it keeps its number for the next import.
class FormInpCaseNo : public QDialog {
public:
    FormInpCaseNo(FormInpCaseNoRules& rules, FormBkupDbRules& list, FormBkupDb& owner);

    QLineEdit* Text1;
    QToolButton* SpinButton1Up;
    QToolButton* SpinButton1Down;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void Ok_Click();
    FormInpCaseNoRules& rules_;
    FormBkupDbRules& list_;
    FormBkupDb& owner_;
};
