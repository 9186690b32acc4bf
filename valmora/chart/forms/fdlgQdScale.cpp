/*
 * Lets the user edit the minimum and maximum of the X, Y and Y2 axes in six text boxes. ShowModal
 * fills the boxes from a caller's axes and runs the dialog; OK checks the texts and writes them
 * back into the same axes, and blnOK tells the caller afterwards whether that happened. Redrawing
 * is left to the caller.
 */
#include "valmora/chart/forms/fdlgQdScale.h"
#include "shared/widgets/trappedslot.h"

#include "valmora/shell/forms/dialogs.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

fdlgQdScale::fdlgQdScale(QWidget* owner) : QDialog(owner, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle("ｽｹｰﾙ");
    setModal(true);
    // Sizes are in twips, 1440 to the inch: 5595 by 4170 gives 373 by 278 pixels at 96 dpi.
    setFixedSize(5595 * logicalDpiX() / 1440, 4170 * logicalDpiY() / 1440);

    auto* grid = new QGridLayout;
    auto place = [&](int number, const char* label, int row, int column) {
        auto* box = new basControlTool::SelectAllLineEdit;
        box->setObjectName(QString("Text%1").arg(number));
        boxes_[number - 1] = box;
        auto* cell = new QVBoxLayout;
        cell->addWidget(new QLabel(QString::fromUtf8(label)));
        cell->addWidget(box);
        grid->addLayout(cell, row, column);
    };
    place(4, "Y軸最大値:", 0, 0);
    place(3, "Y軸最小値:", 2, 0);
    place(5, "Y2軸最大値:", 0, 2);
    place(6, "Y2軸最小値:", 2, 2);
    place(2, "X軸最小値:", 3, 1);
    place(1, "X軸最大値:", 3, 2);
    auto* sketch = new QFrame;
    sketch->setFrameShape(QFrame::Box);
    sketch->setMinimumSize(120, 80);
    grid->addWidget(sketch, 1, 1);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton("OK(&O)", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton("ｷｬﾝｾﾙ(&C)", QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this,
            trappedslot::TrappedSlot("fdlgQdScale.cmdOK_Click", [this] { cmdOK_Click(); }));
    connect(cancel, &QPushButton::clicked, this, trappedslot::TrappedSlot("fdlgQdScale.cancel_Click", [this] { cmdCancel_Click(); }));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
}

void fdlgQdScale::DispScale(colQdAxes& objDoc)
{
    // Kept by address for cmdOK_Click, so the axes must live until the dialog is closed.
    axes_ = &objDoc;
    blnOK = false;
    const QdScaleTexts t = ::DispScale(objDoc);
    // The order follows the box numbers, Text1 to Text6, with maximum before minimum for X and Y2
    // but after it for Y. texts() reads back in the same order; changing one alone would swap
    // limits.
    const std::string* values[6] = {&t.xMax, &t.xMin, &t.yMin, &t.yMax, &t.y2Max, &t.y2Min};
    for (int i = 0; i < 6; ++i)
        boxes_[i]->setText(QString::fromStdString(*values[i]));
    boxes_[0]->setEnabled(t.XEnabled);
    boxes_[1]->setEnabled(t.XEnabled);
    boxes_[2]->setEnabled(t.YEnabled);
    boxes_[3]->setEnabled(t.YEnabled);
    boxes_[4]->setEnabled(t.Y2Enabled);
    boxes_[5]->setEnabled(t.Y2Enabled);
}

void fdlgQdScale::ShowModal(QWidget* frmOwner, colQdAxes& objDoc)
{
    // The flags are passed along because setParent without them would turn the dialog into a child
    // widget inside its owner.
    if (frmOwner && parentWidget() != frmOwner)
        setParent(frmOwner, windowFlags());
    DispScale(objDoc);
    exec();
}

QdScaleTexts fdlgQdScale::texts() const
{
    QdScaleTexts t;
    std::string* values[6] = {&t.xMax, &t.xMin, &t.yMin, &t.yMax, &t.y2Max, &t.y2Min};
    for (int i = 0; i < 6; ++i)
        *values[i] = boxes_[i]->text().toStdString();
    return t;
}

void fdlgQdScale::cmdOK_Click()
{
    const QdScaleTexts t = texts();
    if (!axes_ || Valid_Scale(t) != 0)
        return;
    // Reached only once the whole set has passed, so a rejected entry leaves the axes untouched.
    SaveScale(*axes_, t);
    blnOK = true;
    hide();
    done(QDialog::Accepted);
}

void fdlgQdScale::cmdCancel_Click()
{
    blnOK = false;
    done(QDialog::Rejected);
}
