#include "valmora/positionsearch/forms/form7.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/ground/formparts/formparts.h"
#include "valmora/shell/rules/formrules.h"
#include "shared/widgets/hourglass.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QPushButton>

Form7::Form7(Form7Rules& rules, PositionTargets& targets, QWidget* parent)
    : QWidget(parent), rules_(rules), targets_(targets)
{
    setWindowTitle("位置検索");
    keyboard::SetDialog(*this);
    auto* grid = new QGridLayout(this);
    Label4 = new QLabel;
    Label4->setFrameStyle(QFrame::Box | QFrame::Plain);
    Combo2 = new QComboBox;
    Combo2->setEditable(true);
    Combo1 = new QComboBox;
    Combo1->setEditable(true);
    Command1 = new QPushButton("ＯＫ");
    Command1->setDefault(true);
    Command2 = new QPushButton("キャンセル");
    grid->addWidget(new QLabel("表示情報"), 0, 0);
    grid->addWidget(Label4, 0, 1, 1, 2);
    grid->addWidget(new QLabel("表示河川名"), 1, 0);
    grid->addWidget(Combo2, 1, 1, 1, 2);
    grid->addWidget(new QLabel("表示位置距離"), 2, 0);
    grid->addWidget(Combo1, 2, 1);
    grid->addWidget(new QLabel("Ｋｍ"), 2, 2);
    grid->addWidget(Command1, 3, 1);
    grid->addWidget(Command2, 3, 2);
    // The window is 4800 twips wide at the least; its fixed border keeps the laid-out size.
    const QMargins margins = grid->contentsMargins();
    grid->addItem(new QSpacerItem(TwipsToPixels(4800) - margins.left() - margins.right(), 0), 3, 0, 1, 3);

    connect(Combo2, &QComboBox::activated, this, trappedslot::TrappedSlot("Form7.Combo2_Click", [this] {
        rules_.riverText = Combo2->currentText().toStdString();
        // A refused list has said why; the lists show what was read.
        rules_.RiverChosen();
        show(rules_);
    }));
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form7.Command1_Click", [this] { Command1_Click(); }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("Form7.Command2_Click", [this] { Command2_Click(); }));
    formparts::FixedBorder(*this);
}

void Form7::show(const Form7Rules& r)
{
    Label4->setText(QString::fromStdString(r.caption));
    const QSignalBlocker block2(Combo2), block1(Combo1);
    Combo2->clear();
    for (const auto& river : r.riverItems)
        Combo2->addItem(QString::fromStdString(river));
    Combo2->setEditText(QString::fromStdString(r.riverText));
    Combo1->clear();
    for (const auto& distance : r.distanceItems)
        Combo1->addItem(QString::fromStdString(distance));
    Combo1->setEditText(QString::fromStdString(r.distanceText));
}

void Form7::Fm7_Disp(int kind)
{
    // A refused read has said why; the search goes as with キャンセル.
    if (!rules_.Fm7_Disp(kind)) {
        Command2_Click();
        return;
    }
    show(rules_);
}

void Form7::Command1_Click()
{
    rules_.riverText = Combo2->currentText().toStdString();
    rules_.distanceText = Combo1->currentText().toStdString();
    const Hourglass hourglass;
    // A window opened at the position takes the place of the search; a refusal has said why.
    if (rules_.Ok(targets_))
        hide();
}

void Form7::Command2_Click() { hide(); }

void Form7::keyPressEvent(QKeyEvent* e)
{
    // Esc is キャンセル, as in every other dialog.
    if (e->key() == Qt::Key_Escape)
        Command2_Click();
    else
        QWidget::keyPressEvent(e);
}
