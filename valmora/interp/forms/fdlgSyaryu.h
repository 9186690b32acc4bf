#pragma once
// "射流区間の内挿断面設定": the supercritical-flow interpolation dialog, a thin form over
// its rules.
#include "valmora/interp/rules/syaryu.h"

#include <QDialog>

class MSFlexGrid;
class QLabel;
class QPushButton;

// The supercritical (射流) reaches.
class fdlgSyaryu : public QDialog {
public:
    fdlgSyaryu(QWidget* owner, fdlgSyaryuRules& rules);

    // Opens the dialog modally on the document's database when the case's flow result
    // lists it; its result tables are dropped when it closes.
    static void ShowModal2(QWidget* owner, jet::Database& doc, jet::Database& result, SectionKind kind, const std::string& data7312);

    QLabel* Label1;
    MSFlexGrid* MSFlexGrid1;
    QPushButton* cmdInsert;
    QPushButton* cmdInsertRemove;
    QPushButton* cmdInsertAll;
    QPushButton* cmdCancel;

    // The grid's current row and the other end of its selection (1-based).
    std::pair<int, int> Selection() const;
    void showRows();

private:
    template <class F> void busy(F&& f);

    fdlgSyaryuRules& rules_;
};
