#pragma once
// Translation of the Jet SQL the programs write into SQLite SQL (see jet.h).
#include <functional>
#include <string>
#include <vector>

namespace jet::detail {

struct TranslateContext {
    // Attaches a file named after IN and returns its schema alias.
    std::function<std::string(const std::string& file)> attach;
    // Column names of a table in a schema ("main" or an alias), in table order; empty
    // when there is no such table.
    std::function<std::vector<std::string>(const std::string& schema, const std::string& table)> columns;
};

std::string translate(const std::string& sql, const TranslateContext& context);

// For `SELECT ... FROM <one table> [WHERE ...] [ORDER BY ...]`: the table's name, and the
// SQL with the row id put first in the select list; empty table name otherwise.
struct RowidSelect {
    std::string table;
    std::string sql;
};
RowidSelect withRowid(const std::string& sql);

std::string unquote(const std::string& name);

} // namespace jet::detail
