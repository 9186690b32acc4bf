#include "engines/plot/ryuka/ryuka.h"

#include <gtest/gtest.h>

using namespace ryuka;

TEST(RyukaLabels, DistanceWithASlash)
{
    EXPECT_EQ(distanceLabel(12.345f), " 12/345");
    EXPECT_EQ(distanceLabel(0.5f), "  0/500");
    EXPECT_EQ(distanceLabel(-0.5f), " -0/500");
    EXPECT_EQ(distanceLabel(123.4f), "123/400");
    EXPECT_EQ(distanceLabel(1000.0f), "1000/000"); // wider than its 7 columns: the label widens
    EXPECT_EQ(distanceLabel(-1000.0f), "-1000/000");
}

TEST(RyukaScales, DischargeAxisAndDistanceScale)
{
    struct Case {
        float least, greatest;
        float step, bottom, top, labelStep;
    } cases[] = {
        {-1.0f, 2600.0f, 500.0f, 0.0f, 2500.0f, 500.0f},      // INT(5.2 + 0.01) = 5 steps
        {0.0f, 12000.0f, 2000.0f, 0.0f, 12000.0f, 2000.0f},   // 6 steps: label every step
        {0.0f, 5500.0f, 1000.0f, 0.0f, 5000.0f, 1000.0f},
        {0.0f, 950.0f, 100.0f, 0.0f, 900.0f, 100.0f},         // 9 steps, 9 / 5 = 1
        {0.0f, 1000.0f, 500.0f, 0.0f, 1000.0f, 500.0f},
        {120.0f, 180.0f, 100.0f, 100.0f, 200.0f, 100.0f},     // under 100: no step of its own
        {1500.0f, 1500.0f, 100.0f, 1500.0f, 1600.0f, 100.0f}, // top equal to bottom
        {2000.0f, 1000.0f, 100.0f, 2000.0f, 2100.0f, 100.0f}, // reversed
    };
    for (const Case& c : cases) {
        RyukaModel m;
        m.area.scaleFlag = 0;
        m.area.lowerDischarge = c.least;
        m.area.upperDischarge = c.greatest;
        setDischargeAxis(m);
        EXPECT_EQ(m.step, c.step) << c.least << " to " << c.greatest;
        EXPECT_EQ(m.bottom, c.bottom) << c.least << " to " << c.greatest;
        EXPECT_EQ(m.top, c.top) << c.least << " to " << c.greatest;
        EXPECT_EQ(m.labelStep, c.labelStep) << c.least << " to " << c.greatest;
        m.area.distanceBegin = 2.0f;
        m.area.distanceEnd = 2.0f;
        PARSET(m);
        EXPECT_EQ(m.distanceScale, 240.0f) << "a range of no length spans 1 km";
        EXPECT_EQ(m.dischargeScale, 72.0f / (c.top - c.bottom));
    }
    RyukaModel automatic; // both banks of every section; no sections at all still gives an axis
    automatic.area.scaleFlag = 1;
    setDischargeAxis(automatic);
    EXPECT_GT(automatic.top, automatic.bottom);
    automatic.distances = {0.0f, 6.0f};
    // The H-Q engine's -999 for a section without a capacity is no value of the axis.
    automatic.leftCapacity = {-999.0f, 800.0f};
    automatic.rightCapacity = {300.0f, 1250.0f};
    setDischargeAxis(automatic);
    PARSET(automatic);
    EXPECT_EQ(automatic.step, 100.0f);
    EXPECT_EQ(automatic.bottom, 300.0f);
    EXPECT_EQ(automatic.top, 1200.0f);
    EXPECT_EQ(automatic.distanceScale, 40.0f);
    EXPECT_EQ(automatic.originY, 105.0f);
    automatic.leftCapacity = {-999.0f, -999.0f}; // no capacity anywhere: an axis from 0
    automatic.rightCapacity = {-999.0f, -999.0f};
    setDischargeAxis(automatic);
    EXPECT_EQ(automatic.bottom, 0.0f);
    EXPECT_EQ(automatic.top, 100.0f);
}
