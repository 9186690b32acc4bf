/*
 * Lets the user step through flow records and add, change or delete them. The form keeps no copy
 * of a record: the buttons call the editor, which holds the current one, and Show then reads it
 * back into the boxes. Text travels the other way through typed, as plain strings, so no number is
 * parsed here.
 */
#include "pellock/forms/frmRyuryo.h"
#include "shared/widgets/keyboard.h"

#include "pellock/forms/editorsupport.h"
#include "pellock/forms/formsupport.h"
#include "shared/widgets/trappedslot.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using pellockforms::Q;
using pellockforms::S;

// The editor is kept by reference and must outlive the form. It has to be ready to give its boxes
// and river name already here, as Show runs before the constructor ends.
frmRyuryo::frmRyuryo(pellock::RyuryoEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    pellockforms::DialogFrame(this, "流量配分修正");
    auto* grid = new QGridLayout(this);
    txtRiverName = pellockforms::RiverNameBox(this);
    auto box = [this] { return pellockforms::ValueBox(this); };
    txtDistance1 = box(), txtDistance2 = box(), txtKeikaku = box(), txtKihon = box();
    // Each box as its refusals name it.
    keyboard::NameBox(*txtDistance1, "区間始点");
    keyboard::NameBox(*txtDistance2, "区間終点");
    keyboard::NameBox(*txtKeikaku, "流量");
    keyboard::NameBox(*txtKihon, "水位");
    grid->addWidget(new QLabel(QStringLiteral("河川名")), 0, 0);
    grid->addWidget(txtRiverName, 0, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("距離")), 1, 0);
    grid->addWidget(txtDistance1, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("km ～")), 1, 2);
    grid->addWidget(txtDistance2, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("km")), 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("流量")), 2, 0);
    grid->addWidget(txtKeikaku, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("m<sup>3</sup>/s")), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("水位")), 3, 0);
    grid->addWidget(txtKihon, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("m")), 3, 2);
    cmdUp = new QPushButton(QStringLiteral("上流"), this);
    cmdDown = new QPushButton(QStringLiteral("下流"), this);
    cmdNew = new QPushButton(QStringLiteral("新規"), this);
    cmdModify = new QPushButton(QStringLiteral("修正"), this);
    cmdDelete = new QPushButton(QStringLiteral("削除"), this);
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("移動：")));
    for (QPushButton* b : {cmdUp, cmdDown, cmdNew, cmdModify, cmdDelete, cmdClose})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 5);

    // A command that went through shows the stored values; a refused or failed one keeps what
    // was typed.
    auto command = [this](std::function<bool()> run) { return pellockforms::Command(std::move(run), [this] { Show(); }); };
    // The result of a move is not looked at: the comma expression reports success, so the boxes
    // are refilled after it.
    connect(cmdUp, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmRyuryo.cmdUp_Click", command([this] { return editor_.Up(), true; })));
    connect(cmdDown, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmRyuryo.cmdDown_Click", command([this] { return editor_.Down(), true; })));
    // The boxes are read at the click, not when the slot is built, and the editor's answer decides
    // whether they are refilled.
    connect(cmdNew, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmRyuryo.cmdNew_Click", command([this] { return editor_.New(typed()); })));
    connect(cmdModify, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmRyuryo.cmdModify_Click", command([this] { return editor_.Modify(typed()); })));
    connect(cmdDelete, &QPushButton::clicked, this, trappedslot::TrappedSlot("frmRyuryo.cmdDelete_Click", command([this] { return editor_.Delete(); })));
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    Show();
    pellockforms::CentreOnScreen(this);
}

void frmRyuryo::Show()
{
    const auto b = editor_.Boxes();
    pellockforms::ShowRiverName(txtRiverName, editor_.RiverName());
    txtDistance1->setText(Q(b.start));
    txtDistance2->setText(Q(b.end));
    // txtKeikaku holds the flow and txtKihon the level, the same pairing as in typed.
    txtKeikaku->setText(Q(b.flow));
    txtKihon->setText(Q(b.level));
}

pellock::RyuryoBoxes frmRyuryo::typed() const
{
    // Filled by position as start, end, flow, level. All four are strings, so the compiler would
    // not catch a swap.
    return {S(txtDistance1->text()), S(txtDistance2->text()), S(txtKeikaku->text()), S(txtKihon->text())};
}
