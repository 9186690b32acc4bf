// Every screen the main window registers, shown over the fixture river's reach: a value typed
// into each box is kept on every road out of the screen (its close box, Esc, ctrl+F4, alt+F4,
// a navigation or close button) until the engineer answers, and Return presses the button that
// takes it, never a move, a close or a batch.
#include "valmora/app/testing/mainreach.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/typedwork.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <set>

namespace {

QList<QLineEdit*> valueBoxes(QWidget& form)
{
    QList<QLineEdit*> boxes;
    for (QLineEdit* box : form.findChildren<QLineEdit*>())
        if (!box->isReadOnly() && box->isVisible() && box->isEnabled() && keyboard::FormOf(*box) == &form)
            boxes.append(box);
    return boxes;
}

// The questions the box shows; a road that asked none leaves its scripted answer unused,
// which is taken here.
std::size_t questionsAsked(msg::ScriptedMessages& messages)
{
    std::size_t questions = 0;
    for (const auto& shown : messages.shown())
        questions += msg::buttonsOf(shown.style) != msg::OkOnly;
    if (questions == 0)
        msg::box("", msg::YesNoCancel);
    return questions;
}

void typeInto(QLineEdit& box)
{
    box.setFocus();
    box.selectAll();
    QTest::keyClicks(&box, "7");
}

} // namespace

TEST(TypedWorkWalk, EveryScreenKeepsATypedValueOnEveryRoadOut)
{
    testapp::Application();
    testapp::StartedWithReach program("typedwalk");
    program.start();
    fmdiMain& window = program.window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    std::map<std::string, std::set<std::string>> covered;
    std::vector<std::int32_t> notShown;
    for (const std::int32_t code : window.ScreenCodes()) {
        const auto show = [&] {
            msg::ScriptedMessages opening;
            window.showScreen(code);
            QWidget* form = window.Screen(code);
            return form && form->isVisible() ? form : nullptr;
        };
        QPointer<QWidget> form = show();
        if (!form) {
            notShown.push_back(code);
            continue;
        }
        const std::string name = form->objectName().toStdString() + " " + form->windowTitle().toStdString();
        const QList<QLineEdit*> boxes = valueBoxes(*form);
        covered[name].insert(std::to_string(boxes.size()) + " boxes:");
        using Road = std::function<void(QLineEdit&)>;
        std::vector<std::pair<std::string, Road>> roads = {
            {"×", [&](QLineEdit&) { qobject_cast<QMdiSubWindow*>(form->parentWidget())->close(); }},
            {"Esc", [](QLineEdit& box) { QTest::keyClick(&box, Qt::Key_Escape); }},
            {"ctrl+F4", [](QLineEdit& box) { QTest::keyClick(&box, Qt::Key_F4, Qt::ControlModifier); }},
            {"alt+F4", [](QLineEdit& box) { QTest::keyClick(&box, Qt::Key_F4, Qt::AltModifier); }},
        };
        for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
            if (typedwork::Leaves(*button) && button->isVisible() && button->isEnabled() && keyboard::FormOf(*button) == form)
                roads.emplace_back(button->text().toStdString(), [button = QPointer<QAbstractButton>(button)](QLineEdit&) {
                    QTest::mouseClick(button, Qt::LeftButton);
                });
        for (int i = 0; i < boxes.size() && form; ++i) {
            const QPointer<QLineEdit> box = boxes[i];
            const std::string where = name + " box " + std::to_string(i + 1);
            for (const auto& [road, take] : roads) {
                if (!form || !box)
                    break;
                if (!form->isVisible() && !(form = show()))
                    break;
                const QString before = box->text();
                typeInto(*box);
                msg::ScriptedMessages asked;
                asked.answer(msg::Cancel);
                take(*box);
                // A key that is no road out of this screen (Esc in an editor) leaves all as it was.
                const std::size_t questions = questionsAsked(asked);
                EXPECT_LE(questions, 1u) << where << ", " << road;
                EXPECT_TRUE(form && form->isVisible()) << where << ", " << road << ": closed over the typed 7 "
                                                       << (questions ? "after キャンセル" : "without a question");
                if (box) {
                    EXPECT_EQ(box->text().toStdString(), "7") << where << ", " << road << (questions ? "" : ", without a question");
                    box->setText(before);
                }
                covered[name].insert(road + (questions ? "" : "(stays)"));
            }
            if (!form || !box || (!form->isVisible() && !(form = show())))
                break;
            // Return presses the button that takes the value (or the default the screen named).
            typeInto(*box);
            std::string pressed;
            QAbstractButton* pressedButton = nullptr;
            std::vector<QMetaObject::Connection> watching;
            for (QAbstractButton* button : form->findChildren<QAbstractButton*>())
                watching.push_back(QObject::connect(button, &QAbstractButton::pressed, [&pressed, &pressedButton, button] {
                    pressed = button->text().toStdString();
                    pressedButton = button;
                }));
            {
                msg::ScriptedMessages told;
                told.answer(msg::No);
                QTest::keyClick(box, Qt::Key_Return);
                questionsAsked(told);
            }
            for (const auto& c : watching)
                QObject::disconnect(c);
            if (!pressed.empty()) {
                EXPECT_FALSE(typedwork::Leaves(*pressedButton)) << where << ": Return presses " << pressed;
            }
            covered[name].insert("Return");
            if (box)
                box->setModified(false);
        }
        if (form && form->isVisible()) {
            for (QLineEdit* box : valueBoxes(*form))
                box->setModified(false);
            msg::ScriptedMessages closing;
            window.hideScreen(code);
        }
    }
    for (const auto& [form, roads] : covered) {
        std::cout << "[walked] " << form << ":";
        for (const std::string& road : roads)
            std::cout << " " << road;
        std::cout << "\n";
    }
    std::cout << "[not shown without a pick]";
    for (const std::int32_t code : notShown)
        std::cout << " " << code;
    std::cout << "\n";
}
