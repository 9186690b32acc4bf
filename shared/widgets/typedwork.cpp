#include "shared/widgets/typedwork.h"

#include "shared/common/messages.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/trappedslot.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>

#include <algorithm>
#include <iterator>

namespace typedwork {

namespace {

// The buttons that take the typed values, the one Return presses first where a form has
// several; those that move to another record or close; and those that drop the values by
// the engineer's own choice.
constexpr const char* kStoring[] = {"ＯＫ", "OK", "更新", "修正", "設定", "追加", "変更", "挿入", "登録", "保存", "適用", "新規", "選択", "検索"};
constexpr const char* kNavigating[] = {"上流", "下流", "次", "前"};
constexpr const char* kClosing[] = {"閉じる", "終了"};
constexpr const char* kOwnChoice[] = {"キャンセル", "ｷｬﾝｾﾙ", "Cancel", "取消"};

// A caption as compared: no access key ("(&O)", "&").
QString caption(const QAbstractButton& button)
{
    static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)"));
    return button.text().remove(accessKey).remove('&').trimmed();
}

template <std::size_t N>
bool startsWithAny(const QString& text, const char* const (&words)[N])
{
    return std::any_of(std::begin(words), std::end(words), [&text](const char* w) { return text.startsWith(QString::fromUtf8(w)); });
}

bool closes(const QAbstractButton& button) { return startsWithAny(caption(button), kClosing); }

bool insideItemView(const QWidget& control)
{
    for (const QWidget* p = control.parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// A key that chooses another row of the list: a move, or a letter the list searches its rows
// for (where a letter does not start editing a cell).
bool movesRow(const QAbstractItemView& view, const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return !key.text().isEmpty() && key.text().front().isPrint() && !key.text().front().isSpace() &&
               !view.editTriggers().testFlag(QAbstractItemView::AnyKeyPressed);
    }
}

// The boxes of the form a value is typed into: its own, not a tool window's, not a list's
// cell being edited (the list takes or reverts that itself).
QList<QLineEdit*> boxesOf(const QWidget& form)
{
    QList<QLineEdit*> boxes;
    for (QLineEdit* box : form.findChildren<QLineEdit*>())
        if (!box->isReadOnly() && !insideItemView(*box) && keyboard::FormOf(*box) == &form)
            boxes.append(box);
    return boxes;
}

QList<QLineEdit*> typedBoxes(const QWidget& form)
{
    QList<QLineEdit*> typed = boxesOf(form);
    typed.removeIf([](const QLineEdit* box) { return !box->isModified(); });
    return typed;
}

// What is typed is dropped or stored: the boxes hold nothing any more.
void drop(const QWidget& form)
{
    for (QLineEdit* box : boxesOf(form))
        box->setModified(false);
}

// The form's own answer, a child of the form, so that it ends with it.
class OwnQuestion : public QObject {
public:
    OwnQuestion(QWidget& form, std::function<bool()> holds, std::function<bool()> mayLeave)
        : QObject(&form), holds(std::move(holds)), mayLeave(std::move(mayLeave))
    {
    }
    const std::function<bool()> holds;
    const std::function<bool()> mayLeave;
};

const OwnQuestion* ownQuestion(const QWidget& form)
{
    // No meta-object of its own: findChild would take any child object for it.
    for (const QObject* child : form.children())
        if (const auto* own = dynamic_cast<const OwnQuestion*>(child))
            return own;
    return nullptr;
}

// The form whose button runs now, but for a move or a close, and the warnings shown before
// it: the form closing itself as part of what the button does asks nothing (a dialog's ＯＫ
// and キャンセル close it), and without a refusal the button that takes the values stored them.
QPointer<QWidget> actingForm;
std::uint64_t warningsBefore = 0;

// The button that stores what is typed: the one the typed box names for Return (設定 of a
// list's row), else the form's.
QAbstractButton* takingButton(const QWidget& form)
{
    for (QLineEdit* box : typedBoxes(form)) {
        QWidget* holder = box;
        if (auto* owner = qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            holder = owner;
        else if (auto* list = qobject_cast<QComboBox*>(box->parentWidget()))
            holder = list;
        if (QAbstractButton* own = keyboard::ReturnButton(*holder))
            return own;
    }
    return StoringButton(form);
}

bool isDialogForm(const QWidget& form)
{
    if (keyboard::IsDialog(form))
        return true;
    for (const QShortcut* shortcut : form.findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        if (shortcut->key() == QKeySequence(Qt::Key_Escape))
            return true;
    return false;
}

bool plain(const QKeyEvent& key) { return key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier; }

bool isBox(const QWidget& control)
{
    if (const auto* list = qobject_cast<const QComboBox*>(&control))
        return list->isEditable();
    return qobject_cast<const QLineEdit*>(&control) || qobject_cast<const QAbstractSpinBox*>(&control);
}

class Watcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::Show:
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                watchButton(*button);
            break;
        case QEvent::Close:
            // A dialog of its own closes by its code too (ＯＫ, キャンセル, done): only its close
            // box or the window manager's alt+F4 is a road out here; Esc and ctrl+F4 ask as
            // they are pressed.
            if (widget->isWindow() && qobject_cast<QDialog*>(widget) && !event->spontaneous())
                break;
            if (widget->isVisible() && keyboard::FormOf(*widget) == widget && actingForm != widget) {
                const QPointer<QWidget> form(widget);
                // A form that left while it asked (its ＯＫ, its own answer) is closed no further.
                if (!MayLeave(*widget, true) || !form || !form->isVisible()) {
                    event->ignore();
                    return true;
                }
            }
            break;
        case QEvent::ShortcutOverride:
            // Once, where it starts: unaccepted it goes on to each parent.
            if (widget != QApplication::focusWidget())
                break;
            return escape(*widget, *static_cast<QKeyEvent*>(event));
        case QEvent::KeyPress: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (key.key() == Qt::Key_Escape && swallowEscape_) {
                swallowEscape_ = false;
                return true;
            }
            if (widget != QApplication::focusWidget())
                break;
            if (key.key() == Qt::Key_F4 && key.modifiers() == Qt::ControlModifier)
                return !closeKey(*widget);
            if (!plain(key))
                break;
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                const bool presses = key.key() == Qt::Key_Space || ((key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
                                                                    qobject_cast<QPushButton*>(button));
                if (presses && !key.isAutoRepeat() && leavesThrough(*button))
                    return true;
            } else if (auto* view = qobject_cast<QAbstractItemView*>(widget); view && movesRow(*view, key)) {
                // A row chosen by the keys refills the boxes as a click does.
                return !rowMayRefill(*view);
            } else if (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) {
                return returnInBox(*widget);
            }
            break;
        }
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
                break;
            // A press begins anew: a button pressed before and never released over it did nothing.
            actingForm = nullptr;
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                return leavesThrough(*button);
            if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget()); view && view->viewport() == widget)
                return !rowMayRefill(*view);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool swallowEscape_ = false;

    // The button's click that takes the values, without a refusal, stores them, and the
    // form's own キャンセル drops them: its own slots come first, connected as the form was made.
    static void watchButton(QAbstractButton& button)
    {
        constexpr const char* kWatched = "typedworkWatched";
        if (button.property(kWatched).toBool())
            return;
        button.setProperty(kWatched, true);
        QObject::connect(&button, &QAbstractButton::pressed, &button, trappedslot::TrappedSlot("typedwork.Button_Pressed", [b = &button] {
            actingForm = Leaves(*b) ? nullptr : keyboard::FormOf(*b);
            warningsBefore = msg::warningsShown();
        }));
        QObject::connect(&button, &QAbstractButton::clicked, &button, trappedslot::TrappedSlot("typedwork.Button_Click", [b = &button] {
            const QPointer<QWidget> form = actingForm;
            actingForm = nullptr;
            if (form && (OwnChoice(*b) || (Stores(*b) && msg::warningsShown() == warningsBefore)))
                drop(*form);
        }));
    }

    // A button that moves to another record or closes the form asks first; the click it was
    // about to give is given after 保存 or 破棄.
    static bool leavesThrough(QAbstractButton& button)
    {
        if (!button.isEnabled() || !Leaves(button))
            return false;
        QWidget* form = keyboard::FormOf(button);
        if (!Holds(*form))
            return false;
        const QPointer<QAbstractButton> pressed(&button);
        if (MayLeave(*form, closes(button)) && pressed && pressed->isEnabled() && pressed->isVisible() && pressed->window()->isVisible())
            pressed->click();
        return true;
    }

    // A row of a list clicked refills the boxes of its form: what is typed there asks first.
    static bool rowMayRefill(QAbstractItemView& view)
    {
        QWidget* form = keyboard::FormOf(view);
        if (typedBoxes(*form).isEmpty())
            return true;
        const QPointer<QWidget> kept(form);
        const bool goesOn = mdlMsgBox::GoesOnAfterAsking(
            "保存されていない変更があります。\r\nはい: 保存して続けます。\r\nいいえ: 変更を破棄して続けます。\r\nキャンセル: 何もしません。", [&] {
                QAbstractButton* button = takingButton(*form);
                if (!button || !button->isEnabled())
                    return false;
                button->click();
                return !kept || typedBoxes(*kept).isEmpty();
            });
        if (goesOn && kept)
            drop(*kept);
        return goesOn;
    }

    // Esc that would close a dialog over typed values asks first; キャンセル keeps the key
    // from the dialog and its shortcuts.
    bool escape(QWidget& focus, QKeyEvent& key)
    {
        if (key.key() != Qt::Key_Escape || key.modifiers() != Qt::NoModifier || insideItemView(focus))
            return false;
        const QPointer<QWidget> form = keyboard::FormOf(focus);
        if (!isDialogForm(*form) || !Holds(*form) || (MayLeave(*form, true) && form && form->isVisible()))
            return false;
        key.accept();
        swallowEscape_ = true;
        return true;
    }

    // ctrl+F4 in a dialog of its own closes it (keyboard::FollowWindows): it asks first.
    static bool closeKey(QWidget& focus)
    {
        QWidget* form = keyboard::FormOf(focus);
        return !form->isWindow() || !qobject_cast<QDialog*>(form) || MayLeave(*form, true);
    }

    // Return in a box presses the button that takes its value, or the default the form named,
    // never a navigation, a close or the first button Qt made the default (a batch action); a
    // box with a button of its own has it pressed by that (keyboard::ReturnPresses).
    static bool returnInBox(QWidget& box)
    {
        if (!isBox(box) || keyboard::ReturnButton(box) || insideItemView(box))
            return false;
        QWidget* form = keyboard::FormOf(box);
        if (!keyboard::IsDialog(*form) && !qobject_cast<QDialog*>(form->window()))
            return false;
        const QAbstractButton* byDefault = keyboard::DefaultButton(*form);
        if (byDefault && !Leaves(*byDefault) && (Stores(*byDefault) || keyboard::NamedDefault(*byDefault)))
            return false;
        if (QAbstractButton* storing = StoringButton(*form); storing && storing->isEnabled())
            storing->click();
        return true;
    }
};

} // namespace

void Watch(QApplication& app) { app.installEventFilter(new Watcher(&app)); }

bool Holds(const QWidget& form)
{
    if (const OwnQuestion* own = ownQuestion(form); own && own->holds())
        return true;
    return !typedBoxes(form).isEmpty();
}

void AsksItself(QWidget& form, std::function<bool()> holds, std::function<bool()> mayLeave)
{
    new OwnQuestion(form, std::move(holds), std::move(mayLeave));
}

bool MayLeave(QWidget& form, bool closing)
{
    if (!Holds(form))
        return true;
    const QPointer<QWidget> kept(&form);
    bool goesOn = false;
    if (const OwnQuestion* own = ownQuestion(form)) {
        goesOn = own->mayLeave();
    } else {
        const auto save = [&] {
            QAbstractButton* button = takingButton(form);
            if (!button || !button->isEnabled())
                return false;
            button->click();
            return !kept || !kept->isVisible() || !Holds(*kept);
        };
        goesOn = closing ? mdlMsgBox::ClosesAfterAsking(save)
                         : mdlMsgBox::GoesOnAfterAsking("保存されていない変更があります。\r\nはい: 保存して続けます。\r\n"
                                                        "いいえ: 変更を破棄して続けます。\r\nキャンセル: 何もしません。",
                                                        save);
    }
    if (goesOn && kept)
        drop(*kept);
    return goesOn;
}

bool MayLeaveAll()
{
    QList<QPointer<QWidget>> forms;
    for (QWidget* widget : QApplication::allWidgets()) {
        QWidget* form = nullptr;
        if (auto* box = qobject_cast<QLineEdit*>(widget); box && box->isModified())
            form = keyboard::FormOf(*box);
        else if (ownQuestion(*widget))
            form = widget;
        if (form && form->isVisible() && !forms.contains(form))
            forms.append(form);
    }
    for (const QPointer<QWidget>& form : forms) {
        if (!form || !form->isVisible() || !Holds(*form))
            continue;
        if (!MayLeave(*form, false))
            return false;
    }
    return true;
}

constexpr const char* kTakes = "typedworkTakes";

void Takes(QAbstractButton& button) { button.setProperty(kTakes, true); }

QAbstractButton* StoringButton(const QWidget& form)
{
    const QList<QAbstractButton*> buttons = form.findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons)
        if (button->property(kTakes).toBool() && button->isVisibleTo(&form) && keyboard::FormOf(*button) == &form)
            return button;
    for (const char* word : kStoring)
        for (QAbstractButton* button : buttons)
            if (caption(*button).startsWith(QString::fromUtf8(word)) && button->isVisibleTo(&form) &&
                keyboard::FormOf(*button) == &form)
                return button;
    return nullptr;
}

bool Stores(const QAbstractButton& button)
{
    return button.property(kTakes).toBool() || startsWithAny(caption(button), kStoring);
}

bool OwnChoice(const QAbstractButton& button) { return startsWithAny(caption(button), kOwnChoice); }

bool Leaves(const QAbstractButton& button)
{
    if (button.property(kTakes).toBool())
        return false;
    const QString text = caption(button);
    return !startsWithAny(text, kOwnChoice) && (startsWithAny(text, kNavigating) || startsWithAny(text, kClosing));
}

} // namespace typedwork
