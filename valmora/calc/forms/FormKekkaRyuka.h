#pragma once
// "流下能力計算結果リスト": the flow-capacity result list, thin over KekkaRyukaList.
#include "valmora/calc/capacity/ryukalist.h"

#include <QWidget>

#include <functional>
#include <optional>

class MSFlexGrid;
class QLabel;
class QPushButton;

// The flow-capacity result list (流下能力計算結果).
class FormKekkaRyuka : public QWidget {
public:
    FormKekkaRyuka(QWidget* owner, const std::string& root);

    // Reads the result of the path (or of the path it shows already: nothing is read), on
    // the word that the run whose result it is ended. False when the list closed itself
    // (ryuka.dat missing, or a word for another folder).
    [[nodiscard]] bool Show(const runoutcome::Ended& ended, const std::string& ryukaDatPath);

    KekkaRyukaList List;
    QLabel* Label3;
    MSFlexGrid* Grid1;
    QLabel* Legend; // what the list's markers mean
    QPushButton* Command3; // キャンセル
    QPushButton* Command4; // 再計算
    QPushButton* Command5; // CSV出力
    QPushButton* Command6; // 計算リスト印刷
    QPushButton* Command1; // 流下能力図
    QPushButton* Command2; // 閉じる

    // The list's buttons without their dialogs, for the file they write.
    void ExportCsv(const std::string& path);
    void PrintList();
    // 流下能力図: writes hq2.dsk; the plot runs only when a plot start is installed.
    void PlotCapacity();
    // Starts the capacity plot of hq2.dsk (set by the program when the plot exists), on the
    // word the list was shown with.
    std::function<void(const KekkaRyukaList&, const std::string& hq2, const runoutcome::Ended&)> StartPlot;
    // The value editor on a cell (columns 3 and 4 only).
    void EditCell(int row, int col);

private:
    void toGrid();
    void fromGridAlphas();
    std::string root_;
    std::optional<runoutcome::Ended> ended_;
};
