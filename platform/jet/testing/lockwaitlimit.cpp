/*
 * Swaps the layer's lock wait limit, keeping the old value to restore, so nested guards must end
 * innermost first.
 */
#include "platform/jet/testing/lockwaitlimit.h"

#include "platform/jet/internal/jet_internal.h"

namespace jet::testing {

LockWaitLimit::LockWaitLimit(std::chrono::milliseconds limit) : previousMs_(detail::exchangeLockWaitLimit(limit.count()))
{
}

LockWaitLimit::~LockWaitLimit()
{
    detail::exchangeLockWaitLimit(previousMs_);
}

} // namespace jet::testing
