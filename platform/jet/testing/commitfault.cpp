#include "platform/jet/testing/commitfault.h"

#include "platform/files/files.h"

#include <filesystem>

namespace jet {

FailingCommitFlush::FailingCommitFlush(std::string database, int error) : database_(std::move(database)), error_(error)
{
    files::observeChanges({[this](const files::ChangeEvent& e) {
                               const std::string name = std::filesystem::path(e.path).filename().string();
                               if (e.what == files::Change::Removed)
                                   removed_ = name == database_ + "-journal" || name == database_ + "-journal.held" ||
                                              name.rfind(database_ + "-mj", 0) == 0;
                               else if (e.what == files::Change::Flushed && removed_) {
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

} // namespace jet
