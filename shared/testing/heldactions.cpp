/*
 * Plays the person at the screen while another process keeps a database locked, then judges how
 * the action took it. HoldDatabase starts the holder; GoingOn answers the message boxes and
 * records each prompt in `shown`, while PressingOk handles modal dialogs from a timer.
 * ExpectRefusedCleanly reads that record together with the bytes DatabaseFiles took before and
 * after the action.
 */
#include "shared/testing/heldactions.h"

#include "platform/jet/testing/heldelsewhere.h"
#include "platform/testing/scratch.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

namespace testapp {

const HeldLock kHeldLocks[3] = {
    {"writing, キャンセル", false, true},
    {"committing, キャンセル", true, true},
    {"committing, the limit", true, false},
};

pid_t HoldDatabase(const std::string& path, const HeldLock& lock)
{
    const pid_t pid = jet::testing::HoldElsewhere("holder", path, lock.exclusive);
    EXPECT_GT(pid, 0) << path;
    return pid;
}

// ExpectRefusedCleanly searches the prompts for this text, so the name must match the one
// HoldDatabase passes; pid 41 gives "holder (PID 41)".
std::string HolderNamed(pid_t pid) { return "holder (PID " + std::to_string(pid) + ")"; }

GoingOn::GoingOn(bool cancelWaits)
    : cancelWaits_(cancelWaits), previous_(msg::install(this)), previousDialogs_(msg::installSaveDialogs(this))
{
}

GoingOn::~GoingOn()
{
    // Puts back what the constructor replaced, so nested objects must end in reverse order of
    // creation.
    msg::install(previous_);
    msg::installSaveDialogs(previousDialogs_);
}

msg::Answer GoingOn::box(const msg::Box& box)
{
    shown.push_back({box.prompt, false});
    switch (msg::buttonsOf(box.style)) {
    case msg::YesNo:
    case msg::YesNoCancel:
        return msg::Yes;
    // From here on the answer gives the action up instead of choosing Retry.
    case msg::AbortRetryIgnore:
        return msg::Abort;
    case msg::RetryCancel:
        return msg::Cancel;
    default:
        return msg::Ok;
    }
}

std::string GoingOn::input(const msg::Input& input)
{
    shown.push_back({input.prompt, false});
    return input.defaultText;
}

std::unique_ptr<msg::Waiting> GoingOn::wait(const msg::Box& box)
{
    class Waiting : public msg::Waiting {
    public:
        explicit Waiting(bool cancel) : cancel_(cancel) {}
        bool cancelled() override { return cancel_; }

    private:
        bool cancel_;
    };
    shown.push_back({box.prompt, true});
    return std::make_unique<Waiting>(cancelWaits_);
}

PressingOk::PressingOk()
{
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    timer_.start();
}

void PressingOk::poll()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    // A dialog still active at a later tick did not close on its button; rejecting it lets its
    // modal loop end.
    if (pressed_.count(dialog)) {
        dialog->reject();
        return;
    }
    pressed_.insert(dialog);
    const auto buttons = dialog->findChildren<QPushButton*>();
    const auto ok = std::find_if(buttons.begin(), buttons.end(), [](QPushButton* b) {
        const QString text = b->text();
        return b->isVisible() && b->isEnabled() && (b->isDefault() || text == "ＯＫ" || text == "OK");
    });
    if (ok != buttons.end())
        (*ok)->click();
    else
        dialog->reject();
}

std::vector<std::string> DatabaseFiles(const std::vector<std::string>& paths)
{
    std::vector<std::string> bytes;
    for (const std::string& path : paths)
        bytes.push_back(testsupport::ReadFile(path));
    return bytes;
}

void ExpectRefusedCleanly(const GoingOn& person, const std::string& holder, const std::string& held,
                          const std::vector<std::string>& paths, const std::vector<std::string>& before,
                          const std::vector<std::string>& after, const std::string& what)
{
    std::vector<std::string> naming;
    int waits = 0;
    std::string all;
    for (const GoingOn::Shown& s : person.shown) {
        all += (s.isWait ? "[wait] " : "") + s.prompt + "\n";
        waits += s.isWait ? 1 : 0;
        if (!s.isWait && s.prompt.find(holder) != std::string::npos)
            naming.push_back(s.prompt);
    }
    if (naming.empty() && waits == 0)
        return; // the action did not need the file
    // Compared by index, so both snapshots must follow the order of `paths`. EXPECT_TRUE keeps the
    // raw database bytes out of the failure text.
    for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_TRUE(before[i] == after[i]) << what << ": a refused action changed " << paths[i] << "\n" << all;
    EXPECT_LE(waits, 1) << what << "\n" << all;
    // One wait with no box naming the holder gets past the early return and fails here; the
    // assertion also guards naming[0] below.
    ASSERT_EQ(naming.size(), 1u) << what << "\n" << all;
    EXPECT_NE(naming[0].find(std::filesystem::path(held).filename().string()), std::string::npos) << what << "\n" << all;
}

} // namespace testapp
