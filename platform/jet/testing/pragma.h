#pragma once
// A PRAGMA as the layer's own statement, which the layer refuses from its callers: the tests'
// reads of page counts and their settings of what another program's connection does.
#include "platform/jet/jet.h"

#include <string>

namespace jet::testing {

// Runs "PRAGMA <pragma>" on the database; its first value, Null when it gives none.
Value Pragma(Database& db, const std::string& pragma);

} // namespace jet::testing
