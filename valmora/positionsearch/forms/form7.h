#pragma once
// "位置検索": the thin window over Form7Rules.
#include "valmora/positionsearch/rules/form7rules.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

// The position search (位置検索), screen 525.
class Form7 : public QWidget {
public:
    Form7(Form7Rules& rules, PositionTargets& targets, QWidget* parent = nullptr);

    // Prepares the window for a display kind and shows the lists.
    void Fm7_Disp(int kind);
    void Command1_Click(); // ＯＫ
    void Command2_Click(); // キャンセル

    QLabel* Label4;
    QComboBox* Combo2; // river
    QComboBox* Combo1; // distance
    QPushButton* Command1;
    QPushButton* Command2;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void show(const Form7Rules& r);
    Form7Rules& rules_;
    PositionTargets& targets_;
};
