#include "fdlgFutouParam.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The old controls held 0 unchecked, 1 checked, 2 greyed.
Qt::CheckState toState(int v) { return v == 1 ? Qt::Checked : v == 2 ? Qt::PartiallyChecked : Qt::Unchecked; }
int fromState(Qt::CheckState s) { return s == Qt::Checked ? 1 : s == Qt::PartiallyChecked ? 2 : 0; }

} // namespace

fdlgFutouParam::fdlgFutouParam(QWidget* owner, FutouParamDialog& rules)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), rules_(rules)
{
    setWindowTitle("不等流計算実行");
    Check1 = new QCheckBox("流量調整を行なう");
    Check2 = new QCheckBox("植生直下流の死水域を無視する");
    for (auto [box, value] : {std::pair{Check1, rules.Check1}, std::pair{Check2, rules.Check2}}) {
        box->setTristate(value == 2);
        box->setCheckState(toState(value));
    }
    Check2->setEnabled(rules.Check2Enabled);
    cmdUpdate = new QPushButton("OK(&O)");
    cmdUpdate->setDefault(true);
    cmdClose = new QPushButton("ｷｬﾝｾﾙ(&C)");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdUpdate);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Check1);
    layout->addWidget(Check2);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdUpdate, &QPushButton::clicked, this, [this] {
        rules_.Check1 = fromState(Check1->checkState());
        rules_.Check2 = fromState(Check2->checkState());
        rules_.Ok();
        accept();
    });
    connect(cmdClose, &QPushButton::clicked, this, [this] {
        rules_.Cancel();
        reject();
    });
}

bool fdlgFutouParam::ShowModal(QWidget* owner, clsResult& result, bool plantZeroExists)
{
    FutouParamDialog rules(result, plantZeroExists);
    fdlgFutouParam dialog(owner, rules);
    if (owner)
        dialog.move(owner->geometry().center() - dialog.rect().center());
    dialog.exec();
    return rules.blnOK;
}
