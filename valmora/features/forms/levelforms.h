#pragma once
// The thin windows of the trace water level "痕跡水位情報" (fdlgKonsekiSuii) and the observed
// water level "観測水位" (fdlgKansokuSuii) records over their rules.
#include "valmora/features/rules/waterlevels.h"

#include <QWidget>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// The trace water level (痕跡水位) screen, 52661.
class fdlgKonsekiSuii : public QWidget {
public:
    explicit fdlgKonsekiSuii(fdlgKonsekiSuiiRules& rules, QWidget* parent = nullptr);
    // Shows the record the rules loaded.
    void Disp();
    // Display mode locks the boxes and disables 削除.
    void SetEditMode(bool edit);

    QLabel* Label3;
    QLineEdit* Text1;
    std::array<QLineEdit*, 2> Text2{}; // left and right trace level
    QPlainTextEdit* Reason;            // Text2(2)
    QPushButton *Command1, *Command2;

private:
    void take();
    fdlgKonsekiSuiiRules& rules_;
};

// The observed water level and hydrograph (観測水位) screen, 52662.
class fdlgKansokuSuii : public QWidget {
public:
    explicit fdlgKansokuSuii(fdlgKansokuSuiiRules& rules, QWidget* parent = nullptr);
    void Disp();
    // Display mode locks the boxes, the options and the series, and disables 削除.
    void SetEditMode(bool edit);

    QLabel* Label3;
    QLineEdit* Text1;
    QGroupBox* Frame1;
    std::array<QRadioButton*, 2> Option1{}; // "水位", "ハイドロ"
    std::array<QLineEdit*, 4> Text2{};      // date and time, peak level, count, interval
    QPlainTextEdit* Reason;                 // Text2(4)
    QTableWidget* Grid1;
    QPushButton *Command1, *Command2;

private:
    void take();
    fdlgKansokuSuiiRules& rules_;
};
