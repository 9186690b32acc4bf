#pragma once
// A data root for the data program's tests: Master.mdb (optionally the shared river
// system), Result.mdb and Exchange.mdb installed, davidaz.ini naming the root, and the
// program's state opened on it.
#include "pellock/rules/registration/pellockstate.h"
#include "platform/testing/scratch.h"

#include <string>

namespace pellocktest {

struct PellockRoot {
    explicit PellockRoot(bool withRiverSystem = false);
    testsupport::ScratchDir dir{"pellock"};
    std::string root;
    pellock::PellockState state;

    // Opens the three databases into `state` (as start-up does, without its boxes).
    void open();
    // Runs a statement straight on the SQLite handle (triggers that inject failures).
    static void exec(jet::Database& db, const std::string& sql);
    // Every row of the table as "a|b|c" lines in rowid order, for before/after comparisons.
    static std::string dump(jet::Database& db, const std::string& table);
};

} // namespace pellocktest
