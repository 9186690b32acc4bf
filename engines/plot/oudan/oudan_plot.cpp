/*
 * Draws one cross-section panel: frame, range numbers, distance text, ground line and, if given,
 * the water level. The ranges are settled first, from the points and the level, and two lambdas
 * then map ground coordinates into the box. Everything is placed from the box's lower-left corner,
 * so the caller sets the origin beforehand.
 */
#include "engines/plot/oudan/oudan.h"

#include <algorithm>
#include <cmath>

namespace oudan {

using namespace plot;

void drawPanel(OudanModel& m, const SectionShape& sec, std::optional<float> computedLevel)
{
    PlotWriterState& s = m.plot;
    // Every level of a flow run is drawn, below the datum too: only a run without one has none.
    const bool hasLevel = computedLevel.has_value();
    // The 0 is a filler that is not used, as each use of waterLevel is guarded by hasLevel.
    const float waterLevel = computedLevel.value_or(0.0f);
    float minX = 0.0f, maxX = 1.0f, minZ = 0.0f, maxZ = 1.0f;
    if (!sec.x.empty()) {
        minX = *std::min_element(sec.x.begin(), sec.x.end());
        maxX = *std::max_element(sec.x.begin(), sec.x.end());
        minZ = *std::min_element(sec.z.begin(), sec.z.end());
        maxZ = *std::max_element(sec.z.begin(), sec.z.end());
    } else if (hasLevel) {
        minZ = waterLevel - 1.0f;
        maxZ = waterLevel;
    }
    if (hasLevel) {
        // The level may lie below the lowest ground point or above the highest, so it widens the
        // range both ways and its line stays inside the frame.
        minZ = std::min(minZ, waterLevel);
        maxZ = std::max(maxZ, waterLevel);
    }
    // Whole metres around the section with one metre above, never a range of no height.
    float bottom = std::floor(minZ);
    float top = std::ceil(maxZ) + 1.0f;
    float width = maxX > minX ? maxX - minX : 1.0f;
    auto px = [&](float x) { return (x - minX) / width * kBoxWidth; };
    // Ground from 2.4 to 7.2 gives bottom 2 and top 9, so a level of 5.5 lands at 3.5 / 7 * 60 =
    // 30.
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
    for (std::size_t j = 0; j < sec.x.size(); ++j)
        PLOT(s, px(sec.x[j]), pz(sec.z[j]), j == 0 ? kPenUp : kPenDown);

    if (hasLevel) {
        float y = pz(waterLevel);
        NEWPEN(s, 3);
        PLOT(s, 0, y, kPenUp);
        PLOT(s, kBoxWidth, y, kPenDown);
        KANJI(s, 40.0f, kBoxHeight + 2.0f, 1, 2.5f, 0.0f, "計算水位", 4);
        // By the plotter convention 999 continues from where the last text ended, which puts the
        // number right after the caption.
        NUMBER(s, 999.0f, 999.0f, 2.5f, waterLevel, 0.0f, 2);
        NEWPEN(s, 1);
    }
}

} // namespace oudan
