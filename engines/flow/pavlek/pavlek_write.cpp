// The result files: flow.dsk, data7311.dat, data7312.dat, data7313.dat.
#include "engines/common/workfields.h"
#include "engines/flow/files/flowdsk.h"
#include "engines/flow/pavlek/pavlek.h"

#include <algorithm>

namespace pavlek {

using eng::fmtA;
using eng::fmtF;

namespace {

// Adds the velocity head v²/(2g) to the level: at 2 m/s that is about 0.2 m. The rise in a bend is
// not included.
double energyLevel(const Section& s)
{
    return s.SectionLevel + s.SectionVelocity * s.SectionVelocity / (2.0 * kGravity);
}

double computedLevel(const Section& s)
{
    return s.SectionLevel + s.bendRise;
}

// Goes river by river through the ranges DREAD has checked, so a section outside every range is
// skipped and one inside two ranges is visited twice.
template <class Body>
void eachRiverSection(const PavlekModel& m, Body body)
{
    for (int r = 1; r <= m.RiverCount; ++r) {
        const River& river = m.rivers[static_cast<std::size_t>(r)];
        for (int i = river.RiverFirstSection; i <= river.RiverLastSection; ++i)
            body(river, m.sec(i));
    }
}

// Blank when the four bank strips are in order.
std::string codeNote(const std::array<int, 5>& c)
{
    // Codes 1 and 2 form one pair, 3 and 4 the other. One code of a pair may be 0, meaning not
    // set, but not both.
    if (c[1] + c[2] == 0 || c[3] + c[4] == 0)
        return " 12or34 code error";
    const int M12 = std::max(c[1], c[2]);
    // A 0 has to be left out here, as it would win the minimum and report a false error; in the
    // maximum above it does no harm. Codes 1, 2, 0, 3 give 2 against 3, which is in order.
    const int m34 = c[3] == 0 ? c[4] : c[4] == 0 ? c[3] : std::min(c[3], c[4]);
    // Equal values pass, so both pairs may meet in the same strip.
    return m34 < M12 ? " 12>34 code error" : "";
}

} // namespace

void OUTDSK(const PavlekModel& m, eng::LineWriter& out)
{
    std::vector<flowfiles::FlowDskRiver> rivers;
    for (int r = 1; r <= m.RiverCount; ++r) {
        const River& river = m.rivers[static_cast<std::size_t>(r)];
        flowfiles::FlowDskRiver block{river.RiverName, {}};
        for (int i = river.RiverFirstSection; i <= river.RiverLastSection; ++i) {
            const Section& s = m.sec(i);
            // The values are matched by position alone: the level with the bend rise comes after
            // the freeboard, and the energy level stands last.
            block.sections.push_back({s.KmLabel, s.SectionLevel, s.HighWaterLevel, s.CrownHeight[1], s.CrownHeight[2],
                                      s.Freeboard, computedLevel(s), s.BedHeight, energyLevel(s)});
        }
        rivers.push_back(std::move(block));
    }
    flowfiles::writeFlowDsk(out, m.CaseLine, m.SectionKind, m.SectionCount, rivers);
}

void PRINT1(const PavlekModel& m, eng::LineWriter& out)
{
    out.line(fmtA(m.CaseLine, 101));
    // Runs by section number over the whole table, not river by river as the other result files
    // do.
    for (int i = 1; i <= m.SectionCount; ++i) {
        const Section& s = m.sec(i);
        using eng::fields::ResultLevel;
        // The constant 0.0 after the bend rise fills a column of its own, which keeps the columns
        // after it in place.
        out.line(fmtA(s.SegmentClass, 4) + fmtA(s.KmLabel, 10) + eng::write(ResultLevel, s.HighWaterLevel) +
                 eng::write(ResultLevel, s.CrownHeight[1]) + eng::write(ResultLevel, s.CrownHeight[2]) +
                 eng::write(ResultLevel, s.Freeboard) +
                 fmtF(s.SectionLevel, 10, 3) + fmtF(s.SectionDepth, 10, 3) + eng::write(ResultLevel, s.bendRise) +
                 eng::write(ResultLevel, 0.0) + eng::write(ResultLevel, computedLevel(s)) +
                 eng::write(eng::fields::ResultDischarge, s.SectionDischarge) +
                 fmtF(s.SectionArea, 10, 1) + fmtF(s.SectionVelocity, 10, 2) + fmtF(s.SectionFroude, 10, 2) +
                 fmtF(energyLevel(s), 10, 2));
    }
}

void PRINT2(const PavlekModel& m, eng::LineWriter& out)
{
    out.line(fmtA(m.CaseLine, 101));
    eachRiverSection(m, [&](const River& river, const Section& s) {
        out.line(fmtA(river.RiverName, 19) + fmtA(s.KmLabel, 10) + fmtF(s.bendWidth, 10, 3) +
                 eng::write(eng::fields::ResultRadius, s.bendRadius) + fmtF(s.SectionFroude, 10, 3));
    });
}

void PRINT3(const PavlekModel& m, eng::LineWriter& out)
{
    out.line(fmtA(m.CaseLine, 101));
    eachRiverSection(m, [&](const River& river, const Section& s) {
        eng::Formatted line = fmtA(river.RiverName, 19) + eng::fmtX(6) + fmtA(s.SegmentClass, 4) + fmtA(s.KmLabel, 10);
        // Velocities are picked by code, not by strip order: codes 1, 1, 3, 3 print strip 1 twice,
        // then strip 3 twice. There are four columns however many strips the section has.
        for (int k = 1; k <= 4; ++k)
            line += fmtF(s.StripVelocity[static_cast<std::size_t>(s.StripIndexOfCode[static_cast<std::size_t>(k)])],
                         10, 3);
        // StageLevel[1] is the lowest stage of the table, since readSection refuses falling
        // levels.
        line += eng::write(eng::fields::StripResult, s.BedHeight) + fmtF(s.StageLevel[1], 10, 3) +
                eng::write(eng::fields::StripResult, s.SectionDischarge) +
                fmtA(codeNote(s.StripIndexOfCode), 40);
        out.line(line);
    });
}

} // namespace pavlek
