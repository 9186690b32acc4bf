#pragma once
// The numbered errors the programs raise and compare, with the texts the old runtime and
// database engine showed for them: one table, so a number and its text never drift apart.
#include "platform/msg/trapped.h"

#include <cstdint>
#include <string>

namespace msg {

// The runtime's numbers; the database layer's (3021 and the others) are jet::ErrorCode.
enum ErrorNumber : std::int32_t {
    ErrInvalidCall = 5,
    ErrOverflow = 6,
    ErrSubscriptRange = 9,
    ErrTypeMismatch = 13,
    ErrFileNotFound = 53,
    ErrDeviceIO = 57,
    ErrFileExists = 58,
    ErrInputPastEnd = 62,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
    ErrObjectNotSet = 91,
    ErrInvalidUseOfNull = 94,
    ErrKeyInUse = 457,
    ErrPrinter = 482,
    ErrBadRowNumber = 30009,
};

// The text of a number of the table, the database layer's included; "" for any other.
const char* errorText(std::int32_t number);

// The error with the table's text followed by `detail` as given (callers put their own
// separator, so texts stay as the boxes have always shown them).
NumberedError error(std::int32_t number, const std::string& detail = {});

} // namespace msg
