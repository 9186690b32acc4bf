#include "shared/widgets/trappingapp.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/msg/trapped.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct App {
    int argc = 1;
    char name[17] = "test_trappingapp";
    char* argv[2] = {name, nullptr};
    TrappingApplication app{argc, argv};
};

} // namespace

// An error that leaves a handler shows the error-trap box naming where it happened (the
// window's class and the control's name) and the delivery ends there, as false. The trap is
// called as the event loop calls it, without an exception crossing Qt's own frames.
TEST(TrappingApplication, AnErrorLeavingAHandlerShowsTheBoxNamingWhere)
{
    App app;
    msg::ScriptedMessages boxes;
    QTimer timer;
    QDialog dialog;
    auto* button = new QPushButton("ＯＫ", &dialog);
    button->setObjectName("cmdModify");
    const struct {
        const QObject* receiver;
        std::function<bool()> deliver;
        std::string prompt;
    } cases[] = {
        {&timer, [] () -> bool { throw msg::NumberedError(3186, "ファイル 'Master.MDB' は別のプログラムがロックしています。"); },
         "実行中にエラー (No.3186) が発生しました。QTimer\r\nファイル 'Master.MDB' は別のプログラムがロックしています。"},
        {&timer, [] () -> bool { throw std::runtime_error("no number"); }, "実行中にエラー (No.5) が発生しました。QTimer\r\nno number"},
        {button, [] () -> bool { throw msg::NumberedError(3000, "書き込めません。"); },
         "実行中にエラー (No.3000) が発生しました。QDialog.cmdModify\r\n書き込めません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        EXPECT_FALSE(TrappingApplication::Trap(c.receiver, c.deliver));
        EXPECT_EQ(boxes.last().prompt, c.prompt);
        EXPECT_EQ(boxes.last().title, "エラー");
    }
    EXPECT_EQ(boxes.shown().size(), 3u);
    EXPECT_TRUE(TrappingApplication::Trap(button, [] { return true; }));
    EXPECT_EQ(boxes.shown().size(), 3u);
}

// The box itself failing, with anything, leaves nothing to cross into Qt either.
TEST(TrappingApplication, ABoxThatFailsIsNoErrorOfItsOwn)
{
    App app;
    struct Failing : msg::ScriptedMessages {
        msg::Answer box(const msg::Box&) override { throw 42; }
    } boxes;
    QTimer timer;
    EXPECT_FALSE(TrappingApplication::Trap(&timer, [] () -> bool { throw std::runtime_error("first"); }));
}

// Events go through the application's delivery as before.
TEST(TrappingApplication, EventsAreDelivered)
{
    App app;
    QTimer later;
    later.setSingleShot(true);
    bool after = false;
    QObject::connect(&later, &QTimer::timeout, [&] { after = true; });
    later.start(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return after; }, 5000));
}
