#pragma once
// The thin windows of the vegetation "植生" (Form19) and bed material "河床材料" (Form18)
// records over their rules.
#include "valmora/features/rules/bedmaterial.h"
#include "valmora/features/rules/vegetation.h"

#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QLabel;

// The vegetation (植生) screen, 5264.
class Form19 : public QWidget {
public:
    // `closed` runs after every closing path hid the form (the menu state is recomputed there).
    Form19(Form19Rules& rules, std::function<void()> closed, QWidget* parent = nullptr);
    // Shows the rules' record; `editable` is the position search's kind 3 (else 11).
    void Disp(bool editable);

    QLabel* label2;
    QLineEdit *Text1, *Text2;
    std::array<QLineEdit*, 4> Text3;
    QComboBox *Combo1, *Combo2, *Combo3;
    QPushButton *Command1, *Command2, *Command3, *cmdFront, *cmdNext;

private:
    void show(const Form19Rules& r);
    void take();
    void done(bool hide);
    Form19Rules& rules_;
    std::function<void()> closed_;
};

// The bed material (河床材料) screen, 5263.
class Form18 : public QWidget {
public:
    Form18(Form18Rules& rules, QWidget* parent = nullptr);
    void Disp(bool editable);

    QLabel* label2;
    QLineEdit *Text1, *Text2;
    std::array<QLineEdit*, Form18Rules::kBoxes> Text3;
    QComboBox* Combo1;
    QPushButton *Command1, *Command2;

private:
    void take();
    Form18Rules& rules_;
};
