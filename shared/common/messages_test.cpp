#include "shared/common/messages.h"
#include "platform/msg/testing/msg_script.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

TEST(MdlMsgBox, WarningAppendsThePendingError)
{
    msg::ScriptedMessages script;
    mdlMsgBox::MsgWarning("mdlDb.DB_Compact");
    try {
        throw msg::NumberedError(3021, "カレント レコードがありません。");
    } catch (...) {
        mdlMsgBox::MsgWarning("clsResult.SerializeOut2");
    }
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].prompt, "mdlDb.DB_Compact");
    EXPECT_EQ(script.shown()[1].prompt, "clsResult.SerializeOut2\r\n3021 : カレント レコードがありません。");
    for (const auto& s : script.shown()) {
        EXPECT_EQ(s.title, "警告");
        EXPECT_EQ(s.style, 48);
    }
}

TEST(MdlMsgBox, QuestionsReturnTheButtonPressed)
{
    msg::ScriptedMessages script;
    script.answer(msg::No).answer(msg::Yes).answer(msg::No);
    EXPECT_EQ(mdlMsgBox::MsgQuestion("上書きしますか？", 260), 7);
    EXPECT_EQ(script.last().title, "選択");
    EXPECT_EQ(script.last().style, 32 + 260);
    EXPECT_EQ(msg::defaultButtonOf(script.last().style), 1); // No is the default
    EXPECT_TRUE(mdlMsgBox::Confirm("削除しますか？"));
    EXPECT_EQ(script.last().title, "確認");
    EXPECT_EQ(script.last().style, 36);
    EXPECT_FALSE(mdlMsgBox::Confirm("削除しますか？"));
}

TEST(MdlMsgBox, ConventionBoxesOfErrorTrapsAndInputChecks)
{
    msg::ScriptedMessages script;
    try {
        throw msg::NumberedError(3024, "ファイルが見つかりません。");
    } catch (...) {
        mdlMsgBox::RunErrorBox("Main", "警告");
    }
    EXPECT_EQ(script.last().prompt, "実行中にエラー (No.3024) が発生しました。Main\r\nファイルが見つかりません。");
    EXPECT_EQ(script.last().title, "警告");
    EXPECT_EQ(script.last().style, 48);
    mdlMsgBox::NumericCheckError("ケース番号", "エラー");
    EXPECT_EQ(script.last().prompt, "ケース番号 数値チェックエラー");
    EXPECT_EQ(script.last().title, "エラー");
}

TEST(ClszvErr, CommonErrorBoxShowsNumberDescriptionAndTag)
{
    msg::ScriptedMessages script;
    const msg::TrappedError err{3021, "カレント レコードがありません。"};
    clszvErr().MsgBox_ErrMsg("ErrorHandler_Honryu", err);
    EXPECT_EQ(script.last().prompt, "エラー番号 : 3021\r\nカレント レコードがありません。\r\nErrorHandler_Honryu");
    EXPECT_EQ(script.last().title, "Valmora");
    EXPECT_EQ(script.last().style, 48);
    clszvErr().MsgBox_Err(err);
    EXPECT_EQ(script.last().prompt, "エラー番号 : 3021\r\nカレント レコードがありません。");
    clsDebug().MsgBox_ErrMsg("fdlgOpenBkup.Command1_Click", err);
    EXPECT_EQ(script.last().prompt,
              "エラー番号 : 3021\r\nカレント レコードがありません。\r\nfdlgOpenBkup.Command1_Click");
}

TEST(ClsDebug, TickCountAndTextBox)
{
    std::uint32_t now = 5000;
    clsDebug fixed([&now] { return now; });
    EXPECT_EQ(fixed.TickCount(), 5000); // the first call: the tick count itself
    now += 150;
    fixed.TickCountPrint("step");
    now = 20; // the 32-bit count wrapped
    fixed.Pause();
    EXPECT_EQ(fixed.TickCount(), static_cast<std::int32_t>(20u - 5150u));

    // The measurement is taken again when the machine held the test up for a second or more
    // (a loaded machine may), as a clock read around it tells.
    clsDebug real;
    std::int32_t elapsed = 0;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto started = std::chrono::steady_clock::now();
        real.TickCount();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        elapsed = real.TickCount();
        if (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(1000))
            break;
    }
    EXPECT_GE(elapsed, 150);
    EXPECT_LT(elapsed, 1000);

    std::string box;
    clsDebug::Shared().TextOut("lost"); // no text box: nothing
    clsDebug::Shared().AttachTextBox([&box](const std::string& t) { box += t; });
    clsDebug::Shared().TextOut("a");
    clsDebug::Shared().TextOut("b");
    EXPECT_EQ(box, "a\r\nb\r\n");
    clsDebug::Shared().AttachTextBox({});
}
