#pragma once
// The interpolation's output tables in the work database: rebuilt at each case save from
// the river tables plus the saved inserted sections, then read by the section writers.
// The table helpers here are shared with the reach copy.
#include "jet.h"

#include <cstdint>
#include <string>

namespace AutoDanmen {

// True when the database holds a saved query of exactly that name.
bool App_ExistQueryDef(jet::Database& db, const std::string& name);
// Empties the table through a temporary query of that name; false after the error box.
bool App_ClearTable(const std::string& table, const std::string& queryName, jet::Database& db);
// MAX(レコード情報) of the table, -1 when it is empty or on error (after the box).
std::int32_t App_GetMaxRecCount(const std::string& table, jet::Database& db);
// Removes the temporary queries an interrupted output rebuild may have left.
void App_DeleteQueryDefs(jet::Database& work);

// Empties 河川マスター出力テーブル and the kind's section and point output tables
// (kind 1 planned, 2 present); false after the failing table's message.
bool App_ClearDBTable(jet::Database& work, int kind);
// Fills 河川マスター出力テーブル from the river master rows and the saved inserted
// sections; `appKind` is the application's section kind, whose section table tells saved
// new sections from saved copies.
bool App_SetOutputMasterDB(jet::Database& work, int appKind);
// Fills the kind's section and point output tables.
bool App_SetOutputDanmenDB(jet::Database& work, int kind);

} // namespace AutoDanmen
