#pragma once
// "断面挿入区間入力画面": the automatic insertion dialog, a thin form over its rules.
#include "valmora/interp/rules/insertdanmen.h"

#include <QDialog>

class MSFlexGrid;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// Inserts a section (断面) between two.
class frmInsertDanmen : public QDialog {
public:
    frmInsertDanmen(QWidget* owner, frmInsertDanmenRules& rules);

    // Opens the dialog modally on the open reach or case.
    static void Show2(QWidget* owner, AutoDanmen::Databases db, jet::Database& index, SectionKind kind, std::int16_t& insertMode,
                      std::int16_t& naisoDone);

    QLineEdit* txtStartKukan;
    QLineEdit* txtEndKukan;
    QLineEdit* txtKyori;
    QCheckBox* Check1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QListWidget* dblstRiver;
    MSFlexGrid* MSFlexGrid1;

    void cmdOK_Click();

private:
    // The river drawn as chosen: its range and intervals shown, the one 内挿実行 registers.
    void chooseRiver(int row);
    // Runs a rule with the hourglass and both buttons disabled.
    template <class F> void busy(F&& f);
    void showRules();

    frmInsertDanmenRules& rules_;
    int riverRow_ = -1; // the row of the river the rules hold
};
