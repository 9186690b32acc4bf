#pragma once
// The shared message boxes and error reports of the desktop programs. They are called
// from error handlers: the pending error defaults to the exception being handled, so a
// call inside a catch block shows its number and description.
#include "platform/msg/msg.h"
#include "platform/msg/trapped.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

// The program's message boxes.
namespace mdlMsgBox {

// Title "警告", exclamation icon plus `flags`; a pending error is appended as
// CR LF "<n> : <description>".
std::int16_t MsgWarning(const std::string& text, std::int32_t flags = 0,
                        const msg::TrappedError& err = msg::trappedError());
// Title "選択", question icon plus `flags` (mostly 260: Yes/No, No the default).
std::int16_t MsgQuestion(const std::string& text, std::int32_t flags = 0);

// A commit stored but not made durable: the warning that says it was stored and what the disk
// reported; nothing for any other outcome.
void NotDurableWarning(const msg::CommitOutcome& outcome);
// The box of a procedure's error trap: "実行中にエラー (No.<n>) が発生しました。<label>",
// CR LF, the description; exclamation icon, the procedure's title ("警告" or "エラー").
// Handlers show it through Trapped; it is open for the few boxes that add to the error.
void RunErrorBox(const std::string& label, const std::string& title,
                 const msg::TrappedError& err = msg::trappedError());
// The error trap of one procedure (a menu command, a button, a reader): an error that leaves
// `action` runs `undo`, if any, and then shows the error-trap box naming `procedure` with
// `title`, and the procedure ends there, so that no error ends the program. What the action
// changed before the error is its own to undo (transactions, stages, `undo`). True when the
// action ran through; an action that answers bool answers for itself (false: refused).
// An action that commits answers with its commit's outcome, and so does the trap: NotCommitted
// after an error and its box, else the action's own, so that the caller finishes a change that
// was stored as stored, and says what the disk reported (NotDurableWarning or its own box). A
// write that committed by itself and was stored but not made durable (msg::StoredNotDurable) is
// no error either: no undo, no error box; its outcome, or for an action that does not commit,
// true after the warning.
template <class Action>
auto Trapped(const std::string& procedure, const std::string& title, Action&& action,
             const std::function<void()>& undo = {})
{
    using Result = std::invoke_result_t<Action&>;
    constexpr bool commits = std::is_same_v<Result, msg::CommitOutcome> || std::is_same_v<Result, msg::StoredCommit>;
    static_assert(std::is_void_v<Result> || std::is_same_v<Result, bool> || commits,
                  "a trapped action answers bool, its commit's outcome or nothing");
    using Answer = std::conditional_t<commits, msg::CommitOutcome, bool>;
    try {
        if constexpr (std::is_void_v<Result>) {
            action();
            return Answer(true);
        } else if constexpr (commits) {
            return msg::CommitOutcome(action());
        } else {
            return Answer(action());
        }
    } catch (const msg::StoredNotDurable& kept) {
        // A write that committed by itself was stored: nothing to undo, and no failure. An
        // action that commits hands the outcome to its caller, who finishes it and warns; of
        // any other the warning is all the trap can finish.
        if constexpr (commits) {
            return msg::CommitOutcome(kept.outcome());
        } else {
            NotDurableWarning(kept.outcome());
            return Answer(true);
        }
    } catch (...) {
        const msg::TrappedError err = msg::trappedError();
        if (undo)
            undo();
        RunErrorBox(procedure, title, err);
        if constexpr (commits)
            return msg::CommitOutcome::notCommitted(err);
        else
            return false;
    }
}
// Confirmation: title "確認", question icon, Yes and No; true only for Yes.
bool Confirm(const std::string& text);
// `question` over edits not stored, with はい (保存), いいえ (破棄) and キャンセル, the default: true
// when the caller goes on and drops what is left, after いいえ, or after はい when `save` answers
// true. はい runs `save`, which stores the edits (its own refusal keeps them).
bool GoesOnAfterAsking(const std::string& question, const std::function<bool()>& save);
// A window closed by a key or its close box over edits not stored asks
// "保存されていない変更があります。" with 保存 (はい), 破棄 (いいえ) and キャンセル, the default,
// so that Return loses nothing. True when the caller's close goes on and drops what is left:
// after 破棄, or after 保存 when `save` answers true. 保存 runs `save`, which stores the edits
// (its own refusal keeps them) and answers whether the window still has to be closed.
bool ClosesAfterAsking(const std::function<bool()>& save);
// A failed input check: "<field> 数値チェックエラー", exclamation icon.
void NumericCheckError(const std::string& field, const std::string& title);

} // namespace mdlMsgBox

// The common error box.
class clszvErr {
public:
    // "エラー番号 : <n>", CR LF, the description; exclamation icon, the program's title.
    void MsgBox_Err(const msg::TrappedError& err = msg::trappedError()) const;
    // The same followed by CR LF and the tag ("clsKadoComm.DispFutouList").
    void MsgBox_ErrMsg(const std::string& tag, const msg::TrappedError& err = msg::trappedError()) const;
};

// Timing notes for the debug log.
class clsDebug {
public:
    using TickSource = std::function<std::uint32_t()>;
    // The system tick count (milliseconds, 32 bits) unless a test gives its own.
    explicit clsDebug(TickSource ticks = {});

    void TickCountPrint(const std::string& label);
    // Milliseconds since this object's previous measurement (the first call: the tick count).
    std::int32_t TickCount();
    void MsgBox_ErrMsg(const std::string& tag, const msg::TrappedError& err = msg::trappedError());
    void Pause() {}
    // Appends the text and CR LF to the attached text box, if any.
    void TextOut(const std::string& text);
    void AttachTextBox(std::function<void(const std::string&)> append) { textBox_ = std::move(append); }

    // The instance for callers that make none of their own.
    static clsDebug& Shared();

private:
    TickSource ticks_;
    std::uint32_t previous_ = 0;
    std::unique_ptr<clszvErr> err_; // made at first use
    std::function<void(const std::string&)> textBox_;
};
