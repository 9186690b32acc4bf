#include "engines/flow/files/flowdsk.h"

namespace flowfiles {

using eng::fmtA;
using eng::fmtF;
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

eng::Formatted flowDskSectionLine(const FlowDskSection& s)
{
    return fmtA(s.kmLabel, 10) + fmtF(s.level, 10, 3) + fmtF(s.highWaterLevel, 10, 3) + fmtF(s.crownLeft, 10, 3) +
           fmtF(s.crownRight, 10, 3) + fmtF(s.freeboard, 10, 3) + fmtF(s.computedLevel, 10, 3) +
           fmtF(s.bedHeight, 10, 3) + fmtF(s.energyLevel, 10, 3);
}

void writeFlowDsk(eng::LineWriter& out, const std::string& caseLine, const std::string& sectionKind,
                  int sectionCount, const std::vector<FlowDskRiver>& rivers)
{
    out.line(fmtA(caseLine, 101));
    out.line(flowDskCountLine(static_cast<int>(rivers.size()), sectionCount));
    for (const auto& r : rivers) {
        out.line(flowDskRiverLine(r.name, sectionKind));
        out.line(flowDskSectionCountLine(static_cast<int>(r.sections.size())));
        for (const auto& s : r.sections)
            out.line(flowDskSectionLine(s));
    }
}

} // namespace flowfiles
