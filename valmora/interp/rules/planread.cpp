/*
 * Turns joined rows of the work database into the sections and vegetation rows of a plan stretch.
 * One query form serves three reads: first the target, then its nearest neighbours on each side.
 * The neighbours are put together around the target in ascending order, and the view is written
 * only after all sections have been read, so a search without a target leaves it as it was.
 */
#include "valmora/interp/rules/planread.h"

#include "shared/store/distance.h"

#include <optional>

namespace plan {

namespace {

std::optional<double> Nullable(const jet::Value& v)
{
    // A null pile must stay absent rather than become a number, since one absent value makes
    // HeiZhyChkK replace the piles of the whole stretch.
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

PlanSection SectionOf(const jet::Recordset& rs)
{
    PlanSection s;
    s.LeftPileX = Nullable(rs["左岸杭座標(X)"]);
    s.LeftPileY = Nullable(rs["左岸杭座標(Y)"]);
    s.RightPileX = Nullable(rs["右岸杭座標(X)"]);
    s.RightPileY = Nullable(rs["右岸杭座標(Y)"]);
    s.Kyori = rs["距離標"].toDouble();
    s.LeftShisui = static_cast<std::uint8_t>(rs["左岸死水域設定"].toInt());
    s.RightShisui = static_cast<std::uint8_t>(rs["右岸死水域設定"].toInt());
    s.RecordId = static_cast<std::int32_t>(rs["レコード情報"].toLong());
    return s;
}

} // namespace

bool ReadStretch(jet::Database& work, const StretchQuery& query, const std::string& river, double km, PlanView& view,
                 const std::function<void(const jet::Recordset&)>& target)
{
    const std::string T = jet::quoteName(query.table);
    auto rows = [&](const char* top, const char* order, double low, double high) {
        return work.openRecordset(std::string("SELECT ") + top + " 距離標, " + T + ".* FROM 河川マスターテーブル, " + T +
                                      " WHERE 河川マスターテーブル.支流名 = ? AND 距離標 BETWEEN ? AND ? AND 河川マスターテーブル.レコード情報 = " +
                                      T + ".レコード情報 AND 情報管理フラグ = ? ORDER BY 距離標" + order,
                                  jet::RecordsetType::Snapshot, {river, low, high, query.flag});
    };
    auto shown = rows("TOP 1", " DESC", store::WindowAt(km - 1).low, store::WindowAt(km).high);
    if (shown.isEOF())
        return false;
    // The neighbours' windows start from the stored distance, not the asked one: asked for 5.3
    // with the target at 5.0, a gap of 0.1 lists neighbours up to 4.9 and from 5.1.
    const double k = shown["距離標"].toDouble();
    // The gap and the reach are distances like any other: a section exactly at either is listed.
    // Equal distances may give more rows than TOP asks for: the five nearest are kept.
    std::vector<PlanSection> downstream;
    for (auto below = rows("TOP 5", " DESC", store::WindowAt(k - query.reach).low, store::WindowAt(k - query.gap).high); !below.isEOF() && downstream.size() < 5; below.MoveNext())
        downstream.push_back(SectionOf(below));
    // The downstream rows came nearest first, as TOP needs, so they are reversed here; their
    // number is then the target's index.
    std::vector<PlanSection> list(downstream.rbegin(), downstream.rend());
    const int index = static_cast<int>(list.size());
    list.push_back(SectionOf(shown));
    int upstream = 0;
    for (auto above = rows("TOP 5", "", store::WindowAt(k + query.gap).low, store::WindowAt(k + query.reach).high); !above.isEOF() && upstream < 5; above.MoveNext(), ++upstream)
        list.push_back(SectionOf(above));
    if (target)
        target(shown);
    view.PlanSectionList = std::move(list);
    view.PlanTargetIndex = index;
    // Old entries hold anchor indices into the section list just replaced.
    view.PlanVegetationList.clear();
    return true;
}

std::vector<VegetationRow> ReadVegetationRows(jet::Database& work, const std::string& river)
{
    std::vector<VegetationRow> rows;
    // The whole river is read, since a patch that starts above the stretch can still reach into
    // it.
    for (auto rs = work.openRecordset("SELECT 距離標, 植生テーブル.* FROM 河川マスターテーブル, 植生テーブル WHERE 河川マスターテーブル.支流名 = ? "
                                      "AND 河川マスターテーブル.レコード情報 = 植生テーブル.レコード情報 AND 情報管理フラグ = 5 ORDER BY 距離標 DESC",
                                      jet::RecordsetType::Snapshot, {river});
         !rs.isEOF(); rs.MoveNext())
        rows.push_back({rs["距離標"].toDouble(), rs["植生長さ"].toDouble(), rs["横断位置"].toDouble(), rs["植生幅"].toDouble(),
                        static_cast<std::int32_t>(rs["レコード情報"].toLong())});
    return rows;
}

} // namespace plan
