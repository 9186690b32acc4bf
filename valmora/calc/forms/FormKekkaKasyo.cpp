/*
 * Lets the user pick an output step of a riverbed result and view, print or export its table. Doc
 * must succeed first: it loads the steps through List, fills List1 and leaves the grid with
 * headings only. A choice in List1 then runs ChooseStep, which has List seek the step and copies
 * its rows into the grid. CSV and print both go through Grid, which is bound to that same grid
 * widget. shownStep_ ties these together: it restores an undone choice and names the printed step.
 */
#include "valmora/calc/forms/FormKekkaKasyo.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/trappedslot.h"

#include "platform/files/discard.h"
#include "platform/msg/savefile.h"
#include "shared/widgets/MSFlexGrid.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/ownedwindow.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "shared/common/messages.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FormKekkaKasyo::FormKekkaKasyo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8("河床変動計算結果リスト"));
    resize(1100, 640);
    ownedwindow::FitOnScreen(*this); // a list wider than a small screen is narrowed to it
    Label1 = new QLabel(this);
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(QString::fromUtf8("タイトル:"), this));
    title->addWidget(Label1, 1);
    LabelStepOverABlock = new QLabel(this);
    LabelStepOverABlock->setWordWrap(true);
    LabelStepOverABlock->hide();
    List1 = new QListWidget(this);
    List1->setMaximumHeight(120);
    // The steps are right-aligned in five characters.
    List1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    MSFlexGrid1 = new MSFlexGrid(this);
    cmdCSV = new QPushButton(QString::fromUtf8("CSV 形式出力"), this);
    cmdPrint = new QPushButton(QString::fromUtf8("印刷"), this);
    cmdCancel = new QPushButton(QString::fromUtf8("閉じる"), this);
    auto* strip = new QHBoxLayout;
    strip->addStretch(1);
    strip->addWidget(cmdCSV);
    strip->addSpacing(cmdPrint->sizeHint().width());
    strip->addWidget(cmdPrint);
    strip->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addWidget(LabelStepOverABlock);
    layout->addWidget(new QLabel(QString::fromUtf8("計算年:"), this));
    layout->addWidget(List1);
    layout->addWidget(MSFlexGrid1, 1);
    layout->addLayout(strip);
    Grid.fgrdObject = MSFlexGrid1;
    Grid.Orientation = 2;
    // The step drawn as chosen, by the keys or a click, is the one listed and printed; a choice
    // undone draws the listed step again.
    choicelists::FollowChoice(*List1, "FormKekkaKasyo.List1_Click", [this](int row) {
                                  // Before a first step is drawn shownStep_ is -1, which leaves
                                  // the list without a current row.
                                  if (row < 0)
                                      List1->setCurrentRow(shownStep_);
                                  else
                                      ChooseStep(row);
                              });
    connect(cmdCSV, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaKasyo.cmdCSV_Click", [this] { ExportCsv(); }));
    connect(cmdPrint, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaKasyo.cmdPrint_Click", [this] { PrintList(); }));
    connect(cmdCancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaKasyo.cmdCancel_Click", [this] {
        ok_ = false;
        reject();
    }));
}

// Resets the grid to its heading row, so a table never keeps cells of the step shown before. Rows
// counts the heading, hence 1 for an empty table.
void FormKekkaKasyo::SetupGrid()
{
    MSFlexGrid1->clear();
    MSFlexGrid1->Rows(1);
    MSFlexGrid1->Cols(int(List.Cols.size()));
    for (int c = 0; c < int(List.Cols.size()); ++c) {
        MSFlexGrid1->TextMatrix(0, c, List.Cols[std::size_t(c)].heading);
        MSFlexGrid1->ColAlignmentLeft(c, List.Cols[std::size_t(c)].left);
    }
    // Wide enough for the headings while no step is shown.
    MSFlexGrid1->resizeColumnsToContents();
}

bool FormKekkaKasyo::Doc(const runoutcome::Ended& ended, clsKasyoCond& set)
{
    ok_ = false;
    Hourglass wait;
    folder_ = set.DirSrc();
    // Holds back List1's signals until Doc returns, so emptying and refilling the list cannot set
    // off ChooseStep halfway.
    const QSignalBlocker quiet(List1);
    List1->clear();
    shownStep_ = -1;
    if (List.Load(ended, List.TypeRes, set) != 0) {
        // With no steps left, the range check in ChooseStep turns every row away.
        List.Steps.clear();
        return false;
    }
    setWindowTitle(QString::fromStdString(List.Caption()));
    Label1->setText(QString::fromStdString(List.Title));
    LabelStepOverABlock->setText(QString::fromStdString(List.StepOverABlock));
    LabelStepOverABlock->setVisible(!List.StepOverABlock.empty());
    SetupGrid();
    // Items go in the order of List.Steps, since ChooseStep uses the list row as an index into it.
    for (const auto& step : List.Steps)
        List1->addItem(QString::fromStdString(step.text));
    return true;
}

void FormKekkaKasyo::ChooseStep(int row)
{
    // With 3 steps, rows 0 to 2 pass; -1 or 3 leaves the grid and shownStep_ as they are.
    if (row < 0 || row >= int(List.Steps.size()))
        return;
    shownStep_ = row;
    Hourglass wait;
    discard(List.Seek(List.Steps[std::size_t(row)].step), DiscardReason::AlreadyReported);
    MSFlexGrid1->Redraw(false);
    SetupGrid();
    // One row more than the results, for the headings: 20 results give 21 rows, and result 0 lands
    // in row 1.
    MSFlexGrid1->Rows(int(List.Rows.size()) + 1);
    // A result row shorter than the headings leaves its last cells empty; cells beyond the last
    // column are dropped.
    for (int r = 0; r < int(List.Rows.size()); ++r)
        for (int c = 0; c < int(List.Rows[std::size_t(r)].size()) && c < MSFlexGrid1->Cols(); ++c)
            MSFlexGrid1->TextMatrix(r + 1, c, List.Rows[std::size_t(r)][std::size_t(c)]);
    // SetupGrid fitted the columns to the headings alone, so they are fitted again to the values.
    MSFlexGrid1->resizeColumnsToContents();
    MSFlexGrid1->Redraw(true);
}

void FormKekkaKasyo::WriteCsv(const std::string& path)
{
    Hourglass wait;
    discard(Grid.SerializeOutCSV(path), DiscardReason::AlreadyReported);
}

void FormKekkaKasyo::ExportCsv()
{
    const std::string path = msg::saveFileName({{}, folder_, "ﾌｧｲﾙ(*.csv)"});
    if (path.empty())
        return;
    // Redraws at once what the file box covered, before the write holds up the event loop.
    repaint();
    WriteCsv(path);
}

void FormKekkaKasyo::PrintList()
{
    Hourglass wait;
    // With no step shown, item(-1) is null and the page header gets an empty step text.
    const QListWidgetItem* step = List1->item(shownStep_);
    Grid.PageHeader = List.PageHeader(step ? step->text().toStdString() : std::string());
    Grid.ColWidth = 12;
    mdlMsgBox::Trapped("cmdPrint_Click", "警告", [&] {
        Grid.Print1();
    });
}
