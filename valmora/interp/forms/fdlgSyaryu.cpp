/*
 * Shows the rules' rows in a four-column grid and passes the insert, remove and insert-all clicks
 * to the rules. Each of these clicks runs through busy, which refills the grid from the rules
 * afterwards, so the grid never holds data of its own. ShowModal2 is the way in: it lets the rules
 * gather their rows first and opens the dialog only when they report something to list.
 */
#include "valmora/interp/forms/fdlgSyaryu.h"
#include "shared/widgets/trappedslot.h"

#include "shared/widgets/MSFlexGrid.h"
#include "shared/widgets/hourglass.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

fdlgSyaryu::fdlgSyaryu(QWidget* owner, fdlgSyaryuRules& rules) : QDialog(owner), rules_(rules)
{
    setWindowTitle("射流区間の内挿断面設定");
    Label1 = new QLabel;
    MSFlexGrid1 = new MSFlexGrid;
    MSFlexGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MSFlexGrid1->Cols(4);
    const char* headers[] = {"河川名             ", "距離標(km)", "フルード数", "内挿断面"};
    // The river's heading and cells stand left, the numbers' and the mark's right.
    for (int c = 0; c < 4; ++c) {
        MSFlexGrid1->TextMatrix(0, c, headers[c]);
        MSFlexGrid1->horizontalHeaderItem(c)->setTextAlignment((c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    MSFlexGrid1->ColAlignmentLeft(0, true);

    cmdInsert = new QPushButton("内挿");
    cmdInsertRemove = new QPushButton("内挿解除");
    cmdInsertAll = new QPushButton("一括内挿");
    cmdCancel = new QPushButton("閉じる");
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    for (QPushButton* b : {cmdInsert, cmdInsertRemove, cmdInsertAll, cmdCancel})
        bar->addWidget(b);
    // The widgets above were made without a parent; the layouts give them to the dialog, which
    // then deletes them.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(MSFlexGrid1);
    layout->addLayout(bar);
    resize(560, 400);

    connect(cmdInsert, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgSyaryu.cmdInsert_Click", [this] {
                const auto [row, rowSel] = Selection();
                busy([&] { rules_.cmdInsert_Click(row, rowSel); });
            }));
    connect(cmdInsertRemove, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgSyaryu.cmdInsertRemove_Click", [this] {
                const auto [row, rowSel] = Selection();
                busy([&] { rules_.cmdInsertRemove_Click(row, rowSel); });
            }));
    connect(cmdInsertAll, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgSyaryu.cmdInsertAll_Click", [this] { busy([&] { rules_.cmdInsertAll_Click(); }); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    showRows();
}

// The inner block ends the hourglass before the grid is refilled. If f throws, the refill is
// skipped and the old rows stay. Being defined here, the template can be used in this source file
// only.
template <class F> void fdlgSyaryu::busy(F&& f)
{
    {
        const Hourglass hourglass;
        f();
    }
    showRows();
}

std::pair<int, int> fdlgSyaryu::Selection() const
{
    const int row = MSFlexGrid1->Row();
    const auto ranges = MSFlexGrid1->selectedRanges();
    if (ranges.isEmpty())
        return {row, row};
    // Qt counts data rows from 0, the grid's Row from 1 below the heading. With grid rows 3 to 6
    // selected, Qt gives 2 and 5, so top is 3 and bottom 6; a current row of 3 returns {3, 6}, a
    // current row of 6 returns {6, 3}. One range is enough, as the selection mode is contiguous.
    const int top = ranges.first().topRow() + 1, bottom = ranges.first().bottomRow() + 1;
    return {row, row == top ? bottom : top};
}

void fdlgSyaryu::showRows()
{
    Label1->setText(QString::fromStdString(rules_.title));
    MSFlexGrid1->Redraw(false);
    // Cutting back to the heading row drops the old rows, so the loop can simply append.
    MSFlexGrid1->Rows(1);
    for (const auto& row : rules_.rows)
        MSFlexGrid1->AddItem(row.cells[0] + "\t" + row.cells[1] + "\t" + row.cells[2] + "\t" + row.cells[3]);
    MSFlexGrid1->Redraw(true);
}

void fdlgSyaryu::ShowModal2(QWidget* owner, jet::Database& doc, jet::Database& result, SectionKind kind, const std::string& data7312)
{
    // Declared before the dialog, which keeps a reference to it and so must be destroyed first.
    fdlgSyaryuRules rules(doc, result, kind, data7312);
    bool listed = false;
    {
        const Hourglass hourglass;
        listed = rules.ShowModal();
    }
    if (!listed)
        return;
    fdlgSyaryu dialog(owner, rules);
    dialog.exec();
    // Reached however the dialog was closed, but not when nothing was listed and the function
    // returned early.
    rules.Closed();
}
