/*
 * Reads the inputs, then lays the sections of each river out four to a page. The panel counter
 * counts drawn sections only, so sections outside the distance range leave no gaps. Each river
 * starts again at panel 0 on a fresh page.
 */
#include "engines/plot/oudan/oudan.h"

#include "engines/plot/engine/plotengine.h"

#include <string>

namespace oudan {

using namespace plot;

namespace {

// Lower-left corners of the four panels of a page.
constexpr float kPanelOrigin[4][2] = {{35, 120}, {165, 120}, {35, 25}, {165, 25}};

} // namespace

void RunOudan(eng::RunFrame& frame)
{
    OudanModel m;
    readControl(m, frame);
    readPrintArea(m);
    PLOTS(m.plot, m.paths[2], 1, 1, 1, 0);
    m.coordinates = readSectionCoordinates(m.paths[1], kMaxRivers, kMaxSections, kMaxPoints);
    readWaterLevels(m);
    redAndBluePens(m.plot, 2);
    for (const RiverRange& river : m.coordinates.rivers) {
        int panel = 0;
        for (int i = river.firstSection; i <= river.lastSection; ++i) {
            // Section numbers in a river's range start at 1 and include the last, while the
            // vectors start at 0.
            std::size_t index = static_cast<std::size_t>(i - 1);
            const SectionShape& sec = m.coordinates.sections[index];
            if (m.area.automaticRange == 0) {
                float d = static_cast<float>(
                    eng::parseFixedReal(sec.distanceText, 0, m.paths[1] + ": distance of section " + std::to_string(i)));
                if (d < m.area.distanceBegin || d > m.area.distanceEnd)
                    continue;
            }
            // The heading is written only once a section is to be drawn. A fifth panel has panel
            // == 4: it breaks the page, repeats the title and river name, and takes origin 0
            // again.
            if (panel % 4 == 0) {
                if (panel > 0)
                    PLOT(m.plot, 0, 0, kPageBreak);
                NEWPEN(m.plot, 1);
                SYMBOL(m.plot, 35.0f, 200.0f, 3.5f, m.title, 0.0f, 100);
                SYMBOL(m.plot, 35.0f, 193.0f, 3.5f, river.name, 0.0f, 19);
            }
            const float* origin = kPanelOrigin[panel % 4];
            PLOT(m.plot, origin[0], origin[1], -kPenUp);
            // A missing flow run is passed as nullopt, not as a number, so any real level, even a
            // negative one, is still drawn.
            drawPanel(m, sec, m.waterLevels.empty() ? std::nullopt : std::optional(m.waterLevels[index]));
            PLOT(m.plot, 0, 0, kOriginReset);
            ++panel;
        }
        // Closes the river's last page; a river with no section in range produces no page.
        if (panel > 0)
            PLOT(m.plot, 0, 0, kPageBreak);
    }
    PLOT(m.plot, 0, 0, kEndOfPlot);
}

} // namespace oudan
