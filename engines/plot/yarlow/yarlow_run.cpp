/*
 * Reads and checks the input, then plots each river's section panels, up to eight per page in two
 * columns of four. Panels are placed by moves relative to the previous one, so their order
 * matters.
 */
#include "engines/plot/yarlow/yarlow.h"

#include "engines/plot/engine/plotengine.h"

#include <string>

namespace yarlow {

using namespace plot;

void RunYarlow(eng::RunFrame& frame)
{
    YarlowModel m;
    m.console = [&frame](const std::string& line) { frame.WriteConsole(line); };
    INP_YARLOW(m, frame);
    readPrintArea(m);
    PLOTS(m.plot, m.paths[2], 1, 1, 1, 0);
    REDHAR(m, m.paths[0]);
    REDXY(m, m.paths[1]);
    checkSections(m);
    HARSUM(m);
    HARMAX(m);
    auto endPage = [&m] {
        PLOT(m.plot, 0, 0, kPageBreak);
        PLOT(m.plot, 0, 0, kOriginReset);
    };
    for (const River& river : m.rivers) {
        int panel = 0;
        for (int i = river.firstSection; i <= river.lastSection; ++i) {
            const Section& sec = m.sections[static_cast<std::size_t>(i - 1)];
            // Flag 0 keeps only sections within the distance range, ends included. A skipped
            // section takes no panel number and leaves no gap.
            if (m.area.scaleFlag == 0) {
                float d = static_cast<float>(eng::parseFixedReal(
                    sec.distanceText, 0, m.paths[1] + ": distance of section " + std::to_string(i)));
                if (d < m.area.distanceBegin || d > m.area.distanceEnd)
                    continue;
            }
            ++panel;
            PENSET(m);
            // Panel 4 lies at y = 155 - 3 * 45 = 20, so the move of 135 brings panel 5 back to
            // 155.
            if (panel % 8 == 1) {
                HANREI(m, 240.0f, 180.0f);
                SYMBOL(m.plot, 35.0f, 15.0f, 3.0f, river.name, 0.0f, 18);
                PLOT(m.plot, 35, 155, -kPenUp);
            } else if (panel % 4 == 1) {
                PLOT(m.plot, 120, 135, -kPenUp); // top of the second column
            } else {
                PLOT(m.plot, 0, -45, -kPenUp);
            }
            DANMEN(m, sec);
            HARPLT(m, sec);
            if (panel % 8 == 0)
                endPage();
        }
        // Closes a partly filled page; a river with 0 or exactly 8 panels needs nothing more.
        if (panel % 8 != 0)
            endPage();
    }
    PLOT(m.plot, 0, 0, kEndOfPlot);
}

} // namespace yarlow
