/*
 * Shows the excavation drops, the coordinate grid of one cross-section and the section list of a
 * saved case, while the row data and calculations stay in rules objects. The coordinate grid works
 * as a round trip: the edit fields are copied into the rules as text, a command changes the rules,
 * and the whole window is refilled from them. A flag keeps that refill from being taken for a row
 * change by the user. The section list must be filled before it is shown, printed or written,
 * since its table, pages and CSV file come from the same list object.
 */
#include "valmora/sections/forms/sectiontoolforms.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "shared/widgets/ownedwindow.h"

#include "valmora/shell/forms/dialogs.h"
#include "valmora/shell/rules/formrules.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/listprint.h"
#include "shared/common/messages.h"
#include "shared/common/numbers.h"
#include "platform/files/discard.h"
#include "platform/msg/savefile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace sections;

namespace {

// Runs `work` under the wait cursor.
template <class Work> void busy(Work work)
{
    // A local object holds the wait cursor for the length of the call, so it is released on return
    // and also when the work throws.
    const Hourglass hourglass;
    work();
}

} // namespace

ExcavationDialog::ExcavationDialog(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    // Being modeless, the dialog returns no result to a waiting caller. Neither button is
    // connected here, so whoever shows the dialog must connect both.
    setModal(false);
    auto* grid = new QGridLayout(this);
    const char* labels[2] = {"左点降下距離", "右点降下距離"};
    for (int i = 0; i < 2; ++i) {
        auto* edit = new QLineEdit;
        edit->setMaxLength(10);
        edit->setAlignment(Qt::AlignRight);
        // Index 0 is the left point and index 1 the right one, the same order as the labels and
        // the grid rows.
        Text1[std::size_t(i)] = edit;
        keyboard::NameBox(*edit, std::string(labels[i]));
        grid->addWidget(new QLabel(labels[i]), i, 0);
        grid->addWidget(edit, i, 1);
        grid->addWidget(new QLabel("ｍ"), i, 2);
    }
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("キャンセル");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    grid->addLayout(buttons, 2, 0, 1, 3);
}

void ExcavationDialog::Disp()
{
    // Both fields go back to the initial drop, so values typed for an earlier excavation do not
    // carry over.
    for (QLineEdit* edit : Text1)
        edit->setText(BedEdit::InitialDrop());
}

CoordinateGridForm::CoordinateGridForm(CoordinateGrid& rules, std::function<void()> closed, QWidget* parent)
    : QWidget(nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint), rules_(rules), closed_(std::move(closed))
{
    // The base class gets a null parent, which makes this a top-level window; the tie to the
    // parent window is made here instead.
    if (parent)
        ownedwindow::Own(*this, *parent);
    setWindowTitle(QString::fromStdString(rules.Caption()));
    auto* layout = new QVBoxLayout(this);
    // Widths are in twips. The fifth column has no caption and is a single twip wide: it exists to
    // hold the current cell, see showSelection.
    const int widths[5] = {1440, 1920, 1920, 1920, 1};
    auto* titles = new QHBoxLayout;
    titles->setSpacing(0);
    const char* captions[4] = {"コード", "距離(ｍ)", "高さ(ｍ)", "粗度係数"};
    for (int c = 0; c < 4; ++c) {
        auto* label = new QLabel(captions[c]);
        label->setFixedWidth(TwipsToPixels(widths[c]));
        label->setAlignment(Qt::AlignCenter);
        titles->addWidget(label);
    }
    titles->addStretch(1);
    layout->addLayout(titles);

    Grid1 = new QTableWidget(CoordinateGrid::kMinRows, 5);
    Grid1->horizontalHeader()->hide();
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    int total = 0;
    for (int c = 0; c < 5; ++c) {
        Grid1->setColumnWidth(c, TwipsToPixels(widths[c]));
        total += TwipsToPixels(widths[c]);
    }
    Grid1->setFixedWidth(total + 24);
    // Room for ten rows, each one pixel taller than the default section, plus two pixels. With a
    // default section of 30 this gives 10 * 31 + 2 = 312; further rows are reached by scrolling.
    Grid1->setFixedHeight(10 * (Grid1->verticalHeader()->defaultSectionSize() + 1) + 2);
    layout->addWidget(Grid1);

    auto* fields = new QHBoxLayout;
    Combo1 = new QComboBox;
    for (const std::string& item : CoordinateGrid::CodeItems())
        Combo1->addItem(QString::fromStdString(item));
    fields->addWidget(Combo1);
    // The loop runs over the addresses of the members, because the pointers themselves are
    // assigned here; looping over their values would leave the members unset.
    for (QLineEdit** edit : {&Text1, &Text2, &Text3}) {
        *edit = new QLineEdit;
        // Wide enough for the shortest exact text of any stored point.
        (*edit)->setMaxLength(numbers::ShortestSingleLength);
        (*edit)->setAlignment(Qt::AlignRight);
        fields->addWidget(*edit);
    }
    layout->addLayout(fields);

    auto* buttons = new QHBoxLayout;
    Command4 = new QPushButton("更新");
    Command3 = new QPushButton("挿入");
    Command2 = new QPushButton("削除");
    cmdAllHeight = new QPushButton("一括変更 高さ");
    cmdAllDistance = new QPushButton("一括変更 距離");
    Command1 = new QPushButton("閉じる");
    for (QPushButton* b : {Command4, Command3, Command2, cmdAllHeight, cmdAllDistance, Command1})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    using trappedslot::TrappedSlot;
    // The name given to the slot is the procedure named in the error box when the command throws,
    // so it has to match the button.
    connect(Command4, &QPushButton::clicked, this, TrappedSlot("CoordinateGridForm.Command4_Click", [this] { run([this] { rules_.Update(); }); }));
    connect(Command3, &QPushButton::clicked, this, TrappedSlot("CoordinateGridForm.Command3_Click", [this] { run([this] { rules_.Insert(); }); }));
    connect(Command2, &QPushButton::clicked, this, TrappedSlot("CoordinateGridForm.Command2_Click", [this] { run([this] { rules_.Delete(); }); }));
    connect(cmdAllHeight, &QPushButton::clicked, this, TrappedSlot("CoordinateGridForm.cmdAllHeight_Click", [this] { Bulk(true); }));
    connect(cmdAllDistance, &QPushButton::clicked, this, TrappedSlot("CoordinateGridForm.cmdAllDistance_Click", [this] { Bulk(false); }));
    connect(Command1, &QPushButton::clicked, this, TrappedSlot("CoordinateGridForm.Command1_Click", [this] { CloseGrid(); }));
    // Esc closes it as it closes the other tools: through 閉じる, which writes the rows back.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
            TrappedSlot("CoordinateGridForm.Command1_Click", [this] { CloseGrid(); }));
    // The order matters: the fields are stored in the rules while the old row is still the
    // selected one, then the selection moves, then Show overwrites the fields. Calling Show first
    // would lose what was typed. Changes made by Show itself are skipped through filling_.
    connect(Grid1, &QTableWidget::currentCellChanged, this, TrappedSlot("CoordinateGridForm.Grid1_RowColChange", [this](int row, int, int, int) {
                if (filling_)
                    return;
                pull();
                rules_.Select(row);
                Show();
            }));
}

void CoordinateGridForm::Show()
{
    // Changing the row count or the current cell emits currentCellChanged. Without the flag the
    // handler would pull half-filled fields into the rules and call Show again from within itself.
    filling_ = true;
    Grid1->setRowCount(int(rules_.rows.size()));
    for (int r = 0; r < int(rules_.rows.size()); ++r)
        for (int c = 0; c < 4; ++c)
            Grid1->setItem(r, c,
                           new QTableWidgetItem(QString::fromStdString(rules_.rows[std::size_t(r)][std::size_t(c)])));
    // A text that is not among the items gives index -1, which leaves the combo box with no
    // choice, and the next pull then stores an empty text.
    Combo1->setCurrentIndex(Combo1->findText(QString::fromStdString(rules_.comboText)));
    Text1->setText(QString::fromStdString(rules_.distanceText));
    Text2->setText(QString::fromStdString(rules_.heightText));
    Text3->setText(QString::fromStdString(rules_.roughnessText));
    showSelection();
    filling_ = false;
}

void CoordinateGridForm::showSelection()
{
    Grid1->clearSelection();
    // A negative selRow means that no row is selected, and the table's current cell is cleared to
    // match.
    if (rules_.selRow < 0) {
        Grid1->setCurrentCell(-1, -1);
        return;
    }
    // The current cell is parked in the narrow fifth column and the four visible cells are then
    // selected as a range. For selRow 3 the current cell is (3, 4) and the highlight covers (3, 0)
    // to (3, 3).
    Grid1->setCurrentCell(rules_.selRow, 4);
    Grid1->setRangeSelected(QTableWidgetSelectionRange(rules_.selRow, 0, rules_.selRow, 3), true);
}

void CoordinateGridForm::pull()
{
    // The texts are passed on as typed, with no parsing or checking at this point.
    rules_.comboText = Combo1->currentText().toStdString();
    rules_.distanceText = Text1->text().toStdString();
    rules_.heightText = Text2->text().toStdString();
    rules_.roughnessText = Text3->text().toStdString();
}

void CoordinateGridForm::run(const std::function<void()>& command)
{
    // If the command throws, Show is not reached, so the fields still hold what the user typed
    // when the error is reported.
    pull();
    busy(command);
    Show();
}

void CoordinateGridForm::Bulk(bool heights)
{
    fdlgDbl dialog(this);
    // Slot 1 of lastBulk belongs to the heights and slot 0 to the distances, so each kind offers
    // its own value. Heights take a shift in metres, distances a factor in percent.
    dialog.ShowModal(rules_.lastBulk[heights ? 1 : 0], heights ? "高さ 変位量(m)" : "距離 倍率(%)");
    if (!dialog.blnOK)
        return;
    // The command starts only after the dialog was accepted, so the wait cursor does not cover the
    // time spent typing.
    run([&] {
        if (heights)
            rules_.ShiftHeights(dialog.mDoc1);
        else
            rules_.ScaleDistances(dialog.mDoc1);
    });
}

void CoordinateGridForm::CloseGrid()
{
    bool closed = false;
    busy([&] { closed = rules_.Close(); });
    if (!closed)
        return;
    // Reached only when the rules agreed to close; a refusal leaves the window open. The window is
    // hidden before the callback runs, so the callback already finds it invisible.
    hide();
    if (closed_)
        closed_();
}

void CoordinateGridForm::closeEvent(QCloseEvent* e)
{
    // The event is refused in every case, so Qt never closes the window itself; CloseGrid hides it
    // if the rules allow. A window already hidden is left alone, so the grid is not closed twice.
    e->ignore();
    if (isVisible())
        mdlMsgBox::Trapped("CoordinateGridForm.Form_QueryUnload", "エラー", [&] { CloseGrid(); });
}

FormDanmenList::FormDanmenList(std::string rootDir, QWidget* parent) : QWidget(parent), rootDir_(std::move(rootDir))
{
    setWindowTitle("断面リスト表示");
    // Qt::Window keeps the list a separate window even when it has a parent.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel;
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setStyleSheet("background: white");
    layout->addWidget(Label1);
    Grid1 = new QTableWidget(0, SectionList::kColumns);
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    int width = 0;
    for (int c = 0; c < SectionList::kColumns; ++c) {
        const auto& column = SectionList::Columns()[std::size_t(c)];
        // The heading has to be set before the column is measured, because the size hint below
        // depends on its text.
        Grid1->setHorizontalHeaderItem(c, new QTableWidgetItem(column.heading));
        Grid1->horizontalHeaderItem(c)->setTextAlignment(Qt::AlignCenter);
        // At least as wide as its heading, which the IPA font sets wider than the twips allow.
        const int shown = std::max(TwipsToPixels(column.width), Grid1->horizontalHeader()->sectionSizeHint(c));
        Grid1->setColumnWidth(c, shown);
        width += shown;
    }
    // The minimum width is capped at 1200 pixels: columns totalling 1000 ask for 1024, while
    // columns totalling 1500 ask for 1200 and scroll.
    Grid1->setMinimumSize(std::min(width + 24, 1200), 400);
    layout->addWidget(Grid1);
    auto* buttons = new QHBoxLayout;
    Command3 = new QPushButton("CSV形式出力");
    Command1 = new QPushButton("印刷");
    Command2 = new QPushButton("終了");
    buttons->addStretch(1);
    for (QPushButton* b : {Command3, Command1, Command2})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Closing destroys the object, so it must be created with new and not used after close.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormDanmenList.Command1_Click", [this] { Print(); }));
    connect(Command2, &QPushButton::clicked, this, &QWidget::close);
    connect(Command3, &QPushButton::clicked, this, trappedslot::TrappedSlot("FormDanmenList.Command3_Click", [this] {
        const std::string path = msg::saveFileName({{}, rootDir_, "*.csv;;*.*", true, "csv"});
        if (!path.empty())
            WriteCsv(path);
    }));
}

bool FormDanmenList::Grid_Setting(jet::Database& index, const std::string& caseDatabase, std::int16_t caseNo)
{
    // False has two sources: an exception, which Trapped reports, or Fill returning false. Both
    // leave before the label and table are touched.
    bool filled = false;
    if (!mdlMsgBox::Trapped("Grid_Setting", "警告", [&] {
        filled = list_.Fill(index, caseDatabase, caseNo);
    }))
        return false;
    if (!filled)
        return false;
    Label1->setText(QString::fromStdString(list_.label));
    Grid1->setRowCount(int(list_.rows.size()));
    for (int r = 0; r < int(list_.rows.size()); ++r)
        for (int c = 0; c < SectionList::kColumns; ++c)
            Grid1->setItem(r, c,
                           new QTableWidgetItem(QString::fromStdString(list_.rows[std::size_t(r)][std::size_t(c)])));
    return true;
}

void FormDanmenList::Print()
{
    mdlMsgBox::Trapped("Commana1_Click", "警告", [&] {
        std::vector<std::vector<std::string>> pages;
        // Each page is cut at its CR LF pairs, so "A\r\nB\r\n" gives the lines A and B, and an
        // empty line is kept. Text after the last pair is not taken, so every line of a page must
        // end with one.
        for (const std::string& page : list_.Pages()) {
            auto& lines = pages.emplace_back();
            for (std::size_t at = 0, end; (end = page.find("\r\n", at)) != std::string::npos; at = end + 2)
                lines.push_back(page.substr(at, end - at));
        }
        discard(listPrint::PrintPages(pages), DiscardReason::AlreadyReported);
    });
}

void FormDanmenList::WriteCsv(const std::string& path)
{
    try {
        // The wait cursor lives inside the try block and is gone before the error box appears. The
        // exception ends here, so the caller gets no sign of a failed write.
        busy([&] { list_.WriteCsv(path); });
    } catch (...) {
        clszvErr().MsgBox_ErrMsg("FormDanmenList.Command3_Click");
    }
}
