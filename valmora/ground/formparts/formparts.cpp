/*
 * Builds the boxes, labels and rows that several windows share, and sets their title bars and
 * borders. Both border functions take their flags from one helper.
 */
#include "valmora/ground/formparts/formparts.h"

#include "shared/widgets/hourglass.h"
#include "shared/widgets/trappedslot.h"

#include <QGridLayout>

namespace formparts {

// textEdited fires for the user's typing but not for setText, so filling the box from a record
// does not run `changed`. With `owner` as context the connection ends when the owner is destroyed.
QLineEdit* numberBox(QWidget* owner, const std::function<void()>& changed, int width)
{
    auto* e = new QLineEdit(owner);
    e->setMaxLength(width);
    e->setAlignment(Qt::AlignRight);
    QObject::connect(e, &QLineEdit::textEdited, owner, trappedslot::TrappedSlot("numberBox_Change", changed));
    return e;
}

QLabel* whiteBox()
{
    auto* l = new QLabel;
    l->setFrameStyle(QFrame::Box | QFrame::Plain);
    l->setAutoFillBackground(true);
    l->setStyleSheet("background: white");
    return l;
}

void RiverAndDistanceRows(QGridLayout* grid, int row, QLabel* river, int riverColumns, QLineEdit* distance)
{
    grid->addWidget(new QLabel("河川名"), row, 0);
    grid->addWidget(river, row, 1, 1, riverColumns);
    grid->addWidget(new QLabel("距離"), row + 1, 0);
    grid->addWidget(distance, row + 1, 1);
    grid->addWidget(new QLabel("Ｋｍ"), row + 1, 2);
}

namespace {

Qt::WindowFlags titleBar(const QWidget& form, ControlBox box)
{
    // setWindowFlags replaces the whole set, the window type included, so a tool window's type has
    // to be carried over here.
    Qt::WindowFlags flags = (form.windowType() == Qt::Tool ? Qt::Tool : Qt::Window) | Qt::CustomizeWindowHint |
                            Qt::WindowTitleHint;
    if (box == ControlBox::CloseOnly)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    return flags;
}

} // namespace

// Best called before the form is shown, since setWindowFlags hides a visible widget.
void FixedBorder(QWidget& form, ControlBox box)
{
    // The hint keeps an MDI frame from being resized by its edges.
    form.setWindowFlags(titleBar(form, box) | Qt::MSWindowsFixedSizeDialogHint);
    // A form without a layout gets the border flags only.
    if (QLayout* layout = form.layout()) {
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->activate();
    }
}

void NoControlBox(QWidget& form) { form.setWindowFlags(titleBar(form, ControlBox::None)); }

bool busy(const std::function<bool()>& action)
{
    // Lives until the action has returned or thrown.
    const Hourglass hourglass;
    return action();
}

} // namespace formparts
