#pragma once
// The database layer's hook for tests; linked only by tests.
#include <cerrno>
#include <string>

namespace jet {

// While it lives, the flush of the folder that follows the removal of a database's journal
// (of the first file's held journal, for a commit over several files; of the super-journal, for
// one over files attached to one connection) fails with `error`: the
// commit has been made, and the disk reports an error making it durable. `database` is the
// file's name, without its folder.
class FailingCommitFlush {
public:
    explicit FailingCommitFlush(std::string database, int error = EIO);
    ~FailingCommitFlush();
    FailingCommitFlush(const FailingCommitFlush&) = delete;
    FailingCommitFlush& operator=(const FailingCommitFlush&) = delete;
    // The flushes failed so far.
    int failed() const { return failed_; }

private:
    std::string database_;
    int error_;
    bool removed_ = false;
    int failed_ = 0;
};

} // namespace jet
