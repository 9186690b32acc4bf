/*
 * Loads one cross section from the database for its text panel and its picture. SectionRow fetches
 * the record and PanelFromRow turns it into panel texts. LoadPointsAndPatches reads the coordinate
 * rows, sets up the transform from their extents, places the points and then the vegetation, in
 * that order, because each step uses the result of the one before. NeighbourSection finds the next
 * section of the same river up or down the distance marks.
 */
#include "valmora/sections/rules/sectionload.h"

#include "shared/common/numbers.h"
#include "valmora/sections/rules/sectiondraw.h"

#include <cmath>
#include <optional>

namespace sections {

namespace {

// A null becomes an empty text whatever the format, so an empty column shows as blank and not as
// zero.
std::string fieldText(const jet::Value& v, FieldFormat format)
{
    if (v.isNull())
        return {};
    switch (format) {
    case FieldFormat::Text:
        return v.toString();
    case FieldFormat::Real:
        // Every real field of the panel is a Single column.
        return numbers::ShortestText(v.toSingle());
    case FieldFormat::Year:
        return numbers::Format(v.toDouble(), "###0");
    case FieldFormat::Whole: {
        // A value that rounds to nothing carries no sign.
        const std::string text = numbers::Format(v.toDouble(), "#########0");
        return text == "-0" ? "0" : text;
    }
    }
    return {};
}

// The order of the members, maximum before minimum, matters: readExtents fills them by position
// from its query.
struct Extents {
    double maxX = 0, minX = 0, maxY = 0, minY = 0;
};

// Distances along the section that every vegetation patch receives as its left and right
// reference.
struct BankReferences {
    double left = 0, right = 0;
};

// MAX and MIN of 距離 and 高さ of the section's coordinate rows; false when it has none.
bool readExtents(jet::Database& db, SectionKind kind, std::int32_t id, Extents& e)
{
    auto rs = db.openRecordset("SELECT MAX(距離), MIN(距離), MAX(高さ), MIN(高さ) FROM " +
                                   jet::quoteName(Info(kind).pointTable) + " WHERE レコード情報 = ?",
                               jet::RecordsetType::Snapshot, {id});
    // An aggregate query without grouping returns one row even when nothing matches, with nulls in
    // it, so missing coordinates are recognised by null and not by an empty recordset.
    for (int i = 0; i < 4; ++i)
        if (rs.field(i).isNull())
            return false;
    e = {rs.field(0).toDouble(), rs.field(1).toDouble(), rs.field(2).toDouble(), rs.field(3).toDouble()};
    return true;
}

// The transform for the picture and the first kMaxPoints rows on it with the low-water
// indices; false (no points) when the section has no extent.
bool placePoints(OpenSection& s, const std::vector<SectionPoint>& rows, const Extents& e, double width, double height)
{
    // Cleared first, so that a failed setup does not leave the points of an earlier section
    // behind.
    s.points.clear();
    if (rows.empty() || !s.transform.Setup(e.maxX, e.minX, e.maxY, e.minY, width, height))
        return false;
    // The points are capped at kMaxPoints, but the transform was set up from the extents of all
    // the section's rows.
    for (std::size_t i = 0; i < rows.size() && i < kMaxPoints; ++i) {
        SectionPoint p = rows[i];
        p.x = s.transform.CnvX(p.distance);
        p.y = s.transform.CnvY(p.height);
        s.points.push_back(p);
    }
    const std::size_t n = s.points.size();
    // Without code 2 or 3 the low-water range runs from the first placed point to the last. When a
    // code occurs more than once, the last one counts. The indices refer to the placed points, not
    // to the rows read.
    s.lowWaterStart = 0;
    s.lowWaterEnd = std::int16_t(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        if (s.points[i].code == 2)
            s.lowWaterStart = std::int16_t(i);
        if (s.points[i].code == 3)
            s.lowWaterEnd = std::int16_t(i);
    }
    return true;
}

// Searches inwards from both ends and takes the first row with either code. With codes 0, 1, 2, 3,
// 4 at distances 0, 5, 20, 60, 80 the result is 5 and 80. Without a match the outermost rows
// serve, so rows must not be empty.
BankReferences firstCodedRows(const std::vector<SectionPoint>& rows)
{
    BankReferences r{rows.front().distance, rows.back().distance};
    for (const auto& row : rows)
        if (row.code == 1 || row.code == 2) {
            r.left = row.distance;
            break;
        }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->code == 4 || it->code == 3) {
            r.right = it->distance;
            break;
        }
    return r;
}

// Prefers the last placed point with code 1 on the left and code 4 on the right, then the first
// row with code 2 or 3, then the end points. The low-water codes are looked up in all rows, so
// they are found even beyond the point limit. The points must not be empty: the arguments of
// value_or are evaluated even when a code is found.
BankReferences lastCodedPoints(const std::vector<SectionPoint>& points, const std::vector<SectionPoint>& rows)
{
    auto lastPoint = [&](int code) -> std::optional<double> {
        for (auto it = points.rbegin(); it != points.rend(); ++it)
            if (it->code == code)
                return it->distance;
        return std::nullopt;
    };
    auto firstRow = [&](int code) -> std::optional<double> {
        for (const auto& r : rows)
            if (r.code == code)
                return r.distance;
        return std::nullopt;
    };
    return {lastPoint(1).value_or(firstRow(2).value_or(points.front().distance)),
            lastPoint(4).value_or(firstRow(3).value_or(points.back().distance))};
}

// The vegetation of the river whose stretch covers the section's 距離標, placed on the section.
std::vector<VegetationPatch> readPatches(jet::Database& work, const std::string& river, float km,
                                         const BankReferences& references, double sectionMinimum,
                                         const OpenSection& section)
{
    std::vector<VegetationPatch> patches;
    // The order by rowid settles which patches are kept when more than kMaxPatches of them
    // qualify.
    for (auto c = work.openCursor("SELECT 距離標, 横断位置, 植生長さ, 植生幅, 植生高さ, 枝下高さ, 繁茂タイプ, 樹タイプ, "
                                  "植生テーブル.レコード情報 FROM 河川マスターテーブル, 植生テーブル "
                                  "WHERE 河川マスターテーブル.支流名 = ? AND 河川マスターテーブル.レコード情報 = "
                                  "植生テーブル.レコード情報 AND 情報管理フラグ = 5 ORDER BY 植生テーブル.rowid",
                                  {river});
         c.next() && patches.size() < kMaxPatches;) {
        // Without a distance mark or a length there is no stretch to compare with the section.
        if (c.isNull(0) || c.isNull(2))
            continue;
        const double vegKm = c.value(0).toDouble(), length = c.value(2).toDouble();
        // The stretch runs from its mark towards smaller distances, with the length in metres and
        // the marks in kilometres. A mark of 5.0 and a length of 300 cover 4.7 to 5.0, both ends
        // included.
        if (!(vegKm - length / 1000 <= double(km) && double(km) <= vegKm))
            continue;
        VegetationPatch v;
        v.leftReference = references.left;
        v.rightReference = references.right;
        v.position = c.value(1).toDouble();
        v.length = length;
        v.width = c.value(3).toDouble();
        v.height = c.value(4).toDouble();
        v.branch = c.value(5).toDouble();
        v.density = std::uint8_t(c.value(6).toLong());
        v.treeType = std::int16_t(c.value(7).toLong());
        v.sectionMinimum = sectionMinimum;
        v.recordId = std::int32_t(c.value(8).toLong());
        // Comes after the fields are set and needs the section's points and transform to be ready.
        PlacePatch(v, section.points, section.transform);
        patches.push_back(v);
    }
    return patches;
}

} // namespace

// Gives nothing for a negative id, or when no master record with this id and the flag of the kind
// has a row in the section table.
std::optional<jet::Recordset> SectionRow(jet::Database& db, SectionKind kind, std::int32_t id)
{
    if (id < 0)
        return std::nullopt;
    const KindInfo& k = Info(kind);
    const std::string S = jet::quoteName(k.sectionTable);
    // The survey year is selected for present sections alone.
    const std::string year = kind == SectionKind::Present ? "測量年度, " : "";
    auto row = db.openRecordset("SELECT 支流名, 距離標, 区間距離, " + year + S + ".* FROM 河川マスターテーブル, " + S +
                                    " WHERE 河川マスターテーブル.レコード情報 = " + S +
                                    ".レコード情報 AND 河川マスターテーブル.レコード情報 = ? AND 情報管理フラグ = ?",
                                jet::RecordsetType::Snapshot, {id, sectionkind::ToFlag(kind)});
    if (row.isEOF())
        return std::nullopt;
    return row;
}

Panel PanelFromRow(SectionKind kind, jet::Recordset& row, const Panel& previous)
{
    // Starting from the previous panel carries over whatever is not set below, such as the
    // structure texts when the section is a planned one.
    Panel p = previous;
    // Sized for the kind before the fields are stored, since they are written by index.
    p.attributes.assign(PanelSize(kind), "");
    p.river = row["支流名"].toString();
    p.distance = numbers::SingleText(row["距離標"].toSingle());
    for (const auto& f : PanelFields(kind))
        p.attributes[std::size_t(f.index)] = fieldText(row[f.column], f.format);
    // This slot is not a stored column but the distance between the left and right piles, rounded
    // to a whole number: piles at (0, 0) and (30, 40) give 50. If one of the four coordinates is
    // null, the previous panel's text at this index stays, or an empty text if that panel was
    // shorter.
    const std::size_t pileIndex = kind == SectionKind::Present ? 19 : 18;
    const jet::Value lx = row["左岸杭座標(X)"], ly = row["左岸杭座標(Y)"], rx = row["右岸杭座標(X)"], ry = row["右岸杭座標(Y)"];
    if (!lx.isNull() && !ly.isNull() && !rx.isNull() && !ry.isNull())
        p.attributes[pileIndex] =
            numbers::Format(std::hypot(rx.toDouble() - lx.toDouble(), ry.toDouble() - ly.toDouble()), "#########0");
    else
        p.attributes[pileIndex] = previous.attributes.size() > pileIndex ? previous.attributes[pileIndex] : "";
    if (kind == SectionKind::Present) {
        p.structure[0] = KouzouText(row["現況左岸構造区分"].toLong());
        p.structure[1] = KouzouText(row["現況右岸構造区分"].toLong());
    }
    p.interval = fieldText(row["区間距離"], FieldFormat::Real);
    // The row supplies no text for the area, so the one of the previous section is removed.
    p.area.clear();
    return p;
}

// The order by 順序 matters to the callers: the first and last rows are taken as the ends of the
// section, and the searches for codes depend on it.
std::vector<SectionPoint> ReadPointRows(jet::Database& db, SectionKind kind, std::int32_t id)
{
    std::vector<SectionPoint> rows;
    for (auto c = db.openCursor("SELECT 座標コード, 距離, 高さ, 粗度係数 FROM " + jet::quoteName(Info(kind).pointTable) +
                                    " WHERE レコード情報 = ? ORDER BY 順序",
                                {id});
         c.next();)
        rows.push_back({std::uint8_t(c.value(0).toLong()), c.value(1).toDouble(), c.value(2).toDouble(),
                        c.value(3).toDouble()});
    return rows;
}

// The points and the vegetation may come from different databases. The patches are replaced only
// when the result is Placed; the other two results leave the section without points.
PointsLoad LoadPointsAndPatches(jet::Database& points, jet::Database& work, SectionKind kind, std::int32_t id,
                                const std::string& river, float km, BankRule rule, double width, double height,
                                OpenSection& section)
{
    Extents extents;
    if (!readExtents(points, kind, id, extents)) {
        section.points.clear();
        return PointsLoad::NoRows;
    }
    const std::vector<SectionPoint> rows = ReadPointRows(points, kind, id);
    if (!placePoints(section, rows, extents, width, height))
        return PointsLoad::NoExtent;
    // The rows and the placed points are known not to be empty here, as both bank rules require.
    const BankReferences references =
        rule == BankRule::FirstCodedRows ? firstCodedRows(rows) : lastCodedPoints(section.points, rows);
    section.patches = readPatches(work, river, km, references, extents.minY, section);
    return PointsLoad::Placed;
}

// Takes the ids from the first column of the query, in the query's order.
std::vector<std::int32_t> RecordIds(jet::Database& db, const std::string& sql, const std::vector<jet::Value>& params)
{
    std::vector<std::int32_t> ids;
    for (auto c = db.openCursor(sql, params); c.next();)
        ids.push_back(std::int32_t(c.value(0).toLong()));
    return ids;
}

// Upstream means the next larger distance mark, with equal marks ordered by record id. For the ids
// 7, 9, 12 and the section 9, upstream gives 12 and downstream 7.
std::optional<std::int32_t> NeighbourSection(jet::Database& db, SectionKind kind, const std::string& river,
                                             std::int32_t id, Direction direction)
{
    const std::string S = jet::quoteName(Info(kind).sectionTable);
    const std::vector<std::int32_t> ids =
        RecordIds(db,
                  "SELECT 河川マスターテーブル.レコード情報 FROM 河川マスターテーブル, " + S +
                      " WHERE 河川マスターテーブル.レコード情報 = " + S +
                      ".レコード情報 AND 河川マスターテーブル.支流名 = ? AND 情報管理フラグ = ? "
                      "ORDER BY 距離標, 河川マスターテーブル.レコード情報",
                  {river, sectionkind::ToFlag(kind)});
    // From the last row backwards: a record listed twice counts at its last place.
    for (std::size_t i = ids.size(); i-- > 0;)
        if (ids[i] == id) {
            // The last section has no upstream neighbour and the first no downstream one; both
            // cases give no value.
            if (direction == Direction::Upstream)
                return i + 1 < ids.size() ? std::optional(ids[i + 1]) : std::nullopt;
            return i > 0 ? std::optional(ids[i - 1]) : std::nullopt;
        }
    // Reached when the id is not among this river's sections of the kind.
    return std::nullopt;
}

} // namespace sections
