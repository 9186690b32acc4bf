// First, so that it is seen to stand on the standard library alone.
#include "platform/msg/commitoutcome.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/msg/trapped.h"
#include "platform/msg/unattended.h"
#include "platform/testing/scratch.h"

#include <fstream>
#include <type_traits>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

TEST(Messages, RecordsTextsAndResolvesTheProgramTitle)
{
    // The script has to exist before the first box, since msg::box throws when no service is
    // installed.
    msg::ScriptedMessages script;
    // A box with only an OK button needs no scripted answer.
    EXPECT_EQ(msg::box("該当データがありません。"), msg::Ok);
    EXPECT_EQ(msg::box("x", msg::Exclamation, std::string("  ")), msg::Ok);
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].title, "Valmora");
    EXPECT_EQ(script.shown()[1].title, "  "); // a title of blanks is not "no title"
    EXPECT_EQ(script.shown()[1].style, msg::Exclamation);
}

TEST(Messages, AnswersQuestionsAndInputsInScriptOrder)
{
    msg::ScriptedMessages script;
    // Answers and typed texts are used up in the order the program asks, so the "12" must stand
    // between the two answers just as the input box stands between the two questions.
    script.answer(msg::No).type("12").answer(msg::Yes);
    EXPECT_EQ(msg::box("削除しますか？", 260, std::string("確認")), msg::No);
    EXPECT_EQ(msg::inputBox("ケース番号", std::string("入力"), "3"), "12");
    EXPECT_EQ(msg::box("q2", msg::YesNoCancel), msg::Yes);
    // Boxes and inputs share one record, so the input box is entry 1, between the questions.
    EXPECT_TRUE(script.shown()[1].isInput);
    EXPECT_EQ(script.shown()[1].defaultText, "3");
}

TEST(Messages, StyleFlagsDecode)
{
    // 260 is 256 + 4: the low three bits give 4, Yes/No, and 260 >> 8 gives 1, the second button.
    // In the same way 36 is 32 + 4 and leaves the icon 32.
    EXPECT_EQ(msg::buttonsOf(260), msg::YesNo);
    EXPECT_EQ(msg::defaultButtonOf(260), 1);
    EXPECT_EQ(msg::iconOf(36), msg::Question);
    EXPECT_EQ(msg::iconOf(48 + 1), msg::Exclamation);
    EXPECT_EQ(msg::buttonsFor(3), (std::vector<msg::Answer>{msg::Yes, msg::No, msg::Cancel}));
}

// An unscripted question or a wrong answer fails the test and never blocks.
TEST(Messages, UnscriptedQuestionsFailWithTheCancellingAnswer)
{
    // Starts as Ok, an answer neither question below may give, so the later checks also show that
    // the call returned and did not leave the old value.
    msg::Answer got = msg::Ok;
    // The macro passes only when its statement reports exactly one nonfatal failure containing the
    // text. The script lives inside the statement, so that what it reports on going out of scope
    // is caught as well.
    EXPECT_NONFATAL_FAILURE(
        {
            msg::ScriptedMessages s;
            got = msg::box("続けますか？", 36);
        },
        "unscripted question: 続けますか？");
    // 36 is a Yes/No question without a Cancel button, so No is the cancelling answer; the
    // OK/Cancel question below gives Cancel.
    EXPECT_EQ(got, msg::No);
    EXPECT_NONFATAL_FAILURE(
        {
            msg::ScriptedMessages s;
            s.answer(msg::Yes);
            got = msg::box("q", msg::OkCancel);
        },
        "not a button");
    EXPECT_EQ(got, msg::Cancel);
    EXPECT_NONFATAL_FAILURE(
        {
            msg::ScriptedMessages s;
            EXPECT_EQ(msg::inputBox("名前"), "");
        },
        "unscripted input box");
    // Nothing asks for the Yes before the script goes out of scope: an answer left over is a
    // failure too, so a test cannot pass when an expected question was not shown.
    EXPECT_NONFATAL_FAILURE({ msg::ScriptedMessages s; s.answer(msg::Yes); }, "never asked for");
}

TEST(Messages, NoServiceIsAnErrorNotASilentAnswer)
{
    // Stands before any script of this test, and holds only if the tests run earlier in the
    // process have put back the empty service.
    EXPECT_THROW(msg::box("x"), std::logic_error);
    {
        msg::ScriptedMessages outer;
        {
            // Scripts nest: the inner one receives the boxes while it lives, and its end brings
            // back the outer one, whose record then holds "outer" alone.
            msg::ScriptedMessages inner;
            msg::box("inner");
        }
        msg::box("outer");
        EXPECT_EQ(outer.prompts(), std::vector<std::string>{"outer"});
    }
}

TEST(Messages, TrappedErrorReadsTheHandledException)
{
    // Outside a handler there is no current exception, so the number is 0.
    EXPECT_FALSE(msg::trappedError().pending());
    try {
        throw msg::NumberedError(3021, "カレント レコードがありません。");
    } catch (...) {
        // Has to be called inside the handler, as the exception is no longer current once the
        // catch block ends.
        const msg::TrappedError e = msg::trappedError();
        EXPECT_EQ(e.number, 3021);
        EXPECT_EQ(e.description, "カレント レコードがありません。");
    }
    try {
        throw std::runtime_error("disk full");
    } catch (...) {
        // An exception without a number of its own gets the general one, so it still counts as
        // pending.
        EXPECT_EQ(msg::trappedError().number, msg::GeneralErrorNumber);
    }
}

TEST(Messages, AnUnattendedRunGoesOnAtQuestionsAndKeepsEveryOtherBox)
{
    msg::ScriptedMessages outer;
    {
        msg::Unattended boxes;
        // Each question gets the button that goes on: Ok or Yes, even where a Cancel or No is
        // offered.
        EXPECT_EQ(msg::box("取り込みますか？", msg::OkCancel), msg::Ok);
        EXPECT_EQ(msg::box("上書きしますか？", msg::YesNo), msg::Yes);
        EXPECT_EQ(msg::box("続けますか？", msg::YesNoCancel), msg::Yes);
        // Answered questions leave no notice, so the check passes here; the box and the input box
        // that follow are both kept, the input by its prompt.
        EXPECT_NO_THROW(boxes.check("questions only"));
        msg::box("該当データがありません。");
        EXPECT_EQ(msg::inputBox("河川名"), "");
        EXPECT_EQ(boxes.notices(), (std::vector<std::string>{"該当データがありません。", "河川名"}));
        try {
            // Throws with the given label and the notices joined by blanks. The line after it is
            // reached only when nothing was thrown, and would then fail the test.
            boxes.check("the import");
            ADD_FAILURE() << "notices passed the check";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "the import: 該当データがありません。 河川名");
        }
        // The failed check has also emptied the list, so the same notices are not reported twice.
        EXPECT_TRUE(boxes.notices().empty());
    }
    msg::box("after");
    EXPECT_EQ(outer.prompts(), std::vector<std::string>{"after"}) << "the previous service is back";
}

TEST(SaveDialogs, TheDefaultSuffixIsGivenBeforeTheQuestionAboutAnExistingFile)
{
    testsupport::ScratchDir dir("savefile");
    // The temporary stream is closed at the end of the statement, so list.csv exists on disk
    // before a name is asked for.
    std::ofstream(dir / "list.csv") << "kept";
    const std::string typed = (dir / "list").string(), existing = (dir / "list.csv").string();
    const msg::SaveFile csv{"", dir.str(), "*.csv;;*.*", true, "csv"};
    {
        // "list" names the existing list.csv: asked about; いいえ opens the dialog again there.
        msg::ScriptedMessages boxes;
        // "list" becomes list.csv, which exists; No reopens the dialog, and "other" becomes
        // other.csv, which does not exist and raises no question. That makes three entries:
        // dialog, question, dialog.
        boxes.type(typed).answer(msg::No).type((dir / "other").string());
        EXPECT_EQ(msg::saveFileName(csv), (dir / "other.csv").string());
        ASSERT_EQ(boxes.shown().size(), 3u);
        EXPECT_EQ(boxes.shown()[1].prompt, existing + " は既に存在します。\r\n上書きしますか？");
        EXPECT_EQ(boxes.shown()[1].title, "選択") << "titled as every other question";
        EXPECT_EQ(boxes.shown()[1].style, msg::YesNo | msg::Question);
        EXPECT_EQ(boxes.shown()[2].defaultText, existing);
    }
    {
        msg::ScriptedMessages boxes;
        boxes.type(typed).answer(msg::Yes);
        EXPECT_EQ(msg::saveFileName(csv), existing);
    }
    // A name with its own extension, a dotted folder, a cancel, no suffix asked for.
    const std::pair<std::string, std::string> cases[] = {
        {(dir / "list.txt").string(), (dir / "list.txt").string()},
        {(dir / "a.b" / "list").string(), (dir / "a.b" / "list.csv").string()},
        {"", ""},
    };
    // An extension already typed is kept, the dot of the folder "a.b" does not count as one, and a
    // cancel stays empty with no suffix added. None of these names an existing file, so one dialog
    // is all that is shown.
    for (const auto& [name, path] : cases) {
        msg::ScriptedMessages boxes;
        boxes.type(name);
        EXPECT_EQ(msg::saveFileName(csv), path) << name;
        EXPECT_EQ(boxes.shown().size(), 1u) << name;
    }
    msg::ScriptedMessages boxes;
    boxes.type(typed);
    // Without a suffix in the request the typed name comes back unchanged.
    EXPECT_EQ(msg::saveFileName({"", dir.str(), "*.*"}), typed);
}

// Commits made one after another add up as stored ones: the sum is not durable once one of
// them was not, named by the first, and no sum of stored commits can say nothing was stored.
template <class T, class U>
concept AddsUp = requires(const T& first, const U& later) { first.then(later); };
// The concept only asks whether the call would compile, so giving CommitOutcome a then() breaks
// the build here and not some later run.
static_assert(!AddsUp<msg::CommitOutcome, msg::CommitOutcome>, "an action's outcome, which may be nothing stored, adds up to nothing");
// The other direction is implicit, and the loop below uses it to turn each sum into an outcome.
static_assert(!std::is_convertible_v<msg::CommitOutcome, msg::StoredCommit>, "nothing stored is no stored commit");
static_assert(std::is_same_v<decltype(msg::StoredCommit::committed().then(msg::StoredCommit::committed())), msg::StoredCommit>);

TEST(CommitOutcomes, StoredCommitsAddUpAsStored)
{
    const auto durable = msg::StoredCommit::committed();
    const auto first = msg::StoredCommit::notDurable("work.MDB", "ただし、一。");
    const auto second = msg::StoredCommit::notDurable("index.MDB", "ただし、二。");
    const struct {
        const char* how;
        msg::StoredCommit sum;
        const char* file;
    } cases[] = {
        {"both durable", durable.then(durable), ""},
        {"the later not durable", durable.then(first), "work.MDB"},
        {"the first not durable", first.then(durable), "work.MDB"},
        {"neither durable: the first is named", first.then(second), "work.MDB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const msg::CommitOutcome outcome = c.sum;
        EXPECT_TRUE(outcome.stored());
        // An empty file name in the row stands for a durable sum: its first character is then the
        // terminating zero, which picks Committed.
        EXPECT_EQ(outcome.state(), *c.file ? msg::CommitState::NotDurable : msg::CommitState::Committed);
        EXPECT_EQ(outcome.commit().file(), c.file);
    }
    // The two parts are joined with nothing between them, so the disk's text has to begin as a
    // sentence of its own.
    EXPECT_EQ(first.storedText(), "ファイル 'work.MDB' への変更は保存されました。ただし、一。");
    // The exception a write outside any transaction throws says what the outcome says.
    EXPECT_STREQ(msg::StoredNotDurable(3000, first).what(), first.storedText().c_str());
    const msg::CommitOutcome none = msg::CommitOutcome::notCommitted({3000, "書き込めません。"});
    // Only the missing commit makes this state; the error number plays no part in it.
    EXPECT_EQ(none.state(), msg::CommitState::NotCommitted);
    EXPECT_FALSE(none.stored());
}
