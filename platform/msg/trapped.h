#pragma once
// The error an error handler reports: the old programs showed its number and description
// in their boxes, and callers still compare numbers (3021 no current record, 53 file not
// found), so layers throw NumberedError and handlers read it back with trappedError().
#include <cstdint>
#include <stdexcept>
#include <string>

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

} // namespace msg
