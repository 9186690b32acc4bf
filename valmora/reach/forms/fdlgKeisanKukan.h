#pragma once
// The range dialog (caption "計算区間入力"): FROM and TO of one river with spin buttons.
// A thin form over clsKeisanKukan.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;
class clsKeisanKukan;

// The calculation reach (計算区間).
class fdlgKeisanKukan : public QDialog {
public:
    fdlgKeisanKukan(clsKeisanKukan& ranges, QWidget* parent = nullptr);

    // Shows the dialog modally for the row the grid passed to Grid1_SelChange.
    void ShowModal();

    QLineEdit* Text2;
    QLineEdit* Text1;
    QToolButton* SpinButton2Up;
    QToolButton* SpinButton2Down;
    QToolButton* SpinButton1Up;
    QToolButton* SpinButton1Down;
    QPushButton* Command1;
    QPushButton* Command2;

private:
    void showTexts();
    void takeTexts();
    clsKeisanKukan& ranges_;
};
