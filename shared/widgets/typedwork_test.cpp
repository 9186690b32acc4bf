// Values typed and not stored, in a form made as the programs make theirs: which button Return
// presses, what each road out asks and what the answers keep, store or drop.
#include "shared/widgets/typedwork.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/testapp.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>

namespace {

// A record editor: a value box, a list of records, and its buttons in the order given; 修正
// takes the value unless it is "x" (refused), and shows the stored record again.
struct Editor {
    explicit Editor(const std::vector<const char*>& captions)
    {
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(value);
        rows->addItems({"1", "2"});
        layout->addWidget(rows);
        for (const char* caption : captions) {
            auto* button = new QPushButton(QString::fromUtf8(caption));
            layout->addWidget(button);
            buttons[caption] = button;
            QObject::connect(button, &QPushButton::clicked, [this, caption] { pressed += caption; });
        }
        if (QPushButton* modify = buttons["修正"])
            QObject::connect(modify, &QPushButton::clicked, [this] {
                if (value->text() == "x")
                    msg::box("数値を入力してください。", msg::Exclamation);
                else
                    stored = value->text().toStdString();
            });
        if (QPushButton* close = buttons["閉じる"])
            QObject::connect(close, &QPushButton::clicked, &form, &QDialog::reject);
        value->setText("10");
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    void type(const char* text)
    {
        value->setFocus();
        value->selectAll();
        QTest::keyClicks(value, text);
    }
    QDialog form;
    QLineEdit* value = new QLineEdit(&form);
    QListWidget* rows = new QListWidget(&form);
    std::map<std::string, QPushButton*> buttons;
    std::string pressed, stored;
};

} // namespace

// Qt makes the first button the default (上流, a batch's 一括変更): Return in the box presses
// the button that takes the value, or nothing.
TEST(TypedWork, ReturnPressesTheButtonThatTakesTheValue)
{
    testapp::Application();
    const struct {
        std::vector<const char*> buttons;
        const char* pressed;
    } cases[] = {
        {{"上流", "下流", "新規", "修正", "閉じる"}, "修正"},
        {{"一括変更", "閉じる"}, ""},
        {{"閉じる", "ＯＫ"}, "ＯＫ"},
    };
    for (const auto& c : cases) {
        msg::ScriptedMessages messages;
        Editor editor(c.buttons);
        editor.type("1234");
        QTest::keyClick(editor.value, Qt::Key_Return);
        EXPECT_EQ(editor.pressed, c.pressed) << c.buttons.front();
        EXPECT_EQ(editor.value->text().toStdString(), "1234");
    }
}

// Every road out over a typed value asks 保存 / 破棄 / キャンセル, キャンセル the default:
// キャンセル keeps the form and the value, 破棄 takes the road, 保存 presses 修正 first and
// its refusal keeps all. Nothing typed, nothing asked; the form's キャンセル is its own choice.
TEST(TypedWork, EveryRoadOutAsksOverATypedValue)
{
    testapp::Application();
    using Road = std::function<void(Editor&)>;
    const std::map<std::string, Road> roads = {
        {"close box", [](Editor& e) {
             // As the window manager closes it: through its window, not its code.
             QCloseEvent close;
             QApplication::sendEvent(e.form.windowHandle(), &close);
         }},
        {"Esc", [](Editor& e) { QTest::keyClick(e.value, Qt::Key_Escape); }},
        {"ctrl+F4", [](Editor& e) { QTest::keyClick(e.value, Qt::Key_F4, Qt::ControlModifier); }},
        {"閉じる", [](Editor& e) { QTest::mouseClick(e.buttons["閉じる"], Qt::LeftButton); }},
        {"下流", [](Editor& e) { QTest::mouseClick(e.buttons["下流"], Qt::LeftButton); }},
        {"row click",
         [](Editor& e) { QTest::mouseClick(e.rows->viewport(), Qt::LeftButton, {}, e.rows->visualItemRect(e.rows->item(1)).center()); }},
        {"row key", [](Editor& e) {
             e.rows->setCurrentRow(0);
             e.rows->setFocus();
             QTest::keyClick(e.rows, Qt::Key_Down);
         }},
        {"row letter", [](Editor& e) {
             e.rows->setCurrentRow(0);
             e.rows->setFocus();
             QTest::keyClick(e.rows, Qt::Key_2);
         }},
    };
    const struct {
        const char* what;
        const char* typed; // null: nothing typed
        std::optional<msg::Answer> answer;
        bool leaves;
        const char* stored;
    } cases[] = {
        {"nothing typed", nullptr, std::nullopt, true, ""},
        {"キャンセル", "7", msg::Cancel, false, ""},
        {"破棄", "7", msg::No, true, ""},
        {"保存", "7", msg::Yes, true, "7"},
        {"保存 refused", "x", msg::Yes, false, ""},
    };
    for (const auto& [name, road] : roads)
        for (const auto& c : cases) {
            SCOPED_TRACE(name + ", " + c.what);
            msg::ScriptedMessages messages;
            Editor editor({"上流", "下流", "修正", "閉じる", "キャンセル"});
            if (c.typed)
                editor.type(c.typed);
            if (c.answer)
                messages.answer(*c.answer);
            road(editor);
            const bool question = c.answer.has_value();
            ASSERT_EQ(messages.shown().size(), question ? 1u + (c.stored[0] == 0 && c.answer == msg::Yes) : 0u);
            if (question) {
                EXPECT_EQ(messages.shown().front().style & 0xf07, msg::YesNoCancel | msg::DefaultButton3);
            }
            EXPECT_EQ(editor.stored, c.stored);
            const bool row = name == "row click" || name == "row key" || name == "row letter";
            const bool left = name == "下流" || row ? editor.pressed.find("下流") != std::string::npos || (row && editor.rows->currentRow() == 1)
                                                  : !editor.form.isVisible();
            EXPECT_EQ(left, c.leaves);
            if (!c.leaves) {
                EXPECT_EQ(editor.value->text().toStdString(), c.typed);
            }
        }
    // The form's own code closing it (done) is no road of the engineer's.
    {
        msg::ScriptedMessages quiet;
        Editor closing({"修正"});
        closing.type("7");
        closing.form.reject();
        EXPECT_TRUE(quiet.shown().empty());
        EXPECT_FALSE(closing.form.isVisible());
    }
    // The form's own キャンセル drops what was typed without a word.
    msg::ScriptedMessages messages;
    Editor editor({"修正", "キャンセル"});
    QObject::connect(editor.buttons["キャンセル"], &QPushButton::clicked, &editor.form, &QDialog::reject);
    editor.type("7");
    QTest::mouseClick(editor.buttons["キャンセル"], Qt::LeftButton);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_FALSE(editor.form.isVisible());
}

// A read, an open, a new case or the quit asks of every shown form holding typed values, in
// turn; キャンセル at any calls the action off, and a form that stored asks no more.
TEST(TypedWork, AnActionOverEveryFormAsksEachHoldingTypedValues)
{
    testapp::Application();
    msg::ScriptedMessages messages;
    Editor typed({"修正", "閉じる"}), untouched({"修正", "閉じる"}), stored({"修正", "閉じる"});
    typed.type("7");
    stored.type("8");
    QTest::mouseClick(stored.buttons["修正"], Qt::LeftButton);
    ASSERT_EQ(stored.stored, "8");
    messages.answer(msg::Cancel);
    EXPECT_FALSE(typedwork::MayLeaveAll());
    EXPECT_EQ(messages.shown().size(), 1u);
    messages.answer(msg::No);
    EXPECT_TRUE(typedwork::MayLeaveAll());
    EXPECT_EQ(messages.shown().size(), 2u);
    EXPECT_TRUE(typedwork::MayLeaveAll());
    EXPECT_EQ(messages.shown().size(), 2u);
}
