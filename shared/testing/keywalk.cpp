#include "shared/testing/keywalk.h"
#include "shared/testing/displayinput.h"
#include "shared/testing/manageddisplay.h"
#include "shared/widgets/keyboard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>

namespace testapp {

namespace {

QWidget* behindProxies(QWidget* control)
{
    while (control && control->focusProxy())
        control = control->focusProxy();
    return control;
}

// A widget that shows no place for typing or pressing while it has the keys.
bool isNothing(const QWidget& widget, const QWidget& form)
{
    if (&widget == &form || widget.isWindow())
        return true;
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        return !group->isCheckable();
    const QString kind = widget.metaObject()->className();
    for (const char* plain : {"QWidget", "QFrame", "QLabel", "QScrollArea", "QMdiArea", "QMdiSubWindow", "QStackedWidget",
                              "QSplitter", "QTabWidget", "QDialog"})
        if (kind == plain)
            return true;
    return false;
}

bool insideItemView(const QWidget& control, const QWidget& form)
{
    for (const QWidget* p = control.parentWidget(); p && p != &form; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

std::string named(const QWidget* control)
{
    if (!control)
        return "nothing";
    QString name = control->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control); button && name.isEmpty())
        name = button->text();
    return (QString(control->metaObject()->className()) + (name.isEmpty() ? "" : " " + name)).toStdString();
}

// The buttons that put the values of a form's boxes into its list or grid, and those that close it.
constexpr const char* kEntryButtons[] = {"設定", "追加", "変更", "更新", "挿入"};
constexpr const char* kClosingButtons[] = {"ＯＫ", "OK", "閉じる", "キャンセル", "ｷｬﾝｾﾙ"};

// A box a value is typed into.
bool isTypedInto(const QWidget& control)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(&control))
        return !line->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&control))
        return !spin->isReadOnly();
    return false;
}

void pressTab(QWidget& at)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(&at, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(&at, &release);
    QApplication::processEvents();
}

} // namespace

std::string KeyWalkFaults(QWidget& form, const QWidget* first)
{
    // A splash takes no keys.
    if (form.window()->windowType() == Qt::SplashScreen)
        return "";
    std::string faults;
    const auto fault = [&faults](const std::string& what) { faults += (faults.empty() ? "" : "; ") + what; };
    if (!WaitUntil([&] { return form.window()->isActiveWindow(); }))
        return "the window never has the keyboard, " + named(QApplication::activeWindow()) + " has it";
    Settle();
    // The controls in Tab order; the radio buttons of a group are walked by arrows.
    QList<QWidget*> controls;
    for (QWidget* w = form.nextInFocusChain(); w && w != &form; w = w->nextInFocusChain()) {
        if (!form.isAncestorOf(w) || w->window() != form.window() || !w->isVisible() || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || isNothing(*w, form) || insideItemView(*w, form) ||
            controls.contains(w))
            continue;
        controls.append(w);
    }
    // A window of a picture and menus alone: the keys are with the window, for its menus.
    if (controls.isEmpty())
        return faults;
    QWidget* const start = behindProxies(QApplication::focusWidget());
    QWidget* const expected = first ? behindProxies(const_cast<QWidget*>(first)) : controls.first();
    if (!start || !controls.contains(start)) {
        fault("opens with the keys on " + named(start));
        return faults;
    }
    if (start != expected)
        fault("opens with the keys in " + named(start) + ", not " + named(expected));
    QList<QWidget*> visited{start};
    bool back = false;
    for (int press = 0; press < 2 * controls.size() && !back; ++press) {
        QWidget* const from = QApplication::focusWidget();
        pressTab(*from);
        QWidget* const to = behindProxies(QApplication::focusWidget());
        if (!to || !to->isVisible() || to->window() != form.window() || !form.isAncestorOf(to)) {
            fault("Tab from " + named(from) + " leaves the keys on " + named(to));
            return faults;
        }
        if (to == from && controls.size() > 1) {
            fault("Tab stays in " + named(to));
            return faults;
        }
        if (!controls.contains(to) && !insideItemView(*to, form))
            fault("Tab from " + named(from) + " lands on " + named(to));
        back = to == start;
        if (!visited.contains(to))
            visited.append(to);
    }
    if (!back)
        fault("Tab never comes back to " + named(start));
    std::string missed;
    for (QWidget* control : controls) {
        if (visited.contains(control))
            continue;
        // Arrows move among the radio buttons of a group; Tab enters the group once.
        if (const auto* radio = qobject_cast<QRadioButton*>(control);
            radio && std::any_of(visited.begin(), visited.end(), [radio](QWidget* v) {
                const auto* other = qobject_cast<QRadioButton*>(v);
                return other && (radio->group() ? other->group() == radio->group()
                                                : !other->group() && other->parentWidget() == radio->parentWidget());
            }))
            continue;
        missed += " " + named(control);
    }
    if (!missed.empty())
        fault("Tab never reaches" + missed);
    // A box whose value goes into a list or grid through a button of its own (設定, 追加, 更新)
    // presses that button on Return, never the default that closes over the value.
    bool feedsAList = false;
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
        const QString caption = button->text().remove('&');
        feedsAList = feedsAList || (button->isVisible() && button->window() == form.window() &&
                                    std::any_of(std::begin(kEntryButtons), std::end(kEntryButtons),
                                                [&caption](const char* entry) { return caption.startsWith(entry); }));
    }
    // The default closes the form over a value not yet set (ＯＫ, 閉じる, キャンセル).
    const QAbstractButton* byDefault = keyboard::DefaultButton(form);
    const QString defaultCaption = byDefault ? byDefault->text().remove('&') : QString();
    const bool defaultCloses = std::any_of(std::begin(kClosingButtons), std::end(kClosingButtons),
                                           [&defaultCaption](const char* closing) { return defaultCaption.startsWith(closing); });
    for (QWidget* control : controls)
        if (feedsAList && defaultCloses && isTypedInto(*control) && !keyboard::ReturnButton(*control))
            fault("Return in " + named(control) + " presses " + named(byDefault) + ", not the button that sets its value");
    // Return in the first box of a dialog presses its ＯＫ, unless it has a button of its own.
    if ((!keyboard::IsDialog(form) && !qobject_cast<QDialog*>(form.window())) || keyboard::ReturnButton(*start))
        return faults;
    QAbstractButton* ok = nullptr;
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        const QString caption = button->text().remove('&');
        if (button->isVisible() && button->window() == form.window() && (caption.startsWith("ＯＫ") || caption.startsWith("OK")))
            ok = button;
    }
    if (ok && !qobject_cast<QAbstractButton*>(QApplication::focusWidget()) && keyboard::DefaultButton(form) != ok)
        fault("Return in " + named(QApplication::focusWidget()) + " presses " + named(keyboard::DefaultButton(form)) + ", not " + named(ok));
    return faults;
}

void ExpectEscCloses(QWidget& dialog, const std::string& name)
{
    ASSERT_TRUE(WaitUntil([&] { return dialog.window()->isActiveWindow(); })) << name << " does not have the keyboard";
    Settle();
    // A window that deletes itself when closed is closed once it is gone.
    const QPointer<QWidget> open(&dialog);
    ASSERT_TRUE(PressKeys({"Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return !open || !open->isVisible(); })) << "Esc left " << name << " open";
}

void ExpectWalkedByKeys(QWidget& form, const std::string& name, const QWidget* first)
{
    EXPECT_EQ(KeyWalkFaults(form, first), "") << name;
    if (keyboard::IsDialog(form))
        ExpectEscCloses(form, name);
}

void TypeInFront(QLineEdit& box, const char* text)
{
    if (QApplication::activeWindow() != box.window()) {
        box.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&box] { return QApplication::activeWindow() == box.window(); }, 2000))
            << box.window()->windowTitle().toStdString();
    }
    box.setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&box] { return box.hasFocus(); }, 2000)) << box.window()->windowTitle().toStdString();
    box.selectAll();
    QTest::keyClicks(&box, text);
}

} // namespace testapp
