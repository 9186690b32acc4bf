#include "platform/jet/testing/commithook.h"

namespace jet {

void setAfterEachCommit(Workspace& ws, std::function<void(const std::string& path)> hook)
{
    ws.afterEachCommit_ = std::move(hook);
}

} // namespace jet
