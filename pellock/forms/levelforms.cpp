/*
 * Two dialogs carry text between their widgets and an editor object that holds the record. Show()
 * copies the editor's Boxes() into the widgets, and typed() packs the widgets' current text back
 * into the same kind of structure. AddMoveColumn receives both as callbacks, so its buttons can
 * read the input and refill the form. The observed-level dialog also lists a series of values,
 * whose three buttons pass the chosen row to the editor and then show the record again.
 */
#include "pellock/forms/levelforms.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/editorsupport.h"
#include "pellock/forms/formsupport.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>

using pellockforms::Q;
using pellockforms::S;

frmKonsekOth::frmKonsekOth(pellock::KonsekiEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    pellockforms::DialogFrame(this, "その他／痕跡水位修正");
    auto* grid = new QGridLayout(this);
    pellockforms::LabelledRows rows{grid};
    txtRiverName = pellockforms::RiverNameBox(this);
    // These boxes have to exist before the first Show() at the end of the constructor, which
    // writes into them without a null test.
    Text2 = pellockforms::ValueBox(this), Text3 = pellockforms::ValueBox(this), Text4 = pellockforms::ValueBox(this);
    // Each box as its refusals name it.
    keyboard::NameBox(*Text2, "距離標");
    keyboard::NameBox(*Text3, "左岸痕跡水位");
    keyboard::NameBox(*Text4, "右岸痕跡水位");
    Text1 = new QLineEdit(this);
    Text5 = new QPlainTextEdit(this);
    rows.add("河川名", txtRiverName);
    rows.add("距離", Text2, "km");
    rows.add("左岸痕跡水位", Text3, "m");
    rows.add("右岸痕跡水位", Text4, "m");
    rows.add("発生日時", Text1);
    rows.add("発生理由", Text5);
    // typed() sits inside a lambda, so the boxes are read when the callback runs and not while the
    // form is being built.
    AddMoveColumn(this, grid, 3, editor_, [this] { return typed(); }, [this] { Show(); });
    Show();
    pellockforms::CentreOnScreen(this);
}

void frmKonsekOth::Show()
{
    const auto b = editor_.Boxes();
    pellockforms::ShowRiverName(txtRiverName, editor_.RiverName());
    Text2->setText(Q(b.distance));
    Text3->setText(Q(b.left));
    Text4->setText(Q(b.right));
    Text1->setText(Q(b.happened));
    Text5->setPlainText(Q(b.reason));
}

pellock::KonsekiBoxes frmKonsekOth::typed() const
{
    // The values are matched to the members of KonsekiBoxes by position. They all come from S(),
    // so two swapped entries would still compile and would put, say, the left bank level into the
    // right bank's place.
    return {S(Text2->text()), S(Text3->text()), S(Text4->text()), S(Text1->text()), S(Text5->toPlainText())};
}

frmKansokOth::frmKansokOth(pellock::KansokuEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    pellockforms::DialogFrame(this, "その他／観測水位・ハイドロ修正");
    auto* grid = new QGridLayout(this);
    pellockforms::LabelledRows rows{grid};
    txtRiverName = pellockforms::RiverNameBox(this);
    Text2 = pellockforms::ValueBox(this);
    // Qt makes radio buttons exclusive among siblings of one parent. A parent widget of their own
    // keeps this pair independent of other radio buttons on the form, and lets the pair fill one
    // cell of the grid.
    auto* types = new QWidget(this);
    auto* typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    optType1 = new QRadioButton(QStringLiteral("水位"), types);
    optType2 = new QRadioButton(QStringLiteral("ハイドロ"), types);
    typeRow->addWidget(optType1);
    typeRow->addWidget(optType2);
    Text4 = new QLineEdit(this);
    Text5 = pellockforms::ValueBox(this);
    Text6 = pellockforms::LockedBox(this);
    Text7 = pellockforms::ValueBox(this);
    Text3 = new QPlainTextEdit(this);
    // Each box as its refusals name it.
    keyboard::NameBox(*Text2, "距離標");
    keyboard::NameBox(*Text5, "ピーク水位");
    keyboard::NameBox(*Text7, "インターバル");
    rows.add("河川名", txtRiverName);
    rows.add("距離", Text2, "km");
    rows.add("種別", types);
    rows.add("発生日時", Text4);
    rows.add("ピーク水位", Text5, "m");
    rows.add("データ数", Text6);
    rows.add("インターバル", Text7, "分");
    rows.add("発生理由", Text3);

    grid->addWidget(new QLabel(QStringLiteral("水位")), 0, 3);
    ListAllInfo = new QListWidget(this);
    ListAllInfo->setFont(QFont("Courier", 10));
    Text8 = pellockforms::ValueBox(this);
    keyboard::NameBox(*Text8, "水位");
    cmdWaterRef = new QPushButton(QStringLiteral("水位修正"), this);
    cmdWaterDel = new QPushButton(QStringLiteral("水位削除"), this);
    cmdWaterInp = new QPushButton(QStringLiteral("水位挿入"), this);
    grid->addWidget(ListAllInfo, 1, 3, 5, 1);
    grid->addWidget(Text8, 6, 3);
    grid->addWidget(cmdWaterRef, 7, 3);
    grid->addWidget(cmdWaterDel, 8, 3);
    grid->addWidget(cmdWaterInp, 9, 3);
    // Show() without an argument passes -1, so a refill through this column puts the series list
    // back on its first item.
    AddMoveColumn(this, grid, 4, editor_, [this] { return typed(); }, [this] { Show(); });
    // A series command keeps the list on the item it worked on.
    auto seriesCommand = [this](const char* button, std::function<bool(int)> run) {
        return trappedslot::TrappedSlot(std::string("frmKansokOth.") + button + "_Click", [this, run] {
            // The row is taken before the command runs, because Show(at) clears the list and the
            // old position would be lost. With nothing chosen it is -1, and the editor gets that
            // value as it is.
            const int at = ListAllInfo->currentRow();
            // Command() builds a callable from the two steps and the trailing () runs it at once.
            // That is why the first lambda may hold at by reference.
            pellockforms::Command([&] { return run(at); }, [this, at] { Show(at); })();
        });
    };
    connect(cmdWaterInp, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("frmKansokOth.cmdWaterInp_Click", seriesCommand("cmdWaterInp", [this](int at) { return editor_.InsertValue(S(Text8->text()), at); })));
    connect(cmdWaterRef, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("frmKansokOth.cmdWaterRef_Click", seriesCommand("cmdWaterRef", [this](int at) { return editor_.ModifyValue(S(Text8->text()), at); })));
    connect(cmdWaterDel, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("frmKansokOth.cmdWaterDel_Click", seriesCommand("cmdWaterDel", [this](int at) { return editor_.DeleteValue(at); })));
    choicelists::FollowChoice(*ListAllInfo,
            "frmKansokOth.ListAllInfo_Click", [this](int row) {
                const auto& values = editor_.Series();
                // A row of -1, as an emptied list has, or one beyond the series clears the box
                // instead of indexing outside the values.
                Text8->setText(row >= 0 && std::size_t(row) < values.size()
                                   ? Q(pellock::SingleText(values[std::size_t(row)]))
                                   : QString());
            });
    Show();
    pellockforms::CentreOnScreen(this);
}

void frmKansokOth::Show(int selected)
{
    const auto b = editor_.Boxes();
    pellockforms::ShowRiverName(txtRiverName, editor_.RiverName());
    Text2->setText(Q(b.distance));
    // Neither option for a kind other than 1 and 2.
    optType1->setAutoExclusive(false), optType2->setAutoExclusive(false);
    // Exclusivity is off here because Qt does not let the checked button of an exclusive group be
    // unchecked. Without a current record the first option is checked whatever the kind, so
    // typed() then reports kind 1.
    optType1->setChecked(b.kind == 1 || !editor_.Model().HasCurrent());
    optType2->setChecked(b.kind == 2);
    optType1->setAutoExclusive(true), optType2->setAutoExclusive(true);
    Text4->setText(Q(b.happened));
    Text5->setText(Q(b.peak));
    Text7->setText(Q(b.interval));
    Text3->setPlainText(Q(b.reason));
    const auto& values = editor_.Series();
    // Without a record the count is blank, which keeps that state apart from a record with an
    // empty series, shown as 0.
    Text6->setText(editor_.Model().HasCurrent() ? QString::number(values.size()) : QString());
    ListAllInfo->clear();
    for (float v : values)
        ListAllInfo->addItem(Q(pellock::SuiiStr(v)));
    // The wanted row is clamped to the new length. After the last of five values is deleted,
    // selected is 4 and the size 4, so row 3 is chosen; -1 becomes row 0. An empty series has no
    // row to choose, so the value box is cleared directly.
    if (!values.empty())
        ListAllInfo->setCurrentRow(std::min(std::max(selected, 0), int(values.size()) - 1));
    else
        Text8->clear();
}

pellock::KansokuBoxes frmKansokOth::typed() const
{
    // Neither option checked gives kind 0, which Show() turns back into two unchecked options. The
    // value count is left out because it is derived from the series, and Text8 because it travels
    // through the series commands.
    return {S(Text2->text()), optType1->isChecked() ? 1 : optType2->isChecked() ? 2 : 0, S(Text4->text()),
            S(Text5->text()), S(Text7->text()), S(Text3->toPlainText())};
}
