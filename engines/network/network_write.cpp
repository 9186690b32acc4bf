// Lines of the check file echo and records of the work file.
#include "engines/common/workfields.h"
#include "engines/network/network.h"

namespace network {

using eng::fmtF;
using eng::fmtI;

// Four ten-column fields make a line of 40 columns; a FromKm of 12.5 becomes 12.500 behind four
// blanks.
eng::Formatted rowLine(const DistributionRow& r)
{
    return fmtF(r.FromKm, 10, 3) + fmtF(r.ToKm, 10, 3) + fmtF(r.Discharge, 10, 3) + fmtF(r.WaterLevel, 10, 3);
}

// The four lines are the river number, the conditions, the downstream and the upstream connection.
// The switches take one column each and run together, so only 0 to 9 fits in them.
std::vector<eng::Formatted> echoHead(const TributaryCondition& c, int riverNumber)
{
    return {
        "  KASEN" + fmtI(riverNumber, 3),
        nameText(c.Name) + fmtF(c.AngleMain, 10, 1) + fmtF(c.AngleTributary, 10, 1) + fmtI(c.WeirSwitch, 1) +
            fmtI(c.PierSwitch, 1) + fmtI(c.SubmergedBridgeSwitch, 1) + fmtI(c.BendSwitch, 1) +
            fmtI(c.RowCount, 10) + fmtF(c.WidthMainBefore, 10, 1) + fmtF(c.WidthTributaryBefore, 10, 1) +
            fmtF(c.WidthMainAfter, 10, 1),
        nameText(c.DownstreamRiver) + fmtF(c.DownstreamKm, 10, 3),
        nameText(c.UpstreamRiver) + fmtF(c.UpstreamKm, 10, 3),
    };
}

eng::Formatted sectionRecord(const RiverSection& s)
{
    using eng::write;
    using namespace eng::fields;
    // The fields follow one another without separators, so a change of width or order here shifts
    // everything behind it in the record.
    return fmtI(s.Rank, 5) + fmtI(s.UpstreamLinked, 5) + write(NetworkDischarge, s.Discharge) +
           write(NetworkLevel, s.StartLevel) + nameText(s.River) + write(NetworkDistance, s.FromKm) +
           write(NetworkDistance, s.ToKm) + nameText(s.DownstreamRiver) + write(NetworkDistance, s.DownstreamKm) +
           nameText(s.UpstreamRiver) + write(NetworkDistance, s.UpstreamKm) + write(NetworkWidth, s.OwnWidthBefore) +
           write(NetworkWidth, s.OtherWidthBefore) + write(NetworkWidth, s.WidthAfter) +
           write(NetworkAngle, s.OwnAngle) + write(NetworkAngle, s.OtherAngle) + fmtI(s.WeirSwitch, 2) +
           fmtI(s.PierSwitch, 2) + fmtI(s.SubmergedBridgeSwitch, 2) + fmtI(s.BendSwitch, 2);
}

std::vector<eng::Formatted> NETOUT(const NetworkModel& m)
{
    std::vector<eng::Formatted> lines{fmtI(m.RiverSectionCount, 5)};
    // ComputationOrder holds indices into Sections: with the order 2, 0, 1 the third stored
    // section is written first. The count in the first line comes from RiverSectionCount, not from
    // this list, so the two have to agree.
    for (int p : m.ComputationOrder)
        lines.push_back(sectionRecord(m.Sections[static_cast<std::size_t>(p)]));
    return lines;
}

} // namespace network
