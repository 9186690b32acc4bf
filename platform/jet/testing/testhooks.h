#pragma once
// What the test hooks of this folder reach inside the layer: its friend, defined here alone.
#include "platform/jet/jet.h"

#include <functional>
#include <string>

namespace jet::testing {

class TestHooks {
public:
    // Runs "PRAGMA <pragma>" as the layer's own statement; its first value, Null when none.
    static Value pragma(Database& db, const std::string& pragma);
    // Begins a transaction as another program's SQL begins it, outside any guard.
    static void beginAsOtherProgram(Database& db, bool exclusive);
    static void setAfterEachCommit(Workspace& ws, std::function<void(const std::string& path)> hook);
};

} // namespace jet::testing
