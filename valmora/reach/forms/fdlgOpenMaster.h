#pragma once
// The reach dialog "河道データベースより読み込み": a thin form over reach::OpenMaster.
#include "shared/store/keisankukan.h"
#include "valmora/reach/rules/openmaster.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;

// Reads a reach from the river database.
class fdlgOpenMaster : public QDialog {
public:
    fdlgOpenMaster(QWidget* owner, reach::OpenMaster& rules, clsKeisanKukan& ranges, jet::Database& master);

    // Resets the range and the river, shows the dialog modally; true when a reach was read
    // (the shell then redraws the index map, the menus and the caption).
    bool ShowModal();

    QListWidget* DBList1;
    QTableWidget* Grid1;
    QLineEdit* Text3;
    QPushButton* SpinUp;
    QPushButton* SpinDown;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;

private:
    void chooseRiver(int row);
    void showRanges();
    void rowClicked(int row);
    void gather();
    void finish(bool read);

    reach::OpenMaster& rules_;
    clsKeisanKukan& ranges_;
    jet::Database& master_;
};
