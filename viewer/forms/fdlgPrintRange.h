#pragma once
// The display settings dialog: a thin form over PrintRangeRules.
#include "viewer/rules/printrange.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace viewer {

// The viewer's display settings: items, distances and value ranges.
class fdlgPrintRange : public QDialog {
public:
    fdlgPrintRange(QWidget* parent, DisplaySettings& settings, std::int16_t intPlotFileKind);

    // True when confirmed with valid values (already stored in the settings).
    bool ShowModal();
    // OK: the checks; a failure shows its message and the dialog stays.
    void Confirm();

    PrintRangeRules& Rules() { return rules_; }

    QLabel* lblPrintItem;
    QRadioButton* optAutoScale[2]; // 0 manual, 1 automatic
    QLineEdit* txtDistBegin;
    QLineEdit* txtDistEnd;
    QPushButton* spbDistBeginUp;
    QPushButton* spbDistBeginDown;
    QPushButton* spbDistEndUp;
    QPushButton* spbDistEndDown;
    QLabel* lblRyuuryouMax;
    QLabel* lblRyuuryouMin;
    QLineEdit* txtRyuuryouMax;
    QLineEdit* txtRyuuryouMin;
    std::array<QCheckBox*, ItemCount> chkItems;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void takeFields();
    void showEnabling();

    PrintRangeRules rules_;
};

} // namespace viewer
