// Where the keys go in a form: the button Return presses found by its role whatever its
// caption, Tab out of lists and texts, the control used last, and a window shown again.
#include "shared/widgets/keyboard.h"
#include "shared/testing/testapp.h"
#include "platform/msg/msg.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Lets the program's queued work (the keys given back after an activation) run.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Shows the window and gives it the keyboard, as a window manager does.
void showActive(QWidget& window)
{
    window.show();
    for (int i = 0; i < 100 && !window.isActiveWindow(); ++i) {
        window.windowHandle()->requestActivate();
        settle();
    }
    settle();
}

void press(QWidget& at, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Tab ? "\t" : key == Qt::Key_Return ? "\r" : "");
    QApplication::sendEvent(&at, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&at, &up);
    settle();
}

// Buttons made before they are put in the form, as the forms make them.
std::vector<QPushButton*> addButtons(QWidget& form, QVBoxLayout& layout, const std::vector<const char*>& captions, int byDefault)
{
    std::vector<QPushButton*> buttons;
    for (const char* caption : captions) {
        auto* button = new QPushButton(QString::fromUtf8(caption));
        if (int(buttons.size()) == byDefault)
            button->setDefault(true);
        layout.addWidget(button);
        buttons.push_back(button);
    }
    static_cast<void>(form);
    return buttons;
}

TEST(Keyboard, TheButtonReturnPressesIsTheDefaultWhateverItsCaption)
{
    testapp::Application();
    struct Case {
        const char* name;
        bool dialog; // a QDialog, else a form made a dialog
        std::vector<const char*> captions;
        int byDefault;
    } const cases[] = {
        {"other captions", true, {"実行", "中止"}, 0},
        {"ＯＫ not the default", true, {"ＯＫ", "参照", "キャンセル"}, 1},
        {"a screen made a dialog", false, {"登録", "閉じる"}, 0},
        {"none named", false, {"ＯＫ", "キャンセル"}, -1},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QWidget> form = c.dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
        if (!c.dialog)
            keyboard::SetDialog(*form);
        auto* layout = new QVBoxLayout(form.get());
        const auto buttons = addButtons(*form, *layout, c.captions, c.byDefault);
        // A tool window of the form's own with a default of its own does not count.
        auto* tool = new QDialog(form.get());
        addButtons(*tool, *new QVBoxLayout(tool), {"ＯＫ"}, 0);
        form->show();
        settle();
        EXPECT_EQ(keyboard::DefaultButton(*form), c.byDefault < 0 ? nullptr : buttons[std::size_t(c.byDefault)]) << c.name;
    }
}

// A dialog of its own, and one inside another window (a screen of a client area): with the
// keys in its box, Return presses its default button, also after Tab went over the others.
TEST(Keyboard, ReturnInABoxPressesTheDefaultAfterTabOverTheButtons)
{
    testapp::Application();
    for (const bool inside : {false, true}) {
        QMdiArea host;
        auto* dialog = new QDialog;
        std::unique_ptr<QDialog> own(inside ? nullptr : dialog);
        if (inside)
            host.addSubWindow(dialog);
        auto* layout = new QVBoxLayout(dialog);
        auto* box = new QLineEdit;
        layout->addWidget(box);
        const auto buttons = addButtons(*dialog, *layout, {"参照", "実行", "中止"}, 1);
        int run = 0, other = 0;
        QObject::connect(buttons[1], &QPushButton::clicked, [&run] { ++run; });
        QObject::connect(buttons[0], &QPushButton::clicked, [&other] { ++other; });
        QObject::connect(buttons[2], &QPushButton::clicked, [&other] { ++other; });
        showActive(inside ? static_cast<QWidget&>(host) : *dialog);
        box->setFocus(Qt::TabFocusReason);
        settle();
        press(*box, Qt::Key_Return);
        EXPECT_EQ(run, 1) << (inside ? "inside" : "own") << ": Return did not press 実行 at once";
        for (QPushButton* button : buttons) {
            button->setFocus(Qt::TabFocusReason);
            settle();
        }
        box->setFocus(Qt::TabFocusReason);
        settle();
        press(*box, Qt::Key_Return);
        EXPECT_EQ(run, 2) << (inside ? "inside" : "own") << ": Return did not press 実行 after Tab";
        EXPECT_EQ(other, 0) << (inside ? "inside" : "own");
    }
}

// Return in a box ReturnPresses names presses that button, never the form's default, also with
// the keypad's Enter and a window shortcut on Return; a box it does not name keeps the default;
// a button it names that cannot be pressed (none, hidden, disabled) takes Return and presses nothing.
TEST(Keyboard, ReturnPressesTheNamedButtonAndNeverTheDefault)
{
    testapp::Application();
    enum class Named { Button, None, Hidden, Disabled };
    const struct Case {
        const char* name;
        Named named;
        Qt::Key key;
        int set, ok;
    } cases[] = {
        {"Return", Named::Button, Qt::Key_Return, 1, 0},
        {"keypad Enter", Named::Button, Qt::Key_Enter, 1, 0},
        {"none named", Named::None, Qt::Key_Return, 0, 0},
        {"hidden", Named::Hidden, Qt::Key_Return, 0, 0},
        {"disabled", Named::Disabled, Qt::Key_Return, 0, 0},
    };
    for (const Case& c : cases) {
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        auto* box = new QLineEdit;
        auto* other = new QLineEdit;
        layout->addWidget(box);
        layout->addWidget(other);
        const auto buttons = addButtons(form, *layout, {"ＯＫ", "設定"}, 0);
        QPushButton* set = buttons[1];
        int setPressed = 0, okPressed = 0, shortcut = 0;
        QObject::connect(set, &QPushButton::clicked, [&setPressed] { ++setPressed; });
        QObject::connect(buttons[0], &QPushButton::clicked, [&okPressed] { ++okPressed; });
        auto* onReturn = new QAction(&form);
        onReturn->setShortcut(Qt::Key_Return);
        form.addAction(onReturn);
        QObject::connect(onReturn, &QAction::triggered, [&shortcut] { ++shortcut; });
        if (c.named == Named::None)
            keyboard::ReturnPresses({box}, [] { return static_cast<QAbstractButton*>(nullptr); });
        else
            keyboard::ReturnPresses({box}, *set);
        showActive(form);
        set->setVisible(c.named != Named::Hidden);
        set->setEnabled(c.named != Named::Disabled);
        EXPECT_EQ(keyboard::ReturnButton(*box), c.named == Named::None ? nullptr : set) << c.name;
        EXPECT_EQ(keyboard::ReturnButton(*other), nullptr) << c.name;
        box->setFocus(Qt::TabFocusReason);
        settle();
        press(*box, c.key);
        EXPECT_EQ(setPressed, c.set) << c.name;
        EXPECT_EQ(okPressed, c.ok) << c.name;
        EXPECT_EQ(shortcut, 0) << c.name << ": the window's shortcut took Return";
        EXPECT_TRUE(form.isVisible()) << c.name;
        // A box it does not name: the form's default, as ever (with no shortcut to take it first).
        form.removeAction(onReturn);
        other->setFocus(Qt::TabFocusReason);
        settle();
        press(*other, Qt::Key_Return);
        EXPECT_EQ(okPressed, c.ok + 1) << c.name << ": the default did not take Return in another box";
    }
}

// Tab leaves a grid (which would run round its cells) and a text (which would take it as a
// character) for the next box.
TEST(Keyboard, TabLeavesGridsAndTextsForTheNextControl)
{
    testapp::Application();
    const std::vector<std::function<QWidget*()>> controls = {
        [] { return new QTableWidget(3, 2); },
        [] { return new QPlainTextEdit("memo"); },
    };
    for (const auto& make : controls) {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        QWidget* control = make();
        auto* next = new QLineEdit;
        layout->addWidget(control);
        layout->addWidget(next);
        showActive(form);
        if (auto* grid = qobject_cast<QTableWidget*>(control))
            grid->setCurrentCell(2, 1);
        control->setFocus(Qt::TabFocusReason);
        settle();
        press(*control, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << control->metaObject()->className();
        if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
            EXPECT_EQ(text->toPlainText().toStdString(), "memo");
        }
    }
}

// A button clicked to open another window keeps no keys when that closes: they go back to the
// box typed into last. A window hidden by the program and shown again starts in its first box.
TEST(Keyboard, TheKeysGoBackToTheBoxUsedAndAfreshToAWindowShownAgain)
{
    testapp::Application();
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit("1");
    auto* typed = new QLineEdit("2");
    auto* button = new QPushButton("参照");
    layout->addWidget(first);
    layout->addWidget(typed);
    layout->addWidget(button);
    showActive(form);
    typed->setFocus(Qt::MouseFocusReason);
    press(*typed, Qt::Key_End);
    button->setFocus(Qt::MouseFocusReason);
    settle();
    keyboard::GiveKeysWithin(form);
    EXPECT_EQ(QApplication::focusWidget(), typed) << "the keys stayed with the button";

    typed->setFocus(Qt::MouseFocusReason);
    form.hide();
    settle();
    form.show();
    settle();
    // As when the window manager hands it the keyboard again.
    keyboard::GiveKeysWithin(form);
    EXPECT_EQ(form.focusWidget(), first) << "shown again, the window did not start in its first box";
}

// A refusal gives the keys to the box it names, its text selected, whatever words its caption
// shares with another: d50 refused in a column of grain sizes captioned 粒径加積 （ｄ１０）,
// （ｄ２０）, ... is d50, not d10 above it, and the next value typed replaces the refused one.
TEST(Keyboard, ARefusalGivesTheKeysToTheBoxItNamesTextSelected)
{
    testapp::Application();
    QWidget form;
    auto* grid = new QGridLayout(&form);
    const char* captions[] = {"粒径加積   （ｄ１０）", "（ｄ３０）", "（ｄ５０）"};
    const char* names[] = {"粒径加積(d10)", "粒径加積(d30)", "粒径加積(d50)"};
    std::vector<QLineEdit*> boxes;
    for (int i = 0; i < 3; ++i) {
        boxes.push_back(new QLineEdit(QString::number(i + 1)));
        keyboard::NameBox(*boxes.back(), names[i]);
        grid->addWidget(new QLabel(QString::fromUtf8(captions[i])), i, 0);
        grid->addWidget(boxes.back(), i, 1);
    }
    auto* close = new QPushButton("閉じる");
    grid->addWidget(close, 3, 1);
    showActive(form);
    for (int refused : {2, 0, 1}) {
        QLineEdit* box = boxes[std::size_t(refused)];
        box->setFocus(Qt::MouseFocusReason);
        box->setText("-1");
        close->setFocus(Qt::MouseFocusReason);
        settle();
        {
            QMessageBox refusal(QMessageBox::Warning, "", QString::fromUtf8(names[refused]) + "が負の値です",
                                QMessageBox::Ok, &form);
            refusal.setProperty(msg::kRefusedProperty, QString::fromUtf8(names[refused]));
            refusal.show();
            settle();
            refusal.accept();
        }
        // The form has the keyboard back, as the window manager gives it.
        showActive(form);
        EXPECT_EQ(QApplication::focusWidget(), box) << names[refused];
        EXPECT_EQ(box->selectedText().toStdString(), "-1") << names[refused];
    }
}

} // namespace
