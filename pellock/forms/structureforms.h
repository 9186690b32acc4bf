#pragma once
// Structures: the chooser "構造物選択", the type editors (堰, 橋脚, 潜水橋 and 落差工 share
// one form, its item boxes taken from the type) and the re-typing form "河川構造物（不明）".
#include "pellock/rules/correction/kouzou.h"
#include "pellock/rules/registration/pellockstate.h"

#include "pellock/forms/editorsupport.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The structure chooser (構造物選択) of the data program.
class frmKouzou : public QDialog {
public:
    explicit frmKouzou(pellock::PellockState& state, QWidget* parent = nullptr);
    // 堰, 橋脚, 落差工, 潜水橋, 不明 (the bed sill has no option).
    std::vector<QRadioButton*> Options;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;
    // After ＯＫ: the selector's information text.
    std::string InfoText;

private:
    pellock::PellockState& state_;
};

class StructureEditorForm : public QDialog, public pellockforms::MoveButtons {
public:
    StructureEditorForm(pellock::KouzouEditor& editor, QWidget* parent = nullptr);

    QLabel* lblTitle;
    QLineEdit* txtRiverName;
    QLineEdit* Text2; // 距離
    QLineEdit* Text3; // 構造物名
    std::vector<QLineEdit*> txtItems; // as the type's items

    void Show();

private:
    pellock::KouzouBoxes typed() const;
    pellock::KouzouEditor& editor_;
};

// Re-types a structure of unknown kind (河川構造物（不明）).
class frmFumei : public QDialog {
public:
    frmFumei(pellock::FumeiEditor& editor, QWidget* parent = nullptr);

    QLineEdit* txtRiverName;
    QLineEdit* Text3; // 距離
    QLineEdit* Text2; // 構造物名
    QComboBox* cboType;
    QPushButton* cmdUp;
    QPushButton* cmdDown;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    void Show();

private:
    pellock::FumeiEditor& editor_;
};
