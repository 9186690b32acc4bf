/*
 * Turns a form into an owned dialog or tool window, and centres a form over another's window,
 * converting pixels to twips for the centring rule and back.
 */
#include "valmora/ground/widgets/ownedwindow.h"

#include "valmora/ground/common/formplace.h"
#include "valmora/ground/common/twips.h"

#include <QWidget>

namespace ownedwindow {

void Own(QWidget& form, QWidget& owner)
{
    // The old type bits go first: Qt's window types share bits, so or-ing two would give another
    // type.
    const Qt::WindowFlags hints = form.windowFlags() & ~Qt::WindowType_Mask;
    const Qt::WindowType kind = form.windowType() == Qt::Tool ? Qt::Tool : Qt::Dialog;
    form.setParent(&owner, hints | kind);
}

void ShowCentred(QWidget& form, const QWidget& base)
{
    // Sized before the frame is measured, as the centring depends on it.
    form.adjustSize();
    const auto twips = [](const QRect& r) {
        return FormRect{r.top() * TwipsPerPixel, r.left() * TwipsPerPixel, r.width() * TwipsPerPixel,
                        r.height() * TwipsPerPixel};
    };
    FormRect place = twips(QRect(QPoint(), form.frameGeometry().size()));
    clsctForm::FormCenterForm(twips(base.window()->frameGeometry()), place);
    form.move(place.left / TwipsPerPixel, place.top / TwipsPerPixel);
    form.show();
    form.raise();
    form.activateWindow();
}

} // namespace ownedwindow
