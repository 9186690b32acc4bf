#pragma once
// レコード情報 names a row of 河川マスターテーブル and its kind rows across every kind
// (情報管理フラグ), so a new record's id is taken above every id of its database: the
// master, each kind table and the work, save and output tables that copy master ids.
#include "shared/store/schema.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace store {

// A database and the layout its tables follow.
struct IdSpace {
    jet::Database& db;
    DbKind kind;
};

// The highest レコード情報 of any table of the layout present in the database, 0 when
// there is none.
std::int32_t HighestRecordId(IdSpace space);
// The id of a new master row: one above the highest of every space given.
std::int32_t NextRecordId(std::initializer_list<IdSpace> spaces);

// The ids that more than one row of 河川マスターテーブル carries, ascending.
std::vector<std::int32_t> DuplicateRecordIds(jet::Database& db);
// Start-up: one warning naming each database's duplicate ids, when any has them. The rows
// stay as they are: which of them is right is the engineer's call.
// A database not open (null or closed) is passed over.
void WarnOfDuplicateRecordIds(const std::vector<jet::Database*>& databases);

} // namespace store
