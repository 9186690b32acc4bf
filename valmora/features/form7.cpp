/*
 * Lets the user choose a river and a distance and passes both to the rules, whose Ok gets the
 * targets to open. The rules object holds the lists and texts: the window copies the typed texts
 * into it before calling a rule, and show copies them back to the boxes. The constructor leaves
 * the boxes empty, so Fm7_Disp has to run before the window is of use.
 */
#include "form7.h"

#include "formrules.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QString u(const std::string& s) { return QString::fromStdString(s); }
} // namespace

Form7::Form7(Form7Rules& rules, PositionTargets& targets, QWidget* parent)
    : QWidget(parent), rules_(rules), targets_(targets)
{
    setWindowTitle("位置検索");
    auto* grid = new QGridLayout(this);
    Label4 = new QLabel;
    Label4->setFrameStyle(QFrame::Box | QFrame::Plain);
    Combo2 = new QComboBox;
    Combo2->setEditable(true);
    Combo1 = new QComboBox;
    Combo1->setEditable(true);
    Command1 = new QPushButton("ＯＫ");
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
    setMinimumWidth(TwipsToPixels(4800));

    // RiverChosen takes no argument, so the chosen name has to be stored in the rules first; show
    // then brings in the refreshed lists.
    connect(Combo2, &QComboBox::activated, this, [this] {
        rules_.riverText = Combo2->currentText().toStdString();
        rules_.RiverChosen();
        show(rules_);
    });
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

void Form7::show(const Form7Rules& r)
{
    Label4->setText(u(r.Label4));
    // Rebuilding the lists changes the current item several times, and the blockers keep the boxes
    // from sending signals for it.
    const QSignalBlocker block2(Combo2), block1(Combo1);
    Combo2->clear();
    for (const auto& river : r.riverItems)
        Combo2->addItem(u(river));
    // Set after the items are added, because the first item added to an empty combo box becomes
    // current and replaces the edit text.
    Combo2->setEditText(u(r.riverText));
    Combo1->clear();
    for (const auto& distance : r.distanceItems)
        Combo1->addItem(u(distance));
    Combo1->setEditText(u(r.distanceText));
}

void Form7::Fm7_Disp(int kind)
{
    rules_.Fm7_Disp(kind);
    show(rules_);
}

void Form7::Command1_Click()
{
    rules_.riverText = Combo2->currentText().toStdString();
    rules_.distanceText = Combo1->currentText().toStdString();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rules_.Ok(targets_);
    QApplication::restoreOverrideCursor();
}

void Form7::Command2_Click() { hide(); }
