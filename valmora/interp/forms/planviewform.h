#pragma once
// "計画平面図" (Form9) and "現況平面図" (Form30): a thin window over a PlanViewer.
#include "valmora/interp/rules/planviewer.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QPushButton;
namespace surface {
class SurfaceWidget;
}

class PlanViewForm : public QWidget {
public:
    // `closed` runs when 閉じる closes the window (the opener clears the view's bit); the
    // viewer keeps its state, and the next opening reads it anew.
    PlanViewForm(PlanViewer& rules, std::function<void()> closed, QWidget* parent = nullptr);

    surface::SurfaceWidget* Pic1;
    QLineEdit* Text1;
    QLineEdit* Text2;
    QLineEdit* Text3;
    QPushButton* Command1; // 上流
    QPushButton* Command3; // 下流
    QPushButton* Command2; // 閉じる

    // Fm9_Disp / Fm30_Disp on the window: draws the viewer's picture and texts.
    void Disp();

private:
    void stepped(PlanViewer::Step step);
    PlanViewer& rules_;
    std::function<void()> closed_;
};
