#pragma once
// The flow distribution editor "流量配分修正". A thin form over RyuryoEditor: after every
// command the boxes show the current record again, which discards what was typed.
#include "pellock/rules/correction/ryuryo.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// Edits the discharges (流量) of a river.
class frmRyuryo : public QDialog {
public:
    frmRyuryo(pellock::RyuryoEditor& editor, QWidget* parent = nullptr);

    QLineEdit* txtRiverName;
    QLineEdit* txtDistance1;
    QLineEdit* txtDistance2;
    QLineEdit* txtKeikaku;
    QLineEdit* txtKihon;
    QPushButton* cmdUp;
    QPushButton* cmdDown;
    QPushButton* cmdNew;
    QPushButton* cmdModify;
    QPushButton* cmdDelete;
    QPushButton* cmdClose;

    // Shows the current record (and drops pending edits).
    void Show();

private:
    pellock::RyuryoBoxes typed() const;
    pellock::RyuryoEditor& editor_;
};
