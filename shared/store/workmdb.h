#pragma once
// Upkeep of the work database's layout (older installed databases and saved cases lack
// some tables and columns), its version rows, and the work-database procedures that
// several screens share.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <string>

// The work database: its making, versions and upgrades.
namespace mdlWorkMdb {

// The running program's version, written into the version rows.
struct Version {
    int major = 3;
    int minor = 2;
    int revision = 10;
};

// Each returns true when it changed the layout; false when nothing was missing or when
// it failed (after its error box).
bool WKCreateTableKasenJohoTbl(jet::Database& db);
bool WKCreateTableZokuseiTbl(jet::Database& db);
bool WKTblDanmenNaisoKukanFieldAdd(jet::Database& db);
bool WKCreateTableSyaryuNaisoTbl(jet::Database& db, SectionKind kind);

// False on success; true after the "ErrorHandler_WKZokuseiUpdate" box.
[[nodiscard]] bool WKZokuseiUpdate(jet::Database& db, const std::string& key, const std::string& value);
// Mode -1 (True) writes the version, 0 (False) zeros; any other mode does nothing.
void WKZokuseiVersion(jet::Database& db, int mode, const Version& version = {});
std::string WKZokuseiValue(jet::Database& db, const std::string& key);

std::string DanmenTableName(SectionKind kind);
std::string ZahyoTableName(SectionKind kind);
bool ExistsPlantZero(jet::Database& db);
[[nodiscard]] std::int16_t WKTableSyaryuNaisoInsert(jet::Database& db, std::int32_t id);
[[nodiscard]] std::int16_t WKTableSyaryuNaisoDelete(jet::Database& db, std::int32_t id);
bool IsInSyaryuNaisoRange(jet::Database& db, const std::string& river, float distance, SectionKind kind);

// Point orders of the left high-water bed, the low-water channel and the right bed
// (-1 where absent) and the message, empty when the codes are usable.
struct CodeRanges {
    int leftStart = -1, leftEnd = -1;
    int lowStart = -1, lowEnd = -1;
    int rightStart = -1, rightEnd = -1;
    std::string message;
};
CodeRanges ZahyoCodeRanges(jet::Database& db, const std::string& table, std::int32_t id);

} // namespace mdlWorkMdb

// Columns added to older databases.
namespace Module3 {

// Appends 植生 (Byte) to 支流条件テーブル when missing; errors go to the caller.
void AddPlantField(jet::Database& work);

} // namespace Module3
