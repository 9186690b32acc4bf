/*
 * Edits vegetation records through an editor object that holds the current one. Show copies its
 * boxes into the widgets and keeps that copy in shown_, and typed gathers the widgets back into a
 * record for the move column. The kept copy matters because a list shows no entry for an unlisted
 * code, and typed then takes the code from the copy.
 */
#include "pellock/forms/frmSyokusei.h"
#include "shared/widgets/keyboard.h"

#include "pellock/forms/editorsupport.h"
#include "pellock/forms/formsupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

using pellockforms::Q;
using pellockforms::S;

namespace {

// A list shows a code 1..n as its entry and any other code as no entry; a list left
// without an entry keeps a code it has no entry for, so that nothing stored is lost.
void showCode(QComboBox* list, int code) { list->setCurrentIndex(code >= 1 && code <= list->count() ? code - 1 : -1); }
// With three entries, a shown code 2 selects index 1 and comes back as 2, while a shown 7 selects
// nothing and comes back as 7.
int codeOf(const QComboBox* list, int shownCode)
{
    if (list->currentIndex() >= 0)
        return list->currentIndex() + 1;
    // No entry is current here. If the shown code had one, the list was emptied since, which
    // counts as 0; otherwise the code is handed back unchanged.
    return shownCode >= 1 && shownCode <= list->count() ? 0 : shownCode;
}

} // namespace

frmSyokusei::frmSyokusei(pellock::SyokuseiEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    pellockforms::DialogFrame(this, "植生修正");
    auto* grid = new QGridLayout(this);
    auto box = [this] { return pellockforms::ValueBox(this); };
    txtRiverName = pellockforms::RiverNameBox(this);
    Text2 = box(), Text1 = box(), Text8 = pellockforms::ValueBox(this, 4);
    Text3 = box(), Text4 = box(), Text5 = box(), Text6 = box();
    // Each box as its refusals name it.
    for (auto [box, name] : {std::pair{Text2, "距離標"}, {Text1, "繁茂範囲"}, {Text8, "測量年度"}, {Text3, "植生幅"},
                             {Text4, "植生長さ"}, {Text5, "植生高さ"}, {Text6, "枝下長さ"}})
        keyboard::NameBox(*box, name);
    cboHani = new QComboBox(this);
    // The bank is the index itself, 0 for left and 1 for right, unlike the two lists below, whose
    // codes start at 1.
    cboHani->addItems({QStringLiteral("左岸"), QStringLiteral("右岸")});
    cboHanmou = new QComboBox(this);
    // Entry order is the code, so 疎 is 1 and 密 is 2; a reordering would change what existing codes
    // mean.
    cboHanmou->addItems({QStringLiteral("疎"), QStringLiteral("密")});
    cboType = new QComboBox(this);
    cboType->addItems({QStringLiteral("低木"), QStringLiteral("中木"), QStringLiteral("高木")});
    pellockforms::LabelledRows rows{grid};
    rows.add(QStringLiteral("河川名"), txtRiverName);
    rows.add(QStringLiteral("距離"), Text2, QStringLiteral("km"));
    rows.add(QStringLiteral("繁茂範囲"), cboHani, QStringLiteral("から"));
    rows.add(QString(), Text1, QStringLiteral("m"));
    rows.add(QStringLiteral("測量年度"), Text8, QStringLiteral("年"));
    rows.add(QStringLiteral("幅"), Text3, QStringLiteral("m"));
    rows.add(QStringLiteral("長さ"), Text4, QStringLiteral("m"));
    rows.add(QStringLiteral("植生高さ"), Text5, QStringLiteral("m"));
    rows.add(QStringLiteral("枝下長さ"), Text6, QStringLiteral("m"));
    rows.add(QStringLiteral("繁茂タイプ"), cboHanmou);
    rows.add(QStringLiteral("樹タイプ"), cboType);
    AddMoveColumn(this, grid, 3, editor_, [this] { return typed(); }, [this] { Show(); });
    Show();
    pellockforms::CentreOnScreen(this);
}

void frmSyokusei::Show()
{
    // Must be renewed with every refill, or typed could give this record the unlisted code of the
    // one shown before.
    shown_ = editor_.Boxes();
    pellockforms::ShowRiverName(txtRiverName, editor_.RiverName());
    Text2->setText(Q(shown_.distance));
    cboHani->setCurrentIndex(shown_.bank);
    Text1->setText(Q(shown_.position));
    Text8->setText(Q(shown_.year));
    Text3->setText(Q(shown_.width));
    Text4->setText(Q(shown_.length));
    Text5->setText(Q(shown_.height));
    Text6->setText(Q(shown_.branches));
    showCode(cboHanmou, shown_.density);
    showCode(cboType, shown_.tree);
}

pellock::SyokuseiBoxes frmSyokusei::typed() const
{
    pellock::SyokuseiBoxes b;
    b.distance = S(Text2->text());
    // A bank list without an entry counts as left.
    b.bank = cboHani->currentIndex() == 1 ? 1 : 0;
    b.position = S(Text1->text());
    b.year = S(Text8->text());
    b.width = S(Text3->text()), b.length = S(Text4->text()), b.height = S(Text5->text()), b.branches = S(Text6->text());
    b.density = codeOf(cboHanmou, shown_.density);
    b.tree = codeOf(cboType, shown_.tree);
    return b;
}
