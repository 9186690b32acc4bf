#pragma once
// The error an error handler reports: the old programs showed its number and description
// in their boxes, and callers still compare numbers (3021 no current record, 53 file not
// found), so layers throw NumberedError and handlers read it back with trappedError().
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace msg {

struct TrappedError {
    std::int32_t number = 0; // 0: no error pending
    std::string description;
    bool pending() const { return number != 0; }
};

class NumberedError : public std::runtime_error {
public:
    NumberedError(std::int32_t number, const std::string& description)
        : std::runtime_error(description), number_(number) {}
    std::int32_t number() const { return number_; }

private:
    std::int32_t number_;
};

// An exception without a number of its own reports as this one
// (the old runtime's "invalid procedure call or argument").
constexpr std::int32_t GeneralErrorNumber = 5;

// Inside a catch block: the exception being handled; outside one, nothing pending.
TrappedError trappedError();

// What a commit left in the databases, as the database layer found it in the databases
// themselves: the one value the layer returns, and the trap, the store's actions and every
// caller take, so that a change that was stored always finishes its action.
//   NotCommitted: nothing of it was stored (rolled back); `error` says why, the file named.
//   Committed:    stored and on the disk.
//   NotDurable:   stored, but the disk refused a flush after the commit point, so a power cut
//                 before the disk recovers may still take it back: finished as stored, with
//                 the warning.
class CommitOutcome {
public:
    enum class State { NotCommitted, Committed, NotDurable };
    static CommitOutcome committed() { return CommitOutcome(State::Committed, {}, {}, {}); }
    // `diskText`: what the disk reported, for a box that first says what was stored.
    static CommitOutcome notDurable(const std::string& file, const std::string& diskText)
    {
        return CommitOutcome(State::NotDurable, file, diskText, {});
    }
    // `error`: why; none pending when the action itself refused, having said why.
    static CommitOutcome notCommitted(const TrappedError& error = {}) { return CommitOutcome(State::NotCommitted, {}, {}, error); }

    State state() const { return state_; }
    bool stored() const { return state_ != State::NotCommitted; }
    // The database whose commit was stored but not made durable.
    const std::string& file() const { return file_; }
    // NotDurable: "ただし、…" what the disk reported; empty otherwise.
    const std::string& diskText() const { return diskText_; }
    // NotCommitted: why.
    const TrappedError& error() const { return error_; }
    // NotDurable: the warning that says the change was stored, and what the disk reported.
    std::string storedText() const { return "ファイル '" + file_ + "' への変更は保存されました。" + diskText_; }
    // The outcome of an action that made this commit and then `later`: not durable when either was.
    CommitOutcome then(const CommitOutcome& later) const
    {
        return state_ == State::NotDurable || later.state_ == State::Committed ? *this : later;
    }

private:
    CommitOutcome(State state, std::string file, std::string diskText, TrappedError error)
        : state_(state), file_(std::move(file)), diskText_(std::move(diskText)), error_(std::move(error))
    {
    }
    State state_;
    std::string file_;
    std::string diskText_;
    TrappedError error_;
};

// A write that committed by itself, outside any transaction, and that the database kept
// although the disk then failed to make it durable: no transaction is left to return the
// outcome, so the database layer throws it, and the trap takes it for the outcome it carries
// (stored, finished as stored with the warning), never for a failure.
class StoredNotDurable : public NumberedError {
public:
    StoredNotDurable(std::int32_t number, const std::string& description, CommitOutcome outcome)
        : NumberedError(number, description), outcome_(std::move(outcome))
    {
    }
    const CommitOutcome& outcome() const { return outcome_; }

private:
    CommitOutcome outcome_;
};

} // namespace msg
