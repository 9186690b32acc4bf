#pragma once
// The bed material editor "河床材料修正": a thin form over ZairyoEditor.
#include "pellock/rules/correction/zairyo.h"

#include "pellock/forms/editorsupport.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

// Edits the bed material (河床材料) records of a river.
class frmZairyo : public QDialog, public pellockforms::MoveButtons {
public:
    frmZairyo(pellock::ZairyoEditor& editor, QWidget* parent = nullptr);

    QLineEdit* txtRiverName;
    QLineEdit* txtDistance;
    QComboBox* Combo1; // 左岸, 右岸
    QLineEdit* txtPosition;
    std::array<QLineEdit*, 10> txtGrains;
    QLineEdit* txtMean;
    QLineEdit* txtRepresentative;
    QLineEdit* txtDensity;

    void Show();

private:
    pellock::ZairyoBoxes typed() const;
    pellock::ZairyoEditor& editor_;
};
