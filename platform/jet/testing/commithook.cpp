/*
 * Stores a test's callback in the workspace's private member by way of TestHooks; a second call
 * replaces the first callback.
 */
#include "platform/jet/testing/commithook.h"
#include "platform/jet/jet.h"

namespace jet {

void testing::TestHooks::setAfterEachCommit(Workspace& ws, std::function<void(const std::string& path)> hook)
{
    ws.afterEachCommit_ = std::move(hook);
}

void setAfterEachCommit(Workspace& ws, std::function<void(const std::string& path)> hook)
{
    testing::TestHooks::setAfterEachCommit(ws, std::move(hook));
}

} // namespace jet
