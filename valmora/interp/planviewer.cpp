/*
 * Loads the stretch of river around one section and paints it as a plan view. Read finds the
 * target section, collects up to five neighbours on each side, and prepares the layout, structures
 * and vegetation in `view`; Disp then draws from that state and fills the text fields. Disp relies
 * on a Read that found a target, so step and HeiReDraw both ask HasTarget in between.
 */
#include "planviewer.h"

#include "numbers.h"
#include "sisui.h"

#include <cmath>

namespace {

struct KindTables {
    std::string table, widthColumn;
    int flag;
};
// Both kinds share the master table, where the flag tells their rows apart: 2 for planned, 3 for
// present. The width also sits under a different column name in each section table.
KindTables TablesOf(bool planned)
{
    return planned ? KindTables{"計画河道断面テーブル", "計画幅", 2} : KindTables{"現況河道断面テーブル", "現況川幅", 3};
}

// The parameters are, in order, river name, lower distance, upper distance and flag; both
// distances are inclusive. `order` is appended straight to the column name, so it is either empty
// (ascending) or starts with a space.
std::string SectionRows(const KindTables& k, const char* top, const char* order)
{
    return std::string("SELECT ") + top + " 距離標, " + k.table + ".* FROM 河川マスターテーブル, " + k.table +
           " WHERE 河川マスターテーブル.支流名 = ? AND 距離標 BETWEEN ? AND ? AND 河川マスターテーブル.レコード情報 = " + k.table +
           ".レコード情報 AND 情報管理フラグ = ? ORDER BY 距離標" + order;
}

// Keeps an unset coordinate distinct from a real 0.
std::optional<double> Nullable(const jet::Value& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

plan::PlanSection SectionOf(const jet::Recordset& rs)
{
    plan::PlanSection s;
    s.LeftPileX = Nullable(rs["左岸杭座標(X)"]);
    s.LeftPileY = Nullable(rs["左岸杭座標(Y)"]);
    s.RightPileX = Nullable(rs["右岸杭座標(X)"]);
    s.RightPileY = Nullable(rs["右岸杭座標(Y)"]);
    s.Kyori = rs["距離標"].toDouble();
    s.LeftShisui = static_cast<std::uint8_t>(rs["左岸死水域設定"].toInt());
    s.RightShisui = static_cast<std::uint8_t>(rs["右岸死水域設定"].toInt());
    return s;
}

} // namespace

PlanViewer::PlanViewer(bool planned, std::function<jet::Database&()> work) : planned_(planned), work_(std::move(work)) {}

void PlanViewer::Read(const std::string& riverName, const std::string& distance)
{
    river = riverName;
    distanceText = distance;
    jet::Database& work = work_();
    const KindTables k = TablesOf(planned_);
    const double km = numbers::Val(distance);
    // The target is the highest section from km - 1 up to km: asking for 12.3 with sections at
    // 12.0 and 12.5 gives 12.0.
    auto target = work.openRecordset(SectionRows(k, "TOP 1", " DESC"), jet::RecordsetType::Snapshot,
                                     {riverName, km - 1, km, k.flag});
    // Only the index reports the miss. The section list and width still belong to the previous
    // read, while river and distanceText already hold the new request.
    if (target.isEOF()) {
        view.PlanTargetIndex = -1;
        return;
    }
    const double t = target["距離標"].toDouble();
    view.PlanVegetationList.clear();
    view.PlanSectionList.clear();
    auto below = work.openRecordset(SectionRows(k, "TOP 5", " DESC"), jet::RecordsetType::Snapshot,
                                    {riverName, t - 10.1, t - 0.1, k.flag});
    std::vector<plan::PlanSection> downstream;
    // TOP in Jet SQL can return extra rows when distances tie, so the loop holds the limit of five
    // itself.
    for (; !below.isEOF() && downstream.size() < 5; below.MoveNext())
        downstream.push_back(SectionOf(below));
    // The rows arrive nearest first and are reversed, so the whole list runs upwards in distance.
    // The number of sections below is then the target's index: with three below, the target is at
    // 3.
    view.PlanSectionList.assign(downstream.rbegin(), downstream.rend());
    view.PlanTargetIndex = static_cast<int>(downstream.size());
    view.PlanSectionList.push_back(SectionOf(target));
    width = target[k.widthColumn].toSingle();
    auto above = work.openRecordset(SectionRows(k, "TOP 5", ""), jet::RecordsetType::Snapshot, {riverName, t + 0.1, t + 10.1, k.flag});
    for (int n = 0; !above.isEOF() && n < 5; above.MoveNext(), ++n)
        view.PlanSectionList.push_back(SectionOf(above));

    plan::HeiZhyChkK(view);
    plan::FitPlanTransform(view, kPicWidth, kPicHeight);
    plan::ConvertPlanSections(view);
    plan::CalcPlanRatio(view);

    const auto& list = view.PlanSectionList;
    std::vector<double> structures;
    // The ends of the ascending list give the range. The list holds at least the target, so front
    // and back exist.
    for (auto rs = work.openRecordset("SELECT 距離標 FROM 河川マスターテーブル, 河川構造物テーブル WHERE 河川マスターテーブル.支流名 = ? "
                                      "AND 距離標 BETWEEN ? AND ? AND 河川マスターテーブル.レコード情報 = 河川構造物テーブル.レコード情報 "
                                      "AND 情報管理フラグ = 6 ORDER BY 距離標 DESC",
                                      jet::RecordsetType::Snapshot, {riverName, list.front().Kyori, list.back().Kyori});
         !rs.isEOF(); rs.MoveNext())
        structures.push_back(rs["距離標"].toDouble());
    plan::ListStructures(view, structures);

    // Placing needs at least two sections; with one, the vegetation list stays empty as cleared
    // above. The query takes the whole river's rows and does not limit them to the sections in
    // view.
    if (list.size() >= 2) {
        std::vector<plan::VegetationRow> rows;
        for (auto rs = work.openRecordset("SELECT 距離標, 植生テーブル.* FROM 河川マスターテーブル, 植生テーブル WHERE 河川マスターテーブル.支流名 = ? "
                                          "AND 河川マスターテーブル.レコード情報 = 植生テーブル.レコード情報 AND 情報管理フラグ = 5 ORDER BY 距離標 DESC",
                                          jet::RecordsetType::Snapshot, {riverName});
             !rs.isEOF(); rs.MoveNext())
            rows.push_back({rs["距離標"].toDouble(), rs["植生長さ"].toDouble(), rs["横断位置"].toDouble(), rs["植生幅"].toDouble(),
                            static_cast<std::int32_t>(rs["レコード情報"].toLong())});
        plan::PlaceVegetation(view, rows);
    }
}

void PlanViewer::Disp()
{
    picture.Clear();
    sisui::HeiZhyDrawWithZones(view, work_(), planned_ ? SectionKind::Planned : SectionKind::Present, river, picture);
    plan::HeiScaleDraw(view, {kPicWidth, kPicHeight}, picture);
    plan::HeiSyoDraw(view, picture);
    plan::HeiKasDraw(view, picture);
    Text1 = river;
    Text2 = distanceText;
    // Cuts to three decimals instead of rounding: 12.3456 shows as 12.345.
    Text3 = numbers::Format(std::floor(double(width) * 1000) / 1000, "#####0.000");
    if (shown)
        shown();
}

PlanViewer::Step PlanViewer::step(bool up)
{
    const KindTables k = TablesOf(planned_);
    // Starts from the distance in Text2, compared strictly, and takes the nearest section beyond
    // it: ascending when going up, descending when going down.
    const jet::Value next = work_().scalar(std::string("SELECT TOP 1 距離標 FROM 河川マスターテーブル WHERE 支流名 = ? AND 距離標 ") +
                                               (up ? ">" : "<") + " ? AND 情報管理フラグ = ? ORDER BY 距離標 " + (up ? "ASC" : "DESC"),
                                           {Text1, numbers::Val(Text2), k.flag});
    if (next.isNull())
        return Step::AtEnd;
    const std::string d = numbers::SingleText(next.toSingle());
    Read(Text1, d);
    if (!HasTarget())
        return Step::NotFound;
    // Recorded only after a successful read, so a later HeiReDraw loads the section this step
    // reached.
    refreshKyori = d;
    Disp();
    return Step::Moved;
}

// Reads the data again for each view whose bit is set in the flags; a view whose target is no
// longer found is not repainted.
void HeiReDraw(std::int32_t openViewFlags, PlanViewer& planned, PlanViewer& present)
{
    for (PlanViewer* v : {&planned, &present}) {
        if (!(openViewFlags & v->OpenBit()))
            continue;
        v->Read(v->refreshRiver, v->refreshKyori);
        if (v->HasTarget())
            v->Disp();
    }
}
