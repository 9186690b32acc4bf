/*
 * Reads the Ryuka inputs into a RyukaModel by fixed columns. INP_RYU has to come first because
 * readPrintArea opens paths[3]. READHQ checks the counts and the river ranges before it stores the
 * sections they refer to.
 */
#include "ryuka.h"

namespace ryuka {

void INP_RYU(RyukaModel& m, eng::RunFrame& frame)
{
    auto lines = frame.ReadControlLines(4, 255);
    for (std::size_t i = 0; i < m.paths.size(); ++i)
        m.paths[i] = frame.PathOf(lines[i]);
}

void readPrintArea(RyukaModel& m)
{
    eng::FixedFile file = eng::FixedFile::read(m.paths[3]);
    const eng::FixedRecord& range = file.next();
    m.area.distanceBegin = range.real(1, 10, 3);
    m.area.distanceEnd = range.real(11, 10, 3);
    const eng::FixedRecord& discharge = file.next();
    m.area.upperDischarge = discharge.real(1, 10, 3);
    m.area.lowerDischarge = discharge.real(11, 10, 3);
    m.area.structureNames = file.next().integer(1, 1);
    m.area.scaleFlag = file.next().integer(1, 1);
}

void READHQ(RyukaModel& m, eng::FixedFile& file)
{
    const std::string& path = file.path();
    const eng::FixedRecord& counts = file.next();
    int sectionCount = counts.integer(1, 5);
    int riverCount = counts.integer(6, 5);
    // A negative count cast to size_t would turn into a huge number; taken as 0 it passes the
    // limit, and the loop over it below runs zero times.
    plot::checkLimit(static_cast<std::size_t>(std::max(sectionCount, 0)), kMaxSections, path, "sections");
    plot::checkLimit(static_cast<std::size_t>(std::max(riverCount, 0)), kMaxRivers, path, "rivers");
    m.rivers.clear();
    for (int r = 0; r < riverCount; ++r) {
        const eng::FixedRecord& l = file.next();
        River river{l.text(1, 19), l.integer(20, 5), l.integer(25, 5)};
        // A range with first above last is kept as a river without sections; any other must lie in
        // 1 to sectionCount, as the drawing code looks up distances[i - 1]. With 5 sections, 4-3
        // passes and 3-6 throws.
        if (river.firstSection <= river.lastSection && (river.firstSection < 1 || river.lastSection > sectionCount))
            throw eng::InputError(l.where(20, 10) + ": river " + river.name + " has sections " +
                                  std::to_string(river.firstSection) + "-" + std::to_string(river.lastSection) +
                                  ", outside 1-" + std::to_string(sectionCount));
        m.rivers.push_back(river);
    }
    m.distances.clear();
    m.leftCapacity.clear();
    m.rightCapacity.clear();
    for (int i = 0; i < sectionCount; ++i) {
        const eng::FixedRecord& l = file.next();
        m.distances.push_back(l.real(1, 10));
        m.leftCapacity.push_back(l.real(11, 10));
        m.rightCapacity.push_back(l.real(21, 10));
    }
}

} // namespace ryuka
