#pragma once
// The riverbed variation result list: the output steps of one result file of a condition
// set, the chosen step's table, its print and CSV. Thin: the rules are in kasyoresult.h.
#include "shared/widgets/clsFGrd.h"
#include "valmora/calc/riverbed/kasyoresult.h"

#include <QDialog>

class MSFlexGrid;
class QLabel;
class QListWidget;
class QPushButton;

// The riverbed variation (河床変動) result list.
class FormKekkaKasyo : public QDialog {
public:
    explicit FormKekkaKasyo(QWidget* parent);

    // The result kind, 1 to 5; set before Doc.
    void TypeRes(int kind) { List.TypeRes = kind; }
    // Loads the step list of the set's file of the kind; the grid shows its headings. False,
    // and nothing is listed, without the word or after the box of a file not read whole.
    [[nodiscard]] bool Doc(const runoutcome::Ended& ended, clsKasyoCond& set);
    // A step chosen in the list (its row); the grid shows its table.
    void ChooseStep(int row);
    // The grid written as CSV, and printed with the step's page header.
    void WriteCsv(const std::string& path);
    void PrintList();
    bool Ok() const { return ok_; }

    QLabel* Label1;
    QLabel* LabelStepOverABlock; // what the run said of a step over a whole block, when it did
    QListWidget* List1;
    MSFlexGrid* MSFlexGrid1;
    QPushButton* cmdCSV;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;

    KasyoResultList List;
    clsFGrd Grid;

private:
    void SetupGrid();
    void ExportCsv();

    std::string folder_;
    bool ok_ = false;
    int shownStep_ = -1; // the row of List1 whose step the grid shows
};
