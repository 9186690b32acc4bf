#include "pellock/forms/frmExchange.h"
#include "shared/common/messages.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/formsupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using pellockforms::Q;
using pellockforms::S;

namespace {
constexpr double PixelsPerTwip = 96.0 / 1440.0;
}

frmExchange::frmExchange(jet::Database& exchange, QWidget* parent) : QDialog(parent), rules_(exchange)
{
    setWindowTitle(QStringLiteral("漢字河川名設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    Grid1 = new QTableWidget(0, 3, this);
    Grid1->setHorizontalHeaderLabels({QStringLiteral("ﾛｰﾏ字河川名"), QStringLiteral("漢字河川名"), QStringLiteral("本流名")});
    int column = 0;
    for (int twips : {1620, 1350, 1350})
        Grid1->setColumnWidth(column++, int(twips * PixelsPerTwip));
    Grid1->verticalHeader()->hide();
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setMinimumSize(340, 260);
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text3 = new QLineEdit(this);
    Command1 = new QPushButton(QStringLiteral("新規"), this);
    Command2 = new QPushButton(QStringLiteral("変更"), this);
    Command4 = new QPushButton(QStringLiteral("削除"), this);
    Command3 = new QPushButton(QStringLiteral("閉じる"), this);
    grid->addWidget(Grid1, 0, 0, 1, 4);
    grid->addWidget(Text1, 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(Text3, 1, 2);
    grid->addWidget(Command1, 2, 0);
    grid->addWidget(Command2, 2, 1);
    grid->addWidget(Command4, 2, 2);
    grid->addWidget(Command3, 2, 3);

    // The row drawn as chosen, by the keys or a click, fills the boxes and is the one 変更 and
    // 削除 change (the empty row last, its empty cells: 変更 then adds).
    choicelists::FollowChoice(*Grid1, "frmExchange.Grid1_Click", [this](int row) {
        if (row < 0)
            return;
        const bool listed = row < int(rows_.size());
        Text1->setText(listed ? Q(rows_[row].romaji) : QString());
        Text2->setText(listed ? Q(rows_[row].kanji) : QString());
        Text3->setText(listed ? Q(rows_[row].mainRiver) : QString());
    });
    // The refill after a change belongs to the command: it fails under the command's own trap.
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmExchange.Command1_Click", [this] {
        mdlMsgBox::Trapped("Command1_Click", "警告", [this] { return afterChange(rules_.New(rows_, boxes())), true; });
    }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmExchange.Command2_Click", [this] {
        mdlMsgBox::Trapped("Command2_Click", "警告",
                           [this] { return afterChange(rules_.Change(rows_, choicelists::ChosenRow(*Grid1), boxes())), true; });
    }));
    connect(Command4, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmExchange.Command4_Click", [this] {
        mdlMsgBox::Trapped("Command4_Click", "警告",
                           [this] { return afterChange(rules_.Delete(rows_, choicelists::ChosenRow(*Grid1))), true; });
    }));
    connect(Command3, &QPushButton::clicked, this, &QDialog::close);
    // Return in a box changes the row chosen (変更), or adds one (新規) when none is.
    keyboard::ReturnPresses({Text1, Text2, Text3}, [this]() -> QAbstractButton* {
        const int row = choicelists::ChosenRow(*Grid1);
        return row >= 0 && row < int(rows_.size()) ? Command2 : Command1;
    });
    fillGrid();
    pellockforms::CentreOnScreen(this);
}

void frmExchange::fillGrid()
{
    rows_ = rules_.Rows();
    // One empty row beyond the last record, as the walks of 新規 and 変更 expect.
    Grid1->setRowCount(int(rows_.size()) + 1);
    Grid1->clearContents();
    for (int r = 0; r < int(rows_.size()); ++r) {
        Grid1->setItem(r, 0, new QTableWidgetItem(Q(rows_[r].romaji)));
        Grid1->setItem(r, 1, new QTableWidgetItem(Q(rows_[r].kanji)));
        Grid1->setItem(r, 2, new QTableWidgetItem(Q(rows_[r].mainRiver)));
    }
    // No row chosen while the boxes are empty: what is typed next is a new row, and 変更 changes
    // no row that nobody chose.
    Grid1->clearSelection();
    Grid1->setCurrentCell(-1, -1);
}

pellock::KanjiNameRow frmExchange::boxes() const { return {0, S(Text1->text()), S(Text2->text()), S(Text3->text())}; }

void frmExchange::afterChange(bool changed)
{
    if (!changed)
        return;
    fillGrid();
    for (QLineEdit* b : {Text1, Text2, Text3})
        b->clear();
}
