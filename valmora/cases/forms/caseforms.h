#pragma once
// The save dialog (Form6, caption "保存"), the case open dialog (fdlgOpenBkup) and the case
// picker (fdlgBkupSel): thin forms over Form6Rules, fdlgOpenBkupRules and fdlgBkupSelRules.
#include "valmora/cases/rules/caseopen.h"
#include "valmora/cases/rules/casesave.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

// A modeless MDI child; the menu command fills it with Fm6_Disp and shows it.
class Form6 : public QWidget {
public:
    explicit Form6(Form6Rules& rules, QWidget* parent = nullptr);
    // False when nothing is loaded (the warning was shown).
    [[nodiscard]] bool Fm6_Disp();

    QLineEdit* Text1;
    QToolButton* SpinButton1Up;
    QToolButton* SpinButton1Down;
    QLabel *Label7, *Label8, *Label9, *Label10, *Label11, *Label16, *Label17;
    QLineEdit* Text2;
    QCheckBox* CalcCheck;
    QPushButton* Command1;
    QPushButton* Command2;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFields();
    void Command1_Click();
    Form6Rules& rules_;
};

// Opens a saved case (バックアップ).
class fdlgOpenBkup : public QDialog {
public:
    explicit fdlgOpenBkup(fdlgOpenBkupRules& rules, QWidget* parent = nullptr);
    void Fm5_GDisp();

    QTableWidget* Grid1;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void showRows();
    void fitWidth();
    fdlgOpenBkupRules& rules_;
    bool filling_ = false;
};

// Picks a saved case by its number.
class fdlgBkupSel : public QDialog {
public:
    // -1 with the chosen case number, or 0 (cancelled, or no case saved).
    [[nodiscard]] static std::int16_t ShowModal(QWidget* parent, fdlgBkupSelRules& rules, std::int16_t& caseNo);

    QListWidget* lstBkup;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    fdlgBkupSel(fdlgBkupSelRules& rules, QWidget* parent);
    fdlgBkupSelRules& rules_;
    std::int16_t caseNo_ = 0;
};
