/*
 * Formats the lines of flow.dsk and puts them in file order. Each line function builds one record
 * of fixed columns, and writeFlowDsk emits the case line, the counts and then one block per river.
 */
#include "engines/flow/files/flowdsk.h"

#include "engines/common/workfields.h"

namespace flowfiles {

using eng::fmtA;
using eng::fmtI;

eng::Formatted flowDskCountLine(int riverCount, int sectionCount)
{
    return fmtI(riverCount, 5) + fmtI(sectionCount, 5);
}

std::string flowDskRiverLine(const std::string& riverName, const std::string& sectionKind)
{
    return fmtA(riverName, 19) + fmtA(sectionKind, 1);
}

eng::Formatted flowDskSectionCountLine(int sectionCount)
{
    return fmtI(sectionCount, 5);
}

// Ten columns of label and eight levels of ten columns make the 90. The order is part of the
// format and follows the struct's declaration.
eng::Formatted flowDskSectionLine(const FlowDskSection& s)
{
    using eng::fields::ProfileLevel;
    return fmtA(s.kmLabel, 10) + eng::write(ProfileLevel, s.level) + eng::write(ProfileLevel, s.highWaterLevel) +
           eng::write(ProfileLevel, s.crownLeft) + eng::write(ProfileLevel, s.crownRight) +
           eng::write(ProfileLevel, s.freeboard) + eng::write(ProfileLevel, s.computedLevel) +
           eng::write(ProfileLevel, s.bedHeight) + eng::write(ProfileLevel, s.energyLevel);
}

void writeFlowDsk(eng::LineWriter& out, const std::string& caseLine, const std::string& sectionKind,
                  int sectionCount, const std::vector<FlowDskRiver>& rivers)
{
    out.line(fmtA(caseLine, 101));
    // The section count is the caller's and is not summed from the rivers; each river's own count
    // line below uses its actual size.
    out.line(flowDskCountLine(static_cast<int>(rivers.size()), sectionCount));
    for (const auto& r : rivers) {
        out.line(flowDskRiverLine(r.name, sectionKind));
        out.line(flowDskSectionCountLine(static_cast<int>(r.sections.size())));
        for (const auto& s : r.sections)
            out.line(flowDskSectionLine(s));
    }
}

} // namespace flowfiles
