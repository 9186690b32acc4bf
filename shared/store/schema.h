#pragma once
// The installed databases: every table with its columns in stored order, Jet types and
// keys, and the saved parameter queries, for the master, work, index and result
// databases, the templates Kasen.mdb and ZvC.mdb, the data program's Exchange.mdb and the
// survey converter's template JACIC.mdb.
#include "platform/jet/jet.h"

#include <string>
#include <vector>

namespace store {

enum class DbKind { Master, Work, Index, Result, Kasen, ZvC, Exchange, Jacic };

struct TableLayout {
    std::string name;
    std::vector<jet::ColumnDef> columns;
    std::vector<std::string> key;
    std::string constraint = "PrimaryKey";
    std::vector<std::vector<std::string>> indexes; // further, non-unique
};

struct SavedQuery {
    std::string name;
    std::string sql;
    std::vector<std::string> parameters;
};

const std::vector<TableLayout>& tableLayouts(DbKind kind);
const std::vector<SavedQuery>& savedQueries(DbKind kind);
// The layout of one table of a database; throws when the database has no such table.
const TableLayout& tableLayout(DbKind kind, const std::string& table);

// Creates the database file with its tables, saved queries and fixed rows.
void createDatabase(DbKind kind, const std::string& path);
// Adds the tables, indexes and saved queries of the kind to an open database.
void createSchema(jet::Database& db, DbKind kind);
// Adds to the kind's tables present in an older database the columns its layout has
// since gained, changing nothing else, in one transaction; returns "table.column" of each.
std::vector<std::string> addMissingColumns(jet::Database& db, DbKind kind);

extern const char* const kMasterTable; // 河川マスターテーブル

} // namespace store
