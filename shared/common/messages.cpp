/*
 * Builds the texts of the desktop programs' warnings, questions and error reports and hands them
 * to msg, which shows them and returns the button pressed. The questions about unsaved edits turn
 * that button into a go-on-or-stay answer, running the caller's save in between. clsDebug adds
 * elapsed-time measurement and an optional text output.
 */
#include "shared/common/messages.h"

#include <chrono>

namespace {
const char* const CrLf = "\r\n";

std::uint32_t systemTicks()
{
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string errorNumberText(const msg::TrappedError& err)
{
    return "エラー番号 : " + std::to_string(err.number) + CrLf + err.description;
}
} // namespace

namespace mdlMsgBox {

std::int16_t MsgWarning(const std::string& text, std::int32_t flags, const msg::TrappedError& err)
{
    std::string shown = text;
    if (err.pending())
        shown += CrLf + std::to_string(err.number) + " : " + err.description;
    return msg::box(shown, msg::Exclamation + flags, std::string("警告"));
}

std::int16_t MsgQuestion(const std::string& text, std::int32_t flags)
{
    return msg::box(text, msg::Question + flags, std::string("選択"));
}

bool GoesOnAfterAsking(const std::string& question, const std::function<bool()>& save)
{
    // Cancel, and whatever else is neither Yes nor No, keeps the caller where it is.
    switch (MsgQuestion(question, msg::YesNoCancel | msg::DefaultButton3)) {
    case msg::Yes:
        return save();
    case msg::No:
        return true;
    default:
        return false;
    }
}

bool ClosesAfterAsking(const std::function<bool()>& save)
{
    return GoesOnAfterAsking("保存されていない変更があります。\r\nはい: 保存して閉じます。\r\nいいえ: 変更を破棄して閉じます。\r\n"
                             "キャンセル: 何もしません。",
                             save);
}

void NotDurableWarning(const msg::CommitOutcome& outcome)
{
    // The empty error is passed on purpose: Trapped calls this inside a catch block, where the
    // default argument would append the exception being handled.
    if (outcome.state() == msg::CommitOutcome::State::NotDurable)
        MsgWarning(outcome.commit().storedText(), 0, {});
}

void RunErrorBox(const std::string& label, const std::string& title, const msg::TrappedError& err)
{
    msg::box("実行中にエラー (No." + std::to_string(err.number) + ") が発生しました。" + label + CrLf + err.description,
             msg::Exclamation, title);
}

bool Confirm(const std::string& text)
{
    return msg::box(text, msg::Question + msg::YesNo, std::string("確認")) == msg::Yes;
}

void NumericCheckError(const std::string& field, const std::string& title)
{
    msg::refuse(field + " 数値チェックエラー", field, msg::Exclamation, title);
}

} // namespace mdlMsgBox

void clszvErr::MsgBox_Err(const msg::TrappedError& err) const { msg::box(errorNumberText(err), msg::Exclamation); }

void clszvErr::MsgBox_ErrMsg(const std::string& tag, const msg::TrappedError& err) const
{
    msg::box(errorNumberText(err) + CrLf + tag, msg::Exclamation);
}

clsDebug::clsDebug(TickSource ticks) : ticks_(ticks ? std::move(ticks) : TickSource(systemTicks)) {}

// The label is not used, but the call still restarts the measurement: the next TickCount counts
// from here.
void clsDebug::TickCountPrint(const std::string&) { TickCount(); }

std::int32_t clsDebug::TickCount()
{
    const std::uint32_t now = ticks_();
    // Unsigned subtraction survives one wrap of the counter: from 4294967290 to 4 gives 10. A gap
    // above 2147483647 ms comes out negative.
    const auto elapsed = static_cast<std::int32_t>(now - previous_);
    previous_ = now;
    return elapsed;
}

void clsDebug::MsgBox_ErrMsg(const std::string& tag, const msg::TrappedError& err)
{
    if (!err_)
        err_ = std::make_unique<clszvErr>();
    err_->MsgBox_ErrMsg(tag, err);
}

void clsDebug::TextOut(const std::string& text)
{
    if (textBox_)
        textBox_(text + CrLf);
}

clsDebug& clsDebug::Shared()
{
    // Made at the first call and kept for the program's life; its users share one previous tick
    // and one text box, so a measurement by one restarts the other's.
    static clsDebug shared;
    return shared;
}
