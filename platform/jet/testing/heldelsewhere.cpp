#include "platform/jet/testing/heldelsewhere.h"
#include "platform/jet/jet.h"
#include "platform/testing/otherprogram.h"

#include <unistd.h>

namespace jet::testing {

// Another program's transaction is no guard's: it is begun as that program's own SQL begins it.
void TestHooks::beginAsOtherProgram(Database& db, bool exclusive)
{
    db.executeForGuard(exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
}

pid_t HoldElsewhere(const char* program, const std::string& path, bool exclusive)
{
    return testsupport::HoldInAnotherProgram(program, [&](const std::function<void()>& held) {
        auto db = jet::Database::open(path);
        TestHooks::beginAsOtherProgram(*db, exclusive);
        held();
        ::pause();
    });
}

} // namespace jet::testing
