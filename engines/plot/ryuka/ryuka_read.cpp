/*
 * Fills a RyukaModel from its input files by fixed columns, in record order. INP_RYU must run
 * first, since readPrintArea opens paths[3]; READHQ takes a file the caller has already opened.
 */
#include "engines/plot/ryuka/ryuka.h"

namespace ryuka {

void INP_RYU(RyukaModel& m, eng::RunFrame& frame)
{
    plot::readControlPaths(frame, m.paths, 1);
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
    const eng::FixedRecord& counts = file.next();
    const int sectionCount = plot::readCount(counts, 1, 5, kMaxSections, "断面");
    const int riverCount = plot::readCount(counts, 6, 5, kMaxRivers, "河川");
    m.rivers = plot::readRiverList(file, riverCount, sectionCount);
    // The three vectors stay parallel: entry i holds the distance, left and right capacity of
    // section i + 1. Clearing them first lets a second read replace the sections instead of adding
    // to them.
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
