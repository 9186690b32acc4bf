#pragma once
// The data program's state for the whole run, owned by main() and passed by reference:
// the data root, the three databases, the last import folder and the kinds chosen in the
// menus. The nine data kinds share one table.
#include "platform/jet/jet.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace pellock {

inline const std::string kProgramTitle = "Tervane";

struct DataKind {
    const char* caption;      // menu caption
    const char* exportTitle;  // title of the export dialog
    const char* selectorText; // text of the record selector, "" when the kind has none
};

// In menu order; the menu index is the position, the import and export kind number the
// position + 1.
const std::array<DataKind, 9>& DataKinds();

struct PellockState {
    std::string gstrRootDir;
    std::string gstrMasterDb;
    std::string gstrResultDb;
    std::string gstrExchangeDb;
    // Spans the three databases, so one command can change Master.mdb and Result.mdb together.
    jet::Workspace gwsMain;
    std::shared_ptr<jet::Database> gdbResult;
    std::shared_ptr<jet::Database> gdbMaster;
    std::shared_ptr<jet::Database> gdbExchange;
    std::string gstrLastDir;
    std::int16_t gintReadKind = 0;
    std::int16_t gintWriteKind = 0;
    std::int16_t gintEditKind = 0;
    std::int16_t gintStructureKind = 0;
};

} // namespace pellock
