#include "shared/widgets/ownedwindow.h"

#include "shared/common/formplace.h"
#include "shared/common/twips.h"

#include <QEvent>
#include <QMargins>
#include <QRect>
#include <QWidget>

namespace ownedwindow {

namespace {

class OwnerLock : public QObject {
public:
    OwnerLock(QWidget& form, std::function<void(bool)> setOwnerEnabled)
        : QObject(&form), setOwnerEnabled_(std::move(setOwnerEnabled))
    {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A minimised window hides and shows spontaneously; it is still open.
        if (event->type() == QEvent::Show && !locked_) {
            locked_ = true;
            setOwnerEnabled_(false);
        } else if (event->type() == QEvent::Hide && locked_ && !event->spontaneous()) {
            locked_ = false;
            setOwnerEnabled_(true);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(bool)> setOwnerEnabled_;
    bool locked_ = false;
};

// Once the window manager has framed the window, shrinks the client area so that the frame
// fills the place; until then the window's position is that of its frame.
class FrameFitsPlace : public QObject {
public:
    FrameFitsPlace(QWidget& window, const QRect& frame) : QObject(&window), window_(window), frame_(frame)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
            window_.frameGeometry() != window_.geometry()) {
            const QRect outer = window_.frameGeometry(), inner = window_.geometry();
            const QMargins frameWidths(inner.left() - outer.left(), inner.top() - outer.top(),
                                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
            window_.removeEventFilter(this);
            deleteLater();
            window_.setGeometry(frame_.marginsRemoved(frameWidths));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& window_;
    QRect frame_;
};

} // namespace

void ShowFramedAt(QWidget& window, const QRect& frame)
{
    window.resize(frame.size());
    window.move(frame.topLeft());
    new FrameFitsPlace(window, frame);
    window.show();
}

void Own(QWidget& form, QWidget& owner)
{
    const Qt::WindowFlags hints = form.windowFlags() & ~Qt::WindowType_Mask;
    const Qt::WindowType kind = form.windowType() == Qt::Tool ? Qt::Tool : Qt::Dialog;
    form.setParent(&owner, hints | kind);
}

void DisableOwnerWhileShown(QWidget& form, std::function<void(bool enabled)> setOwnerEnabled)
{
    new OwnerLock(form, std::move(setOwnerEnabled));
}

void ShowCentred(QWidget& form, const QWidget& base)
{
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
