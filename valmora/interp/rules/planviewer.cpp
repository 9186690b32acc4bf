/*
 * Keeps a plan view in step with the work database: it reads a stretch, turns it into picture
 * positions, draws it into a display list and moves on to neighbouring sections. Reading and
 * drawing are separate, so that after a read without a target the drawing can be skipped and the
 * last picture stays. Stepping starts from what was last drawn, refreshing from a remembered place
 * whose distance a successful step updates.
 */
#include "valmora/interp/rules/planviewer.h"

#include "shared/common/numbers.h"
#include "valmora/interp/rules/planread.h"
#include "valmora/interp/rules/shisui.h"
#include "shared/store/distance.h"
#include "shared/store/workmdb.h"

#include <cmath>

namespace {

plan::StretchQuery StretchOf(SectionKind kind)
{
    // Sections closer than 0.1 km to the target, or farther than 10.1 km, are not listed.
    return {mdlWorkMdb::DanmenTableName(kind), sectionkind::ToFlag(kind), 0.1, 10.1};
}

} // namespace

PlanViewer::PlanViewer(SectionKind kind, std::function<jet::Database&()> work) : kind_(kind), work_(std::move(work)) {}

void PlanViewer::Read(const std::string& riverName, const std::string& distance)
{
    river = riverName;
    distanceText = distance;
    jet::Database& work = work_();
    // Text that does not convert to a number is searched for as 0 km.
    const double km = numbers::Convert(distance).value_or(0);
    const bool found = plan::ReadStretch(work, StretchOf(kind_), riverName, km, view, [&](const jet::Recordset& target) {
        width = target[kind_ == SectionKind::Planned ? "計画幅" : "現況川幅"].toSingle();
    });
    if (!found) {
        view.PlanTargetIndex = -1;
        return;
    }

    // Each step uses the one before: missing piles are filled in before the fit, the fit gives the
    // transform for the conversion, and the ratio is taken from converted positions.
    plan::HeiZhyChkK(view);
    plan::FitPlanTransform(view, kPicWidth, kPicHeight);
    plan::ConvertPlanSections(view);
    plan::CalcPlanRatio(view);

    const auto& list = view.PlanSectionList;
    std::vector<double> structures;
    for (auto rs = work.openRecordset("SELECT 距離標 FROM 河川マスターテーブル, 河川構造物テーブル WHERE 河川マスターテーブル.支流名 = ? "
                                      "AND 距離標 BETWEEN ? AND ? AND 河川マスターテーブル.レコード情報 = 河川構造物テーブル.レコード情報 "
                                      "AND 情報管理フラグ = 6 ORDER BY 距離標 DESC",
                                      jet::RecordsetType::Snapshot, {riverName, list.front().Kyori, list.back().Kyori});
         !rs.isEOF(); rs.MoveNext())
        structures.push_back(rs["距離標"].toDouble());
    plan::ListStructures(view, structures);

    // A band follows the banks between two sections, so a single section has none; ReadStretch has
    // already emptied the list.
    if (list.size() >= 2)
        plan::PlaceVegetation(view, plan::ReadVegetationRows(work, riverName));
}

void PlanViewer::Disp()
{
    picture.Clear();
    shisui::HeiZhyDrawWithZones(view, work_(), kind_, river, picture);
    plan::HeiScaleDraw(view, {kPicWidth, kPicHeight}, picture);
    plan::HeiSyoDraw(view, picture);
    plan::HeiKasDraw(view, picture);
    shownRiver = river;
    shownDistance = distanceText;
    // Cut off, not rounded, at the third decimal: 123.4567 shows as 123.456.
    shownWidth = numbers::Format(std::floor(double(width) * 1000) / 1000, "#####0.000");
    if (shown)
        shown();
}

PlanViewer::Step PlanViewer::step(bool up)
{
    // The section shown is at the place typed, not only at its exact double: it is passed over.
    const store::DistanceWindow here = store::WindowAt(numbers::Val(shownDistance));
    // The search starts from the text shown, not from the target: with sections every 0.5 km and
    // 5.3 shown, up gives 5.5 and down gives 5.0, the section already drawn as target.
    const jet::Value next = work_().scalar(std::string("SELECT TOP 1 距離標 FROM 河川マスターテーブル WHERE 支流名 = ? AND 距離標 ") +
                                               (up ? ">" : "<") + " ? AND 情報管理フラグ = ? ORDER BY 距離標 " + (up ? "ASC" : "DESC"),
                                           {shownRiver, up ? here.high : here.low, StretchOf(kind_).flag});
    if (next.isNull())
        return Step::AtEnd;
    const std::string d = numbers::SingleText(next.toSingle());
    Read(shownRiver, d);
    if (!HasTarget())
        return Step::NotFound;
    // Only a completed step moves the refresh place; after NotFound it still names the earlier
    // one.
    refreshKyori = d;
    Disp();
    return Step::Moved;
}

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
