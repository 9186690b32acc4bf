/*
 * Edits the two ends of one calculation range held by clsKeisanKukan. The arrows change the stored
 * texts and the boxes are then refilled from them, while typed text goes the other way only when
 * OK is pressed. Both buttons merely hide the dialog, which ends the modal loop in ShowModal, and
 * the closing step runs there.
 */
#include "valmora/reach/forms/fdlgKeisanKukan.h"
#include "shared/widgets/keyboard.h"

#include "shared/store/keisankukan.h"
#include "shared/widgets/trappedslot.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

fdlgKeisanKukan::fdlgKeisanKukan(clsKeisanKukan& ranges, QWidget* parent) : QDialog(parent), ranges_(ranges)
{
    setWindowTitle(QStringLiteral("計算区間入力"));
    // With CustomizeWindowHint only the listed parts of the frame are asked for, so the title bar
    // comes without a close button.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("河道計算区間 :")), 0, 0, 1, 4);
    // Takes the pointers by reference because it creates the buttons and stores them in the
    // members passed in.
    auto spin = [this](QToolButton*& up, QToolButton*& down) {
        up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
    };
    Text2 = new QLineEdit(this);
    Text1 = new QLineEdit(this);
    Text1->setAlignment(Qt::AlignRight);
    keyboard::NameBox(*Text2, "支流始点距離");
    keyboard::NameBox(*Text1, "支流終点距離");
    spin(SpinButton2Up, SpinButton2Down);
    spin(SpinButton1Up, SpinButton1Down);
    int row = 1;
    // The tuples copy the pointers, so the boxes and arrows must exist before this loop. It fills
    // rows 1 and 2 and leaves row at 3 for the buttons below.
    for (auto [label, text, up, down] : {std::tuple{"FROM :", Text2, SpinButton2Up, SpinButton2Down},
                                         std::tuple{"TO :", Text1, SpinButton1Up, SpinButton1Down}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        grid->addWidget(text, row, 1);
        auto* arrows = new QVBoxLayout;
        arrows->setSpacing(0);
        arrows->addWidget(up);
        arrows->addWidget(down);
        grid->addLayout(arrows, row, 2);
        grid->addWidget(new QLabel(QStringLiteral("km")), row, 3);
        ++row;
    }
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    grid->addWidget(Command1, row, 1);
    grid->addWidget(Command2, row, 2, 1, 2);

    // One plain callable per button: a pointer to member captured in a slot is misread by
    // the sanitizers, and a real report must stand out.
    connect(SpinButton2Up, &QToolButton::clicked, this, trappedslot::TrappedSlot("fdlgKeisanKukan.SpinButton2Up_Click", [this] {
        ranges_.FromUp();
        showTexts();
    }));
    connect(SpinButton2Down, &QToolButton::clicked, this, trappedslot::TrappedSlot("fdlgKeisanKukan.SpinButton2Down_Click", [this] {
        ranges_.FromDown();
        showTexts();
    }));
    connect(SpinButton1Up, &QToolButton::clicked, this, trappedslot::TrappedSlot("fdlgKeisanKukan.SpinButton1Up_Click", [this] {
        ranges_.ToUp();
        showTexts();
    }));
    connect(SpinButton1Down, &QToolButton::clicked, this, trappedslot::TrappedSlot("fdlgKeisanKukan.SpinButton1Down_Click", [this] {
        ranges_.ToDown();
        showTexts();
    }));
    connect(Command1, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgKeisanKukan.Command1_Click", [this] {
        // The typed texts must be in ranges_ before its OK step runs, or it would work on the
        // values from before the typing.
        takeTexts();
        ranges_.Command1_Click();
        hide();
    }));
    connect(Command2, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgKeisanKukan.Command2_Click", [this] {
        ranges_.Command2_Click();
        hide();
    }));
}

void fdlgKeisanKukan::showTexts()
{
    Text2->setText(QString::fromStdString(ranges_.from));
    Text1->setText(QString::fromStdString(ranges_.to));
}

void fdlgKeisanKukan::takeTexts()
{
    ranges_.from = Text2->text().toStdString();
    ranges_.to = Text1->text().toStdString();
}

void fdlgKeisanKukan::ShowModal()
{
    // Fills the boxes before the dialog appears, since it keeps no copy of the range itself.
    showTexts();
    exec();
    // Runs however the modal loop ended. Esc closes a QDialog without passing through either
    // button's slot, so this call can't be left to them.
    ranges_.RangeDialogClosed();
}
