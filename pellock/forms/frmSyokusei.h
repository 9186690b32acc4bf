#pragma once
// The vegetation editor "植生修正": a thin form over SyokuseiEditor.
#include "pellock/rules/correction/syokusei.h"

#include "pellock/forms/editorsupport.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// Edits the vegetation (植生) records of a river.
class frmSyokusei : public QDialog, public pellockforms::MoveButtons {
public:
    frmSyokusei(pellock::SyokuseiEditor& editor, QWidget* parent = nullptr);

    QLineEdit* txtRiverName;
    QLineEdit* Text2; // 距離
    QComboBox* cboHani;
    QLineEdit* Text1; // 繁茂範囲
    QLineEdit* Text8; // 測量年度
    QLineEdit* Text3; // 幅
    QLineEdit* Text4; // 長さ
    QLineEdit* Text5; // 植生高さ
    QLineEdit* Text6; // 枝下長さ
    QComboBox* cboHanmou;
    QComboBox* cboType;

    void Show();

private:
    pellock::SyokuseiBoxes typed() const;
    pellock::SyokuseiEditor& editor_;
    pellock::SyokuseiBoxes shown_;
};
