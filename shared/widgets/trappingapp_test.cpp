#include "shared/widgets/trappingapp.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/msg/trapped.h"

#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

// An error that leaves an event handler (a timer, a button clicked with the mouse) shows the
// error-trap box naming where it happened, and the program goes on with its next event.
TEST(TrappingApplication, AnErrorLeavingAnEventShowsTheBoxAndTheLoopGoesOn)
{
    int argc = 1;
    char name[] = "test_trappingapp";
    char* argv[] = {name, nullptr};
    TrappingApplication app(argc, argv);
    msg::ScriptedMessages boxes;

    QTimer locked, plain, later;
    for (QTimer* timer : {&locked, &plain, &later})
        timer->setSingleShot(true);
    QObject::connect(&locked, &QTimer::timeout,
                     [] { throw msg::NumberedError(3186, "ファイル 'Master.MDB' は別のプログラムがロックしています。"); });
    QObject::connect(&plain, &QTimer::timeout, [] { throw std::runtime_error("no number"); });
    bool after = false;
    QObject::connect(&later, &QTimer::timeout, [&] { after = true; });
    locked.start(0);
    plain.start(5);
    later.start(20);
    QTest::qWait(200);
    EXPECT_TRUE(after);

    QDialog dialog;
    auto* button = new QPushButton("ＯＫ", &dialog);
    button->setObjectName("cmdModify");
    QObject::connect(button, &QPushButton::clicked, [] { throw msg::NumberedError(3000, "書き込めません。"); });
    dialog.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());

    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].prompt, "実行中にエラー (No.3186) が発生しました。QTimer\r\nファイル 'Master.MDB' は別のプログラムがロックしています。");
    EXPECT_EQ(boxes.shown()[1].prompt, "実行中にエラー (No.5) が発生しました。QTimer\r\nno number");
    EXPECT_EQ(boxes.shown()[2].prompt, "実行中にエラー (No.3000) が発生しました。QDialog.cmdModify\r\n書き込めません。");
    for (const auto& box : boxes.shown())
        EXPECT_EQ(box.title, "エラー");
}
