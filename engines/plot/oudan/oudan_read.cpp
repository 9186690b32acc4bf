/*
 * Reads the control file, the print area and the flow results into the model. readControl supplies
 * the paths, and the section coordinates must be loaded before readWaterLevels, which takes one
 * record per section in their order.
 */
#include "engines/plot/oudan/oudan.h"

#include "platform/files/files.h"

namespace oudan {

void readControl(OudanModel& m, eng::RunFrame& frame)
{
    auto lines = frame.ReadControlLines(5, 255, {3});
    // The fourth control line is not kept, so lines[4] becomes m.paths[3].
    m.paths = {frame.PathOf(lines[0]), frame.PathOf(lines[1]), frame.PathOf(lines[2]), frame.PathOf(lines[4])};
}

void readPrintArea(OudanModel& m)
{
    eng::FixedFile file = eng::FixedFile::read(m.paths[3]);
    const eng::FixedRecord& range = file.next();
    m.area.distanceBegin = range.real(1, 10, 3);
    m.area.distanceEnd = range.real(11, 10, 3);
    m.area.vegetation = file.next().integer(1, 1);
    m.area.automaticRange = file.next().integer(1, 1);
}

void readWaterLevels(OudanModel& m)
{
    // Left empty when there is no results file, which RunOudan takes as no level to draw.
    m.waterLevels.clear();
    if (!files::exists(m.paths[0]))
        return; // sections without a flow run: the ground lines alone
    eng::FixedFile file = eng::FixedFile::read(m.paths[0]);
    m.title = file.next().text(1, 101);
    for (std::size_t i = 0; i < m.coordinates.sections.size(); ++i)
        m.waterLevels.push_back(plot::riverLevel(file.next(), 95, 10, 0, "計算水位", plot::kComputedLevelMargin));
}

} // namespace oudan
