#include "engines/plot/yarlow/yarlow.h"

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
