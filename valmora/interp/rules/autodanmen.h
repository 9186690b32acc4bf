#pragma once
// The interpolation's tables: the output tables in the work database, rebuilt at each
// case save from the river tables plus the saved inserted sections and read by the section
// writers; the work tables in result.MDB, into which an insertion places its sections; the
// vegetation ranges. The table helpers here are shared with the reach copy.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <string>

// The interpolation's (内挿) output tables and their queries.
namespace AutoDanmen {

// True when the database holds a saved query of exactly that name.
bool App_ExistQueryDef(jet::Database& db, const std::string& name);
// Empties the table through a temporary query of that name; false after the error box.
[[nodiscard]] bool App_ClearTable(const std::string& table, const std::string& queryName, jet::Database& db);
// MAX(レコード情報) of the table, -1 when it is empty or on error (after the box).
[[nodiscard]] std::int32_t App_GetMaxRecCount(const std::string& table, jet::Database& db);
// Removes the temporary queries an interrupted output rebuild may have left.
void App_DeleteQueryDefs(jet::Database& work);

// Empties 河川マスター出力テーブル and the kind's section and point output tables
// (kind 1 planned, 2 present); false after the failing table's message.
[[nodiscard]] bool App_ClearDBTable(jet::Database& work, SectionKind kind);
// Fills 河川マスター出力テーブル from the river master rows and the saved inserted
// sections; `appKind` is the application's section kind, whose section table tells saved
// new sections from saved copies.
[[nodiscard]] bool App_SetOutputMasterDB(jet::Database& work, SectionKind appKind);
// Fills the kind's section and point output tables.
[[nodiscard]] bool App_SetOutputDanmenDB(jet::Database& work, SectionKind kind);

// The two databases an insertion works on: the work database of the open reach or case and
// the scratch result.MDB.
struct Databases {
    jet::Database& work;
    jet::Database& result;
};

// The river and interval the insertion dialog chose (km).
struct InsertRange {
    std::string river;
    float start = 0;
    float end = 0;
};

inline constexpr float kNoNeighbour = -999;
struct Neighbours {
    float down = kNoNeighbour;
    float up = kNoNeighbour;
    bool both() const { return down != kNoNeighbour && up != kNoNeighbour; }
};

// Rebuilds the work tables of result.MDB from the kind's river sections and, by the insert
// mode (1 fully inserted saved sections, 3 interval mode), the saved ones. Errors pass to
// the caller; false after the failing clear's message.
[[nodiscard]] bool App_SetWorkDB(Databases db, SectionKind kind, int insertMode);
// Puts the largest and smallest 距離標 of the river's sections of the kind into
// 河川計算区間テーブル (two Nulls when it has none).
[[nodiscard]] bool App_SetRiverKukanDB(Databases db, SectionKind kind, const std::string& river);

// The river table's neighbours of x (none at the interval's own ends); false after the
// error box.
[[nodiscard]] bool App_GetFrontEndDanmen(Databases db, SectionKind kind, const InsertRange& range, float x, Neighbours& out);
// The same over the work tables, so that sections placed earlier count. Errors pass on.
Neighbours App_GetFrontBack(Databases db, SectionKind kind, const InsertRange& range, float x);
// Places one point-less section at x into the work tables and the not-yet-inserted save
// tables, in one transaction; true also when nothing was placed (a section at x, a
// neighbour missing). Errors pass to the caller.
bool App_MakeDanmen2(Databases db, SectionKind kind, const InsertRange& range, float x);
// The record id of the next section placed: above every id of any kind in the work and
// result databases.
std::int32_t NextRecordId(Databases db);

// Rebuilds 植生距離テーブル from every vegetation record of the reach.
[[nodiscard]] bool App_GetSyokuKyoriDB(Databases db);
// The downstream end (km) of the dead-water zone below a patch w metres wide ending at e.
float App_GetSisuiEnd(float e, float w);
// Rounded to the metre (0.001 km), ties to even.
float RoundKm3(float km);
// The metres between two distance marks (km), to the metre.
float Spacing(float down, float up);

} // namespace AutoDanmen
