/*
 * Writes the three result files from a model that DREAD has already filled; nothing here changes
 * the model. oudan.wrk and flow.dsk go through the shared section and flow writers, so their
 * layouts are set there, while the layout of dbinf.dat is set in LIST.
 */
#include "engines/dbplot/wendar.h"
#include "engines/common/workfields.h"

#include "engines/flow/files/flowdsk.h"
#include "engines/sections/files/oudan_write.h"

namespace wendar {

void O_OUT(const WendarModel& m, eng::LineWriter& out)
{
    out.line(sect::oudanCounts(m.data));
    sect::writeRiverList(out, m.data);
    // No dead-water widths without a section table run.
    for (std::size_t i = 0; i < m.data.sections.size(); ++i)
        sect::writeNamingInput(m.data, i, m.SectionPath, [&] { sect::writeOudanSection(out, m.data.sections[i]); });
}

void J_OUT(const WendarModel& m, eng::LineWriter& out)
{
    // The flow results (level, computed level, energy level) are 0 without a flow run.
    std::vector<flowfiles::FlowDskRiver> rivers;
    // A river holds the indexes of its first and last section in the common list, both inclusive,
    // hence the <= below.
    for (const sect::River& r : m.data.rivers) {
        // The reference is good only until the next emplace_back on rivers, which may move the
        // elements; it is not used past this pass.
        flowfiles::FlowDskRiver& river = rivers.emplace_back();
        river.name = r.RiverName;
        for (int i = r.RiverFirstSection; i <= r.RiverLastSection; ++i) {
            const sect::Section& s = m.data.sections[static_cast<std::size_t>(i)];
            flowfiles::FlowDskSection& line = river.sections.emplace_back();
            line.kmLabel = s.KmLabel;
            line.highWaterLevel = s.HighWaterLevel;
            line.crownLeft = s.CrownHeight[0];
            line.crownRight = s.CrownHeight[1];
            line.freeboard = s.Freeboard;
            line.bedHeight = s.BedHeight;
        }
    }
    flowfiles::writeFlowDsk(out, m.CaseLine, std::string(1, m.SectionKind), m.data.SectionCount(), rivers);
}

void LIST(const WendarModel& m, eng::LineWriter& out)
{
    out.line(eng::fmtA(m.CaseLine, 101));
    for (std::size_t i = 0; i < m.data.sections.size(); ++i) {
        const sect::Section& s = m.data.sections[i];
        eng::Formatted line = eng::fmtA(s.KmLabel, 10);
        // Columns 11-50 hold x and y of the first pile, then x and y of the second.
        for (float v : {s.PileX[0], s.PileY[0], s.PileX[1], s.PileY[1]})
            line += eng::write(eng::fields::ListPile, v);
        for (float v : {s.HighWaterLevel, s.Freeboard, s.CrownHeight[0], s.CrownHeight[1], s.ChannelWidth,
                        s.LowWaterChannelWidth, s.BedHeight})
            line += eng::write(eng::fields::ListValue, v);
        // FlowArea runs parallel to the sections, so the same index fits both; the area closes the
        // line in columns 121-130.
        out.line(line + eng::write(eng::fields::ListArea, m.FlowArea[i]));
    }
}

} // namespace wendar
