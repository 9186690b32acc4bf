#pragma once
// The trace level editor "その他／痕跡水位修正" and the observed level and hydrograph
// editor "その他／観測水位・ハイドロ修正": thin forms over KonsekiEditor and KansokuEditor.
#include "pellock/rules/correction/levels.h"

#include "pellock/forms/editorsupport.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// Edits the trace water levels (痕跡水位) of a river.
class frmKonsekOth : public QDialog, public pellockforms::MoveButtons {
public:
    frmKonsekOth(pellock::KonsekiEditor& editor, QWidget* parent = nullptr);

    QLineEdit* txtRiverName;
    QLineEdit* Text2; // 距離
    QLineEdit* Text3; // 左岸痕跡水位
    QLineEdit* Text4; // 右岸痕跡水位
    QLineEdit* Text1; // 発生日時
    QPlainTextEdit* Text5; // 発生理由

    void Show();

private:
    pellock::KonsekiBoxes typed() const;
    pellock::KonsekiEditor& editor_;
};

// Edits the observed water levels (観測水位) of a river.
class frmKansokOth : public QDialog, public pellockforms::MoveButtons {
public:
    frmKansokOth(pellock::KansokuEditor& editor, QWidget* parent = nullptr);

    QLineEdit* txtRiverName;
    QLineEdit* Text2; // 距離
    QRadioButton *optType1, *optType2;
    QLineEdit* Text4; // 発生日時
    QLineEdit* Text5; // ピーク水位
    QLineEdit* Text6; // データ数, locked
    QLineEdit* Text7; // インターバル
    QPlainTextEdit* Text3; // 発生理由
    QListWidget* ListAllInfo;
    QLineEdit* Text8;
    QPushButton *cmdWaterRef, *cmdWaterDel, *cmdWaterInp;

    // Shows the record; `selected` is the series item to select (-1 for the first).
    void Show(int selected = -1);

private:
    pellock::KansokuBoxes typed() const;
    pellock::KansokuEditor& editor_;
};
