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

// The schema that a translated INSERT INTO, DELETE FROM or UPDATE writes ("main" when its
// target names none, and for any other statement).
std::string writtenSchema(const std::string& translatedSql);

// The columns that the parameters of an INSERT ... VALUES or UPDATE ... SET are written
// into: per `?` in order (empty where a parameter is not a whole value of a column), and
// per `:name`. The table's schema is "main" or an alias.
struct ParameterTargets {
    std::string schema = "main";
    std::string table;
    bool allColumns = false; // INSERT INTO t VALUES (...): positions are the table's columns
    std::vector<std::string> positional;
    std::vector<int> positionalIndex; // with allColumns: the column's position, -1 none
    std::vector<std::pair<std::string, std::string>> named;
};
ParameterTargets parameterTargets(const std::string& translatedSql);

} // namespace jet::detail
