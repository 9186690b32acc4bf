/*
 * Finds a river cross section, by distance or by stepping to a neighbour, and loads its header,
 * extents, points and patches into the open section and its panel. Read and Step only settle on a
 * record id; load does the reading. It works on copies and moves them into the shared state at the
 * end, so Step can rely on the river and record id that the last load left.
 */
#include "sectionviewer.h"

#include "dbaccess.h"
#include "msg.h"
#include "numbers.h"
#include "sectiondraw.h"
#include "sectionload.h"

namespace sections {

SectionViewer::SectionViewer(SectionKind kind, SectionsState& sections, std::function<jet::Database&()> work)
    : kind_(kind), sections_(sections), work_(std::move(work))
{
    panel.text1.assign(PanelSize(kind), "");
}

void SectionViewer::Read(const std::string& river, const std::string& distanceText)
{
    const auto found = store::SectionAtDistance(work_(), river, sectionkind::ToFlag(kind_), float(numbers::Val(distanceText)));
    load(found.id);
}

void SectionViewer::load(std::int32_t id)
{
    jet::Database& work = work_();
    // -1 marks that no record is open. The panel keeps its earlier texts.
    auto notFound = [this] {
        Section().recordId = -1;
        Section().points.clear();
    };
    if (id < 0)
        return notFound();
    auto row = SectionRow(work, kind_, id);
    if (row.isEOF())
        return notFound();
    // Reading fills copies, so an error thrown further down leaves the shown section and panel as
    // they were.
    OpenSection next = Section();
    Panel nextPanel = PanelFromRow(kind_, row, panel);
    next.recordId = id;
    next.waterLine = row["計画高水位"].toDouble();
    const float km = row["距離標"].toSingle();
    // Empties both copies by moving them, so it has to be the last use of next and nextPanel on
    // its path.
    auto take = [&] {
        Section() = std::move(next);
        panel = std::move(nextPanel);
    };
    Extents extents;
    if (!ReadExtents(work, kind_, id, extents)) {
        // The copy still holds the points of the section shown before; they must not appear under
        // the new record.
        next.points.clear();
        take();
        msg::box("座標データがありません。", msg::OkOnly);
        return;
    }
    const std::vector<SectionPoint> rows = ReadPointRows(work, kind_, id);
    if (!PlacePoints(next, rows, extents, PictureSize(), PictureSize()))
        return take();
    bool anyRow = false;
    // The river comes from nextPanel because panel describes the earlier section until take runs.
    next.patches = ReadPatches(work, nextPanel.river, km, LastCodedPoints(next.points, rows), extents.minY, next, anyRow);
    take();
}

// The ids are ordered by distance, then record id, so upstream is the next index. With ids 7, 3, 9
// and 3 open, upstream loads 9 and downstream 7. At either end nothing is loaded and the result is
// false.
bool SectionViewer::Step(Direction direction)
{
    const KindInfo& k = Info(kind_);
    const std::string S = jet::quoteName(k.sectionTable);
    std::vector<std::int32_t> ids;
    for (auto c = work_().openCursor("SELECT 河川マスターテーブル.レコード情報 FROM 河川マスターテーブル, " + S +
                                         " WHERE 河川マスターテーブル.レコード情報 = " + S +
                                         ".レコード情報 AND 河川マスターテーブル.支流名 = ? AND 情報管理フラグ = ? "
                                         "ORDER BY 距離標, 河川マスターテーブル.レコード情報",
                                     {panel.river, sectionkind::ToFlag(kind_)});
         c.next();)
        ids.push_back(std::int32_t(c.value(0).toLong()));
    // ids.size() stands for "not found", as when no record is open.
    std::size_t at = ids.size();
    for (std::size_t i = ids.size(); i-- > 0;)
        if (ids[i] == Section().recordId) {
            at = i;
            break;
        }
    if (ids.size() < 2 || at == ids.size())
        return false;
    if (direction == Direction::Upstream ? at + 1 >= ids.size() : at == 0)
        return false;
    load(ids[direction == Direction::Upstream ? at + 1 : at - 1]);
    return true;
}

std::pair<std::string, std::string> SectionViewer::CursorText(double x, double y) const
{
    return sections::CursorText(Section().transform, x, y);
}

} // namespace sections
