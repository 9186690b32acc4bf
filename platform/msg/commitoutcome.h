#pragma once
// What a commit left in the databases, as the database layer found it in the databases
// themselves: the one value the layer returns, and the trap, the store's actions and every
// caller take, so that a change that was stored always finishes its action. Plain values of
// the standard library, so that any layer can name them.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace msg {

// Why a procedure's error trap was sprung: the number and description its box shows.
struct TrappedError {
    std::int32_t number = 0; // 0: no error pending
    std::string description;
    bool pending() const { return number != 0; }
};

//   NotCommitted: nothing of it was stored (rolled back); `error` says why, the file named.
//   Committed:    stored and on the disk.
//   NotDurable:   stored, but the disk refused a flush after the commit point, so a power cut
//                 before the disk recovers may still take it back: finished as stored, with
//                 the warning.
enum class CommitState { NotCommitted, Committed, NotDurable };

// A commit that stored its change: what the database layer's commits return (one that stores
// nothing throws). Commits made one after another add up only as stored ones, so that no sum
// of them can say that nothing was stored.
class StoredCommit {
public:
    using State = CommitState;
    static StoredCommit committed() { return StoredCommit({}, {}); }
    // `diskText`: what the disk reported, for a box that first says what was stored.
    static StoredCommit notDurable(std::string file, std::string diskText)
    {
        return StoredCommit(std::move(file), std::move(diskText));
    }

    State state() const { return durable() ? State::Committed : State::NotDurable; }
    bool durable() const { return file_.empty(); }
    // The database whose commit was stored but not made durable.
    const std::string& file() const { return file_; }
    // NotDurable: "ただし、…" what the disk reported; empty otherwise.
    const std::string& diskText() const { return diskText_; }
    // NotDurable: the warning that says the change was stored, and what the disk reported.
    std::string storedText() const { return "ファイル '" + file_ + "' への変更は保存されました。" + diskText_; }
    // This commit and then `later`: not durable when either was, named by the first that was not.
    StoredCommit then(const StoredCommit& later) const { return durable() ? later : *this; }

private:
    StoredCommit(std::string file, std::string diskText) : file_(std::move(file)), diskText_(std::move(diskText)) {}
    std::string file_; // empty: on the disk
    std::string diskText_;
};

// What an action that commits answers: its stored commit, or nothing stored after an error
// whose box has been shown.
class CommitOutcome {
public:
    using State = CommitState;
    CommitOutcome(StoredCommit stored) : stored_(std::move(stored)) {}
    // `error`: why; none pending when the action itself refused, having said why.
    static CommitOutcome notCommitted(TrappedError error = {}) { return CommitOutcome(std::move(error)); }

    State state() const { return stored_ ? stored_->state() : State::NotCommitted; }
    bool stored() const { return stored_.has_value(); }
    // Stored: the commit; throws std::bad_optional_access when nothing was.
    const StoredCommit& commit() const { return stored_.value(); }
    // NotCommitted: why.
    const TrappedError& error() const { return error_; }

private:
    explicit CommitOutcome(TrappedError error) : error_(std::move(error)) {}
    std::optional<StoredCommit> stored_;
    TrappedError error_;
};

} // namespace msg
