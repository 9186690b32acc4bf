#pragma once
// "印刷範囲設定": one plot kind's distance range, a thin form over clsPrintRange.
#include <QDialog>

class clsPrintRange;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// 印刷範囲設定: the distance range of a plot kind.
class fdlgPrintRange : public QDialog {
public:
    fdlgPrintRange(QWidget* owner, clsPrintRange& range);

    // The dialog as clsPrintRange::PrintRange asks: true after 実行.
    [[nodiscard]] static bool Ask(QWidget* owner, clsPrintRange& range);

    QLabel* lblPrintItem;
    QLineEdit* txtDistBegin;
    QLineEdit* txtDistEnd;
    QToolButton* spbDistBeginUp;
    QToolButton* spbDistBeginDown;
    QToolButton* spbDistEndUp;
    QToolButton* spbDistEndDown;
    QPushButton* cmdRun;
    QPushButton* cmdCancel;

private:
    void take();
    void showFields();

    clsPrintRange& range_;
};
