#include "valmora/calc/forms/FormKekkaRyuka.h"
#include "platform/files/discard.h"
#include "platform/msg/savefile.h"

#include "shared/widgets/MSFlexGrid.h"
#include "platform/text/cp932.h"
#include "shared/widgets/trappedslot.h"
#include "valmora/shell/forms/dialogs.h"
#include "shared/common/filewrite.h"
#include "shared/widgets/listprint.h"
#include "shared/widgets/ownedwindow.h"
#include "shared/common/messages.h"
#include "platform/msg/msg.h"

#include <QApplication>
#include <QScrollBar>
#include <QShortcut>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <ostream>

namespace {

// Failures of a button's file work, as the list reports them.
template <class Body> void trapped(QWidget* form, const char* procedure, Body&& body)
{
    if (mdlMsgBox::Trapped(procedure, "エラー", body))
        return;
    QApplication::restoreOverrideCursor();
    form->hide();
}

} // namespace

FormKekkaRyuka::FormKekkaRyuka(QWidget* owner, const std::string& root)
    : QWidget(owner, Qt::Window), List(root, {}), root_(root)
{
    setWindowTitle("流下能力計算結果リスト");
    Label3 = new QLabel;
    Grid1 = new MSFlexGrid;
    Grid1->Cols(RyukaCol::Count);
    QStringList headings;
    for (const char* h : KekkaRyukaList::Headings())
        headings << h;
    Grid1->setHorizontalHeaderLabels(headings);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QFontMetrics metrics(Grid1->horizontalHeader()->font());
    for (int c = 0; c < RyukaCol::Count; ++c)
        Grid1->setColumnWidth(c, int(1.1 * metrics.horizontalAdvance(headings[c])) + 12);
    // The names and notes read from the left, and so do their headings: the notes' column is
    // as wide as its longest note, and a heading centred over it would be out of view.
    for (int c : {RyukaCol::River, RyukaCol::Note})
        Grid1->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Command3 = new QPushButton("キャンセル");
    Command4 = new QPushButton("再計算");
    Command5 = new QPushButton("CSV出力");
    Command6 = new QPushButton("計算リスト印刷");
    Command1 = new QPushButton("流下能力図");
    Command2 = new QPushButton("閉じる");
    auto* level = new QHBoxLayout;
    level->addWidget(new QLabel("計算水位："));
    level->addWidget(Label3);
    level->addStretch();
    level->addWidget(new QLabel("流下能力＝Ａ*（水位 + Ｂ）＾2"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {Command3, Command4, Command5, Command6, Command1, Command2})
        buttons->addWidget(b);
    std::string legend;
    for (const std::string& line : KekkaRyukaList::Legend())
        legend += (legend.empty() ? "" : "\n") + line;
    Legend = new QLabel(QString::fromStdString(legend));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(level);
    layout->addWidget(Grid1);
    layout->addWidget(Legend);
    layout->addLayout(buttons);
    resize(1100, 560);

    connect(Grid1, &QTableWidget::cellClicked, this,
            trappedslot::TrappedSlot("FormKekkaRyuka.Grid1_Click", [this](int row, int col) { EditCell(row + 1, col); }));
    connect(Command3, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaRyuka.Command3_Click", [this] {
        List.ResetAlpha();
        toGrid();
    }));
    connect(Command4, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaRyuka.Command4_Click", [this] {
        fromGridAlphas();
        List.Calc_Value();
        toGrid();
    }));
    connect(Command5, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaRyuka.Command5_Click", [this] {
        const std::string path = msg::saveFileName({{}, root_, "*.csv;;*.*"});
        if (!path.empty())
            ExportCsv(path);
    }));
    connect(Command6, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaRyuka.Command6_Click", [this] { PrintList(); }));
    connect(Command1, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("FormKekkaRyuka.Command1_Click", [this] { PlotCapacity(); }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormKekkaRyuka.Command2_Click", [this] {
        Command1->setEnabled(true);
        close();
    }));
    // Esc closes it as it closes the other result lists.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, Command2, &QPushButton::click);
}

bool FormKekkaRyuka::Show(const runoutcome::Ended& ended, const std::string& ryukaDatPath)
{
    ended_ = ended;
    // Another result replaces the rows, so that hq2.dsk always goes beside its own list.
    if (ryukaDatPath != List.gstrRyukaDatPath) {
        List.gstrRyukaDatPath = ryukaDatPath;
        bool open = true;
        trapped(this, "Set_Value", [&] { open = List.Load(ended); });
        if (!open) {
            List.gstrRyukaDatPath.clear();
            close();
            return false;
        }
        Label3->setText(QString::fromStdString(List.levelCaption));
        setWindowTitle(QString::fromStdString(List.Caption()));
        toGrid();
    }
    // Opened as wide as its columns (the notes last), so none is cut until scrolled; the
    // screen bounds it.
    if (!isVisible()) {
        const int columns = Grid1->horizontalHeader()->length() + Grid1->verticalHeader()->width() +
                            2 * Grid1->frameWidth() + Grid1->verticalScrollBar()->sizeHint().width();
        const QMargins margins = layout()->contentsMargins();
        resize(std::max(width(), columns + margins.left() + margins.right()), height());
    }
    ownedwindow::ShowOnScreen(*this);
    // A box closed just before hands the keyboard back to the main window, which the window
    // manager then raises over a list only raised.
    activateWindow();
    return true;
}

void FormKekkaRyuka::toGrid()
{
    Grid1->Rows(std::max<int>(101, int(List.rows.size()) + 1));
    for (int r = 1; r < Grid1->Rows(); ++r)
        for (int c = 0; c < RyukaCol::Count; ++c) {
            Grid1->TextMatrix(r, c, r <= int(List.rows.size()) ? List.rows[std::size_t(r - 1)][std::size_t(c)] : std::string());
            // Names and notes read from the left, numbers line up on the right.
            if (auto* item = Grid1->item(r - 1, c))
                item->setTextAlignment((c == RyukaCol::River || c == RyukaCol::Note ? Qt::AlignLeft : Qt::AlignRight) |
                                       Qt::AlignVCenter);
        }
    for (int c : {RyukaCol::River, RyukaCol::Note})
        Grid1->resizeColumnToContents(c);
    // A number column widens for a value wider than its heading (a large 係数A), never cutting it.
    for (int c = 0; c < RyukaCol::Count; ++c)
        if (c != RyukaCol::River && c != RyukaCol::Note) {
            const int heading = Grid1->columnWidth(c);
            Grid1->resizeColumnToContents(c);
            Grid1->setColumnWidth(c, std::max(heading, Grid1->columnWidth(c)));
        }
}

void FormKekkaRyuka::fromGridAlphas()
{
    for (std::size_t r = 0; r < List.rows.size(); ++r)
        for (int c : {RyukaCol::AlphaL, RyukaCol::AlphaR})
            List.rows[r][std::size_t(c)] = Grid1->TextMatrix(int(r) + 1, c);
}

void FormKekkaRyuka::EditCell(int row, int col)
{
    if (col != RyukaCol::AlphaL && col != RyukaCol::AlphaR) {
        msg::box("このセルは編集できません。", msg::Exclamation, std::string("警告"));
        return;
    }
    int first = row, last = row;
    const auto ranges = Grid1->selectedRanges();
    if (!ranges.isEmpty()) {
        first = ranges.front().topRow() + 1;
        last = ranges.front().bottomRow() + 1;
    }
    // The dialog deletes itself as it closes (its exec ends with that): it lives on the heap.
    auto* editor = new ListEditForm(
        this,
        [this](int r, int c, const QString& text) {
            discard(List.SetAlpha(c, r, r, text.toStdString()), DiscardReason::FallbackIsTheAnswer);
        },
        [this, col, first, last](double alpha) { return List.AlphaRefusal(col, first, last, alpha); });
    editor->Col_Pos = std::int16_t(col);
    editor->Row_Pos = std::int16_t(row);
    editor->StartRow_Pos = std::int16_t(first);
    editor->EndRow_Pos = std::int16_t(last);
    editor->Grd_Txt = QString::fromStdString(Grid1->TextMatrix(row, col));
    editor->Load();
    editor->exec();
    toGrid();
}

void FormKekkaRyuka::ExportCsv(const std::string& path)
{
    trapped(this, "Command5_Click", [&] {
        fromGridAlphas();
        filewrite::replace(path, [&](std::ostream& out) {
            for (const std::string& line : List.CsvLines())
                out << cp932::fromUtf8(line) << "\r\n";
        });
    });
}

void FormKekkaRyuka::PrintList()
{
    // Without a printer the warning box has said so.
    trapped(this, "Command6_Click", [&] { discard(listPrint::PrintPages(List.PrintPages()), DiscardReason::AlreadyReported); });
}

void FormKekkaRyuka::PlotCapacity()
{
    trapped(this, "Command1_Click", [&] {
        fromGridAlphas();
        const std::string hq2 = List.WriteHq2Dsk();
        if (StartPlot && ended_)
            StartPlot(List, hq2, *ended_);
    });
}
