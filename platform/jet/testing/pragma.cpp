#include "platform/jet/testing/pragma.h"
#include "platform/jet/jet.h"

namespace jet::testing {

Value Pragma(Database& db, const std::string& pragma)
{
    return TestHooks::pragma(db, pragma);
}

} // namespace jet::testing
