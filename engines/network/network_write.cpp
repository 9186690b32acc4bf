// Lines of the check file echo and records of the work file.
#include "engines/network/network.h"

namespace network {

using eng::fmtF;
using eng::fmtI;

eng::Formatted rowLine(const DistributionRow& r)
{
    return fmtF(r.FromKm, 10, 3) + fmtF(r.ToKm, 10, 3) + fmtF(r.Discharge, 10, 3) + fmtF(r.WaterLevel, 10, 3);
}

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

namespace {

// A field of the work file carries the three decimals the conditions hold wherever its width
// has room, and fewer only where it has none (a level of 10000 m as 10000.00): the section
// table builder and the riverbed engine read each value as the conditions gave it.
eng::Formatted carried(float value, int width, int decimals)
{
    return eng::fmtFFitted(value, width, decimals, 3);
}

} // namespace

eng::Formatted sectionRecord(const RiverSection& s)
{
    return fmtI(s.Rank, 5) + fmtI(s.UpstreamLinked, 5) + carried(s.Discharge, 8, 1) + carried(s.StartLevel, 8, 3) +
           nameText(s.River) + carried(s.FromKm, 8, 3) + carried(s.ToKm, 8, 3) + nameText(s.DownstreamRiver) +
           carried(s.DownstreamKm, 8, 3) + nameText(s.UpstreamRiver) + carried(s.UpstreamKm, 8, 3) +
           carried(s.OwnWidthBefore, 7, 1) + carried(s.OtherWidthBefore, 7, 1) + carried(s.WidthAfter, 7, 1) +
           carried(s.OwnAngle, 7, 1) + carried(s.OtherAngle, 7, 1) + fmtI(s.WeirSwitch, 2) + fmtI(s.PierSwitch, 2) +
           fmtI(s.SubmergedBridgeSwitch, 2) + fmtI(s.BendSwitch, 2);
}

std::vector<eng::Formatted> NETOUT(const NetworkModel& m)
{
    std::vector<eng::Formatted> lines{fmtI(m.RiverSectionCount, 5)};
    for (int p : m.ComputationOrder)
        lines.push_back(sectionRecord(m.Sections[static_cast<std::size_t>(p)]));
    return lines;
}

} // namespace network
