/*
 * Loads one river section at a time into the shared state of the viewer's kind and into its panel,
 * without writing to the database. Read finds the section by river and distance; Step looks for
 * the neighbour of the section now open, so it needs an earlier successful Read. Both end in load.
 */
#include "valmora/sections/rules/sectionviewer.h"

#include "shared/store/dbaccess.h"
#include "platform/msg/msg.h"
#include "shared/common/numbers.h"
#include "valmora/sections/rules/sectiondraw.h"
#include "valmora/sections/rules/sectionload.h"

namespace sections {

SectionViewer::SectionViewer(SectionKind kind, SectionsState& sections, std::function<jet::Database&()> work)
    : kind_(kind), sections_(sections), work_(std::move(work))
{
    panel.attributes.assign(PanelSize(kind), "");
}

void SectionViewer::Read(const std::string& river, const std::string& distanceText)
{
    // Text that is not a number counts as 0 km.
    const float km = float(numbers::Convert(distanceText).value_or(0));
    const auto found = store::SectionAtDistance(work_(), river, sectionkind::ToFlag(kind_), km);
    load(found.id);
}

void SectionViewer::load(std::int32_t id)
{
    jet::Database& work = work_();
    auto row = SectionRow(work, kind_, id);
    if (!row)
        return Section().MarkNotFound();
    // Section and panel are built as copies and moved in together once the reading is done, so an
    // exception on the way leaves the old pair intact.
    OpenSection next = Section();
    Panel nextPanel = PanelFromRow(kind_, *row, panel);
    next.recordId = id;
    next.waterLine = (*row)["計画高水位"].toDouble();
    const PointsLoad points = LoadPointsAndPatches(work, work, kind_, id, nextPanel.river, (*row)["距離標"].toSingle(),
                                                   BankRule::LastCodedPoints, PictureSize(), PictureSize(), next);
    Section() = std::move(next);
    panel = std::move(nextPanel);
    // By now the new section is in place: one without coordinate rows still opens, with this
    // message.
    if (points == PointsLoad::NoRows)
        msg::box("座標データがありません。", msg::OkOnly);
}

bool SectionViewer::Step(Direction direction)
{
    const auto target = NeighbourSection(work_(), kind_, panel.river, Section().recordId, direction);
    if (!target)
        return false;
    load(*target);
    return true;
}

std::pair<std::string, std::string> SectionViewer::CursorText(double x, double y) const
{
    return sections::CursorText(Section().transform, x, y);
}

} // namespace sections
