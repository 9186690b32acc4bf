#pragma once
// Test backend of the message service: records every box, input box and save dialog shown and
// answers from a script (first in, first out). A plain OK box needs no answer. A question with no
// answer left, or an answer that is not one of the box's buttons, fails the running test
// and is answered with the cancelling button; nothing ever waits for a person.
#include "platform/msg/msg.h"
#include "platform/msg/savefile.h"

#include <deque>
#include <string>
#include <variant>
#include <vector>

namespace msg {

class ScriptedMessages : public Service, public SaveDialogs {
public:
    struct Shown {
        bool isInput = false;
        std::string prompt;
        std::string title;
        std::int32_t style = OkOnly;
        std::string defaultText; // an input box's text; a file dialog's suggested path
        bool isSaveFile = false;
        std::string filter; // a file dialog's name filter
        bool isOpenFile = false;
        bool isWait = false; // a box shown while the program waited for another
        std::string refused; // a refusal's box (Box::refused)
    };

    // Installs itself (messages and save dialogs) for its lifetime and puts the previous ones
    // back afterwards.
    ScriptedMessages();
    ~ScriptedMessages() override; // answers never asked for fail the test
    ScriptedMessages(const ScriptedMessages&) = delete;
    ScriptedMessages& operator=(const ScriptedMessages&) = delete;

    ScriptedMessages& answer(Answer button);
    // Typed into the next input box, or the path named in the next file dialog ("" cancels).
    ScriptedMessages& type(std::string text);
    // キャンセル pressed on the next wait box as it shows; a wait box without one waits on.
    ScriptedMessages& cancelWait();

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> prompts() const;
    const Shown& last() const; // fails the test when nothing was shown

    Answer box(const Box& box) override;
    std::string input(const Input& input) override;
    std::string saveFile(const SaveFile& request) override;
    std::string openFile(const OpenFile& request) override;
    std::unique_ptr<Waiting> wait(const Box& box) override;

private:
    // The next scripted text; a failure of the test with `unscripted` when there is none.
    std::string typed(const std::string& unscripted);
    Service* previous_;
    SaveDialogs* previousDialogs_;
    std::deque<std::variant<Answer, std::string>> script_;
    std::vector<Shown> shown_;
    int waitsToCancel_ = 0;
};

// The buttons a style shows, in order.
std::vector<Answer> buttonsFor(std::int32_t style);

// An engineer trying out what a button or a menu item opens, for walks that press buttons no
// script foresees: each question answered with its cancelling button (キャンセル, else いいえ),
// each input box given `name`, each file dialog cancelled. Installs itself for its lifetime.
class Declining : public Service, public SaveDialogs {
public:
    explicit Declining(std::string name = "walk");
    ~Declining() override;
    Declining(const Declining&) = delete;
    Declining& operator=(const Declining&) = delete;

    Answer box(const Box& box) override;
    std::string input(const Input&) override { return name_; }
    std::string saveFile(const SaveFile&) override { return ""; }
    std::string openFile(const OpenFile&) override { return ""; }

private:
    const std::string name_;
    Service* previous_;
    SaveDialogs* previousDialogs_;
};

} // namespace msg
