/*
 * Asks for the options of a flow run in a modal dialog and hands the answer back through a rules
 * object. ShowModal builds the rules from the document's result, the constructor fills the two
 * boxes from them, and OK writes the boxes back before the rules' own Ok runs. The button handlers
 * hold the rules by reference, so the rules must outlive the dialog.
 */
#include "valmora/calc/forms/fdlgFutouParam.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/calc/forms/buttonrow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The old controls held 0 unchecked, 1 checked, 2 greyed.
Qt::CheckState toState(int v) { return v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked; }
int fromState(Qt::CheckState s) { return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0; }

} // namespace

FlowOptionsDialog::FlowOptionsDialog(QWidget* owner, const char* title)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(title);
}

void FlowOptionsDialog::AddBoxes(const std::string& form, FlowOptionBoxes& rules, const char* adjust,
                                 const char* deadWater, QWidget* above, const std::function<void()>& ok)
{
    Check1 = new QCheckBox(adjust);
    Check2 = new QCheckBox(deadWater);
    for (auto [box, value] : {std::pair{Check1, rules.adjustQuantity}, std::pair{Check2, rules.ignoreDeadWater}}) {
        // The grey state can be clicked only when the stored value is already 2; with 0 or 1 a
        // click just switches between those two.
        box->setTristate(value == 2);
        box->setCheckState(toState(value));
    }
    Check2->setEnabled(rules.ignoreDeadWaterEnabled);
    cmdUpdate = new QPushButton("OK(&O)");
    cmdUpdate->setDefault(true);
    cmdClose = new QPushButton("ｷｬﾝｾﾙ(&C)");
    auto* layout = new QVBoxLayout(this);
    if (above)
        layout->addWidget(above);
    layout->addWidget(Check1);
    layout->addWidget(Check2);
    layout->addLayout(ButtonRow({cmdUpdate, cmdClose}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The boxes are copied first so that `ok` sees the new values. accept comes last: if `ok`
    // throws, the dialog stays open.
    connect(cmdUpdate, &QPushButton::clicked, this, trappedslot::TrappedSlot(form + ".cmdUpdate_Click", [this, &rules, ok] {
                rules.adjustQuantity = fromState(Check1->checkState());
                rules.ignoreDeadWater = fromState(Check2->checkState());
                ok();
                accept();
            }));
    connect(cmdClose, &QPushButton::clicked, this, trappedslot::TrappedSlot(form + ".cmdClose_Click", [this, &rules] {
                rules.Cancel();
                reject();
            }));
}

fdlgFutouParam::fdlgFutouParam(QWidget* owner, FutouParamDialog& rules) : FlowOptionsDialog(owner, "不等流計算実行")
{
    AddBoxes("fdlgFutouParam", rules, "流量調整を行なう", "植生直下流の死水域を無視する", nullptr, [&rules] { rules.Ok(); });
}

bool fdlgFutouParam::ShowModal(QWidget* owner, clsResult& result, bool plantZeroExists)
{
    // Declared before the dialog and so destroyed after it, as the handlers' reference needs.
    FutouParamDialog rules(result, plantZeroExists);
    fdlgFutouParam dialog(owner, rules);
    if (owner)
        dialog.move(owner->geometry().center() - dialog.rect().center());
    dialog.exec();
    return rules.blnOK;
}
