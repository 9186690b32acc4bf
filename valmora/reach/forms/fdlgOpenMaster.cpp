/*
 * Lets the user pick a river, its calculation ranges, a survey year and a section kind, and then
 * has reach::OpenMaster read them. Choosing a river fills the grid from clsKeisanKukan, and a grid
 * row opens the range dialog over that same object, so the grid is redrawn after each of these.
 * The river and year reach the rules as they change, the kind only when a read is started. The
 * dialog closes as accepted only when that read succeeds.
 */
#include "valmora/reach/forms/fdlgOpenMaster.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/reach/forms/fdlgKeisanKukan.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>

fdlgOpenMaster::fdlgOpenMaster(QWidget* owner, reach::OpenMaster& rules, clsKeisanKukan& ranges, jet::Database& master)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), rules_(rules), ranges_(ranges),
      master_(master)
{
    setWindowTitle("河道データベースより読み込み");
    DBList1 = new QListWidget;
    Grid1 = new QTableWidget(8, 3);
    Grid1->setHorizontalHeaderLabels({"河川名", "ＦＲＯＭ", "ＴＯ"});
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setColumnWidth(0, 160);
    Text3 = new QLineEdit;
    Text3->setMaxLength(4);
    Text3->setAlignment(Qt::AlignRight);
    SpinUp = new QPushButton("▲");
    SpinDown = new QPushButton("▼");
    Option1 = new QRadioButton("計画");
    Option2 = new QRadioButton("現況");
    auto* kind = new QGroupBox;
    auto* kindLayout = new QHBoxLayout(kind);
    kindLayout->addWidget(Option1);
    kindLayout->addWidget(Option2);
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("キャンセル");
    Command3 = new QPushButton("本川のみ");

    auto* year = new QHBoxLayout;
    year->addWidget(new QLabel("測量年度"));
    keyboard::NameBox(*Text3, "測量年度");
    year->addWidget(Text3);
    year->addWidget(SpinUp);
    year->addWidget(SpinDown);
    year->addWidget(new QLabel("年"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command3);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    auto* grid = new QGridLayout(this);
    grid->addWidget(DBList1, 0, 0, 3, 1);
    grid->addWidget(new QLabel("計算区間（Ｋｍ）"), 0, 1);
    grid->addWidget(Grid1, 1, 1);
    grid->addLayout(year, 2, 1);
    grid->addWidget(kind, 3, 1);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // The rivers are listed once, at construction; showing the dialog again does not read them
    // anew.
    auto rivers = master_.openRecordset("SELECT 支流名 FROM 河川情報テーブル ORDER BY 支流名", jet::RecordsetType::Snapshot);
    for (; !rivers.isEOF(); rivers.MoveNext())
        DBList1->addItem(QString::fromStdString(rivers["支流名"].toString()));

    using trappedslot::TrappedSlot;
    // The river drawn as chosen, by the keys or a click, fills the ranges and is the one read.
    choicelists::FollowChoice(*DBList1, "fdlgOpenMaster.DBList1_Click", [this](int row) { chooseRiver(row); });
    connect(Grid1, &QTableWidget::cellClicked, this, TrappedSlot("fdlgOpenMaster.Grid1_Click", [this](int r, int) { rowClicked(r); }));
    // The space bar opens the range of the row the cursor is on, as a click does.
    connect(new QShortcut(QKeySequence(Qt::Key_Space), Grid1, nullptr, nullptr, Qt::WidgetShortcut), &QShortcut::activated, this,
            TrappedSlot("fdlgOpenMaster.Grid1_Click", [this] {
                // currentRow is -1 while the grid has no current cell, and there is then no row to
                // open.
                if (Grid1->currentRow() >= 0)
                    rowClicked(Grid1->currentRow());
            }));
    // Setting the text from code emits this signal too, so the year written back by the arrows
    // below also passes through YearTextChanged.
    connect(Text3, &QLineEdit::textChanged, this, trappedslot::TrappedSlot("fdlgOpenMaster.Text3_Change", [this](const QString& t) { rules_.YearTextChanged(t.toStdString()); }));
    connect(SpinUp, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgOpenMaster.SpinUp_Click", [this] {
        // The rules step their own yearText, which is then copied to the box; the box is not
        // parsed here.
        rules_.SpinUp();
        Text3->setText(QString::fromStdString(rules_.yearText));
    }));
    connect(SpinDown, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgOpenMaster.SpinDown_Click", [this] {
        rules_.SpinDown();
        Text3->setText(QString::fromStdString(rules_.yearText));
    }));
    connect(Command1, &QPushButton::clicked, this, TrappedSlot("fdlgOpenMaster.Command1_Click", [this] {
                // The kind buttons have no slot of their own, so their state must be collected
                // before the rules start to read.
                gather();
                finish(rules_.Ok());
            }));
    connect(Command3, &QPushButton::clicked, this, TrappedSlot("fdlgOpenMaster.Command3_Click", [this] {
                gather();
                finish(rules_.MainRiverOnly());
            }));
    connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
}

bool fdlgOpenMaster::ShowModal()
{
    // Must come before yearText is copied to the box, so that the box shows what the rules hold
    // after their preparation.
    rules_.BeforeShow();
    DBList1->clearSelection();
    Text3->setText(QString::fromStdString(rules_.yearText));
    showRanges();
    // Blocks until accept or reject; true therefore means that a read went through, as finish is
    // the only caller of accept.
    return exec() == QDialog::Accepted;
}

void fdlgOpenMaster::chooseRiver(int row)
{
    // No river drawn, none read; the ranges stay until a river is chosen.
    if (row < 0) {
        rules_.river.clear();
        return;
    }
    // Set before the ranges are asked for, because the same text is passed on to them, and taken
    // back below if they refuse.
    rules_.river = DBList1->item(row)->text().toStdString();
    // A choice whose ranges could not be filled (its box shown) is no choice: 読み込み then
    // says that no river is chosen, not that the river has no data.
    if (!ranges_.DBList1_Click(rules_.river)) {
        rules_.river.clear();
        DBList1->clearSelection();
    }
    // Redrawn after a refusal as well, so the grid shows what ranges_ holds now.
    showRanges();
}

void fdlgOpenMaster::showRanges()
{
    // Deletes the old items; the table then takes ownership of the new ones. With two ranges the
    // loops make six items, three for each row, in the order of the headings.
    Grid1->clearContents();
    Grid1->setRowCount(ranges_.rowCount());
    for (int r = 0; r < ranges_.rowCount(); ++r)
        for (int c = 0; c < 3; ++c)
            Grid1->setItem(r, c, new QTableWidgetItem(QString::fromStdString(ranges_.cell(r, c))));
}

// A click on a river's row, or the space bar on it, opens its range dialog.
void fdlgOpenMaster::rowClicked(int row)
{
    // False means that no dialog opens for this row; the grid is still redrawn below.
    if (ranges_.Grid1_SelChange(row)) {
        // Keeps the grid from taking input while the range of the chosen row is being edited. The
        // dialog lives on the stack and is destroyed at the end of this block, so its parent never
        // has to delete it.
        Grid1->setEnabled(false);
        fdlgKeisanKukan dialog(ranges_, this);
        dialog.ShowModal();
        Grid1->setEnabled(true);
    }
    showRanges();
}

void fdlgOpenMaster::gather()
{
    // With neither button checked the option is emptied, which keeps "not chosen" distinct from
    // both kinds and drops a value left from an earlier attempt.
    if (Option1->isChecked())
        rules_.kindOption = SectionKind::Planned;
    else if (Option2->isChecked())
        rules_.kindOption = SectionKind::Present;
    else
        rules_.kindOption.reset();
    // Hands over the box's present text, so the read goes by what is on screen.
    rules_.YearTextChanged(Text3->text().toStdString());
}

void fdlgOpenMaster::finish(bool read)
{
    // A read that did not succeed leaves the dialog open for another try. If the rules hold no
    // river by then, the mark in the list goes too, so that no river looks chosen.
    if (read)
        accept();
    else if (rules_.river.empty())
        DBList1->clearSelection();
}
