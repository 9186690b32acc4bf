/*
 * Writes the section work file from the in-memory section data through one eng::LineWriter.
 * writeOudan sets the order: counts, river list, then one block per section in index order. Each
 * block runs inside writeNamingInput, which turns a field overflow into an input error naming the
 * section; the counts and the river list are written outside it.
 */
#include "engines/sections/files/oudan_write.h"

#include "engines/common/workfields.h"
#include "engines/sections/files/messages.h"

namespace sect {

void writeRiverList(eng::LineWriter& out, const SectionData& data)
{
    // The model's inclusive 0-based range becomes 1-based here: a river holding sections 0 to 2 is
    // written as 1 and 3.
    for (const River& r : data.rivers)
        out.line(eng::fmtA(r.RiverName, 19) + eng::fmtI(r.RiverFirstSection + 1, 5) +
                 eng::fmtI(r.RiverLastSection + 1, 5));
}

void writeOudanSection(eng::LineWriter& out, const Section& s)
{
    int n = s.SectionPointCount();
    out.line(eng::fmtA(s.KmLabel, 10) + eng::fmtA(s.SegmentClass, 4) + eng::fmtI(n, 5));
    using eng::fields::OudanLevel;
    out.line(eng::write(OudanLevel, s.HighWaterLevel) + eng::write(OudanLevel, s.CrownHeight[0]) +
             eng::write(OudanLevel, s.CrownHeight[1]) + eng::write(OudanLevel, s.Freeboard) +
             eng::write(OudanLevel, s.BedHeight));
    out.line(eng::write(OudanLevel, s.DeadWaterWidth[0]) + eng::write(OudanLevel, s.DeadWaterWidth[1]) +
             eng::write(OudanLevel, s.ChannelWidth));
    eng::Formatted line;
    for (int j = 0; j < n; ++j) {
        // A point 10 km from its pile is 10000.5 in its seven columns.
        line += eng::write(eng::fields::OudanPoint, s.PointDistance[static_cast<std::size_t>(j)]);
        line += eng::write(eng::fields::OudanPoint, s.PointHeight[static_cast<std::size_t>(j)]);
        if ((j + 1) % 6 == 0) {
            out.line(line);
            line = {};
        }
    }
    // A remainder gets its own line: 7 points leave one pair, while 12 were already flushed in the
    // loop. Without points one empty line is still written, so the block has at least four lines.
    if (n == 0 || n % 6 != 0)
        out.line(line);
}

eng::Formatted oudanCounts(const SectionData& data)
{
    return eng::fmtI(data.SectionCount(), 5) + eng::fmtI(data.RiverCount(), 5);
}

void writeNamingInput(const SectionData& data, std::size_t i, const std::string& inputPath,
                      const std::function<void()>& write)
{
    try {
        write();
    } catch (const eng::FieldOverflow& overflow) {
        const Section& s = data.sections[i];
        std::string river;
        // The name stays empty when no river's range holds i, and the error is still thrown.
        for (const River& r : data.rivers)
            if (r.RiverFirstSection <= static_cast<int>(i) && static_cast<int>(i) <= r.RiverLastSection)
                river = r.RiverName;
        throw eng::InputError(msg::sectionOverflow(inputPath, s.RecordLine, river, s.KmLabel, overflow.what()));
    }
}

void writeOudan(const std::string& path, const SectionData& data, const std::string& inputPath)
{
    eng::LineWriter out(path);
    out.line(oudanCounts(data));
    writeRiverList(out, data);
    for (std::size_t i = 0; i < data.sections.size(); ++i)
        writeNamingInput(data, i, inputPath, [&] { writeOudanSection(out, data.sections[i]); });
    out.close();
}

} // namespace sect
