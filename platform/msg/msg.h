#pragma once
// Every message box, question and input box of the desktop programs goes through one
// service, so that tests can record what is shown and answer from a script.
// Styles and answers keep the old runtime's numbers, which callers compare against
// (260 = Yes/No with No the default, 6 = Yes, 7 = No).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace msg {

// Style flags: one button set + one icon + one default button.
enum Style : std::int32_t {
    OkOnly = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64,
    DefaultButton1 = 0,
    DefaultButton2 = 256,
    DefaultButton3 = 512,
};

enum Answer : std::int16_t {
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7,
};

inline std::int32_t buttonsOf(std::int32_t style) { return style & 7; }
inline std::int32_t iconOf(std::int32_t style) { return style & 0x70; }
// 0-based index of the default button.
inline int defaultButtonOf(std::int32_t style) { return (style >> 8) & 3; }

struct Box {
    std::string prompt;
    std::string title; // already resolved: never empty-for-default here
    std::int32_t style = OkOnly;
    // A refusal of a typed value: the box that holds it, as its form names it; once the refusal
    // closes, the keys go to that box, its text selected. "" for any other box.
    std::string refused = {};
};
// The property of a shown box that carries Box::refused to whatever gives the keys back.
inline constexpr const char* kRefusedProperty = "msgRefusedBox";

struct Input {
    std::string prompt;
    std::string title;
    std::string defaultText;
};

// A box shown while the program waits for another one: the prompt, a キャンセル button and the
// wait cursor, for as long as the object lives.
class Waiting {
public:
    virtual ~Waiting() = default;
    // Lets the box be seen and its button pressed for a moment; true once キャンセル was pressed.
    virtual bool cancelled() = 0;
};

class Service {
public:
    virtual ~Service() = default;
    virtual Answer box(const Box& box) = 0;
    // The typed text, or "" when cancelled (callers cannot tell the two apart, as before).
    virtual std::string input(const Input& input) = 0;
    // A run with nobody at the screen shows nothing and waits on, never cancelled.
    virtual std::unique_ptr<Waiting> wait(const Box& box);
};

// The service in use; throws std::logic_error when a program or test installed none.
Service& service();
// Installs a service (not owned) and returns the previous one.
Service* install(Service* service);

// The title shown when a caller gives none (the main window's caption title).
void setProgramTitle(const std::string& title);
const std::string& programTitle();

// A box; without a title it shows the program's title. A title of blanks is kept as given.
Answer box(const std::string& prompt, std::int32_t style = OkOnly,
           const std::optional<std::string>& title = std::nullopt);
// A refusal of the value typed in the box the form names `refused` (Box::refused).
Answer refuse(const std::string& prompt, const std::string& refused, std::int32_t style = OkOnly,
              const std::optional<std::string>& title = std::nullopt);
std::string inputBox(const std::string& prompt, const std::optional<std::string>& title = std::nullopt,
                     const std::string& defaultText = {});
// How many boxes with a warning or error icon were shown so far: a refusal among them tells
// a caller that an action it watched did not go through.
std::uint64_t warningsShown();
// A wait box (see Waiting) with the program's title.
std::unique_ptr<Waiting> wait(const std::string& prompt);

} // namespace msg
