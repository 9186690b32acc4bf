#pragma once
// The error an error handler reports: the old programs showed its number and description
// in their boxes, and callers still compare numbers (3021 no current record, 53 file not
// found), so layers throw NumberedError and handlers read it back with trappedError().
#include "platform/msg/commitoutcome.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace msg {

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

// A write that committed by itself, outside any transaction, and that the database kept
// although the disk then failed to make it durable: no transaction is left to return the
// outcome, so the database layer throws it, and the trap takes it for the outcome it carries
// (stored, finished as stored with the warning), never for a failure.
class StoredNotDurable : public NumberedError {
public:
    StoredNotDurable(std::int32_t number, StoredCommit outcome)
        : NumberedError(number, outcome.storedText()), outcome_(std::move(outcome))
    {
    }
    const StoredCommit& outcome() const { return outcome_; }

private:
    StoredCommit outcome_;
};

} // namespace msg
