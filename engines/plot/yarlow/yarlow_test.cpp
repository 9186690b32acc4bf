#include "engines/plot/yarlow/yarlow.h"
#include "engines/plot/file/plotfile.h"
#include "platform/testing/scratch.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

using namespace yarlow;

TEST(YarlowHokan, InterpolatesAndReportsLevelsOutsideTheTable)
{
    YarlowModel m;
    std::vector<std::string> console;
    m.console = [&](const std::string& l) { console.push_back(l); };
    const std::vector<float> levels = {5.0f, 5.0f, 6.0f, 7.0f};
    const std::vector<float> areas = {0.0f, 10.0f, 30.0f, 70.0f};
    struct Case {
        float level;
        bool found;
        float area;
    } cases[] = {
        {5.0f, true, 0.0f},   // on two equal levels: the lower row, not 0 / 0
        {5.5f, true, 20.0f},
        {6.0f, true, 10.0f + 20.0f},
        {7.0f, true, 70.0f},
        {7.5f, false, -1.0f}, // above the table: left as it was
        {4.0f, false, -1.0f},
    };
    for (const Case& c : cases) {
        float area = -1.0f;
        EXPECT_EQ(HOKAN(m, levels, areas, c.level, area), c.found) << c.level;
        EXPECT_FALSE(std::isnan(area));
        EXPECT_FLOAT_EQ(area, c.area) << c.level;
    }
    ASSERT_EQ(console.size(), 6u);
    EXPECT_EQ(console[0], " SUB. HOKAN ERR内挿出来ない。");
    EXPECT_EQ(console[1], "       7.500000");
    EXPECT_EQ(console[2], "       5.000000 ----->       7.000000");
}

TEST(YarlowAreas, SumOfStripsAndTheAreaScale)
{
    YarlowModel m;
    Section a; // trapezoid of bottom width 40 and side slope 2 from a bed at 10 m
    for (int k = 0; k < 60; ++k) {
        float level = 10.0f + 0.25f * static_cast<float>(k);
        float d = level - 10.0f;
        float area = d * (40.0f + 2.0f * d);
        a.levels.push_back(level);
        a.stripAreas.resize(2);
        a.stripAreas[0].push_back(area * 0.4f);
        a.stripAreas[1].push_back(area * 0.6f);
    }
    a.highWaterLevel = 14.1f;
    Section b = a;
    b.highWaterLevel = 30.0f; // never 2 m below the top of its table
    m.sections = {a, b};
    HARSUM(m);
    HARMAX(m);
    EXPECT_NEAR(m.sections[0].areaAtHighWater, 4.1f * (40.0f + 2.0f * 4.1f), 0.05f);
    EXPECT_EQ(m.sections[1].areaAtHighWater, 0.0f);
    // the first level above 16.1 m is 16.25 m: 6.25 m deep
    EXPECT_NEAR(m.areaScaleMax, 6.25f * (40.0f + 2.0f * 6.25f), 0.01f);

    YarlowModel none; // no section reaches H.W.L. + 2 m: the greatest area there is
    none.console = [](const std::string&) {};
    none.sections = {b};
    HARSUM(none);
    HARMAX(none);
    EXPECT_NEAR(none.areaScaleMax, 14.75f * (40.0f + 2.0f * 14.75f), 0.05f);
}

namespace {

// The moves and draws of a section's panel, in plot units, and whether the H.W.L. line (pen 3)
// was drawn.
struct Panel {
    std::vector<std::string> lines;
    bool highWaterLine = false;
};

Panel panelOf(const Section& sec)
{
    testsupport::ScratchDir scratch("yarlow_panel");
    const std::string path = (scratch.path() / "fig4.plt").string();
    {
        YarlowModel m;
        plot::PLOTS(m.plot, path, 1, 1, 1, 0);
        DANMEN(m, sec);
        plot::PLOT(m.plot, 0, 0, plot::kEndOfPlot);
    }
    Panel p;
    for (const std::string& line : plot::splitLines(plot::dumpPlotFile(testsupport::ReadFile(path)))) {
        if (line.find("NP pen 3") != std::string::npos)
            p.highWaterLine = true;
        if (line.find(" PL move (") != std::string::npos || line.find(" PL draw (") != std::string::npos)
            p.lines.push_back(line.substr(line.find(" PL ")));
    }
    return p;
}

} // namespace

// A section lowered or lifted by whole metres is drawn as it is at the datum: its lowest point
// on the box's base (below the datum too) and its H.W.L. line, whatever the sign of the level.
TEST(YarlowPanels, ASectionIsDrawnAlikeWhereverItsDatumLies)
{
    Section atDatum;
    atDatum.distanceText = "     2.400";
    atDatum.x = {0.0f, 10.0f, 30.0f, 40.0f};
    atDatum.z = {6.2f, 1.3f, 1.4f, 6.0f};
    atDatum.highWaterLevel = 4.5f;
    const Panel expected = panelOf(atDatum);
    ASSERT_TRUE(expected.highWaterLine);
    for (float lift : {-3.0f, -5.0f, -1000.0f, 1500.0f, 9990.0f}) {
        SCOPED_TRACE(lift);
        Section lifted = atDatum;
        for (float& z : lifted.z)
            z += lift;
        lifted.highWaterLevel += lift;
        const Panel p = panelOf(lifted);
        EXPECT_TRUE(p.highWaterLine);
        EXPECT_EQ(p.lines, expected.lines);
    }
    Section without = atDatum; // a H.W.L. never entered
    without.highWaterLevel = kNoHighWaterLevel;
    EXPECT_FALSE(panelOf(without).highWaterLine);
}

// However tall a section, its outline stays in its 40 mm box and its level ticks stand apart:
// the 30 m class takes a taller section into a span of as many 30 m as it needs.
TEST(YarlowPanels, ATallSectionStaysInItsBox)
{
    for (float height : {25.0f, 29.5f, 45.0f, 200.0f, 1500.0f}) {
        SCOPED_TRACE(height);
        Section tall;
        tall.distanceText = "    20.000";
        tall.x = {0.0f, 10.0f, 30.0f, 40.0f};
        tall.z = {1000.5f + height, 1000.5f, 1000.6f, 1000.5f + height};
        tall.highWaterLevel = 1000.5f + height / 2;
        std::vector<std::pair<float, float>> points; // (x, y) of every move and draw
        for (const std::string& line : panelOf(tall).lines) {
            const std::size_t open = line.find('('), comma = line.find(',');
            ASSERT_TRUE(open != std::string::npos && comma != std::string::npos) << line;
            points.emplace_back(std::stof(line.substr(open + 1)), std::stof(line.substr(comma + 1)));
        }
        ASSERT_GE(points.size(), tall.x.size());
        // The outline is drawn last.
        for (std::size_t k = points.size() - tall.x.size(); k < points.size(); ++k) {
            EXPECT_GE(points[k].second, 0.0f);
            EXPECT_LE(points[k].second, 40.0f + 1e-3f);
        }
        // The level ticks run from x = 0 to 1 mm: seven, at least 5 mm apart.
        std::vector<float> ticks;
        for (std::size_t k = 0; k + 1 < points.size(); ++k)
            if (points[k].first == 0.0f && points[k + 1].first == 1.0f)
                ticks.push_back(points[k].second);
        ASSERT_EQ(ticks.size(), 7u);
        for (std::size_t k = 1; k < ticks.size(); ++k)
            EXPECT_GE(ticks[k] - ticks[k - 1], 5.0f);
    }
}
