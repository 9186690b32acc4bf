#include "platform/jet/testing/heldelsewhere.h"
#include "platform/jet/jet.h"
#include "platform/testing/otherprogram.h"

#include <unistd.h>

namespace jet::testing {

pid_t HoldElsewhere(const char* program, const std::string& path, bool exclusive)
{
    return testsupport::HoldInAnotherProgram(program, [&](const std::function<void()>& held) {
        auto db = jet::Database::open(path);
        db->execute(exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
        held();
        ::pause();
    });
}

} // namespace jet::testing
