/*
 * Builds the display settings dialog in code and passes values between its widgets and a
 * PrintRangeRules object, which holds the state and makes the decisions. The constructor creates
 * the widgets, fills them from rules_ and only then connects the slots. Typed text and ticked
 * boxes stay in the widgets until a spin button takes over its own box or Confirm takes them all,
 * while a click on a mode button changes rules_ at once. Confirm accepts the dialog only when the
 * rules return no message, and ShowModal turns that result into a bool.
 */
#include "viewer/forms/fdlgPrintRange.h"

#include "shared/common/messages.h"
#include "shared/widgets/trappedslot.h"
#include "viewer/rules/plotwindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace viewer {
namespace {

QPushButton* spinButton(const char* arrow, QWidget* parent)
{
    auto* b = new QPushButton(QString::fromUtf8(arrow), parent);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter on a focused arrow
    // would step the distance instead of pressing OK.
    b->setAutoDefault(false);
    b->setFixedSize(20, 12);
    return b;
}

} // namespace

fdlgPrintRange::fdlgPrintRange(QWidget* parent, DisplaySettings& settings, std::int16_t intPlotFileKind)
    : QDialog(parent), rules_(settings, intPlotFileKind)
{
    setWindowTitle(QString::fromUtf8("表示設定"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The size is written in twips and divided down to the pixels Qt expects.
    setFixedSize(10590 / TwipsPerPixel, 4665 / TwipsPerPixel);

    lblPrintItem = new QLabel(QString::fromStdString(settings.gstrTitle), this);
    // Both buttons have the dialog as parent, which makes Qt treat them as exclusive without a
    // button group. The index is the value kept in rules_.option, so the automatic button is
    // number 1 although it is created first.
    optAutoScale[1] = new QRadioButton(QString::fromUtf8("自動範囲指定"), this);
    optAutoScale[0] = new QRadioButton(QString::fromUtf8("手動範囲指定"), this);

    auto* range = new QGridLayout;
    // The widget parameters are references to pointers, so each call fills in the dialog's own
    // members for that row.
    auto addDistance = [&](int row, const char* caption, QLineEdit*& box, QPushButton*& up, QPushButton*& down) {
        range->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        box = new QLineEdit(this);
        box->setAlignment(Qt::AlignRight);
        range->addWidget(box, row, 1);
        auto* spin = new QVBoxLayout;
        spin->setSpacing(0);
        up = spinButton("▲", this);
        down = spinButton("▼", this);
        spin->addWidget(up);
        spin->addWidget(down);
        range->addLayout(spin, row, 2);
    };
    addDistance(0, "下流端距離標", txtDistBegin, spbDistBeginUp, spbDistBeginDown);
    addDistance(1, "上流端距離標", txtDistEnd, spbDistEndUp, spbDistEndDown);
    // The captions of the value range depend on the plot kind, so they come from the rules.
    lblRyuuryouMax = new QLabel(QString::fromStdString(rules_.MaxLabel()), this);
    lblRyuuryouMin = new QLabel(QString::fromStdString(rules_.MinLabel()), this);
    txtRyuuryouMax = new QLineEdit(this);
    txtRyuuryouMin = new QLineEdit(this);
    range->addWidget(lblRyuuryouMax, 0, 3);
    range->addWidget(txtRyuuryouMax, 0, 4);
    range->addWidget(lblRyuuryouMin, 1, 3);
    range->addWidget(txtRyuuryouMin, 1, 4);
    for (QLineEdit* box : {txtRyuuryouMax, txtRyuuryouMin})
        box->setAlignment(Qt::AlignRight);

    auto* items = new QGroupBox(QString::fromUtf8("表示項目"), this);
    auto* itemGrid = new QGridLayout(items);
    for (int i = 0; i < ItemCount; ++i) {
        chkItems[i] = new QCheckBox(QString::fromUtf8(ItemBoxes[i].caption), items);
        chkItems[i]->setObjectName(ItemBoxes[i].name);
        // Four boxes to a row: item 9 lands in row 2, column 1, both counted from 0.
        itemGrid->addWidget(chkItems[i], i / 4, i % 4);
    }

    cmdOK = new QPushButton("OK", this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);

    auto* options = new QHBoxLayout;
    options->addWidget(lblPrintItem);
    options->addWidget(optAutoScale[1]);
    options->addWidget(optAutoScale[0]);
    options->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(range);
    layout->addWidget(items);
    layout->addLayout(buttons);

    // The fields from the settings.
    optAutoScale[rules_.option]->setChecked(true);
    txtDistBegin->setText(QString::fromStdString(rules_.txtDistBegin));
    txtDistEnd->setText(QString::fromStdString(rules_.txtDistEnd));
    txtRyuuryouMax->setText(QString::fromStdString(rules_.txtRyuuryouMax));
    txtRyuuryouMin->setText(QString::fromStdString(rules_.txtRyuuryouMin));
    for (int i = 0; i < ItemCount; ++i)
        chkItems[i]->setChecked(rules_.items[i] != 0);
    // setChecked does not emit clicked, so the enabling for the starting mode has to be applied by
    // hand.
    showEnabling();

    for (int index : {0, 1})
        connect(optAutoScale[index], &QRadioButton::clicked, this, trappedslot::TrappedSlot("fdlgPrintRange.optAutoScale_Click", [this, index] {
            rules_.option = index;
            showEnabling();
        }));
    // The box may have been edited since rules_ last saw it, so its text is copied in before the
    // step and the result written back. The text argument must be the very field the step changes,
    // or the box would get its old text again. A begin distance of 0 shows "1" after one step up.
    auto spin = [this](QLineEdit* box, std::string& text, void (PrintRangeRules::*step)()) {
        text = box->text().toStdString();
        (rules_.*step)();
        box->setText(QString::fromStdString(text));
    };
    // The slots outlive this constructor, so each one captures its own copy of spin along with
    // this.
    connect(spbDistBeginUp, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgPrintRange.spbDistBeginUp_Click", [=, this] { spin(txtDistBegin, rules_.txtDistBegin, &PrintRangeRules::SpinBeginUp); }));
    connect(spbDistBeginDown, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgPrintRange.spbDistBeginDown_Click", [=, this] { spin(txtDistBegin, rules_.txtDistBegin, &PrintRangeRules::SpinBeginDown); }));
    connect(spbDistEndUp, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgPrintRange.spbDistEndUp_Click", [=, this] { spin(txtDistEnd, rules_.txtDistEnd, &PrintRangeRules::SpinEndUp); }));
    connect(spbDistEndDown, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgPrintRange.spbDistEndDown_Click", [=, this] { spin(txtDistEnd, rules_.txtDistEnd, &PrintRangeRules::SpinEndDown); }));
    connect(cmdOK, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgPrintRange.cmdOK_Click", [this] { Confirm(); }));
    // Cancel bypasses Confirm, so nothing typed is stored in the settings.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Has to run again after each change of rules_.option. Disabling a box does not clear it:
// takeFields still reads it, and a bad value in it can still keep OK from closing the dialog.
void fdlgPrintRange::showEnabling()
{
    const Enabling e = rules_.EnabledNow();
    // The list type is spelled out because line edits and push buttons have no common type the
    // compiler could deduce.
    for (QWidget* w : std::initializer_list<QWidget*>{txtDistBegin, txtDistEnd, spbDistBeginUp, spbDistBeginDown,
                                                      spbDistEndUp, spbDistEndDown})
        w->setEnabled(e.distances);
    txtRyuuryouMax->setEnabled(e.ranges);
    txtRyuuryouMin->setEnabled(e.ranges);
    for (int i = 0; i < ItemCount; ++i)
        chkItems[i]->setEnabled(e.items[i]);
}

// Copies the text as typed, without parsing; judging it is left to the rules' Ok.
void fdlgPrintRange::takeFields()
{
    rules_.txtDistBegin = txtDistBegin->text().toStdString();
    rules_.txtDistEnd = txtDistEnd->text().toStdString();
    rules_.txtRyuuryouMax = txtRyuuryouMax->text().toStdString();
    rules_.txtRyuuryouMin = txtRyuuryouMin->text().toStdString();
    for (int i = 0; i < ItemCount; ++i)
        rules_.items[i] = chkItems[i]->isChecked() ? 1 : 0;
}

void fdlgPrintRange::Confirm()
{
    // Ok looks at rules_ and not at the widgets, so the fields must be taken over first.
    takeFields();
    if (auto message = rules_.Ok()) {
        mdlMsgBox::MsgWarning(*message, 0, {});
        return;
    }
    accept();
}

// exec runs its own event loop until the dialog is accepted or rejected; closing it from the title
// bar counts as rejected.
bool fdlgPrintRange::ShowModal() { return exec() == QDialog::Accepted; }

} // namespace viewer
