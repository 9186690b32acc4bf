/*
 * Small builders for the record windows, with a border helper that reads the form's layout and a
 * wrapper for slow actions.
 */
#include "formparts.h"

#include <QApplication>
#include <QLayout>

namespace featureforms {

QLineEdit* numberBox(QWidget* owner, const std::function<void()>& changed, int width)
{
    auto* e = new QLineEdit(owner);
    e->setMaxLength(width);
    e->setAlignment(Qt::AlignRight);
    // textEdited is sent for the user's typing but not for setText, so filling a box with a record
    // does not run `changed`.
    QObject::connect(e, &QLineEdit::textEdited, owner, changed);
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

// Call it after the form's layout is set, or the size is not held, and before the form is shown,
// because setWindowFlags hides a visible window.
void FixedBorder(QWidget& form)
{
    form.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    if (QLayout* layout = form.layout())
        layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool busy(const std::function<bool()>& action)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool result = action();
    QApplication::restoreOverrideCursor();
    return result;
}

} // namespace featureforms
