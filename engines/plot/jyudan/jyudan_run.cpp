/*
 * Reads all inputs, sets one scale for all rivers, then draws the rivers one page each. setScales
 * comes after the readers because it works from the levels and print area they store.
 */
#include "engines/plot/jyudan/jyudan.h"

#include "engines/plot/engine/plotengine.h"

namespace jyudan {

using namespace plot;

void RunJyudan(eng::RunFrame& frame)
{
    JyudanModel m;
    INP_JYU(m, frame);
    PLOTS(m.plot, m.paths[2], 1, 1, 1, 0);
    readProfile(m);
    readResults(m);
    readPrintArea(m);
    readStructuresAndTraces(m);
    setScales(m);
    for (const River& river : m.rivers) {
        PENSET(m);
        // The negative pen code moves the origin, so what follows is placed relative to (30, 35).
        PLOT(m.plot, 30, 35, -3);
        SYMBOL(m.plot, 5.0f, 153.0f, 3.5f, m.title, 0.0f, 100);
        SYMBOL(m.plot, 5.0f, 145.0f, 3.5f, river.name, 0.0f, 19);
        VPLOT(m, river);
        PLOT(m.plot, 0, 0, kOriginReset);
        PLOT(m.plot, 0, 0, kPageBreak);
    }
    PLOT(m.plot, 0, 0, kEndOfPlot);
}

} // namespace jyudan
