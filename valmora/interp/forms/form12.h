#pragma once
// "内挿断面" (Form12): a thin window over the interpolated section tool's rules.
#include "valmora/interp/rules/naisotool.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
namespace surface {
class SurfaceWidget;
}

// The interpolated-section (内挿断面) tool, screen 531.
class Form12 : public QWidget {
public:
    // `closed` runs when 閉じる hides the window (the opener clears the tool's bit).
    Form12(NaisoTool& rules, std::function<void()> closed, QWidget* parent = nullptr);

    QComboBox* Combo1;  // direction
    QLineEdit* Text1;   // distance in metres
    surface::SurfaceWidget* Pic1;
    QLineEdit* Text2;   // river
    QLineEdit* Text3;   // distance text
    QPushButton* Command1; // ＯＫ
    QPushButton* Command2; // 閉じる

    // Fm12_Disp on the window: the caption, the picture and the texts.
    void Disp();
    // Runs after each ＯＫ: a section made splits the 区間距離 of stored rows that other
    // windows (an open editor) show.
    std::function<void()> StoredRowsChanged;

private:
    NaisoTool& rules_;
    std::function<void()> closed_;
};
