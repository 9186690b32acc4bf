#pragma once
// Form10 "植生変更": the thin modeless dialog over VegetationChange, one for both editors.
#include "valmora/sections/rules/sectionvegetation.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// Changes one vegetation patch (植生変更).
class Form10 : public QDialog {
public:
    Form10(sections::VegetationChange& rules, QWidget* parent);

    // Fm10_Disp: the fields from the picked patch.
    void Fm10_Disp();

    QComboBox *Combo1, *Combo2, *Combo3; // direction, 繁茂タイプ, 樹タイプ
    QLineEdit *Text1, *Text2, *Text3, *Text4; // move, 幅, 枝下の長さ, 高さ
    QPushButton *Command1, *Command2;    // ＯＫ, キャンセル

protected:
    bool event(QEvent* e) override;

private:
    void ok();
    sections::VegetationChange& rules_;
};
