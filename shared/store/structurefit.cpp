/*
 * Finds the first section of a run that a structure does not fit. `RunSectionsOf` gives the year
 * and kind the run reads, and `StructureMisfitAt` takes them to pick the sections near the
 * structure, rebuilds the base of each from its points and asks the engines' rule about it.
 */
#include "shared/store/structurefit.h"

#include "shared/common/numbers.h"

#include <cmath>
#include <vector>

namespace store {

std::optional<RunSections> RunSectionsOf(jet::Database& index, const std::string& river)
{
    // Only the first row is read, so the order by rowid makes the earliest stored range of the
    // river decide.
    auto c = index.openCursor("SELECT 測量年度, 断面種類 FROM 計算区間測量年度テーブル WHERE 支流河川名 = ? ORDER BY rowid", {river});
    if (!c.next() || c.value(0).isNull())
        return std::nullopt;
    return RunSections{sectionkind::FromCaseCode(int(c.value(1).toLong())), int(c.value(0).toLong())};
}

std::optional<StructureOnSection> StructureMisfitAt(jet::Database& db, const std::string& river, double km, int kind,
                                                    const std::array<float, 7>& PSTR,
                                                    const std::optional<RunSections>& run)
{
    if (!run)
        return std::nullopt;
    const bool planned = run->kind == SectionKind::Planned;
    // The bounds are 1e-6 wider than the reach, so a mark that rounding puts just outside still
    // comes back; the comparison in singles below decides.
    auto sections = db.openCursor("SELECT レコード情報, 距離標 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = ? AND "
                                  "測量年度 = ? AND 距離標 >= ? AND 距離標 <= ? ORDER BY 距離標",
                                  {river, sectionkind::ToFlag(run->kind), run->year, km - eng::kStructureReach - 1e-6,
                                   km + eng::kStructureReach + 1e-6});
    while (sections.next()) {
        // The engines place a structure by the marks as singles.
        const float mark = sections.value(1).toSingle();
        // Written as a negation so that a mark that is not a number is skipped too.
        if (!(std::abs(mark - float(km)) <= eng::kStructureReach))
            continue;
        std::vector<double> heights;
        std::vector<float> roughness;
        auto points = db.openCursor(std::string("SELECT 高さ, 粗度係数 FROM ") +
                                        (planned ? "計画横断面図座標テーブル" : "現況横断面図座標テーブル") +
                                        " WHERE レコード情報 = ? ORDER BY 順序",
                                    {sections.value(0)});
        while (points.next()) {
            heights.push_back(points.value(0).toSingle());
            roughness.push_back(points.value(1).isNull() ? 0.0f : points.value(1).toSingle());
        }
        // Without points there is no base to hold the structure to.
        if (heights.empty())
            continue;
        eng::StructureFault fault = eng::StructureFaultOf(kind, PSTR, float(eng::StructureBase(heights, roughness)));
        // Parameter 0 means the section holds the structure.
        if (fault.parameter == 0)
            continue;
        const std::string text = std::string("河川構造物の高さまたは幅が断面に合いません: ") +
                                 (planned ? "計画断面 " : "現況断面 ") + std::to_string(run->year) + "年 距離標 " +
                                 numbers::Format(mark, "0.000") + " " + fault.text;
        // The sections come in order of 距離標, so this is the lowest misfit. The text is put
        // together first because the fault is moved from here.
        return StructureOnSection{std::move(fault), text};
    }
    return std::nullopt;
}

} // namespace store
