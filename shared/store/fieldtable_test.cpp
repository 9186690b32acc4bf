#include "shared/store/testing/fieldtable.h"

#include "engines/common/fixed.h"
#include "engines/common/runframe.h"
#include "engines/dbplot/wendar.h"
#include "engines/flow/files/flowdsk.h"
#include "engines/flow/pavlek/pavlek.h"
#include "engines/network/network.h"
#include "engines/plot/engine/plotengine.h"
#include "engines/plot/jyudan/jyudan.h"
#include "engines/plot/ryuka/ryuka.h"
#include "engines/sections/files/oudan_write.h"
#include "engines/sections/ruvane/ruvane.h"
#include "platform/testing/scratch.h"
#include "shared/casefields/casefields.h"
#include "shared/common/storedvalue.h"
#include "shared/common/testing/quantityprobes.h"
#include "shared/store/schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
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

// A value carried on past the first file: what the writer of a work file or a plot label wrote
// for it, and what the engine that computes with it (or a person, for a label) reads there.
struct CarriedOn {
    std::string where;
    std::string written; // empty: the writer refused it (a field of asterisks)
    double read = 0;
};

// The value as each work file between the engines and each plot label that carries it on
// holds it, written by its engine's own writer and read at its reader's columns: selmar.wrk
// and Tobrin.Wrk (one writer) for the section table builder and the riverbed engine, table.wrk
// for the flow engine, pavlek.wrk (coefficients, piles, header, strips), oudan.wrk for the plot
// engines (read by their reader), flow.dsk for the profile, data7311.dat for the lists and the
// H-Q engine, Wendar's dbinf.dat, the profile's and the capacity plot's labels.
std::vector<CarriedOn> CarriedOnOf(const quantities::Quantity& q, float v, const std::filesystem::path& dir)
{
    std::vector<CarriedOn> out;
    auto field = [&](const std::string& where, const eng::Formatted& line, int col, int width) {
        if (line.overflowed()) {
            out.push_back({where, "", 0});
            return;
        }
        const eng::FixedRecord r(line.text());
        out.push_back({where, r.trimmed(col, width), r.real8(col, width)});
    };
    auto refused = [&](const std::string& where, const std::function<void()>& write) {
        try {
            write();
            return false;
        } catch (const eng::InputError&) {
            out.push_back({where, "", 0});
            return true;
        }
    };
    using quantities::Quantity;
    const auto is = [&](const Quantity& one) { return &q == &one; };

    // selmar.wrk, Tobrin.Wrk: the columns the section table builder and the riverbed engine read.
    const struct {
        const Quantity* quantity;
        float network::RiverSection::*member;
        float ruvane::CalcSection::*calc;
        int col, width, tableCol, tableWidth;
    } network[] = {
        {&quantities::Discharge, &network::RiverSection::Discharge, &ruvane::CalcSection::Discharge, 11, 8, 49, 8},
        {&quantities::Level, &network::RiverSection::StartLevel, &ruvane::CalcSection::StartLevel, 19, 8, 57, 8},
        {&quantities::Distance, &network::RiverSection::FromKm, nullptr, 46, 8, 0, 0},
        {&quantities::Offset, &network::RiverSection::OwnWidthBefore, &ruvane::CalcSection::OwnWidthBefore, 116, 7, 65, 7},
        {&quantities::JunctionAngle, &network::RiverSection::OwnAngle, &ruvane::CalcSection::OwnAngle, 137, 7, 86, 6},
    };
    for (const auto& n : network) {
        if (n.quantity != &q)
            continue;
        network::RiverSection s;
        s.*n.member = v;
        field("selmar.wrk, Tobrin.Wrk", network::sectionRecord(s), n.col, n.width);
        if (!n.calc)
            continue;
        ruvane::Model m;
        m.TablePath = (dir / "table.wrk").string();
        m.calc.emplace_back().*n.calc = v;
        if (!refused("table.wrk", [&] { ruvane::TBLOUT(m); }))
            field("table.wrk", eng::FixedFile::read(m.TablePath)[2].rest(), n.tableCol, n.tableWidth);
    }

    // oudan.wrk, read by the plot engines' reader.
    if (is(quantities::Level) || is(quantities::CrossPosition)) {
        sect::SectionData data;
        sect::Section& s = data.sections.emplace_back();
        s.KmLabel = "     0.000";
        s.SegmentClass = "1-1 ";
        s.HighWaterLevel = is(quantities::Level) ? v : 0.0f;
        s.PointDistance = {is(quantities::CrossPosition) ? v : 0.0f};
        s.PointHeight = {is(quantities::Level) ? v : 0.0f};
        s.PointCode = {0};
        s.PointRoughness = {0.03f};
        data.rivers.push_back({std::string(19, 'R'), 0, 0});
        const std::string path = (dir / "oudan.wrk").string();
        if (!refused("oudan.wrk", [&] { sect::writeOudan(path, data, "data713.dat"); })) {
            const plot::SectionShape read = plot::readSectionCoordinates(path, 30, 1500, 300).sections.at(0);
            const eng::FixedFile lines = eng::FixedFile::read(path);
            if (is(quantities::Level)) {
                out.push_back({"oudan.wrk H.W.L.", lines[3].trimmed(1, 8), read.highWaterLevel});
                out.push_back({"oudan.wrk 点の高さ", lines[5].trimmed(8, 7), read.z.at(0)});
            } else {
                out.push_back({"oudan.wrk 点の距離", lines[5].trimmed(1, 7), read.x.at(0)});
            }
        }
    }

    // pavlek.wrk, read by the flow engine at its columns: the first coefficient, a section's
    // pile, H.W.L. or freeboard, the height of its first strip's left edge and the roughness of
    // its strip (0 marks a point without one).
    const bool coefficient =
        is(quantities::TreeTopRoughness) || is(quantities::MixingCoefficient) || is(quantities::ReductionRate);
    if (is(quantities::Level) || (is(quantities::Roughness) && v != 0) || coefficient || is(quantities::PileCoordinate) ||
        is(quantities::Freeboard)) {
        ruvane::Model m;
        sect::Section& s = m.data.sections.emplace_back();
        s.KmLabel = "     0.000";
        s.SegmentClass = "1-1 ";
        const float z = is(quantities::Level) ? v : 10.0f;
        s.PointCode = {0, 0, 0};
        s.PointDistance = {0.0f, 10.0f, 20.0f};
        s.PointHeight = {z, z, z};
        s.PointRoughness.assign(3, is(quantities::Roughness) ? v : 0.03f);
        s.ChannelWidth = 20.0f;
        s.HighWaterLevel = z;
        if (is(quantities::PileCoordinate))
            s.PileX[0] = v;
        if (is(quantities::Freeboard))
            s.Freeboard = v;
        if (coefficient)
            m.coefficients.values[0] = v;
        m.data.rivers.push_back({std::string(19, 'R'), 0, 0});
        m.PavlekPath = (dir / "pavlek.wrk").string();
        m.OudanPath = (dir / "oudan.wrk").string();
        m.RivJknPath = (dir / "riv.jkn").string();
        std::ostringstream console;
        std::istringstream input;
        eng::RunFrame frame{eng::EngineTraits{"RUVANE.INP", "", "", true}, console, input, dir.string()};
        ruvane::DANSET(frame, m);
        if (!refused("pavlek.wrk", [&] { ruvane::AROUT(m); })) {
            const eng::FixedFile lines = eng::FixedFile::read(m.PavlekPath);
            if (is(quantities::Level)) {
                out.push_back({"pavlek.wrk 計画高水位", lines[7].trimmed(1, 7), lines[7].real8(1, 7, 2)});
                const eng::FixedRecord& left = lines[lines.size() - 4];
                out.push_back({"pavlek.wrk 左潤", left.trimmed(5, 8), left.real8(5, 8, 3)});
            } else if (coefficient) {
                out.push_back({"pavlek.wrk 係数", lines[4].trimmed(1, 8), lines[4].real8(1, 8, 3)});
            } else if (is(quantities::PileCoordinate)) {
                out.push_back({"pavlek.wrk 杭座標", lines[6].trimmed(1, 10), lines[6].real8(1, 10, 3)});
            } else if (is(quantities::Freeboard)) {
                out.push_back({"pavlek.wrk 余裕高", lines[7].trimmed(22, 7), lines[7].real8(22, 7, 2)});
            } else {
                const eng::FixedRecord& rough = lines[lines.size() - 1];
                out.push_back({"pavlek.wrk 粗度", rough.trimmed(5, 6), rough.real8(5, 6, 3)});
            }
        }
    }

    // data7311.dat, the flow engine's result list, read by the lists and the H-Q engine: a
    // discharge, a section's H.W.L. or its freeboard.
    if (is(quantities::Discharge) || is(quantities::Level) || is(quantities::Freeboard)) {
        pavlek::PavlekModel m;
        m.SectionCount = 1;
        m.sections.resize(2);
        (is(quantities::Discharge) ? m.sec(1).SectionDischarge
                                   : is(quantities::Level) ? m.sec(1).HighWaterLevel : m.sec(1).Freeboard) = v;
        const std::string path = (dir / "data7311.dat").string();
        if (!refused("data7311.dat", [&] {
                eng::LineWriter list(path);
                pavlek::PRINT1(m, list);
                list.close();
            }))
            field("data7311.dat", eng::FixedFile::read(path)[1].rest(),
                  is(quantities::Discharge) ? 105 : is(quantities::Level) ? 15 : 45, 10);
    }

    // flow.dsk, read by the profile plot: a section's H.W.L. or its freeboard.
    if (is(quantities::Level) || is(quantities::Freeboard)) {
        flowfiles::FlowDskSection s{.kmLabel = "     0.000"};
        (is(quantities::Level) ? s.highWaterLevel : s.freeboard) = v;
        field("flow.dsk", flowfiles::flowDskSectionLine(s), is(quantities::Level) ? 21 : 51, 10);
    }

    // dbinf.dat, Wendar's list of the database sections.
    if (is(quantities::PileCoordinate) || is(quantities::Level) || is(quantities::Freeboard)) {
        wendar::WendarModel m;
        sect::Section& s = m.data.sections.emplace_back();
        s.KmLabel = "     0.000";
        const int col = is(quantities::PileCoordinate) ? 11 : is(quantities::Level) ? 51 : 61;
        (is(quantities::PileCoordinate) ? s.PileX[0] : is(quantities::Level) ? s.HighWaterLevel : s.Freeboard) = v;
        m.FlowArea = {0.0f};
        const std::string path = (dir / "dbinf.dat").string();
        if (!refused("dbinf.dat", [&] {
                eng::LineWriter list(path);
                wendar::LIST(m, list);
                list.close();
            }))
            field("dbinf.dat", eng::FixedFile::read(path)[1].rest(), col, 10);
    }

    // The labels of the profile and of the flow-capacity plot: a person reads them.
    auto label = [&](const std::string& where, const eng::Formatted& text) {
        std::string t = text.text();
        std::replace(t.begin(), t.end(), '/', '.');
        field(where, eng::Formatted(t), 1, static_cast<int>(t.size()));
    };
    if (is(quantities::Level))
        label("縦断図 水位ラベル", jyudan::levelLabel(v));
    if (is(quantities::Distance)) {
        label("縦断図 距離標ラベル", jyudan::distanceLabel(v));
        label("流下能力図 距離標ラベル", ryuka::distanceLabel(v));
    }
    return out;
}

} // namespace

// Every numeric column of every installed database has its row, or is the column of the same
// name and type of the table its table copies: a column added to a layout without saying
// what writes it, and with what range, fails here.
TEST(FieldTable, EveryNumericColumnOfTheSchemaHasItsRow)
{
    std::map<std::string, std::string> copies;
    for (const auto& t : fieldtest::CopiedTables())
        copies.emplace(t.table, t.of);
    std::map<std::pair<std::string, std::string>, std::string> types;
    for (DbKind kind : kKinds)
        for (const store::TableLayout& table : store::tableLayouts(kind))
            for (const jet::ColumnDef& column : table.columns)
                types.emplace(std::pair{table.name, column.name}, column.type);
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
                // A copy's column of its table's name and type is filled as the table's is.
                if (const auto copy = copies.find(table.name); copy != copies.end()) {
                    const auto source = types.find({copy->second, column.name});
                    if (source != types.end() && source->second == column.type)
                        continue;
                }
                const auto [first, last] = rows.equal_range(key);
                if (first == last)
                    ADD_FAILURE() << "no row for " << table.name << "." << column.name << " (" << column.type << ")";
                for (auto row = first; row != last; ++row) {
                    const quantities::Quantity* q = row->second->quantity;
                    if (!q)
                        continue;
                    // The column holds the quantity's ends as themselves.
                    SCOPED_TRACE(table.name + "." + column.name + " " + quantities::RangeText(*q));
                    for (const double end : {q->range().low, q->range().high}) {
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
    for (const auto& [table, of] : copies)
        EXPECT_TRUE(tablesSeen.count(table) && tablesSeen.count(of)) << "no such table: " << table << " or " << of;
}

// One word is one quantity: the columns of one name, a bank's (左岸, 右岸) as the section's,
// are checked as quantities of one name wherever they are stored (a section's 余裕高 as a plan
// levee bank's), except the items whose role their record's kind gives.
TEST(FieldTable, AColumnsWordIsOneQuantityInEveryTable)
{
    std::map<std::string, const fieldtest::Column*> first;
    for (const fieldtest::Column& c : fieldtest::Columns()) {
        if (!c.quantity || *c.role)
            continue;
        std::string word = c.column;
        for (const std::string bank : {"左岸", "右岸"})
            if (word.starts_with(bank))
                word.erase(0, bank.size());
        const auto [at, added] = first.emplace(word, &c);
        if (!added) {
            EXPECT_STREQ(c.quantity->name, at->second->quantity->name)
                << c.table << "." << c.column << " and " << at->second->table << "." << at->second->column;
        }
    }
    EXPECT_TRUE(first.count("余裕高"));
}

// Every value a box of a row takes, its range's ends among them, written by the engine files'
// writer in the field of the row's quantity and read by the engines' fixed-column reader, is
// itself with every decimal typed, within the range, and a closed end is its end exactly; and
// so it stays in every work file that carries it on to the engine that computes with it (a plot
// label, read by a person, keeps the decimals it shows). The refusals of whole engine runs are
// tried in test_enginerefusals.
TEST(FieldTable, EveryTakenValueOfARowIsReadByItsEngineAsItself)
{
    testsupport::ScratchDir scratch("fieldtable");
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
            std::string line;
            try {
                line = casefiles::LineFields().Field(field, stored, c.column).take();
            } catch (const msg::NumberedError& e) {
                ADD_FAILURE() << "refused by the writer: " << e.what();
                continue;
            }
            ASSERT_EQ(int(line.size()), field.width) << line;
            const std::string written = line.substr(line.find_first_not_of(' '));
            const eng::FixedRecord record(line);
            const double read = record.real(1, field.width, std::max(field.decimals, 0));
            const std::size_t point = written.find('.');
            const int decimals = point == std::string::npos ? 0 : int(written.size() - point - 1);
            // A label that shows fewer decimals than typed shows the value rounded to them.
            const auto typedDot = std::string_view(text).find('.');
            const int typedDecimals = typedDot == std::string_view::npos ? 0 : int(std::strlen(text) - typedDot - 1);
            // Where it has not, exactly the value rounded half away from zero to the decimals kept.
            const auto readsAsTyped = [&](double value, int kept, double got) {
                if (kept >= typedDecimals) {
                    EXPECT_EQ(float(got), float(value));
                } else {
                    const double scale = std::pow(10.0, kept);
                    EXPECT_EQ(float(got), float(std::round(double(float(value)) * scale) / scale)) << kept;
                }
            };
            // As typed: the stored single, or a single its text writes as the text's own (0.90000004,
            // made by 9 x 0.1, and 0.9 are one distance).
            EXPECT_TRUE(quantities::ReadsBack(written, stored)) << written << " read as " << read;
            EXPECT_TRUE(quantities::Accepts(*q, read, q->column)) << written << " read as " << read;
            for (const double end : {q->range().low, q->range().high}) {
                if (stored == end && !(end == q->range().low ? q->range().aboveLow : q->range().belowHigh)) {
                    EXPECT_EQ(float(read), float(end)) << written;
                }
            }
            if (whole && decimals == 0) {
                EXPECT_EQ(record.integer(1, field.width), typed) << written;
            }
            for (const CarriedOn& on : CarriedOnOf(*q, float(read), scratch.path())) {
                SCOPED_TRACE(on.where + " \"" + on.written + "\"");
                ASSERT_FALSE(on.written.empty()) << "not written: " << read;
                const std::size_t dot = on.written.find('.');
                const int kept = dot == std::string::npos ? 0 : int(on.written.size() - dot - 1);
                if (on.where.find("ラベル") != std::string::npos)
                    readsAsTyped(float(read), kept, on.read);
                else
                    EXPECT_EQ(float(on.read), float(read));
                for (const double end : {q->range().low, q->range().high}) {
                    if (stored == end) {
                        EXPECT_EQ(float(on.read), float(end));
                    }
                }
            }
        }
    }
}
