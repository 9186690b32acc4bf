/*
 * Fault guards for the file layer's change observer: each constructor installs a callback whose
 * non-zero result is the error the observed call fails with, while 0 lets it go on. The callbacks
 * hold `this`, so a guard has to stay in place while it is installed. Destructors install an empty
 * observer and put no earlier one back, so use one guard at a time.
 */
#include "platform/jet/testing/commitfault.h"

#include "platform/files/files.h"

#include <filesystem>

namespace jet::testing {

FailingCommitFlush::FailingCommitFlush(std::string database, int error) : database_(std::move(database)), error_(error)
{
    files::observeChanges({[this](const files::ChangeEvent& e) {
                               const std::string name = std::filesystem::path(e.path).filename().string();
                               // Each removal sets the flag afresh: for "a.mdb", removing
                               // "a.mdb-journal" arms it, and removing "b.mdb-journal" next
                               // disarms it.
                               if (e.what == files::Change::Removed)
                                   removed_ = name == database_ + "-journal" || name == database_ + "-journal.held" ||
                                              name.rfind(database_ + "-mj", 0) == 0;
                               else if (e.what == files::Change::Flushed && removed_) {
                                   // Disarmed so that one removal fails one flush; a later commit
                                   // can fail again.
                                   removed_ = false;
                                   ++failed_;
                                   return error_;
                               }
                               return 0;
                           },
                           {}});
}

FailingCommitFlush::~FailingCommitFlush()
{
    files::observeChanges({});
}

FailingJournalFlush::FailingJournalFlush(std::string database, int error) : database_(std::move(database)), error_(error)
{
    files::observeChanges({[this](const files::ChangeEvent& e) {
                               if (e.what != files::Change::Flushed || failed_ > 0 ||
                                   std::filesystem::path(e.path).filename().string() != database_ + "-journal")
                                   return 0;
                               ++failed_;
                               return error_;
                           },
                           {}});
}

FailingJournalFlush::~FailingJournalFlush()
{
    files::observeChanges({});
}

FailingFileCall::FailingFileCall(int nth, int error) : nth_(nth), error_(error)
{
    files::observeChanges({[this](const files::ChangeEvent& e) {
                               // Counting goes on after the failure, so calls() covers the whole
                               // action.
                               if (++calls_ != nth_)
                                   return 0;
                               // Indexed by the value of files::Change, so the order must follow
                               // that enum.
                               static const char* const kinds[] = {"made", "written", "flushed", "renamed", "removed"};
                               failed_ = std::string(kinds[int(e.what)]) + " " + e.path;
                               return error_;
                           },
                           {}});
}

FailingFileCall::~FailingFileCall()
{
    files::observeChanges({});
}

} // namespace jet::testing
