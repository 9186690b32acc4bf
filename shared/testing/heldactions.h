#pragma once
// The sweep of a program's actions with each of its databases held by another program: the
// person at the screen answers every question yes, presses ＯＫ in every dialog, names no file
// and cancels every wait (or leaves it to the limit); after each action the test checks that
// the program goes on, that one box names the file and the program holding it, and that no
// database changed when the action was refused.
#include "platform/msg/msg.h"
#include "platform/msg/savefile.h"

#include <QPointer>
#include <QTimer>

#include <sys/types.h>

#include <set>
#include <string>
#include <vector>

class QDialog;

namespace testapp {

// How the other program holds the file: writing (its write lock: readers go on), or
// committing (its exclusive lock: everyone waits); and whether the wait ends with キャンセル or
// with the limit.
struct HeldLock {
    const char* name;
    bool exclusive;
    bool cancelled;
};
extern const HeldLock kHeldLocks[3];

// Another program, named "holder", holding `path` as `lock` says until it is ended.
pid_t HoldDatabase(const std::string& path, const HeldLock& lock);
// "holder (PID n)", as the boxes name it.
std::string HolderNamed(pid_t pid);

// The person at the screen; installs itself (messages and file dialogs) for its lifetime.
class GoingOn : public msg::Service, public msg::SaveDialogs {
public:
    explicit GoingOn(bool cancelWaits);
    ~GoingOn() override;
    GoingOn(const GoingOn&) = delete;
    GoingOn& operator=(const GoingOn&) = delete;

    struct Shown {
        std::string prompt;
        bool isWait = false;
    };
    std::vector<Shown> shown;

    msg::Answer box(const msg::Box& box) override;
    std::string input(const msg::Input& input) override;
    std::unique_ptr<msg::Waiting> wait(const msg::Box& box) override;
    std::string saveFile(const msg::SaveFile&) override { return {}; }
    std::string openFile(const msg::OpenFile&) override { return {}; }

private:
    bool cancelWaits_;
    msg::Service* previous_;
    msg::SaveDialogs* previousDialogs_;
};

// Presses ＯＫ (the default button) once in each modal dialog that shows, and closes one that
// stays open after it.
class PressingOk : private QObject {
public:
    PressingOk();

private:
    void poll();
    QTimer timer_;
    std::set<QDialog*> pressed_;
};

// The bytes of each database: what "the data as before" compares (a refused action commits
// nothing, and a rollback puts back every page as it was).
std::vector<std::string> DatabaseFiles(const std::vector<std::string>& paths);

// The checks after one action run while `holder` (as HolderNamed) held `held`, when the action
// needed the file: no database changed (`before` and `after` of `paths`), one wait at most and
// one box naming the holder and the file. `what` names the action and the lock in failures.
void ExpectRefusedCleanly(const GoingOn& person, const std::string& holder, const std::string& held,
                          const std::vector<std::string>& paths, const std::vector<std::string>& before,
                          const std::vector<std::string>& after, const std::string& what);

} // namespace testapp
