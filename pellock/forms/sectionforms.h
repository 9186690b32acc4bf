#pragma once
// The forms of planned and present sections: the import dialogs frmF3 and
// fdlgDanmenPresentRead, the section editors KeiDuzozForm and frmGenDuzoz, and the point
// editors ZahyoForm and GenZahyou. Thin forms over the rules of pellock/rules/sections; modal
// dialogs they open run through `presentModal`, so that tests can drive them.
#include "pellock/rules/sections/pointeditor.h"
#include "pellock/rules/sections/sectioneditor.h"
#include "pellock/rules/sections/sectionimport.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

using ModalRunner = std::function<void(QDialog&)>;

// "データファイル読み込み" of a section kind: the year list and update mode besides the
// common controls.
class SectionReadDialog : public QDialog {
public:
    // The chooser's result: the path into Text1, the river into Text2, the years into Combo1.
    void FileChosen(const QString& path);

    QLabel* Label1;
    QLineEdit* Text1;
    QPushButton* cmdSelect;
    QCheckBox* Check1;
    QLineEdit* Text2;
    QComboBox* Combo1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdRivName;

protected:
    SectionReadDialog(pellock::PellockState& state, pellock::sections::SectionKind kind, ModalRunner presentModal,
                      QWidget* parent);

private:
    pellock::PellockState& state_;
    pellock::sections::SectionImportDialogRules rules_;
};

// The import dialog of planned sections.
class frmF3 : public SectionReadDialog {
public:
    frmF3(pellock::PellockState& state, ModalRunner presentModal, QWidget* parent = nullptr);
};

// The import dialog of present sections (現況断面).
class fdlgDanmenPresentRead : public SectionReadDialog {
public:
    fdlgDanmenPresentRead(pellock::PellockState& state, ModalRunner presentModal, QWidget* parent = nullptr);
};

// "座標": the points of one section.
class SectionPointForm : public QDialog {
public:
    QListWidget* ListAllInfo;
    QComboBox* ComboCode;
    QLineEdit* TextKyori;
    QLineEdit* TextTakasa;
    QLineEdit* TextKeisuu;
    QPushButton* CommandOK;
    QPushButton* CommandDelete;
    QPushButton* CommandInsert;
    QPushButton* CommandUpdate;

    // The list and the selected point's boxes as stored (drops what was typed).
    void Show();

protected:
    SectionPointForm(pellock::sections::PointEditor& editor, QWidget* parent);

private:
    pellock::sections::PointBoxes typed() const;
    pellock::sections::PointEditor& editor_;
    bool showing_ = false; // while Show fills the list
};

// Edits the points (座標) of a planned section.
class ZahyoForm : public SectionPointForm {
public:
    ZahyoForm(pellock::sections::PointEditor& editor, QWidget* parent = nullptr) : SectionPointForm(editor, parent) {}
};

// Edits the points (座標) of a present section.
class GenZahyou : public SectionPointForm {
public:
    GenZahyou(pellock::sections::PointEditor& editor, QWidget* parent = nullptr) : SectionPointForm(editor, parent) {}
};

// The section editor: the header boxes, one box a value, the bank codes of present
// sections, and the commands.
class SectionEditorForm : public QDialog {
public:
    QLineEdit* txtRiverName;
    QLineEdit* TextKyori;      // 距離
    QLineEdit* TextKukanKyori; // 区間距離
    QLineEdit* TextYear;       // 測量年度, present sections only
    QLineEdit* TextSegment;
    std::vector<QLineEdit*> Values; // in the order of SectionEditor::BoxesOf
    QComboBox* cboKubunL = nullptr;
    QComboBox* cboKubunR = nullptr;
    QPushButton* cmdUp;
    QPushButton* cmdDown;
    QPushButton* cmdNew;
    QPushButton* cmdRef;
    QPushButton* cmdDel;
    QPushButton* AllDel_Button;
    QPushButton* cmdPoint;
    QPushButton* cmdCancel;

    // Shows the current record; `header` false keeps the unbound boxes as typed.
    void Show(bool header = true);

protected:
    SectionEditorForm(pellock::PellockState& state, pellock::sections::SectionEditor& editor, ModalRunner presentModal,
                      QWidget* parent);

private:
    pellock::sections::SectionBoxes typed() const;
    pellock::PellockState& state_;
    pellock::sections::SectionEditor& editor_;
    ModalRunner presentModal_;
};

// The planned section editor (計画断面) of the data program.
class KeiDuzozForm : public SectionEditorForm {
public:
    KeiDuzozForm(pellock::PellockState& state, pellock::sections::SectionEditor& editor, ModalRunner presentModal,
                 QWidget* parent = nullptr);
};

// The present section editor of the data program.
class frmGenDuzoz : public SectionEditorForm {
public:
    frmGenDuzoz(pellock::PellockState& state, pellock::sections::SectionEditor& editor, ModalRunner presentModal,
                QWidget* parent = nullptr);
};
