#include "engines/sections/files/oudan_write.h"

namespace sect {

void writeRiverList(eng::LineWriter& out, const SectionData& data)
{
    for (const River& r : data.rivers)
        out.line(eng::fmtA(r.RiverName, 19) + eng::fmtI(r.RiverFirstSection + 1, 5) +
                 eng::fmtI(r.RiverLastSection + 1, 5));
}

void writeOudanSection(eng::LineWriter& out, const Section& s)
{
    int n = s.SectionPointCount();
    out.line(eng::fmtA(s.KmLabel, 10) + eng::fmtA(s.SegmentClass, 4) + eng::fmtI(n, 5));
    out.line(eng::fmtF(s.HighWaterLevel, 8, 3) + eng::fmtF(s.CrownHeight[0], 8, 3) +
             eng::fmtF(s.CrownHeight[1], 8, 3) + eng::fmtF(s.Freeboard, 8, 3) + eng::fmtF(s.BedHeight, 8, 3));
    out.line(eng::fmtF(s.DeadWaterWidth[0], 8, 3) + eng::fmtF(s.DeadWaterWidth[1], 8, 3) +
             eng::fmtF(s.ChannelWidth, 8, 3));
    eng::Formatted line;
    for (int j = 0; j < n; ++j) {
        line += eng::fmtF(s.PointDistance[static_cast<std::size_t>(j)], 7, 2);
        line += eng::fmtF(s.PointHeight[static_cast<std::size_t>(j)], 7, 2);
        if ((j + 1) % 6 == 0) {
            out.line(line);
            line = {};
        }
    }
    if (n == 0 || n % 6 != 0)
        out.line(line);
}

void writeOudan(const std::string& path, const SectionData& data)
{
    eng::LineWriter out(path);
    out.line(eng::fmtI(data.SectionCount(), 5) + eng::fmtI(data.RiverCount(), 5));
    writeRiverList(out, data);
    for (const Section& s : data.sections)
        writeOudanSection(out, s);
    out.close();
}

} // namespace sect
