/*
 * Builds two dialogs, one opened from the other: frmKeiTeibou edits a planned levee section, and
 * its four face buttons open TeibouForm on the berms of one face. Both hand the text of their
 * boxes to an editor object and redraw from it in Show(). openFace joins them: it gets the berm
 * editor, has the showBerms_ callback present the form, and then refreshes the section so that its
 * berm counts are right. In TeibouForm the showing_ flag keeps a redraw from being taken for a
 * choice by the user.
 */
#include "pellock/forms/leveeforms.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "pellock/forms/editorsupport.h"
#include "pellock/forms/formsupport.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using pellockforms::Q;
using pellockforms::S;

TeibouForm::TeibouForm(pellock::BermEditor& editor, QWidget* parent) : QDialog(parent), editor_(editor)
{
    pellockforms::DialogFrame(this, "堤防断面");
    auto* grid = new QGridLayout(this);
    lblTitle = new QLabel(Q(editor_.Title()), this);
    ListAllInfo = new QListWidget(this);
    // The lines are padded with blanks into columns, which line up only in a fixed-width font.
    ListAllInfo->setFont(QFont("Courier", 10));
    txtSlope = pellockforms::ValueBox(this), txtHeight = pellockforms::ValueBox(this), txtWidth = pellockforms::ValueBox(this);
    // A refusal finds its box by this name, so the name has to stay the same as the one the
    // editor's refusals use.
    keyboard::NameBox(*txtSlope, "法勾配の値");
    keyboard::NameBox(*txtHeight, "小段高の値");
    keyboard::NameBox(*txtWidth, "小段幅の値");
    cmdCancel = new QPushButton(QStringLiteral("閉じる"), this);
    cmdDel = new QPushButton(QStringLiteral("削除"), this);
    cmdInsert = new QPushButton(QStringLiteral("挿入"), this);
    cmdUpdate = new QPushButton(QStringLiteral("更新"), this);
    grid->addWidget(lblTitle, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("法勾配")), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("小段高 （m）")), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("小段幅 （m）")), 1, 2);
    grid->addWidget(ListAllInfo, 2, 0, 1, 3);
    grid->addWidget(txtSlope, 3, 0);
    grid->addWidget(txtHeight, 3, 1);
    grid->addWidget(txtWidth, 3, 2);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdCancel, cmdDel, cmdInsert, cmdUpdate})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 3);

    // Both lambdas capture nothing but this, so the slots below can keep copies after the
    // constructor has returned. BermBoxes is filled by position: slope, height, width.
    auto typed = [this] { return pellock::BermBoxes{S(txtSlope->text()), S(txtHeight->text()), S(txtWidth->text())}; };
    auto after = [this] { Show(); };
    // The berm drawn as chosen, by the keys or a click, is the one the boxes show and 更新 and
    // 削除 change; a choice undone draws the shown berm again.
    choicelists::FollowChoice(*ListAllInfo, "TeibouForm.ListAllInfo_Click", [this](int row) {
                                  // Show() clears and refills the list, which moves the current
                                  // row. Without this test each redraw would select a berm and
                                  // call Show() again from within itself.
                                  if (showing_)
                                      return;
                                  // No row is current any more, but the editor's selection still
                                  // stands, so its row is made current again; with no berm
                                  // selected it stays at -1.
                                  if (row < 0) {
                                      ListAllInfo->setCurrentRow(editor_.Selected().value_or(-1));
                                      return;
                                  }
                                  editor_.Select(row);
                                  Show();
                              });
    // A command that went through shows the stored values; a refused or failed one keeps what
    // was typed.
    connect(cmdInsert, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("TeibouForm.cmdInsert_Click",
                                 pellockforms::Command([this, typed] { return editor_.Insert(typed()); }, after)));
    connect(cmdUpdate, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("TeibouForm.cmdUpdate_Click",
                                 pellockforms::Command([this, typed] { return editor_.Update(typed()); }, after)));
    // Takes nothing from the boxes: the editor deletes its selected berm whatever has been typed,
    // and the redraw then replaces that text.
    connect(cmdDel, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("TeibouForm.cmdDel_Click",
                                 pellockforms::Command([this] { return editor_.Delete(); }, after)));
    // The form's own reject asks over typed values: under the trap, as every button of ours.
    connect(cmdCancel, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("TeibouForm.cmdCancel_Click", [this] { reject(); }));
    // The boxes change the chosen berm (更新), or make the first one (挿入): Return there does
    // that, never 閉じる over what was typed.
    keyboard::ReturnPresses({txtSlope, txtHeight, txtWidth},
                            [this]() -> QAbstractButton* { return ListAllInfo->count() ? cmdUpdate : cmdInsert; });
    Show();
    pellockforms::CentreOnScreen(this);
}

void TeibouForm::Show()
{
    // Held over the clearing, the refill and the choice of the row, since each can change the
    // current row. The boxes come afterwards, as filling them does not touch the list.
    showing_ = true;
    ListAllInfo->clear();
    for (const auto& line : editor_.ListAllInfo())
        ListAllInfo->addItem(Q(line));
    ListAllInfo->setCurrentRow(editor_.Selected().value_or(-1));
    showing_ = false;
    const auto b = editor_.Boxes();
    txtSlope->setText(Q(b.slope));
    txtHeight->setText(Q(b.height));
    txtWidth->setText(Q(b.width));
}

// The editor is held by reference and has to outlive the form. showBerms is moved into a member
// because the face buttons call it long after the constructor has returned.
frmKeiTeibou::frmKeiTeibou(pellock::KeiTeibouEditor& editor, std::function<void(QDialog&)> showBerms, QWidget* parent)
    : QDialog(parent), editor_(editor), showBerms_(std::move(showBerms))
{
    pellockforms::DialogFrame(this, "計画堤防断面修正");
    auto* grid = new QGridLayout(this);
    auto box = [this] { return pellockforms::ValueBox(this); };
    txtRiverName = pellockforms::RiverNameBox(this);
    txtStart = box(), txtEnd = box(), txtPresentLow = box(), txtPlannedLow = box();
    // Index 0 is the left bank and 1 the right one in all of these arrays, which the names and
    // grid columns below follow.
    for (int s = 0; s < 2; ++s)
        txtPresentPlain[s] = box(), txtPlannedPlain[s] = box(), txtCrown[s] = box(), txtFreeboard[s] = box();
    // Each box as its refusals name it.
    for (auto [box, name] : {std::pair{txtStart, "区間始点"}, {txtEnd, "区間終点"}, {txtPresentLow, "現況低水路粗度係数"},
                             {txtPlannedLow, "計画低水路粗度係数"}, {txtPresentPlain[0], "左岸現況高水敷粗度係数"},
                             {txtPresentPlain[1], "右岸現況高水敷粗度係数"}, {txtPlannedPlain[0], "左岸計画高水敷粗度係数"},
                             {txtPlannedPlain[1], "右岸計画高水敷粗度係数"}, {txtCrown[0], "左岸天端高"}, {txtCrown[1], "右岸天端高"},
                             {txtFreeboard[0], "左岸余裕高"}, {txtFreeboard[1], "右岸余裕高"}})
        keyboard::NameBox(*box, name);
    // The counts follow from the berms and cannot be typed, so these boxes are read-only and get
    // no refusal name. The order is left 川表, left 川裏, right 川表, right 川裏.
    for (auto& count : txtCounts) {
        count = box();
        count->setReadOnly(true);
    }
    grid->addWidget(new QLabel(QStringLiteral("河川名")), 0, 0);
    grid->addWidget(txtRiverName, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("区間")), 1, 0);
    grid->addWidget(txtStart, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("km ～")), 1, 2);
    grid->addWidget(txtEnd, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("km")), 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("現況低水路粗度係数")), 2, 0);
    grid->addWidget(txtPresentLow, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("計画低水路粗度係数")), 3, 0);
    grid->addWidget(txtPlannedLow, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("左岸")), 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("右岸")), 4, 3);
    const std::pair<const char*, std::array<QLineEdit*, 2>*> rows[] = {{"現況高水敷粗度係数", &txtPresentPlain},
                                                                       {"計画高水敷粗度係数", &txtPlannedPlain},
                                                                       {"天端高 (m)", &txtCrown},
                                                                       {"余裕高 (m)", &txtFreeboard}};
    // The row runs on to the end of the grid: 5 to 8 for these values, 9 and 10 for the counts, 11
    // and 12 for the buttons. The right bank's widget comes last in its row and does the
    // increment.
    int row = 5;
    for (const auto& [label, boxes] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        grid->addWidget((*boxes)[0], row, 1);
        grid->addWidget((*boxes)[1], row++, 3);
    }
    grid->addWidget(new QLabel(QStringLiteral("川表段数")), row, 0);
    grid->addWidget(txtCounts[0], row, 1);
    grid->addWidget(txtCounts[2], row++, 3);
    grid->addWidget(new QLabel(QStringLiteral("川裏段数")), row, 0);
    grid->addWidget(txtCounts[1], row, 1);
    grid->addWidget(txtCounts[3], row++, 3);
    cmdLeftOmote = new QPushButton(QStringLiteral("川表段"), this);
    cmdLeftUra = new QPushButton(QStringLiteral("川裏段"), this);
    cmdRightOmote = new QPushButton(QStringLiteral("川表段"), this);
    cmdRightUra = new QPushButton(QStringLiteral("川裏段"), this);
    grid->addWidget(cmdLeftOmote, row, 1);
    grid->addWidget(cmdRightOmote, row++, 3);
    grid->addWidget(cmdLeftUra, row, 1);
    grid->addWidget(cmdRightUra, row, 3);
    // Column 5 is the first free one, as the closing km label of the section takes column 4.
    AddMoveColumn(this, grid, 5, editor_, [this] { return typed(); }, [this] { Show(); });
    // Faces are numbered from 1 in the order of this list, and each slot keeps its own number in
    // f. cmdRightUra comes fourth, so it opens face 4, whose count is txtCounts[3]; reordering the
    // list would send the buttons to other faces.
    int face = 0;
    for (auto [b, name] : {std::pair{cmdLeftOmote, "cmdLeftOmote"}, std::pair{cmdLeftUra, "cmdLeftUra"},
                           std::pair{cmdRightOmote, "cmdRightOmote"}, std::pair{cmdRightUra, "cmdRightUra"}})
        connect(b, &QPushButton::clicked, this,
                trappedslot::TrappedSlot(std::string("frmKeiTeibou.") + name + "_Click",
                                     [this, f = ++face] { openFace(f); }));
    Show();
    pellockforms::CentreOnScreen(this);
}

// Opens the berms of one face, 1 to 4. The editor returns nothing when the face cannot be opened,
// for example while there is no section yet, and the form is then left as it is.
void frmKeiTeibou::openFace(int face)
{
    auto berms = editor_.OpenFace(face);
    if (!berms)
        return;
    // The form refers to the berm editor, so berms is declared first and destroyed last; both last
    // only for this call.
    TeibouForm form(*berms, this);
    showBerms_(form);
    // The berms were changed through their own editor, so the section is read again before it is
    // drawn, or the counts would stay old. Show() also replaces anything typed into the section's
    // boxes and not yet stored.
    editor_.Refresh();
    Show();
}

void frmKeiTeibou::Show()
{
    const auto b = editor_.Boxes();
    pellockforms::ShowRiverName(txtRiverName, editor_.RiverName());
    txtStart->setText(Q(b.start));
    txtEnd->setText(Q(b.end));
    txtPresentLow->setText(Q(b.presentLow));
    txtPlannedLow->setText(Q(b.plannedLow));
    for (int s = 0; s < 2; ++s) {
        txtPresentPlain[s]->setText(Q(b.presentPlain[s]));
        txtPlannedPlain[s]->setText(Q(b.plannedPlain[s]));
        txtCrown[s]->setText(Q(b.crown[s]));
        txtFreeboard[s]->setText(Q(b.freeboard[s]));
    }
    for (int f = 0; f < 4; ++f)
        txtCounts[f]->setText(Q(b.counts[f]));
}

// Gathers the texts unchecked; refusing them is left to the editor. The counts are not filled in,
// as they are only shown.
pellock::KeiTeibouBoxes frmKeiTeibou::typed() const
{
    pellock::KeiTeibouBoxes b;
    b.start = S(txtStart->text()), b.end = S(txtEnd->text());
    b.presentLow = S(txtPresentLow->text()), b.plannedLow = S(txtPlannedLow->text());
    for (int s = 0; s < 2; ++s) {
        b.presentPlain[s] = S(txtPresentPlain[s]->text());
        b.plannedPlain[s] = S(txtPlannedPlain[s]->text());
        b.crown[s] = S(txtCrown[s]->text());
        b.freeboard[s] = S(txtFreeboard[s]->text());
    }
    return b;
}
