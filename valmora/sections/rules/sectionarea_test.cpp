// The flow area below a level: the segment cases and the sum over a section.
#include "valmora/sections/rules/sectionarea.h"

#include <gtest/gtest.h>

using namespace sections;

namespace {
std::vector<SectionPoint> Section(std::initializer_list<std::array<double, 3>> rows)
{
    std::vector<SectionPoint> points;
    for (const auto& r : rows) {
        SectionPoint p;
        p.distance = r[0];
        p.height = r[1];
        p.roughness = r[2];
        points.push_back(p);
    }
    return points;
}
} // namespace

TEST(WetArea, SegmentCases)
{
    struct Case {
        double x1, y1, x2, y2, level, area;
    };
    for (const Case& c : {Case{0, 0, 10, 0, 2, 20},    // both ends below: trapezoid
                          Case{0, 0, 10, 2, 2, 10},    // one end on the line
                          Case{10, 2, 0, 0, 2, 10},    // direction does not matter
                          Case{0, 10, 10, 0, 5, 12.5}, // only the second end below
                          Case{0, 0, 10, 10, 5, 12.5}, // only the first end below
                          Case{0, 5, 10, 5, 5, 0},     // flat at the level
                          Case{0, 6, 10, 8, 5, 0}}) {  // above
        EXPECT_NEAR(sections::WetArea(c.x1, c.y1, c.x2, c.y2, c.level), c.area, 1e-5)
            << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " at " << c.level;
    }
}

TEST(WetArea, SectionSumsSegmentsWithRoughness)
{
    const auto v = Section({{0, 10, 0.03}, {10, 0, 0.03}, {20, 10, 0.03}});
    EXPECT_EQ(AreaText(v, "5"), "25.000");
    EXPECT_EQ(AreaText(v, "-1"), "0.000"); // below the whole section
    // A segment starting at a point without roughness is left out.
    EXPECT_EQ(AreaText(Section({{0, 10, 0}, {10, 0, 0.03}, {20, 10, 0.03}}), "5"), "12.500");
    EXPECT_EQ(AreaText(Section({{0, 10, 0}, {10, 0, 0}, {20, 10, 0}}), "5"), "0.000");
    // A level that is no number leaves the result box as it was.
    EXPECT_FALSE(AreaText(v, ""));
    EXPECT_FALSE(AreaText(v, "abc"));
}
