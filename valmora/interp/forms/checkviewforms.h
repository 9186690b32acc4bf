#pragma once
// The insertion check views' windows: the selection form "植生選択画面" and the plan of the
// inserted sections of either kind, thin forms over the check view rules.
#include "valmora/interp/rules/checkview.h"

#include <QWidget>

#include <functional>

class QLineEdit;
class QListWidget;
class QPushButton;
namespace surface {
class SurfaceWidget;
}

// frmKeiSyokuHeimen / frmGenSyokuHeimen.
class SyokuHeimenForm : public QWidget {
public:
    // `closed` runs when 閉じる unloads the view (the selection form comes back).
    SyokuHeimenForm(checkview::CheckView& rules, std::function<void()> closed, QWidget* parent = nullptr);

    surface::SurfaceWidget* Picture1;
    QLineEdit* txtRiver;
    QLineEdit* txtKyori;
    QPushButton* cmdCancel;

    // The view's picture and texts as its display left them.
    void Disp();

private:
    checkview::CheckView& rules_;
};

// Picks the vegetation (植生) shown in the check views.
class frmSelectSyokusei : public QWidget {
public:
    // `showView` shows the view of the current kind after a successful read and display.
    frmSelectSyokusei(checkview::SelectSyokusei& rules, checkview::CheckView& planned, checkview::CheckView& present,
                      std::function<void(checkview::CheckView&)> showView, QWidget* parent = nullptr);

    QListWidget* dblstRiver;
    QListWidget* lstKyori;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    // Hidden while a view is shown; the view's 閉じる brings it back.
    void Reappear();

private:
    void chooseRiver(int row);
    void ok();
    // The form's frame: the MDI window around it when it has one.
    QWidget* frame();
    checkview::SelectSyokusei& rules_;
    checkview::CheckView& planned_;
    checkview::CheckView& present_;
    std::function<void(checkview::CheckView&)> showView_;
};
