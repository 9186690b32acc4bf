#pragma once
// The database layer's hook for tests; linked only by tests.
#include <cerrno>
#include <string>

namespace jet::testing {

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

// While it lives, the first flush of a database's journal (`database` the file's name, without
// its folder) fails with `error`: before the commit point, so SQLite rolls the commit back and
// nothing of it is stored.
class FailingJournalFlush {
public:
    explicit FailingJournalFlush(std::string database, int error = EIO);
    ~FailingJournalFlush();
    FailingJournalFlush(const FailingJournalFlush&) = delete;
    FailingJournalFlush& operator=(const FailingJournalFlush&) = delete;
    int failed() const { return failed_; }

private:
    std::string database_;
    int error_;
    int failed_ = 0;
};

// While it lives, the `nth` file call (from 1) this process asks the file layer for fails with
// `error`: every write, flush, removal and rename of the programs' own files, and each write,
// flush and removal of a database file or journal while a commit is under way. A test walks
// every call of an action, before and after its commit point: n = 1, 2, ... while calls() >= n.
class FailingFileCall {
public:
    explicit FailingFileCall(int nth, int error = EIO);
    ~FailingFileCall();
    FailingFileCall(const FailingFileCall&) = delete;
    FailingFileCall& operator=(const FailingFileCall&) = delete;
    // The calls asked for so far.
    int calls() const { return calls_; }
    // What the failed call was ("" while none failed), for a test's message.
    const std::string& failedCall() const { return failed_; }

private:
    int nth_;
    int error_;
    int calls_ = 0;
    std::string failed_;
};

} // namespace jet::testing
