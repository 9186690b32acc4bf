#include "shared/store/testing/fieldtable.h"

#include "engines/common/fixed.h"
#include "shared/common/storedvalue.h"
#include "shared/common/testing/quantityprobes.h"
#include "shared/store/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// Every value a box of a row takes, its range's ends among them, written through the engine
// field of the row's quantity and read by the engines' fixed-column reader, is itself to the
// field's decimals, within the range, and a closed end is its end exactly. The refusals of
// whole engine runs are tried in test_enginerefusals.
TEST(FieldTable, EveryTakenValueOfARowIsReadByItsEngineAsItself)
{
    std::set<const quantities::Quantity*> tried;
    for (const fieldtest::Column& c : fieldtest::Columns()) {
        const quantities::Quantity* q = c.quantity;
        if (!q || !q->field.text || !tried.insert(q).second)
            continue;
        const quantities::EngineField& field = q->field;
        for (const auto& [text, taken] : quantitytest::ProbesOf(*q)) {
            if (!taken)
                continue;
            SCOPED_TRACE(std::string(c.table) + "." + c.column + " " + field.file + " " + text);
            const double typed = std::strtod(text, nullptr);
            const bool whole = q->column != storedvalue::Column::Single && q->column != storedvalue::Column::Double;
            const double stored = whole ? typed : double(float(typed));
            const std::string written = field.text(stored);
            ASSERT_LE(int(written.size()), field.width) << written;
            const eng::FixedRecord record(std::string(std::size_t(field.width) - written.size(), ' ') + written);
            const double read = record.real(1, field.width, std::max(field.decimals, 0));
            const std::size_t point = written.find('.');
            const int decimals = point == std::string::npos ? 0 : int(written.size() - point - 1);
            EXPECT_LE(std::abs(read - stored), 0.5 * std::pow(10.0, -decimals) * (1 + 1e-6) + std::abs(stored) * 1e-7)
                << written << " read as " << read;
            EXPECT_TRUE(quantities::Accepts(*q, read, q->column)) << written << " read as " << read;
            for (const double end : {q->range.low, q->range.high}) {
                if (stored == end && !(end == q->range.low ? q->range.aboveLow : q->range.belowHigh)) {
                    EXPECT_EQ(float(read), float(end)) << written;
                }
            }
            if (whole && decimals == 0) {
                EXPECT_EQ(record.integer(1, field.width), typed) << written;
            }
        }
    }
}
