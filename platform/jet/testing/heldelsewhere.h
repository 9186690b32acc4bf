#pragma once
// A database held by another program, as a colleague's import holds it: for the tests of the
// waits and refusals it causes.
#include <string>

#include <sys/types.h>

namespace jet::testing {

// Starts a program called `program` that holds `path` in a transaction until it is ended:
// exclusively (everyone waits) or for writing (readers go on). Its pid, or -1 when it did not
// start.
pid_t HoldElsewhere(const char* program, const std::string& path, bool exclusive);

} // namespace jet::testing
