#pragma once
// The two result list forms of a non-uniform flow run. Thin: the rules are in futoulist.h.
#include "valmora/calc/forms/futoulist.h"

#include <QDialog>

#include <memory>

class MSFlexGrid;
class QLabel;
class QPushButton;

class FormKekkaFutouBase : public QDialog {
public:
    QLabel* Label1;
    MSFlexGrid* MSFlexGrid1;
    QPushButton* cmdCSV;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdCancel;
    std::int16_t Ok = 0;

protected:
    FormKekkaFutouBase(QWidget* parent, const QString& caption);
    // Asks for the CSV file, starting in the folder of the listed results (else the home
    // folder), and writes the grid.
    void ExportCsv(clsFGrd& grid);
    void PrintList(clsFGrd& grid);
    void Close();
    // The filled list's title above it, and its columns fitted.
    void ShowTitle(const std::string& title);
    // Shows the form modally, its CSV export starting in the folder of these results.
    void ExecForResults(const FutouResultPaths& paths);

    std::string resultFolder_;
};

// "不等流計算結果リスト"
class FormKekkaFutou2 : public FormKekkaFutouBase {
public:
    explicit FormKekkaFutou2(QWidget* parent);
    // Builds the list from the result files of a case of that kind and shows it modally, on
    // the word that the run whose files they are ended (else nothing is shown). A list that
    // could not be read whole is not shown.
    void ShowModal2(QWidget* owner, const runoutcome::Ended& ended, const FutouResultPaths& paths, SectionKind kind);
    [[nodiscard]] bool DocToView(QWidget* owner, const runoutcome::Ended& ended, const FutouResultPaths& paths,
                                 SectionKind kind);
    // The edit of a pressed cell: asks for the value and recomputes the row.
    void EditCell(int row, int col);

    KekkaFutou2List List;

private:
    FutouResultPaths paths_;
};

// "断面流速リスト"
class FormKekkaFutou3 : public FormKekkaFutouBase {
public:
    explicit FormKekkaFutou3(QWidget* parent);
    void ShowModal2(QWidget* owner, const runoutcome::Ended& ended, const FutouResultPaths& paths);
    [[nodiscard]] bool DocToView(QWidget* owner, const runoutcome::Ended& ended, const std::string& data7313);

    KekkaFutou3List List;
};
