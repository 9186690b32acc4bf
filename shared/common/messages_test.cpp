#include "shared/common/messages.h"
#include "platform/msg/testing/msg_script.h"

#include <chrono>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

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

namespace {
// Records what the program held at the moment each box showed.
struct WatchedBoxes : msg::ScriptedMessages {
    std::function<void()> atBox;
    msg::Answer box(const msg::Box& box) override
    {
        if (atBox)
            atBox();
        return ScriptedMessages::box(box);
    }
};
} // namespace

// The one error trap: the box names the procedure under the title it is given, with the
// error's number (5 for an error without one) and description; the undo has run before the
// box shows; nothing is pending afterwards; the answer is the action's own or false.
TEST(MdlMsgBox, TrappedShowsTheProcedureUnderItsTitleAfterTheUndo)
{
    WatchedBoxes boxes;
    int stored = 1;
    std::vector<int> atBox;
    boxes.atBox = [&] { atBox.push_back(stored); };
    const struct {
        const char* procedure;
        const char* title;
        std::function<void()> fails;
        const char* prompt;
    } cases[] = {
        {"cmdOk_Click", "警告", [] { throw msg::NumberedError(3186, "ファイル 'Master.MDB' はロックされています。"); },
         "実行中にエラー (No.3186) が発生しました。cmdOk_Click\r\nファイル 'Master.MDB' はロックされています。"},
        {"Fm6 Cmd1", "エラー", [] { throw std::runtime_error("no number"); },
         "実行中にエラー (No.5) が発生しました。Fm6 Cmd1\r\nno number"},
        {"Fm7 Cmd1", "Valmora", [] { throw msg::NumberedError(3021, "カレント レコードがありません。"); },
         "実行中にエラー (No.3021) が発生しました。Fm7 Cmd1\r\nカレント レコードがありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        const bool ran = mdlMsgBox::Trapped(c.procedure, c.title, [&] {
            stored = 2;
            c.fails();
        }, [&] { stored = 1; });
        EXPECT_FALSE(ran);
        EXPECT_EQ(boxes.last().prompt, c.prompt);
        EXPECT_EQ(boxes.last().title, c.title);
        EXPECT_EQ(boxes.last().style, 48);
        EXPECT_EQ(atBox.back(), 1);
        EXPECT_FALSE(msg::trappedError().pending());
    }
    EXPECT_EQ(boxes.shown().size(), 3u);

    // An action that runs through shows nothing and runs no undo; one that answers bool
    // answers for itself (a refusal has shown its own box).
    bool undone = false;
    EXPECT_TRUE(mdlMsgBox::Trapped("Fm29 Cmd1", "警告", [&] { stored = 3; }, [&] { undone = true; }));
    EXPECT_TRUE(mdlMsgBox::Trapped("Fm29 Cmd1", "警告", [] { return true; }));
    EXPECT_FALSE(mdlMsgBox::Trapped("Fm29 Cmd1", "警告", [] { return false; }, [&] { undone = true; }));
    EXPECT_FALSE(undone);
    EXPECT_EQ(stored, 3);
    EXPECT_EQ(boxes.shown().size(), 3u);
}

// An action that commits answers with its commit's outcome, and the trap with it: a change
// stored but not made durable comes back as stored, with no undo and no error box (its caller
// finishes it and shows the warning); an error comes back as not committed, with its error,
// after the undo and the box.
TEST(MdlMsgBox, TrappedAnswersWithTheCommitsOutcome)
{
    WatchedBoxes boxes;
    bool undone = false;
    const auto notDurable = msg::StoredCommit::notDurable("work.MDB", "ただし、…");
    const msg::CommitOutcome kept = mdlMsgBox::Trapped("Fm29 Cmd1", "警告", [&] { return notDurable; }, [&] { undone = true; });
    EXPECT_EQ(kept.state(), msg::CommitOutcome::State::NotDurable);
    EXPECT_TRUE(kept.stored());
    EXPECT_FALSE(undone);
    EXPECT_TRUE(boxes.shown().empty());
    mdlMsgBox::NotDurableWarning(kept);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().prompt, "ファイル 'work.MDB' への変更は保存されました。ただし、…");
    EXPECT_EQ(boxes.last().title, "警告");

    const msg::CommitOutcome failed = mdlMsgBox::Trapped("Fm29 Cmd1", "警告", [&]() -> msg::CommitOutcome {
        throw msg::NumberedError(3000, "ファイル 'work.MDB' に書き込めません。ディスクの空き領域が不足しています。");
    }, [&] { undone = true; });
    EXPECT_EQ(failed.state(), msg::CommitOutcome::State::NotCommitted);
    EXPECT_FALSE(failed.stored());
    EXPECT_EQ(failed.error().number, 3000);
    EXPECT_TRUE(undone);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.3000) が発生しました。Fm29 Cmd1\r\n", 0), 0u);
    mdlMsgBox::NotDurableWarning(failed);
    mdlMsgBox::NotDurableWarning(msg::StoredCommit::committed());
    EXPECT_EQ(boxes.shown().size(), 2u) << "a warning for nothing but a change not made durable";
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
