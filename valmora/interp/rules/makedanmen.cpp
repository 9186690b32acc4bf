// Placing one interpolated, point-less section between two.
#include "valmora/interp/rules/autodanmen.h"

#include "shared/store/distance.h"
#include "platform/msg/msg.h"
#include "shared/common/messages.h"
#include "shared/store/recordids.h"
#include "shared/store/workmdb.h"
#include "valmora/interp/rules/worktables.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace AutoDanmen {
using namespace tables;

namespace {

const char* const kPiles[] = {"左岸杭座標(X)", "左岸杭座標(Y)", "右岸杭座標(X)", "右岸杭座標(Y)"};

// The nearest section below (downstream) or above x of the river and kind in a master
// table, joined with its section table when one is given.
std::string neighbourSql(const std::string& master, const std::string& sections, bool down, const std::string& columns)
{
    std::string sql = "SELECT TOP 1 m.距離標" + columns + " FROM " + master + " AS m";
    if (!sections.empty())
        sql += " INNER JOIN " + sections + " AS s ON m.レコード情報 = s.レコード情報";
    sql += std::string(" WHERE m.支流名 = ? AND m.情報管理フラグ = ? AND m.距離標 ") + (down ? "< ? ORDER BY m.距離標 DESC" : "> ? ORDER BY m.距離標");
    return sql;
}

Neighbours neighbours(jet::Database& db, const std::string& master, SectionKind kind, const InsertRange& range, float x)
{
    const int flag = sectionkind::ToFlag(kind);
    const store::DistanceWindow w = store::WindowAt(x);
    Neighbours n;
    if (!store::SameDistance(x, range.start)) {
        jet::Value v = db.scalar(neighbourSql(master, "", true, ""), {range.river, flag, w.low});
        if (!v.isNull())
            n.down = v.toSingle();
    }
    if (!store::SameDistance(x, range.end)) {
        jet::Value v = db.scalar(neighbourSql(master, "", false, ""), {range.river, flag, w.high});
        if (!v.isNull())
            n.up = v.toSingle();
    }
    return n;
}

// A work neighbour's distance and pile coordinates (Null where not surveyed).
struct WorkSection {
    float km = 0;
    jet::Value piles[4];
    std::int32_t id = 0;
};

std::optional<WorkSection> workNeighbour(Databases db, SectionKind kind, const InsertRange& range, float x, bool down)
{
    const store::DistanceWindow w = store::WindowAt(x);
    std::string cols;
    for (const char* p : kPiles)
        cols += ", s." + jet::quoteName(p);
    cols += ", m.レコード情報";
    auto rs = db.result.openRecordset(neighbourSql(kMasterWork, sectionWork(kind), down, cols), jet::RecordsetType::Snapshot,
                                      {range.river, sectionkind::ToFlag(kind), down ? w.low : w.high});
    if (rs.isEOF())
        return std::nullopt;
    WorkSection s;
    s.km = rs.field(0).toSingle();
    for (int i = 0; i < 4; ++i)
        s.piles[i] = rs.field(1 + i);
    s.id = std::int32_t(rs.field(5).toLong());
    return s;
}

// A river section of the kind at km: its record id and distance.
std::optional<std::pair<std::int32_t, float>> riverSectionAt(Databases db, SectionKind kind, const std::string& river, float km)
{
    if (km == kNoNeighbour)
        return std::nullopt;
    const std::string sections = mdlWorkMdb::DanmenTableName(kind);
    const store::DistanceWindow w = store::WindowAt(km);
    auto rs = db.work.openRecordset("SELECT m.レコード情報, m.距離標 FROM 河川マスターテーブル AS m INNER JOIN " + sections +
                                        " AS s ON m.レコード情報 = s.レコード情報 WHERE m.支流名 = ? AND " + store::AtDistanceSql("m.距離標") +
                                        " AND m.情報管理フラグ = ?",
                                    jet::RecordsetType::Snapshot, {river, w.low, w.high, sectionkind::ToFlag(kind)});
    if (rs.isEOF())
        return std::nullopt;
    return std::make_pair(std::int32_t(rs.field(0).toLong()), rs.field(1).toSingle());
}

} // namespace

float Spacing(float down, float up)
{
    return float(std::nearbyint((double(up) - double(down)) * 1000.0));
}

float RoundKm3(float km)
{
    // nearbyint rounds ties to even in the default rounding mode.
    return float(std::nearbyint(double(km) * 1000.0) / 1000.0);
}

bool App_GetFrontEndDanmen(Databases db, SectionKind kind, const InsertRange& range, float x, Neighbours& out)
{
    if (mdlMsgBox::Trapped("AutoDanmen App_GetFrontEndDanmen", "エラー", [&] {
        out = neighbours(db.work, kRiverMaster, kind, range, x);
    }))
        return true;
    out = Neighbours{};
    return false;
}

Neighbours App_GetFrontBack(Databases db, SectionKind kind, const InsertRange& range, float x)
{
    return neighbours(db.result, kMasterWork, kind, range, x);
}

std::int32_t NextRecordId(Databases db)
{
    return store::NextRecordId({{db.work, store::DbKind::Work}, {db.result, store::DbKind::Result}});
}

bool App_MakeDanmen2(Databases db, SectionKind kind, const InsertRange& range, float x)
{
    const int flag = sectionkind::ToFlag(kind);
    // A section at x already (one of the reach, or placed earlier).
    if (store::MasterRowAt(db.result, kMasterWork, range.river, flag, x) >= 0)
        return true;
    const auto dw = workNeighbour(db, kind, range, x, true);
    const auto uw = workNeighbour(db, kind, range, x, false);
    if (!dw || !uw)
        return true;
    Neighbours river;
    if (!App_GetFrontEndDanmen(db, kind, range, x, river)) {
        msg::box("距離標の取得に失敗しました", msg::Exclamation, "エラー");
        return false;
    }
    const auto u = riverSectionAt(db, kind, range.river, river.up);
    const auto d = riverSectionAt(db, kind, range.river, river.down);
    if (!u || !d)
        return true;
    // The nearer river section gives the attributes; halfway takes the downstream one.
    const std::int32_t templateId = (x - d->second <= u->second - x) ? d->first : u->first;

    // Piles interpolated between the work neighbours, to the metre; Null stays Null.
    const float r = (x - dw->km) / (uw->km - dw->km);
    jet::Value piles[4];
    for (int i = 0; i < 4; ++i)
        if (!dw->piles[i].isNull() && !uw->piles[i].isNull()) {
            const float a = dw->piles[i].toSingle(), b = uw->piles[i].toSingle();
            piles[i] = RoundKm3(a + r * (b - a));
        }

    if (App_GetMaxRecCount(sectionWork(kind), db.result) == -1)
        return false;
    const std::int32_t id = NextRecordId(db);

    // The template's attributes, read from the river table.
    const std::string riverSection = mdlWorkMdb::DanmenTableName(kind);
    std::vector<std::string> copied;
    for (const auto& c : sectionColumns(db.work, riverSection, kind))
        if (c != "レコード情報" && std::find(std::begin(kPiles), std::end(kPiles), c) == std::end(kPiles))
            copied.push_back(c);
    auto tpl = db.work.openRecordset("SELECT " + columnList(copied) + " FROM " + riverSection + " WHERE レコード情報 = ?",
                                     jet::RecordsetType::Snapshot, {templateId});
    if (tpl.isEOF())
        return false;
    std::vector<jet::Value> values = {id, piles[0], piles[1], piles[2], piles[3]};
    for (int i = 0; i < tpl.fieldCount(); ++i)
        values.push_back(tpl.field(i));
    std::vector<std::string> written = {"レコード情報", kPiles[0], kPiles[1], kPiles[2], kPiles[3]};
    written.insert(written.end(), copied.begin(), copied.end());
    std::string marks;
    for (std::size_t i = 0; i < written.size(); ++i)
        marks += i ? ", ?" : "?";

    // The section row, its master row and their lasting copies: all or nothing.
    const std::string work = " IN " + jet::quoteFile(db.work.path());
    const std::string masters = columnList(masterColumns());
    jet::Transaction resultTrans(db.result);
    const std::string list = columnList(written);
    db.result.execute("INSERT INTO " + sectionWork(kind) + " (" + list + ") VALUES (" + marks + ")", values);
    db.result.execute("INSERT INTO " + sectionNotInserted(kind) + work + " (" + list + ") SELECT " + list + " FROM " +
                          sectionWork(kind) + " WHERE レコード情報 = ?",
                      {id});
    std::vector<std::string> fromTemplate;
    for (const auto& c : masterColumns())
        if (c != "距離標" && c != "レコード情報" && c != "区間距離")
            fromTemplate.push_back(c);
    // Its own spacing, the metres to the section below; a section placed earlier above it
    // keeps only the rest of its spacing, so that the two add up.
    const long added = db.result.execute(std::string("INSERT INTO ") + kMasterWork + " (" + columnList(fromTemplate) +
                                             ", 距離標, 区間距離, レコード情報) SELECT " + columnList(fromTemplate) + ", ?, ?, ? FROM " +
                                             kMasterWork + " WHERE 情報管理フラグ = ? AND レコード情報 = ?",
                                         {x, Spacing(dw->km, x), id, flag, templateId});
    if (added == 0)
        return false;
    db.result.execute(std::string("INSERT INTO ") + kMasterNotInserted + work + " (" + masters + ") SELECT " + masters +
                          " FROM " + kMasterWork + " WHERE 情報管理フラグ = ? AND レコード情報 = ?",
                      {flag, id});
    // A preview section placed earlier just above keeps only the rest of its spacing; a
    // section of the river keeps its own.
    if (db.result.execute(std::string("DELETE FROM ") + kMasterNotInserted + work + " WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                          {uw->id, flag}) > 0) {
        db.result.execute(std::string("UPDATE ") + kMasterWork + " SET 区間距離 = ? WHERE レコード情報 = ? AND 情報管理フラグ = ?",
                          {Spacing(x, uw->km), uw->id, flag});
        db.result.execute(std::string("INSERT INTO ") + kMasterNotInserted + work + " (" + masters + ") SELECT " + masters +
                              " FROM " + kMasterWork + " WHERE 情報管理フラグ = ? AND レコード情報 = ?",
                          {flag, uw->id});
    }
    mdlMsgBox::NotDurableWarning(resultTrans.commit());
    return true;
}

} // namespace AutoDanmen
