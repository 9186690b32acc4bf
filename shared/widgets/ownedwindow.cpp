#include "shared/widgets/ownedwindow.h"

#include "shared/common/formplace.h"
#include "shared/common/twips.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QMargins>
#include <QRect>
#include <QWidget>

#include <algorithm>

namespace ownedwindow {

namespace {

class OwnerLock : public QObject {
public:
    OwnerLock(QWidget& form, std::function<void(bool)> setOwnerEnabled)
        : QObject(&form), form_(form), setOwnerEnabled_(std::move(setOwnerEnabled))
    {
        form.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &form_) {
            // The owner's window took the keyboard from a click on the owner, whose disabled
            // controls take no click: the keyboard belongs to the form.
            if (event->type() == QEvent::WindowActivate && locked_)
                QTimer::singleShot(0, &form_, [form = &form_, owner = static_cast<QWidget*>(watched)] {
                    const QWidget* under = QApplication::widgetAt(QCursor::pos());
                    if (form->isVisible() && under && (under == owner || owner->isAncestorOf(under))) {
                        form->raise();
                        form->activateWindow();
                    }
                });
            return QObject::eventFilter(watched, event);
        }
        // A minimised window hides and shows spontaneously; it is still open.
        if (event->type() == QEvent::Show && !locked_) {
            locked_ = true;
            setOwnerEnabled_(false);
            if (QWidget* owner = form_.parentWidget())
                owner->installEventFilter(this);
        } else if (event->type() == QEvent::Hide && locked_ && !event->spontaneous()) {
            locked_ = false;
            if (QWidget* owner = form_.parentWidget())
                owner->removeEventFilter(this);
            setOwnerEnabled_(true);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& form_;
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

// The available area of the screen the window is on (the primary one before it is placed).
QRect availableArea(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The frame's place inside `area` nearest to where it is; a frame larger than the area keeps
// its title bar and left edge inside.
QRect inside(const QRect& frame, const QRect& area)
{
    QRect placed = frame;
    if (placed.right() > area.right())
        placed.moveRight(area.right());
    if (placed.bottom() > area.bottom())
        placed.moveBottom(area.bottom());
    if (placed.left() < area.left())
        placed.moveLeft(area.left());
    if (placed.top() < area.top())
        placed.moveTop(area.top());
    return placed;
}

// Once the window manager has framed the window, moves the frame inside the screen's
// available area, shrinking the client area when the window may be resized.
class FrameOnScreen : public QObject {
public:
    explicit FrameOnScreen(QWidget& window) : QObject(&window), window_(window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if ((type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show) &&
            window_.frameGeometry() != window_.geometry()) {
            window_.removeEventFilter(this);
            deleteLater();
            fit();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void fit()
    {
        const QRect area = availableArea(window_);
        const QRect outer = window_.frameGeometry(), inner = window_.geometry();
        if (area.isEmpty() || area.contains(outer))
            return;
        const QSize frameExtra = outer.size() - inner.size();
        if (window_.minimumSize() != window_.maximumSize() &&
            (outer.width() > area.width() || outer.height() > area.height()))
            window_.resize(std::min(inner.width(), area.width() - frameExtra.width()),
                           std::min(inner.height(), area.height() - frameExtra.height()));
        window_.move(inside(window_.frameGeometry(), area).topLeft());
    }

    QWidget& window_;
};

} // namespace

namespace {

// Until the manager frames a window, a title bar's height is kept free above it.
int titleAllowance()
{
    return QGuiApplication::platformName() == "offscreen" ? 0 : 40;
}

// A resizable window larger than `area` made smaller to fit it, title bar included.
QSize boundedTo(QWidget& window, const QRect& area)
{
    QSize size = window.size();
    if (window.minimumSize() != window.maximumSize())
        size = size.boundedTo(QSize(area.width(), area.height() - titleAllowance()));
    window.resize(size);
    return size;
}

} // namespace

void FitOnScreen(QWidget& window)
{
    const QRect area = availableArea(window);
    if (!area.isEmpty())
        boundedTo(window, area);
    new FrameOnScreen(window);
}

void ShowOnScreen(QWidget& window)
{
    if (!window.isVisible()) {
        const QRect area = availableArea(window);
        if (!area.isEmpty()) {
            const int title = titleAllowance();
            const QSize size = boundedTo(window, area);
            const QRect frame(QPoint(), QSize(size.width(), size.height() + title));
            const QRect centred = inside(QRect(area.center() - frame.center(), frame.size()), area);
            window.move(centred.topLeft());
        }
        new FrameOnScreen(window);
    }
    window.show();
    window.raise();
}

void ShowBeside(QWidget& form, const QRect& target)
{
    form.adjustSize();
    const QRect area = availableArea(form);
    // Until the manager frames it, a title bar's height is kept free above it.
    const int title = form.isVisible() || QGuiApplication::platformName() == "offscreen" ? 0 : 40;
    const QSize frame = form.frameGeometry().size() + QSize(0, title);
    const int gap = 8;
    const QPoint middle = target.center() - QPoint(frame.width() / 2, frame.height() / 2);
    const QRect sides[] = {
        QRect(QPoint(target.right() + gap, middle.y()), frame), QRect(QPoint(target.left() - gap - frame.width(), middle.y()), frame),
        QRect(QPoint(middle.x(), target.bottom() + gap), frame), QRect(QPoint(middle.x(), target.top() - gap - frame.height()), frame)};
    QRect placed = area.isEmpty() ? sides[0] : inside(sides[0], area);
    for (const QRect& side : sides) {
        const QRect kept = area.isEmpty() ? side : inside(side, area);
        if (!kept.intersects(target)) {
            placed = kept;
            break;
        }
    }
    form.move(placed.topLeft());
    form.show();
    form.raise();
    form.activateWindow();
}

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
