#pragma once
// The riverbed condition dialogs: thin forms over the rules of kasyodialogs.h.
#include "valmora/calc/riverbed/kasyodialogs.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;

// The set file dialog: the sets of the case by title, with whether results exist.
class fdlgKasyoFile : public QDialog {
public:
    // `rules` filled by its ShowNew, ShowOpen or ShowSave.
    fdlgKasyoFile(QWidget* owner, KasyoFileRules& rules);
    // Shows the dialog modally; true when it closed through a completed OK.
    static bool ShowModal(QWidget* owner, KasyoFileRules& rules);

    QTreeWidget* ListView1;
    QLineEdit* txtTitle;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void OK();

private:
    KasyoFileRules& rules_;
};

// A grain-size range: from and to in mm.
class fdlgRyukeiEdit : public QDialog {
public:
    // Edit mode 0 "粒径範囲 新規", 1 "粒径範囲 編集".
    fdlgRyukeiEdit(QWidget* owner, int editMode, float from, float to);
    // True on OK, with the two values.
    static bool ShowModal(QWidget* owner, int editMode, float& from, float& to);

    QLineEdit* txtFrom;
    QLineEdit* txtTo;
    float From = 0, To = 0;

    void OK();
};

// The formulas, porosity and exchange-layer options and grain-size ranges of a set.
class fdlgKasyoBasic : public QDialog {
public:
    fdlgKasyoBasic(QWidget* owner, const QString& caption, clsKasyoCond& set);

    QComboBox* cmbSoryusa;
    QComboBox* cmbFuyusa;
    QRadioButton* optKugekiritu[2];
    QRadioButton* optKokansoatu[2];
    QLineEdit* txtRamda;
    QLineEdit* txtA;
    QTableWidget* grdRyukei;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdEdit;

    KasyoBasicRules Rules;
    void OK();

private:
    // The rules' state shown, and the boxes' state taken back.
    void ShowRules();
    void TakeBoxes();
    void ShowRanges();
};

// The time step, years and output interval of a set.
class fdlgKasyoTime : public QDialog {
public:
    fdlgKasyoTime(QWidget* owner, const QString& caption, clsKasyoCond& set);

    QRadioButton* optTimeStep[3];
    QLineEdit* txtDt;
    QLineEdit* txtNen;
    QLineEdit* txtStep;

    KasyoTimeRules Rules;
    void OK();

private:
    void ModeChosen(int mode);
};
