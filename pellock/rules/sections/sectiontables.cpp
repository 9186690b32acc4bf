/*
 * Stores and removes section records that are spread over the shared master table and the section
 * and point tables of their kind, all tied together by one record id. The single-row functions
 * build a statement for each call, while the two writer classes keep prepared statements and go
 * through the same helpers, so both routes write a row alike. Nothing here opens a transaction, so
 * a caller that needs the tables to change together must wrap its calls in one. The reading
 * functions run the saved queries that the kind's layout names.
 */
#include "pellock/rules/sections/sectiontables.h"

#include <algorithm>


namespace pellock::sections {

namespace {

jet::Value orNull(const std::string& text) { return text.empty() ? jet::Value() : jet::Value(text); }

const std::string MasterInsert = "INSERT INTO 河川マスターテーブル (レコード情報, 支流名, 本流名, 距離標, 区間距離, 測量年度, 情報管理フラグ) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?)";

// The order must match the columns of MasterInsert, since the values are bound by position.
std::vector<jet::Value> masterValues(SectionKind kind, std::int32_t id, const MasterFields& f)
{
    return {id, f.river, orNull(f.mainRiver), f.distance, f.interval, int(f.year), sectionkind::ToFlag(kind)};
}

// The id column comes first, then the given columns in their order. Two columns give three names
// and "?, ?, ?", so the bound row must be the id followed by the two values.
std::string sectionInsert(SectionKind kind, const std::vector<std::string>& columns)
{
    std::string names = "レコード情報", marks = "?";
    for (const auto& column : columns) {
        names += ", " + jet::quoteName(column);
        marks += ", ?";
    }
    return "INSERT INTO " + jet::quoteName(Layout(kind).sectionTable) + " (" + names + ") VALUES (" + marks + ")";
}

} // namespace

void InsertMaster(jet::Database& master, SectionKind kind, std::int32_t id, const MasterFields& fields)
{
    master.execute(MasterInsert, masterValues(kind, id, fields));
}

void InsertSection(jet::Database& master, SectionKind kind, std::int32_t id, const SectionValues& values)
{
    std::vector<std::string> columns;
    std::vector<jet::Value> params = {id};
    // One pass over the map fills both lists, which keeps each value at the position of its
    // column's mark.
    for (const auto& [column, value] : values) {
        columns.push_back(column);
        params.push_back(value);
    }
    master.execute(sectionInsert(kind, columns), params);
}

// `values` must hold at least one column, because an empty map would leave nothing after SET.
void UpdateSection(jet::Database& master, SectionKind kind, std::int32_t id, const SectionValues& values)
{
    std::string sets;
    std::vector<jet::Value> params;
    for (const auto& [column, value] : values) {
        sets += (sets.empty() ? "" : ", ") + jet::quoteName(column) + " = ?";
        params.push_back(value);
    }
    // The id is bound last because its mark stands in the WHERE clause, behind those of SET.
    params.push_back(id);
    master.execute("UPDATE " + jet::quoteName(Layout(kind).sectionTable) + " SET " + sets + " WHERE レコード情報 = ?", params);
}

PointWriter::PointWriter(jet::Database& master, SectionKind kind)
    : insert_(master.prepare("INSERT INTO " + jet::quoteName(Layout(kind).pointTable) +
                             " (レコード情報, 順序, 座標コード, 距離, 高さ, 粗度係数) VALUES (?, ?, ?, ?, ?, ?)"))
{
}

void PointWriter::Insert(std::int32_t id, const std::vector<SectionPoint>& points, int firstOrder)
{
    // The order numbers count up from `firstOrder`: three points starting at 5 are stored as 5, 6
    // and 7.
    int order = firstOrder;
    for (const SectionPoint& p : points)
        insert_.execute({id, order++, int(p.code), p.distance, p.height, p.roughness});
}

RecordWriter::RecordWriter(jet::Database& master, SectionKind kind, std::vector<std::string> sectionColumns)
    : kind_(kind), master_(master.prepare(MasterInsert)), section_(master.prepare(sectionInsert(kind, sectionColumns))),
      points_(master, kind)
{
}

// Every call must pass as many values as the constructor got columns, since the section
// statement's marks were fixed there.
void RecordWriter::Add(std::int32_t id, const MasterFields& fields, const std::vector<jet::Value>& values,
                       const std::vector<SectionPoint>& points)
{
    master_.execute(masterValues(kind_, id, fields));
    std::vector<jet::Value> row = {id};
    row.insert(row.end(), values.begin(), values.end());
    section_.execute(std::move(row));
    points_.Insert(id, points);
}

void DeleteRecords(jet::Database& master, SectionKind kind, const std::vector<RecordRef>& records)
{
    // The ids go in lists, not a statement per record: a replacing import deletes a river of
    // thousands of sections.
    constexpr std::size_t PerStatement = 500;
    const SectionLayout& layout = Layout(kind);
    // With 1200 records the passes cover 0-499, 500-999 and 1000-1199. An empty list runs no
    // statement at all.
    for (std::size_t from = 0; from < records.size(); from += PerStatement) {
        const std::size_t to = std::min(records.size(), from + PerStatement);
        std::string marks;
        std::vector<jet::Value> ids;
        for (std::size_t i = from; i < to; ++i) {
            marks += i == from ? "?" : ", ?";
            ids.emplace_back(records[i].id);
        }
        const std::string in = " WHERE レコード情報 IN (" + marks + ")";
        // The master table holds both kinds, so its delete also binds the flag. That goes into a
        // copy, because the other two statements take the ids alone.
        std::vector<jet::Value> masterParams = ids;
        masterParams.emplace_back(sectionkind::ToFlag(kind));
        master.execute("DELETE FROM 河川マスターテーブル" + in + " AND 情報管理フラグ = ?", masterParams);
        master.execute("DELETE FROM " + jet::quoteName(layout.sectionTable) + in, ids);
        master.execute("DELETE FROM " + jet::quoteName(layout.pointTable) + in, ids);
    }
}

std::vector<RecordRef> RiverRecords(jet::Database& master, SectionKind kind, const std::string& river,
                                         const std::optional<std::int16_t>& year)
{
    const SectionLayout& layout = Layout(kind);
    // Only the query for one year is given a year parameter; the river query gets just the river
    // name.
    auto q = master.queryDef(year ? layout.kindQuery : layout.riverQuery);
    q.setParameter("kasenmei", river);
    if (year)
        q.setParameter("year", int(*year));
    auto rows = q.openRecordset(jet::RecordsetType::Snapshot);
    std::vector<RecordRef> records;
    for (; !rows.isEOF(); rows.MoveNext())
        records.push_back({std::int32_t(rows["レコード情報"].toLong()), rows["距離標"].toSingle()});
    return records;
}

std::vector<SectionPoint> ReadPoints(jet::Database& master, SectionKind kind, std::int32_t id)
{
    auto q = master.queryDef(Layout(kind).pointQuery);
    q.setParameter("recinfo", id);
    auto rows = q.openRecordset(jet::RecordsetType::Snapshot);
    std::vector<SectionPoint> points;
    for (; !rows.isEOF(); rows.MoveNext())
        points.push_back({std::int16_t(rows["座標コード"].toLong()), rows["距離"].toSingle(), rows["高さ"].toSingle(),
                          rows["粗度係数"].toSingle()});
    return points;
}

} // namespace pellock::sections
