#pragma once
// "計算結果データ選択": the flow result case picker, a window of the main frame that stays
// open while plots of several cases are started. Thin: the rules are in plotpicker.h.
#include "valmora/calc/controller/plotpicker.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

// Picks the saved cases of a profile plot.
class FormBkupSelFutou : public QWidget {
public:
    explicit FormBkupSelFutou(FormBkupSelFutouRules& rules, QWidget* parent = nullptr);

    // Refills the list from the saved cases.
    void FormInit();
    // What ＯＫ starts from now on.
    void SetSyoriKind(FutouPlot kind) { rules_.SyoriKind = kind; }
    // As each plot command opens it: refilled, for that plot, captioned, without the
    // discharge adjustment box, shown.
    void Open(FutouPlot kind);

    QLabel* Label1;
    QListWidget* List1;
    QCheckBox* Check1;
    QPushButton* Command1;
    QPushButton* Command2;
    // Shows the drawing splash over the main window for that many ms (tests record it).
    std::function<void(int)> Splash;

private:
    FormBkupSelFutouRules& rules_;
};
