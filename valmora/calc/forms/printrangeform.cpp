/*
 * Asks for the begin and end distance of a print item, with a clsPrintRange holding the values and
 * the rules. Typing goes from the boxes to the range through take(); the arrows change the range
 * first and showFields() writes it back to the boxes. Both ways finish by asking CanRun() whether
 * 実行 may be pressed. Edits reach the range at once, so a caller goes by the result of Ask().
 */
#include "valmora/calc/forms/printrangeform.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/calc/forms/buttonrow.h"
#include "valmora/calc/plots/prnrange.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

fdlgPrintRange::fdlgPrintRange(QWidget* owner, clsPrintRange& range)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), range_(range)
{
    setObjectName("fdlgPrintRange");
    setWindowTitle("印刷範囲設定");
    lblPrintItem = new QLabel(QString::fromStdString(clsPrintRange::ItemName(range.kind)));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("印刷項目"), 0, 0);
    grid->addWidget(lblPrintItem, 0, 1);
    // The pointers come in by reference, so each call fills the dialog's own members for its row.
    auto distance = [&](int row, const char* caption, const char* name, QLineEdit*& box, QToolButton*& up,
                        QToolButton*& down) {
        box = new QLineEdit;
        box->setAlignment(Qt::AlignRight);
        up = new QToolButton;
        up->setArrowType(Qt::UpArrow);
        down = new QToolButton;
        down->setArrowType(Qt::DownArrow);
        auto* spin = new QVBoxLayout;
        spin->setSpacing(0);
        spin->addWidget(up);
        spin->addWidget(down);
        grid->addWidget(new QLabel(caption), row, 0);
        grid->addWidget(box, row, 1);
        grid->addLayout(spin, row, 2);
        // textEdited is sent for typing only, not for setText(), so showFields() does not set off
        // take() again.
        connect(box, &QLineEdit::textEdited, this,
                trappedslot::TrappedSlot(std::string("fdlgPrintRange.") + name + "_Change", [this] { take(); }));
    };
    distance(1, "開始距離", "txtDistBegin", txtDistBegin, spbDistBeginUp, spbDistBeginDown);
    distance(2, "終了距離", "txtDistEnd", txtDistEnd, spbDistEndUp, spbDistEndDown);
    cmdRun = new QPushButton("実行");
    cmdRun->setDefault(true);
    cmdCancel = new QPushButton("ｷｬﾝｾﾙ");
    grid->addLayout(ButtonRow({cmdRun, cmdCancel}), 3, 0, 1, 3);

    // A plain callable per button: a pointer to member captured by a connected lambda is
    // reported by the address sanitizer, and a false report hides real ones.
    auto step = [this](QToolButton* button, const char* name, std::function<void()> spin) {
        connect(button, &QToolButton::clicked, this,
                trappedslot::TrappedSlot(std::string("fdlgPrintRange.") + name + "_Click", [this, spin = std::move(spin)] {
                    // The range moves first and the boxes follow; the other way round they would
                    // show the value before the step.
                    spin();
                    showFields();
                }));
    };
    step(spbDistBeginUp, "spbDistBeginUp", [this] { range_.SpinBeginUp(); });
    step(spbDistBeginDown, "spbDistBeginDown", [this] { range_.SpinBeginDown(); });
    step(spbDistEndUp, "spbDistEndUp", [this] { range_.SpinEndUp(); });
    step(spbDistEndDown, "spbDistEndDown", [this] { range_.SpinEndDown(); });
    // A disabled button sends no click, so the dialog is accepted here only while CanRun() holds.
    connect(cmdRun, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Fills the boxes and sets the state of 実行 before the dialog is first shown.
    showFields();
}

bool fdlgPrintRange::Ask(QWidget* owner, clsPrintRange& range)
{
    fdlgPrintRange dialog(owner, range);
    return dialog.exec() == QDialog::Accepted;
}

// Copies both boxes whichever was edited, since CanRun() judges the range as a whole.
void fdlgPrintRange::take()
{
    range_.txtDistBegin = txtDistBegin->text().toStdString();
    range_.txtDistEnd = txtDistEnd->text().toStdString();
    cmdRun->setEnabled(range_.CanRun());
}

void fdlgPrintRange::showFields()
{
    txtDistBegin->setText(QString::fromStdString(range_.txtDistBegin));
    txtDistEnd->setText(QString::fromStdString(range_.txtDistEnd));
    cmdRun->setEnabled(range_.CanRun());
}
