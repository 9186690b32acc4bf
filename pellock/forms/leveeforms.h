#pragma once
// The plan levee editor "計画堤防断面修正" and its berm editor "堤防断面": thin forms over
// KeiTeibouEditor and BermEditor. After every command the boxes show the stored values
// again, which drops what was typed.
#include "pellock/rules/correction/keiteibou.h"

#include "pellock/forms/editorsupport.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The berm editor (堤防断面) of a planned levee.
class TeibouForm : public QDialog {
public:
    TeibouForm(pellock::BermEditor& editor, QWidget* parent = nullptr);
    QLabel* lblTitle;
    QListWidget* ListAllInfo;
    QLineEdit* txtSlope;
    QLineEdit* txtHeight;
    QLineEdit* txtWidth;
    QPushButton* cmdCancel;
    QPushButton* cmdDel;
    QPushButton* cmdInsert;
    QPushButton* cmdUpdate;
    void Show();

private:
    pellock::BermEditor& editor_;
    bool showing_ = false; // the list refilled by Show, not chosen in
};

// The planned levee editor (計画堤防断面修正).
class frmKeiTeibou : public QDialog, public pellockforms::MoveButtons {
public:
    // `showBerms` runs the berm editor modally.
    frmKeiTeibou(pellock::KeiTeibouEditor& editor, std::function<void(QDialog&)> showBerms, QWidget* parent = nullptr);

    QLineEdit* txtRiverName;
    QLineEdit* txtStart;
    QLineEdit* txtEnd;
    QLineEdit* txtPresentLow;
    QLineEdit* txtPlannedLow;
    std::array<QLineEdit*, 2> txtPresentPlain, txtPlannedPlain, txtCrown, txtFreeboard; // left, right
    std::array<QLineEdit*, 4> txtCounts; // faces 1 to 4, locked
    QPushButton* cmdLeftOmote;
    QPushButton* cmdLeftUra;
    QPushButton* cmdRightOmote;
    QPushButton* cmdRightUra;

    void Show();

private:
    pellock::KeiTeibouBoxes typed() const;
    void openFace(int face);
    pellock::KeiTeibouEditor& editor_;
    std::function<void(QDialog&)> showBerms_;
};
