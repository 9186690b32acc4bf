/*
 * Shows flow results in modal grid windows: a shared base supplies the widgets, closing, CSV
 * export and printing, and two derived windows each bind a list object to the base's grid.
 * ShowModal2 loads the list first and runs the dialog only when loading succeeds, so a refused
 * load opens no window. The first derived window also edits cells and saves; the second only
 * shows, exports and prints.
 */
#include "valmora/calc/forms/FormKekkaFutou.h"
#include "shared/widgets/trappedslot.h"

#include "platform/files/discard.h"
#include "platform/msg/savefile.h"
#include "shared/widgets/MSFlexGrid.h"
#include "valmora/shell/forms/dialogs.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/ownedwindow.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

// Only the close button is connected here. The other buttons need the list that a derived class
// owns, so each derived constructor connects its own.
FormKekkaFutouBase::FormKekkaFutouBase(QWidget* parent, const QString& caption) : QDialog(parent)
{
    setWindowTitle(caption);
    resize(1100, 600);
    ownedwindow::FitOnScreen(*this); // a list wider than a small screen is narrowed to it
    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel("タイトル:", this));
    Label1 = new QLabel(this);
    title->addWidget(Label1, 1);
    MSFlexGrid1 = new MSFlexGrid(this);
    cmdCSV = new QPushButton("CSV 形式出力", this);
    cmdSave = new QPushButton("保存", this);
    cmdPrint = new QPushButton("印刷", this);
    cmdCancel = new QPushButton("閉じる", this);
    auto* strip = new QHBoxLayout;
    strip->addWidget(cmdCSV);
    strip->addStretch(1);
    strip->addWidget(cmdSave);
    strip->addWidget(cmdPrint);
    strip->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(title);
    layout->addWidget(MSFlexGrid1, 1);
    layout->addLayout(strip);
    connect(cmdCancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaFutouBase.cmdCancel_Click", [this] { Close(); }));
}

// Ok is cleared before reject() ends the exec() that ExecForResults is waiting in, so code
// resuming there already sees 0.
void FormKekkaFutouBase::Close()
{
    Ok = 0;
    hide();
    reject(); // Esc lands here too
}

void FormKekkaFutouBase::ExportCsv(clsFGrd& grid)
{
    // The result folder is empty until ExecForResults has run; the home folder stands in for it
    // then.
    const std::string start = resultFolder_.empty() ? QDir::homePath().toStdString() : resultFolder_;
    const std::string path = msg::saveFileName({{}, start, "ﾌｧｲﾙ(*.csv)"});
    if (path.empty())
        return;
    // repaint() draws at once instead of queueing, so the area the file dialog covered is redrawn
    // before the export occupies the thread. The hourglass starts only after a path is chosen and
    // lasts until the function returns.
    repaint();
    Hourglass wait;
    discard(grid.SerializeOutCSV(path), DiscardReason::AlreadyReported);
}

void FormKekkaFutouBase::PrintList(clsFGrd& grid)
{
    Hourglass wait;
    // Taken from the window at each print, so the header carries the title of the list now loaded.
    grid.PageHeader = ListPageHeader(windowTitle().toStdString(), Label1->text().toStdString());
    grid.ColWidth = 12;
    mdlMsgBox::Trapped("cmdPrint_Click", "警告", [&] {
        grid.Print1();
    });
}

// List keeps working on the grid the base constructor made; the base is built before the members,
// so the pointer is already set here.
FormKekkaFutou2::FormKekkaFutou2(QWidget* parent)
    : FormKekkaFutouBase(parent, "不等流計算結果リスト"), List(*MSFlexGrid1)
{
    connect(cmdCSV, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaFutou.cmdCSV_Click", [this] { ExportCsv(List.Grid); }));
    connect(cmdPrint, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaFutou.cmdPrint_Click", [this] { PrintList(List.Grid); }));
    connect(cmdSave, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaFutou.cmdSave_Click", [this] {
                Hourglass wait;
                discard(List.Save(paths_), DiscardReason::AlreadyReported);
            }));
    // cellPressed counts data rows from 0, while the grid's TextMatrix has the headings in row 0:
    // a press on the first data row arrives as 0 and is edited as row 1. Columns need no shift.
    // The signal comes for other mouse buttons too, hence the test for the left one.
    connect(MSFlexGrid1, &QTableWidget::cellPressed, this, trappedslot::TrappedSlot("FormKekkaFutou2.MSFlexGrid1_Click", [this](int row, int col) {
        if (QApplication::mouseButtons() & Qt::LeftButton)
            EditCell(row + 1, col);
    }));
}

// Call after the list is filled, because the column widths are fitted to the cell texts present at
// that moment.
void FormKekkaFutouBase::ShowTitle(const std::string& title)
{
    Label1->setText(QString::fromStdString(title));
    MSFlexGrid1->resizeColumnsToContents();
}

void FormKekkaFutouBase::ExecForResults(const FutouResultPaths& paths)
{
    // Set before exec(), which does not return until the window closes: an export from the open
    // window starts in the folder holding the results, so for data_05/data7311.dat it is data_05.
    resultFolder_ = std::filesystem::path(paths.data7311).parent_path().string();
    exec();
}

bool FormKekkaFutou2::DocToView(QWidget* /*owner: the lists' shared signature*/, const runoutcome::Ended& ended,
                                const FutouResultPaths& paths, SectionKind kind)
{
    // Kept for the save button, which fires long after this call has returned and has no other
    // source for the paths.
    paths_ = paths;
    Hourglass wait;
    if (!List.DocToView(ended, paths, kind))
        return false;
    ShowTitle(List.Title);
    return true;
}

void FormKekkaFutou2::ShowModal2(QWidget* owner, const runoutcome::Ended& ended, const FutouResultPaths& paths,
                                 SectionKind kind)
{
    if (DocToView(owner, ended, paths, kind))
        ExecForResults(paths);
}

// Here row counts the heading row as 0. A column the list does not allow to be edited is ignored
// without a dialog.
void FormKekkaFutou2::EditCell(int row, int col)
{
    if (!KekkaFutou2List::Editable(col))
        return;
    fdlgDbl dialog(this);
    // The dialog starts from the cell's present number under the column's heading, and the
    // callback lets the list judge an entered value for this very cell.
    dialog.ShowModal(numbers::Val(MSFlexGrid1->TextMatrix(row, col)),
                     QString::fromStdString(MSFlexGrid1->TextMatrix(0, col)),
                     [this, row, col](double value) { return List.EditRefusal(row, col, value); });
    // Left without OK, the dialog changes nothing; otherwise the value goes through the list
    // rather than straight into the grid.
    if (dialog.blnOK == 0)
        return;
    discard(List.Edit(row, col, dialog.mDoc1), DiscardReason::AlreadyReported);
}

FormKekkaFutou3::FormKekkaFutou3(QWidget* parent) : FormKekkaFutouBase(parent, "断面流速リスト"), List(*MSFlexGrid1)
{
    // The base makes the save button for both windows; this one connects nothing to it, so it is
    // hidden.
    cmdSave->hide();
    connect(cmdCSV, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("FormKekkaFutou3.cmdCSV_Click", [this] { ExportCsv(List.Grid); }));
    connect(cmdPrint, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaFutou3.cmdPrint_Click", [this] { PrintList(List.Grid); }));
}

bool FormKekkaFutou3::DocToView(QWidget* /*owner: the lists' shared signature*/, const runoutcome::Ended& ended, const std::string& data7313)
{
    Hourglass wait;
    if (!List.DocToView(ended, data7313))
        return false;
    ShowTitle(List.Title);
    return true;
}

// Only data7313 is read, but the whole set of paths goes on because ExecForResults takes the
// export folder from data7311.
void FormKekkaFutou3::ShowModal2(QWidget* owner, const runoutcome::Ended& ended, const FutouResultPaths& paths)
{
    if (DocToView(owner, ended, paths.data7313))
        ExecForResults(paths);
}
