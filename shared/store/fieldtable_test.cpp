#include "shared/store/testing/fieldtable.h"

#include "shared/common/storedvalue.h"
#include "shared/store/schema.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>

namespace {

using store::DbKind;

constexpr DbKind kKinds[] = {DbKind::Master, DbKind::Work,  DbKind::Index,    DbKind::Result,
                             DbKind::Kasen,  DbKind::ZvC,   DbKind::Exchange, DbKind::Jacic};

std::optional<storedvalue::Column> NumericColumn(const std::string& type)
{
    static const std::map<std::string, storedvalue::Column> types = {
        {"BYTE", storedvalue::Column::Byte},     {"INTEGER", storedvalue::Column::Integer},
        {"LONG", storedvalue::Column::Long},     {"SINGLE", storedvalue::Column::Single},
        {"DOUBLE", storedvalue::Column::Double}, {"COUNTER", storedvalue::Column::Long}};
    const auto it = types.find(type);
    return it == types.end() ? std::nullopt : std::optional(it->second);
}

} // namespace

// Every numeric column of every installed database has its row: a column added to a layout
// without saying what writes it, and with what range, fails here.
TEST(FieldTable, EveryNumericColumnOfTheSchemaHasItsRow)
{
    std::set<std::string> unwritten;
    for (const auto& t : fieldtest::UnwrittenTables())
        unwritten.insert(t.table);
    // A column whose role depends on its record's kind has a row for each role.
    std::multimap<std::pair<std::string, std::string>, const fieldtest::Column*> rows;
    std::set<std::tuple<std::string, std::string, std::string>> roles;
    for (const fieldtest::Column& c : fieldtest::Columns()) {
        EXPECT_TRUE(roles.emplace(c.table, c.column, c.role).second) << "two rows for " << c.table << "." << c.column;
        rows.emplace(std::pair{std::string(c.table), std::string(c.column)}, &c);
    }
    std::set<std::pair<std::string, std::string>> seen;
    std::set<std::string> tablesSeen;
    for (DbKind kind : kKinds)
        for (const store::TableLayout& table : store::tableLayouts(kind)) {
            tablesSeen.insert(table.name);
            for (const jet::ColumnDef& column : table.columns) {
                const auto type = NumericColumn(column.type);
                if (!type)
                    continue;
                const std::pair key{table.name, column.name};
                seen.insert(key);
                if (unwritten.count(table.name))
                    continue;
                const auto [first, last] = rows.equal_range(key);
                if (first == last)
                    ADD_FAILURE() << "no row for " << table.name << "." << column.name << " (" << column.type << ")";
                for (auto row = first; row != last; ++row) {
                    const quantities::Quantity* q = row->second->quantity;
                    if (!q)
                        continue;
                    // The column holds the quantity's ends as themselves.
                    SCOPED_TRACE(table.name + "." + column.name + " " + q->rangeText);
                    for (const double end : {q->range.low, q->range.high}) {
                        if (std::isfinite(end)) {
                            EXPECT_NE(storedvalue::Check(end, *type), storedvalue::Fault::BeyondColumn) << end;
                        }
                    }
                    const bool whole = *type != storedvalue::Column::Single && *type != storedvalue::Column::Double;
                    EXPECT_EQ(whole, q->column != storedvalue::Column::Single && q->column != storedvalue::Column::Double)
                        << "a column of whole numbers for a quantity of reals, or the other way";
                }
            }
        }
    for (const auto& [key, row] : rows)
        EXPECT_TRUE(seen.count(key)) << "a row for no numeric column: " << key.first << "." << key.second;
    for (const std::string& table : unwritten)
        EXPECT_TRUE(tablesSeen.count(table)) << "no such table: " << table;
}
