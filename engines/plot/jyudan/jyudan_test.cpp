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
        r.sections[1].bedHeight = kNone; // never entered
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
        // Every 5 m of a span of thousands would stand the grid's labels on one another.
        EXPECT_GE(m.levelStep / m.levelSpan * H, kLeastLabelGap);
    }
}

// The automatic scale shows a river wherever its datum lies: every level on the page, the
// levels filling much of its height, the grid's labels at least kLeastLabelGap apart. Near the
// datum it is the scale from -5 m as it always was.
TEST(JyudanScales, AutomaticScaleSpansTheRiversOwnLevels)
{
    struct Case {
        const char* what;
        float lowest, greatest;
        float base, span, step; // 0 span: any scale that shows the river
        float fill;             // the least share of the height the levels fill
    } cases[] = {
        {"the sample's rivers", 2.0f, 29.5f, -5.0f, 40.0f, 5.0f, 0.6f},
        {"a lowland river at the datum", 0.4f, 3.9f, -5.0f, 10.0f, 5.0f, 0.3f},
        {"a river lifted by 20 m", 22.0f, 49.5f, -5.0f, 60.0f, 5.0f, 0.4f},
        {"a river lifted by 100 m", 102.0f, 129.5f, 95.0f, 40.0f, 5.0f, 0.6f},
        {"a river lifted by 1500 m", 1502.0f, 1529.5f, 1495.0f, 40.0f, 5.0f, 0.6f},
        {"a river lifted by 9000 m", 9002.0f, 9029.5f, 8995.0f, 40.0f, 5.0f, 0.6f},
        {"a river lowered by 1000 m", -998.0f, -970.5f, -1005.0f, 40.0f, 5.0f, 0.6f},
        {"a river below the datum", -6.5f, 3.0f, -15.0f, 20.0f, 5.0f, 0.4f},
        {"a torrent of 1/20", 0.3f, 1009.5f, -50.0f, 1100.0f, 50.0f, 0.9f},
        {"every level a river can have", -1000.0f, 10000.0f, 0, 0, 0, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JyudanModel m;
        River r;
        r.sections = {Section{}, Section{}};
        r.sections[0].distance = 0.0f;
        r.sections[1].distance = 5.0f;
        for (Section& s : r.sections)
            s.calculatedLevel = s.highWaterLevel = s.leftCrown = s.rightCrown = s.bedHeight = s.energyLevel = kNone;
        r.sections[0].bedHeight = c.lowest;
        r.sections[0].calculatedLevel = c.lowest + 1.0f;
        r.sections[1].leftCrown = c.greatest;
        m.rivers = {r};
        m.area.scaleFlag = 1;
        setScales(m);
        if (c.span > 0) {
            EXPECT_EQ(m.levelBase, c.base);
            EXPECT_EQ(m.levelSpan, c.span);
            EXPECT_EQ(m.levelStep, c.step);
        }
        EXPECT_LE(m.levelBase, c.lowest);
        EXPECT_GE(m.levelBase + m.levelSpan, c.greatest);
        EXPECT_GE((c.greatest - c.lowest) / m.levelSpan, c.fill);
        EXPECT_GE(m.levelStep / m.levelSpan * H, kLeastLabelGap);
        // The grid's labels stand on whole steps.
        EXPECT_EQ(std::fmod(m.levelSpan, m.levelStep), 0.0f);
    }
}
