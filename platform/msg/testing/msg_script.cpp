/*
 * Answers message boxes and file dialogs in tests, either from a script or by declining. The
 * scripted backend takes buttons and typed texts from the front of one shared queue, so they must
 * be queued in the order the program asks; cancelled waits are counted apart from it. Both
 * backends install themselves when built and put the previous ones back when destroyed, so nested
 * ones must end in reverse order.
 */
#include "platform/msg/testing/msg_script.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace msg {

std::vector<Answer> buttonsFor(std::int32_t style)
{
    switch (buttonsOf(style)) {
    case OkCancel: return {Ok, Cancel};
    case AbortRetryIgnore: return {Abort, Retry, Ignore};
    case YesNoCancel: return {Yes, No, Cancel};
    case YesNo: return {Yes, No};
    case RetryCancel: return {Retry, Cancel};
    default: return {Ok};
    }
}

ScriptedMessages::ScriptedMessages() : previous_(install(this)), previousDialogs_(installSaveDialogs(this)) {}

ScriptedMessages::~ScriptedMessages()
{
    install(previous_);
    installSaveDialogs(previousDialogs_);
    // Leftovers in the queue and in the wait count are reported separately, as either can remain
    // without the other.
    if (!script_.empty())
        ADD_FAILURE() << script_.size() << " scripted answer(s) never asked for";
    if (waitsToCancel_ > 0)
        ADD_FAILURE() << waitsToCancel_ << " scripted キャンセル(s) of a wait never asked for";
}

ScriptedMessages& ScriptedMessages::answer(Answer button)
{
    script_.emplace_back(button);
    return *this;
}

ScriptedMessages& ScriptedMessages::type(std::string text)
{
    script_.emplace_back(std::move(text));
    return *this;
}

ScriptedMessages& ScriptedMessages::cancelWait()
{
    ++waitsToCancel_;
    return *this;
}

std::unique_ptr<Waiting> ScriptedMessages::wait(const Box& box)
{
    class Scripted : public Waiting {
    public:
        explicit Scripted(bool cancel) : cancel_(cancel) {}
        bool cancelled() override { return cancel_; }

    private:
        bool cancel_;
    };
    Shown shown{false, box.prompt, box.title, box.style, {}, false, {}};
    // Set by name because the initializer above stops at the filter, before this field.
    shown.isWait = true;
    shown_.push_back(shown);
    const bool cancel = waitsToCancel_ > 0;
    // Uses up one cancel only if there was one, so the count never drops below zero.
    waitsToCancel_ -= cancel ? 1 : 0;
    return std::make_unique<Scripted>(cancel);
}

std::vector<std::string> ScriptedMessages::prompts() const
{
    std::vector<std::string> texts;
    for (const Shown& s : shown_)
        texts.push_back(s.prompt);
    return texts;
}

const ScriptedMessages::Shown& ScriptedMessages::last() const
{
    // Static because a reference is returned, which must stay valid after the call.
    static const Shown none;
    if (shown_.empty()) {
        ADD_FAILURE() << "no message was shown";
        return none;
    }
    return shown_.back();
}

Answer ScriptedMessages::box(const Box& box)
{
    shown_.push_back(Shown{false, box.prompt, box.title, box.style, {}, false, {}, false, false, box.refused});
    const std::vector<Answer> buttons = buttonsFor(box.style);
    // Returns before looking at the script, so a queued answer stays for the next real question.
    if (buttons.size() == 1)
        return Ok;
    // Yes/No falls back to No, while Abort/Retry/Ignore has neither Cancel nor No and falls back
    // to its first button, Abort.
    const Answer cancelling = buttons.back() == Cancel ? Cancel : buttons.back() == No ? No : buttons.front();
    // An entry of the wrong kind stays in the queue: a typed text at the front fails this box but
    // still serves the next input.
    if (script_.empty() || !std::holds_alternative<Answer>(script_.front())) {
        ADD_FAILURE() << "unscripted question: " << box.prompt;
        return cancelling;
    }
    const Answer given = std::get<Answer>(script_.front());
    script_.pop_front();
    // The answer has already left the queue, so a mismatch does not carry over to the next
    // question.
    if (std::find(buttons.begin(), buttons.end(), given) == buttons.end()) {
        ADD_FAILURE() << "scripted answer " << given << " is not a button of: " << box.prompt;
        return cancelling;
    }
    return given;
}

std::string ScriptedMessages::input(const Input& input)
{
    shown_.push_back(Shown{true, input.prompt, input.title, OkCancel, input.defaultText, false, {}});
    return typed("unscripted input box: " + input.prompt);
}

std::string ScriptedMessages::saveFile(const SaveFile& request)
{
    shown_.push_back(Shown{false, request.title, request.title, OkCancel, request.suggested, true, request.filter});
    return typed("unscripted save dialog: " + request.title);
}

std::string ScriptedMessages::openFile(const OpenFile& request)
{
    Shown shown{false, request.title, request.title, OkCancel, request.suggested, false, request.filter};
    shown.isOpenFile = true;
    shown_.push_back(shown);
    return typed("unscripted open dialog: " + request.title);
}

std::string ScriptedMessages::typed(const std::string& unscripted)
{
    // A button at the front fails here and stays queued; the empty text returned reads as a
    // cancelled dialog.
    if (script_.empty() || !std::holds_alternative<std::string>(script_.front())) {
        ADD_FAILURE() << unscripted;
        return {};
    }
    std::string text = std::get<std::string>(script_.front());
    script_.pop_front();
    return text;
}

Declining::Declining(std::string name)
    : name_(std::move(name)), previous_(install(this)), previousDialogs_(installSaveDialogs(this))
{
}

Declining::~Declining()
{
    install(previous_);
    installSaveDialogs(previousDialogs_);
}

Answer Declining::box(const Box& box)
{
    const std::vector<Answer> buttons = buttonsFor(box.style);
    // Cancel is tried before No, so Yes/No/Cancel gives Cancel and Yes/No gives No.
    for (const Answer keep : {Cancel, No})
        if (std::find(buttons.begin(), buttons.end(), keep) != buttons.end())
            return keep;
    return buttons.front();
}

} // namespace msg
