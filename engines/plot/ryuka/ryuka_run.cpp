/*
 * Draws one page per river after reading all the input. The scales are set once before the loop,
 * the distance window anew for each river, because GRAF, WAKU and STRACT place their marks by it.
 */
#include "engines/plot/ryuka/ryuka.h"

#include "engines/plot/engine/plotengine.h"

#include <algorithm>

namespace ryuka {

using namespace plot;

void RunRyuka(eng::RunFrame& frame)
{
    RyukaModel m;
    INP_RYU(m, frame);
    PLOTS(m.plot, m.paths[1], 1, 1, 1, 0);
    readPrintArea(m);
    m.structures = readStructures(m.paths[2]);
    eng::FixedFile hq = eng::FixedFile::read(m.paths[0]);
    READHQ(m, hq);
    setDischargeAxis(m);
    PARSET(m);
    for (const River& river : m.rivers) {
        PENSET(m);
        PLOT(m.plot, m.originX, m.originY, -kPenUp);
        NEWPEN(m.plot, 2);
        SYMBOL(m.plot, 240.0f - 50.0f, 160.0f * 0.5f, 3.5f, river.name, 0.0f, 19);
        NEWPEN(m.plot, 1);
        if (m.area.byPrintArea()) {
            m.windowLow = m.area.distanceBegin;
            m.windowHigh = m.area.distanceEnd;
        } else {
            // Starts inverted so that the first section sets both ends. A river whose first
            // section number is above its last leaves it inverted, and inWindow then rejects every
            // distance.
            m.windowLow = 1.0e10f;
            m.windowHigh = -1.0e10f;
            for (int i = river.firstSection; i <= river.lastSection; ++i) {
                m.windowLow = std::min(m.windowLow, m.distances[static_cast<std::size_t>(i - 1)]);
                m.windowHigh = std::max(m.windowHigh, m.distances[static_cast<std::size_t>(i - 1)]);
            }
        }
        GRAF(m, river, m.rightCapacity, 1.0f, 1.0f, m.upperBase, 0);
        // The base is upperBase here too: mirror 1 negates y, which puts this curve between -8 and
        // -80.
        GRAF(m, river, m.leftCapacity, 1.0f, 1.0f, m.upperBase, 1);
        WAKU(m, river);
        if (m.area.structureNames == 1)
            STRACT(m, river);
        PLOT(m.plot, 0, 0, kPageBreak);
        PLOT(m.plot, 0, 0, kOriginReset);
    }
    PLOT(m.plot, 0, 0, kEndOfPlot);
}

} // namespace ryuka
