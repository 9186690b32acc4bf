/*
 * Holds both the drawing of a cross-section panel and the run that reads the inputs and arranges
 * the panels, four to a page. run moves the origin to a panel's corner, drawPanel draws relative
 * to it, and the origin is reset before the next panel. The plot state in the model is shared by
 * both.
 */
#include "oudan.h"

#include <algorithm>
#include <cmath>

namespace oudan {

using namespace plot;

namespace {

// Lower-left corners of the four panels of a page.
constexpr float kPanelOrigin[4][2] = {{35, 120}, {165, 120}, {35, 25}, {165, 25}};

} // namespace

void drawPanel(OudanModel& m, const SectionShape& sec, float waterLevel)
{
    PlotWriterState& s = m.plot;
    // The level is a plain float here, and kMissing is what run passes when there is no flow run.
    bool hasLevel = waterLevel > kMissing;
    float minX = 0.0f, maxX = 1.0f, minZ = 0.0f, maxZ = 1.0f;
    // Only x is tested for being empty, so z must hold a height for each x.
    if (!sec.x.empty()) {
        minX = *std::min_element(sec.x.begin(), sec.x.end());
        maxX = *std::max_element(sec.x.begin(), sec.x.end());
        minZ = *std::min_element(sec.z.begin(), sec.z.end());
        maxZ = *std::max_element(sec.z.begin(), sec.z.end());
    } else if (hasLevel) {
        // With no ground points the level alone sets the range: 12.3 gives 11.3 to 12.3, hence
        // bottom 11 and top 14.
        minZ = waterLevel - 1.0f;
        maxZ = waterLevel;
    }
    if (hasLevel)
        maxZ = std::max(maxZ, waterLevel);
    // Whole metres around the section with one metre above, never a range of no height.
    float bottom = std::floor(minZ);
    float top = std::ceil(maxZ) + 1.0f;
    // Points that all share one x would make px divide by zero, so the width falls back to 1.
    float width = maxX > minX ? maxX - minX : 1.0f;
    // With x from -20 to 35 the width is 55, and x = 2 maps to 22 / 55 * 110 = 44.
    auto px = [&](float x) { return (x - minX) / width * kBoxWidth; };
    auto pz = [&](float z) { return (z - bottom) / (top - bottom) * kBoxHeight; };

    NEWPEN(s, 1);
    const float frame[][2] = {{kBoxWidth, 0}, {kBoxWidth, kBoxHeight}, {0, kBoxHeight}, {0, 0}};
    PLOT(s, 0, 0, kPenUp);
    for (const auto& p : frame)
        PLOT(s, p[0], p[1], kPenDown);
    NUMBER(s, -12.0f, -1.0f, 2.5f, bottom, 0.0f, 1);
    NUMBER(s, -12.0f, kBoxHeight - 1.0f, 2.5f, top, 0.0f, 1);
    NUMBER(s, 0.0f, -4.5f, 2.5f, minX, 0.0f, 1);
    NUMBER(s, kBoxWidth - 12.0f, -4.5f, 2.5f, maxX, 0.0f, 1);

    NEWPEN(s, 2);
    SYMBOL(s, 0.0f, kBoxHeight + 2.0f, 3.0f, sec.distanceText, 0.0f, 10);
    NEWPEN(s, 1);
    // The pen travels up to the first point and draws from there on; an empty section draws
    // nothing.
    for (std::size_t j = 0; j < sec.x.size(); ++j)
        PLOT(s, px(sec.x[j]), pz(sec.z[j]), j == 0 ? kPenUp : kPenDown);

    if (hasLevel) {
        float y = pz(waterLevel);
        NEWPEN(s, 3);
        PLOT(s, 0, y, kPenUp);
        PLOT(s, kBoxWidth, y, kPenDown);
        KANJI(s, 40.0f, kBoxHeight + 2.0f, 1, 2.5f, 0.0f, "計算水位", 4);
        NUMBER(s, 999.0f, 999.0f, 2.5f, waterLevel, 0.0f, 2);
        NEWPEN(s, 1);
    }
}

void run(OudanModel& m, eng::RunFrame& frame)
{
    readControl(m, frame);
    readPrintArea(m);
    PLOTS(m.plot, m.paths[2], 1, 1, 1, 0);
    m.coordinates = readSectionCoordinates(m.paths[1], kMaxRivers, kMaxSections, kMaxPoints);
    // Needs the coordinates just read, since the number of sections tells how many levels to take.
    readWaterLevels(m);
    redAndBluePens(m.plot, 2);
    for (const RiverRange& river : m.coordinates.rivers) {
        int panel = 0;
        for (int i = river.firstSection; i <= river.lastSection; ++i) {
            std::size_t index = static_cast<std::size_t>(i - 1);
            const SectionShape& sec = m.coordinates.sections[index];
            if (m.area.automaticRange == 0) {
                float d = static_cast<float>(
                    eng::parseFixedReal(sec.distanceText, 0, m.paths[1] + ": distance of section " + std::to_string(i)));
                // Both ends of the range belong to it. Skipping happens before the panel count
                // changes, so the next section drawn takes the free place.
                if (d < m.area.distanceBegin || d > m.area.distanceEnd)
                    continue;
            }
            // True for panels 0, 4, 8 and so on; the page break is left out at 0 because the
            // previous river has already closed its page.
            if (panel % 4 == 0) {
                if (panel > 0)
                    PLOT(m.plot, 0, 0, kPageBreak);
                NEWPEN(m.plot, 1);
                SYMBOL(m.plot, 35.0f, 200.0f, 3.5f, m.title, 0.0f, 100);
                SYMBOL(m.plot, 35.0f, 193.0f, 3.5f, river.name, 0.0f, 19);
            }
            const float* origin = kPanelOrigin[panel % 4];
            PLOT(m.plot, origin[0], origin[1], -kPenUp);
            drawPanel(m, sec, m.waterLevels.empty() ? kMissing : m.waterLevels[index]);
            PLOT(m.plot, 0, 0, kOriginReset);
            ++panel;
        }
        // Without this test a river whose sections were all skipped would put out a blank page.
        if (panel > 0)
            PLOT(m.plot, 0, 0, kPageBreak);
    }
    PLOT(m.plot, 0, 0, kEndOfPlot);
}

} // namespace oudan
