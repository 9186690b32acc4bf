#include "shared/widgets/keyboard.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace keyboard {

namespace {

// A caption without its mnemonic ("ｷｬﾝｾﾙ(&C)" is ｷｬﾝｾﾙ).
QString plainCaption(const QAbstractButton& button)
{
    QString text = button.text();
    if (const qsizetype mnemonic = text.indexOf("(&"); mnemonic >= 0)
        text.truncate(mnemonic);
    return text.remove('&').trimmed();
}

bool inOwnWindow(const QWidget& control, const QWidget& form)
{
    for (const QWidget* p = control.parentWidget(); p && p != &form; p = p->parentWidget())
        if (p->isWindow())
            return true;
    return false;
}

bool takesKeys(const QWidget& control, const QWidget& container)
{
    return control.isVisible() && control.isEnabled() && (control.focusPolicy() & Qt::TabFocus) &&
           container.isAncestorOf(&control) && control.window() == container.window();
}

// A box typed into: a line, a spin box, an editable list or a text.
bool isBox(const QWidget& control)
{
    if (const auto* list = qobject_cast<const QComboBox*>(&control))
        return list->isEditable();
    return qobject_cast<const QLineEdit*>(&control) || qobject_cast<const QAbstractSpinBox*>(&control) ||
           qobject_cast<const QPlainTextEdit*>(&control) || qobject_cast<const QTextEdit*>(&control);
}

// The boxes that took the keys, the latest last.
QList<QPointer<QWidget>>& boxesTypedIn()
{
    static QList<QPointer<QWidget>> boxes;
    return boxes;
}

void typedIn(QWidget& box)
{
    QList<QPointer<QWidget>>& boxes = boxesTypedIn();
    boxes.removeIf([&box](const QPointer<QWidget>& b) { return !b || b == &box; });
    boxes.append(&box);
}

// The box of `container` that took the keys last, null when none of them did.
QWidget* lastBoxWithin(const QWidget& container)
{
    const QList<QPointer<QWidget>>& boxes = boxesTypedIn();
    for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
        if (*it && takesKeys(**it, container))
            return *it;
    return nullptr;
}

// The screen of the client area used last that is still open; a frameless one is a background.
QMdiSubWindow* lastUsed(const QMdiArea& area)
{
    const QList<QMdiSubWindow*> used = area.subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = used.rbegin(); it != used.rend(); ++it)
        if ((*it)->isVisible() && (*it)->isEnabled() && !(*it)->windowFlags().testFlag(Qt::FramelessWindowHint))
            return *it;
    return nullptr;
}

// The window's keys go to the screen of its client area used last, if it has one, else into
// the window.
void giveKeys(QWidget& window)
{
    if (!window.isActiveWindow())
        return;
    for (QMdiArea* area : window.findChildren<QMdiArea*>()) {
        if (area->window() != &window || !area->isVisible())
            continue;
        QMdiSubWindow* active = area->activeSubWindow();
        if (!active || !active->isVisible())
            if ((active = lastUsed(*area)))
                area->setActiveSubWindow(active);
        if (active && active->widget()) {
            GiveKeysWithin(*active->widget());
            return;
        }
    }
    GiveKeysWithin(window);
}

void defaultOk(QWidget& form)
{
    for (const QPushButton* button : form.findChildren<QPushButton*>())
        if (button->isDefault() && !inOwnWindow(*button, form))
            return;
    if (!AsksOkCancel(form))
        return;
    if (auto* ok = qobject_cast<QPushButton*>(OkButton(form)))
        ok->setDefault(true);
}

class FollowingWindows : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::WindowActivate:
            // Later: the window restores its own focus first, and a closing window may still be on the way out.
            if (widget->isWindow())
                later(widget);
            break;
        case QEvent::Hide:
            if (qobject_cast<QMdiSubWindow*>(widget))
                later(widget->window());
            break;
        case QEvent::FocusIn:
            if (isBox(*widget))
                typedIn(*widget);
            break;
        case QEvent::Show:
            if (qobject_cast<QDialog*>(widget) || qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
                defaultOk(*widget);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void later(QWidget* window)
    {
        QTimer::singleShot(0, this, [window = QPointer<QWidget>(window)] {
            if (window)
                giveKeys(*window);
        });
    }
};

} // namespace

namespace {

// The first shown button of the form's own window with one of the captions.
QAbstractButton* captioned(const QWidget& form, std::initializer_list<const char*> captions)
{
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (inOwnWindow(*button, form) || !button->isVisibleTo(&form))
            continue;
        const QString caption = plainCaption(*button);
        for (const char* wanted : captions)
            if (caption == QString::fromUtf8(wanted))
                return button;
    }
    return nullptr;
}

} // namespace

QAbstractButton* OkButton(const QWidget& form) { return captioned(form, {"ＯＫ", "OK"}); }

bool AsksOkCancel(const QWidget& form) { return OkButton(form) && captioned(form, {"キャンセル", "ｷｬﾝｾﾙ"}); }

void GiveKeysWithin(QWidget& container)
{
    const QWidget* focused = QApplication::focusWidget();
    QWidget* last = container.focusWidget();
    // A button clicked to open another window keeps no keys once that closes: they go back to
    // the box typed into last.
    if (qobject_cast<const QPushButton*>(last) && takesKeys(*last, container))
        if (QWidget* box = lastBoxWithin(container)) {
            box->setFocus(Qt::TabFocusReason);
            return;
        }
    if (focused && (focused == &container || container.isAncestorOf(focused)) && focused->isVisible())
        return;
    if (last && last != &container && takesKeys(*last, container)) {
        last->setFocus(Qt::TabFocusReason);
        return;
    }
    // A line edit reached this way shows its text selected.
    for (QWidget* w = container.nextInFocusChain(); w && w != &container; w = w->nextInFocusChain())
        if (takesKeys(*w, container)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

void FollowWindows(QApplication& app) { app.installEventFilter(new FollowingWindows(&app)); }

} // namespace keyboard
