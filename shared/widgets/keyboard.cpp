#include "shared/widgets/keyboard.h"

#include "platform/msg/msg.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>

namespace keyboard {

namespace {

bool inOwnWindow(const QWidget& control, const QWidget& form)
{
    for (const QWidget* p = control.parentWidget(); p && p != &form; p = p->parentWidget())
        if (p->isWindow())
            return true;
    return false;
}

constexpr const char* kDialog = "keyboardDialog";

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

// The controls the engineer typed into or moved the keys to (a click, Tab, a shortcut), the
// latest last; and the boxes that took the keys for whatever reason but a window coming back
// or a greyed control passing them on.
QList<QPointer<QWidget>>& controlsUsed()
{
    static QList<QPointer<QWidget>> controls;
    return controls;
}

QList<QPointer<QWidget>>& boxesFocused()
{
    static QList<QPointer<QWidget>> boxes;
    return boxes;
}

// The box that takes the keys now, one that had them before its window or screen went behind
// another: it keeps its cursor.
QPointer<QWidget>& boxComingBack()
{
    static QPointer<QWidget> box;
    return box;
}

// While the keys are being given back: that is no use of a control.
bool givingKeys = false;

// The box a refusal named: given the keys next, its text is selected, so that what is typed
// replaces the refused value.
QPointer<QWidget>& selectedWhenGiven()
{
    static QPointer<QWidget> box;
    return box;
}

void selectAll(QWidget& box)
{
    if (auto* line = qobject_cast<QLineEdit*>(&box))
        line->selectAll();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(&box))
        spin->selectAll();
    else if (auto* list = qobject_cast<QComboBox*>(&box); list && list->lineEdit())
        list->lineEdit()->selectAll();
}

void latest(QList<QPointer<QWidget>>& list, QWidget& control)
{
    list.removeIf([&control](const QPointer<QWidget>& c) { return !c || c == &control; });
    list.append(&control);
}

// A window or screen that goes is done with: shown again, it is entered afresh.
void forgetWithin(const QWidget& gone)
{
    for (QList<QPointer<QWidget>>* list : {&controlsUsed(), &boxesFocused()})
        list->removeIf([&gone](const QPointer<QWidget>& c) { return !c || gone.isAncestorOf(c); });
}

// Closed by the program (not minimised by the window manager), a window or screen keeps no
// control with the keys either: opened again, it does not give them back to the ＯＫ that
// closed it, where typing goes nowhere, but enters its first box.
// Each level remembers its own: a form that hid itself before its frame still names the ＯＫ.
void dropKeysWithin(QWidget& gone)
{
    QList<QWidget*> levels = gone.findChildren<QWidget*>();
    levels.prepend(&gone);
    QList<QPointer<QWidget>> had;
    for (const QWidget* level : levels)
        if (QWidget* focus = level->focusWidget(); focus && focus != &gone && gone.isAncestorOf(focus) && !had.contains(focus))
            had.append(focus);
    for (const QPointer<QWidget>& focus : had)
        if (focus)
            focus->clearFocus();
}

constexpr const char* kField = "keyboardField";

// The box of `container` a refusal names (NameBox), if it still takes the keys.
QWidget* refusedBox(QWidget& container, const QString& name)
{
    for (QWidget* w : container.findChildren<QWidget*>())
        if (isBox(*w) && takesKeys(*w, container) && w->property(kField).toString() == name)
            return w;
    return nullptr;
}

// The control of `list` within `container` latest in it that still takes the keys, a box when `box`.
QWidget* latestWithin(const QList<QPointer<QWidget>>& list, const QWidget& container, bool box)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it && takesKeys(**it, container) && (!box || isBox(**it)))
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

constexpr const char* kDefault = "keyboardDefault";

// A default button named before it was put in its dialog is no default of the dialog's: Tab
// over another button takes its role for good, and a dialog of its own gives it to whatever
// button follows the keys. Named again now, it is the one Return presses whenever no other
// button has the keys; shown again, the dialog keeps the one named first, not a button that
// had the keys when it closed.
void keepDefault(QDialog& dialog)
{
    // Before it was first shown only the form itself names a default: Qt picks its own (the
    // first button) only after that, and that one is no choice of the form's.
    constexpr const char* kShown = "keyboardShown";
    const bool first = !dialog.property(kShown).toBool();
    dialog.setProperty(kShown, true);
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    const auto named = [&buttons, &dialog](bool before) -> QPushButton* {
        for (QPushButton* button : buttons)
            if (!inOwnWindow(*button, dialog) && (before ? button->property(kDefault).toBool() : button->isDefault()))
                return button;
        return nullptr;
    };
    QPushButton* button = named(true);
    if (!button && !(first && (button = named(false))))
        return;
    button->setDefault(false);
    button->setDefault(true);
    button->setProperty(kDefault, true);
}

// Inside a window that is no dialog (a screen of a client area), a button that had the keys
// keeps no default role once they leave it, nor gives it back: it goes back to the dialog's
// own default as the keys go to anything but a button.
void defaultBack(const QWidget& control)
{
    if (qobject_cast<const QPushButton*>(&control))
        return;
    for (QWidget* p = control.parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QDialog*>(p)) {
            for (QPushButton* button : p->findChildren<QPushButton*>())
                if (button->property(kDefault).toBool() && !button->isDefault())
                    button->setDefault(true);
            return;
        }
}

// ctrl+F4 that no shortcut took, in a dialog that is a window of its own (a picker, a tool of
// an editor): it closes that dialog as its close box and Esc do, rather than going nowhere.
// The main window and the windows made to close on it claim the key before this.
bool closesDialogWindow(const QWidget& control, const QKeyEvent& key)
{
    if (key.key() != Qt::Key_F4 || key.modifiers() != Qt::ControlModifier)
        return false;
    QWidget* window = control.window();
    if (!window->isWindow() || !(IsDialog(*window) || window->windowType() == Qt::Dialog))
        return false;
    window->close();
    return true;
}

// Return in a box that feeds a list through its own button presses that button; the filter is
// the box's child, so it ends with the box.
class ReturnToButton : public QObject {
public:
    ReturnToButton(QWidget& box, std::function<QAbstractButton*()> button) : QObject(&box), button_(std::move(button))
    {
        box.installEventFilter(this);
    }
    QAbstractButton* button() const { return button_(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
            if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
                // Claimed before any shortcut or default button sees it.
                event->accept();
                if (event->type() == QEvent::KeyPress)
                    if (QAbstractButton* pressed = button(); pressed && pressed->isVisible() && pressed->isEnabled())
                        pressed->click();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<QAbstractButton*()> button_;
};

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
            if (widget == refusal_)
                refusalGone();
            if (widget->isWindow() || qobject_cast<QMdiSubWindow*>(widget)) {
                forgetWithin(*widget);
                if (!event->spontaneous())
                    dropKeysWithin(*widget);
            }
            if (qobject_cast<QMdiSubWindow*>(widget))
                later(widget->window());
            break;
        case QEvent::FocusOut:
            leaving_ = widget;
            break;
        case QEvent::KeyPress:
            if (closesDialogWindow(*widget, *static_cast<QKeyEvent*>(event)))
                return true;
            if (widget == QApplication::focusWidget() && !givingKeys)
                latest(controlsUsed(), *widget);
            break;
        case QEvent::FocusIn:
            defaultBack(*widget);
            focusIn(*widget, static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::Show:
            if (auto* box = qobject_cast<QMessageBox*>(widget))
                refusalShown(*box);
            // Tab leaves a list or grid for the next control, as from any other: a grid's own
            // Tab runs round its cells for ever. Arrows move within it.
            if (auto* view = qobject_cast<QAbstractItemView*>(widget))
                view->setTabKeyNavigation(false);
            // Nor does a text keep it as a character: a tab typed into a comment is no value.
            else if (auto* text = qobject_cast<QPlainTextEdit*>(widget))
                text->setTabChangesFocus(true);
            else if (auto* rich = qobject_cast<QTextEdit*>(widget))
                rich->setTabChangesFocus(true);
            if (auto* dialog = qobject_cast<QDialog*>(widget))
                keepDefault(*dialog);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> leaving_;
    // A refusal's box while it is shown, the box it names and the form it refuses a value of.
    QPointer<QWidget> refusal_; // a QWidget: its Hide comes while the box is being destroyed
    QString refusedBox_;
    QPointer<QWidget> refusedForm_;

    void refusalShown(QMessageBox& box)
    {
        const QString named = box.property(msg::kRefusedProperty).toString();
        QWidget* focus = QApplication::focusWidget();
        if (named.isEmpty() || !focus || focus->window() == &box)
            return;
        refusal_ = &box;
        refusedBox_ = named;
        refusedForm_ = FormOf(*focus);
    }

    // The keys go to the box the refusal named, its text selected, once its window has them
    // again.
    void refusalGone()
    {
        refusal_ = nullptr;
        if (!refusedForm_)
            return;
        QWidget* box = refusedBox(*refusedForm_, refusedBox_);
        if (!box)
            return;
        latest(controlsUsed(), *box);
        latest(boxesFocused(), *box);
        selectedWhenGiven() = box;
        later(refusedForm_->window());
    }

    void focusIn(QWidget& control, Qt::FocusReason reason)
    {
        const bool before = controlsUsed().contains(&control) || boxesFocused().contains(&control);
        boxComingBack() = isBox(control) && before ? &control : nullptr;
        if (givingKeys || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::MenuBarFocusReason)
            return;
        const bool tab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        // Greyed, a control passes the keys on to the next one, which nobody chose.
        if (tab && leaving_ && !leaving_->isEnabled())
            return;
        if (isBox(control))
            latest(boxesFocused(), control);
        // The program's own focus (a screen coming back, say) is no choice of the engineer's;
        // a box it enters afresh shows its text selected, so that typing replaces it.
        if (reason != Qt::OtherFocusReason)
            latest(controlsUsed(), control);
        else if (!boxComingBack())
            selectAll(control);
    }

    void later(QWidget* window)
    {
        QTimer::singleShot(0, this, [window = QPointer<QWidget>(window)] {
            if (window)
                giveKeys(*window);
        });
    }
};

} // namespace

QWidget* FormOf(QWidget& control)
{
    for (QWidget* p = &control; p; p = p->parentWidget()) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(p->parentWidget()); frame && frame->widget() == p)
            return p;
        if (p->isWindow())
            return p;
    }
    return control.window();
}

QAbstractButton* DefaultButton(const QWidget& form)
{
    for (QPushButton* button : form.findChildren<QPushButton*>())
        if (button->isDefault() && button->isVisibleTo(&form) && !inOwnWindow(*button, form))
            return button;
    return nullptr;
}

void ReturnPresses(const QList<QWidget*>& boxes, std::function<QAbstractButton*()> button)
{
    for (QWidget* box : boxes)
        new ReturnToButton(*box, button);
}

void ReturnPresses(const QList<QWidget*>& boxes, QAbstractButton& button)
{
    ReturnPresses(boxes, [pressed = QPointer<QAbstractButton>(&button)] { return pressed.data(); });
}

QAbstractButton* ReturnButton(const QWidget& box)
{
    // The filter has no meta-object of its own: findChild would take any child object for it.
    for (const QObject* child : box.children())
        if (const auto* own = dynamic_cast<const ReturnToButton*>(child))
            return own->button();
    return nullptr;
}

bool NamedDefault(const QAbstractButton& button) { return button.property(kDefault).toBool(); }

void NameBox(QWidget& box, const std::string& name) { box.setProperty(kField, QString::fromStdString(name)); }

QString BoxName(const QWidget& box) { return box.property(kField).toString(); }

void SetDialog(QWidget& form) { form.setProperty(kDialog, true); }

bool IsDialog(const QWidget& form) { return qobject_cast<const QDialog*>(&form) || form.property(kDialog).toBool(); }

void GiveKeysWithin(QWidget& container)
{
    const struct Giving {
        Giving() { givingKeys = true; }
        ~Giving() { givingKeys = false; }
    } giving;
    // The control used last, but a button clicked to open another window keeps no keys once
    // that closes: they go back to the box typed into last, its cursor where it was.
    QWidget* control = latestWithin(controlsUsed(), container, false);
    if (qobject_cast<const QAbstractButton*>(control)) {
        QWidget* box = latestWithin(controlsUsed(), container, true);
        if (!box)
            box = latestWithin(boxesFocused(), container, true);
        if (box)
            control = box;
    }
    if (control) {
        if (QApplication::focusWidget() != control)
            control->setFocus(Qt::ActiveWindowFocusReason);
        if (selectedWhenGiven() == control) {
            selectAll(*control);
            selectedWhenGiven() = nullptr;
        }
        return;
    }
    const QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == &container || container.isAncestorOf(focused)) && focused->isVisible())
        return;
    // Entered afresh, a line edit shows its text selected.
    QWidget* last = container.focusWidget();
    if (last && last != &container && takesKeys(*last, container)) {
        last->setFocus(Qt::TabFocusReason);
        return;
    }
    for (QWidget* w = container.nextInFocusChain(); w && w != &container; w = w->nextInFocusChain())
        if (takesKeys(*w, container)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
}

bool ComesBack(const QWidget& box, Qt::FocusReason reason)
{
    return (reason == Qt::ActiveWindowFocusReason || reason == Qt::OtherFocusReason) && boxComingBack() == &box;
}

void CloseOnEscAndCtrlF4(QWidget& window)
{
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_F4)})
        QObject::connect(new QShortcut(keys, &window), &QShortcut::activated, &window, &QWidget::close);
}

void FollowWindows(QApplication& app) { app.installEventFilter(new FollowingWindows(&app)); }

} // namespace keyboard
