#include "engines/plot/jyudan/jyudan.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace jyudan;

TEST(JyudanLabels, DistanceLevelAndGridTexts)
{
    struct Case {
        float v;
        const char* distance;
        const char* level;
        const char* grid;
    } cases[] = {
        {-0.5f, " -0.50", "  -.50", "  0 "},   {0.5f, "  0.50", "  0.50", "  0 "},
        {12.3f, " 12.30", " 12.30", " 12 "},   {-1.25f, " -1.25", " -1.25", " -1 "},
        {4.996f, "  5.00", "  5.00", "  5 "},  {-5.0f, " -5.00", " -5.00", " -5 "},
        // Wider than the look of a label: written whole, the label widened.
        {1000.0f, "1000.00", "1000.00", "1000 "}, {-1000.0f, "-1000.00", "-1000.00", "-1000 "},
        {10000.0f, "10000.00", "10000.00", "10000 "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(distanceLabel(c.v), c.distance) << c.v;
        EXPECT_EQ(levelLabel(c.v), c.level) << c.v;
        EXPECT_EQ(gridLabel(c.v), c.grid) << c.v;
    }
}

TEST(JyudanScales, AutomaticAndByThePrintArea)
{
    struct Case {
        int scaleFlag;
        float upper, lower, begin, end;
        float base, levelSpan, distanceSpan;
    } cases[] = {
        // greatest level 14.2, distances 0 to 5: span INT(19.2 / 10) * 10 + 10, INT(5 / 2) * 2 + 2
        {1, 0, 0, 0, 0, -5.0f, 20.0f, 6.0f},
        {0, 30.0f, 9.0f, 1.0f, 4.0f, 9.0f, 20.0f, 4.0f}, // INT(21 / 5) * 5; INT(3 / 2) * 2 + 2
        // a level range under 5 m and a distance range of 0 would give spans of 0
        {0, 12.0f, 9.0f, 3.0f, 3.0f, 9.0f, 5.0f, 2.0f},
        {0, 9.0f, 12.0f, 4.0f, 0.0f, 12.0f, 5.0f, 2.0f}, // reversed ranges
    };
    for (const Case& c : cases) {
        JyudanModel m;
        River r;
        r.sections = {Section{}, Section{}};
        r.sections[0].distance = 0.0f;
        r.sections[0].rightCrown = 14.2f;
        r.sections[1].distance = 5.0f;
        r.sections[1].bedHeight = -99.0f;
        m.rivers = {r};
        m.area.scaleFlag = c.scaleFlag;
        m.area.upperLevel = c.upper;
        m.area.lowerLevel = c.lower;
        m.area.distanceBegin = c.begin;
        m.area.distanceEnd = c.end;
        setScales(m);
        EXPECT_EQ(m.levelBase, c.base);
        EXPECT_EQ(m.levelSpan, c.levelSpan);
        EXPECT_EQ(m.distanceSpan, c.distanceSpan);
    }
    JyudanModel empty; // no sections at all: still a usable scale
    empty.area.scaleFlag = 1;
    setScales(empty);
    EXPECT_EQ(empty.levelSpan, 10.0f);
    EXPECT_EQ(empty.distanceSpan, 2.0f);
}

// The level grid has a line every 5 m: a span no page can show is refused before any is
// drawn; absurd distances only make the page narrow.
TEST(JyudanScales, SpansNoPageCanShow)
{
    struct Case {
        int scaleFlag;
        float upper, lower, begin, end, level;
        bool refused;
    } cases[] = {
        {0, 99999999.0f, 0.0f, 0.0f, 4.0f, 14.0f, true},
        {0, 3.0e38f, -3.0e38f, 0.0f, 4.0f, 14.0f, true},
        {0, 9995.0f, 0.0f, -3.0e38f, 3.0e38f, 14.0f, false},
        {1, 0.0f, 0.0f, 0.0f, 0.0f, 1.0e6f, true},
        {1, 0.0f, 0.0f, 0.0f, 0.0f, 9000.0f, false},
    };
    for (const Case& c : cases) {
        JyudanModel m;
        m.paths[0] = "flow.dsk";
        m.paths[5] = "prnarea1.dat";
        River r;
        r.sections = {Section{}};
        r.sections[0].leftCrown = c.level;
        m.rivers = {r};
        m.area = {c.begin, c.end, c.upper, c.lower, {}, c.scaleFlag};
        if (c.refused) {
            EXPECT_THROW(setScales(m), eng::InputError) << c.upper << " " << c.level;
            continue;
        }
        setScales(m);
        EXPECT_LE(m.levelSpan, kMaxLevelSpan);
        EXPECT_TRUE(std::isfinite(m.distanceSpan));
    }
}
