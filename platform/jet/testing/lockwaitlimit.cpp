#include "platform/jet/testing/lockwaitlimit.h"

#include "platform/jet/jet_internal.h"

namespace jet {

void setLockWaitLimit(std::chrono::milliseconds limit)
{
    detail::lockWaitLimitMs = limit.count();
}

} // namespace jet
