#include "engines/common/structurefit.h"
#include "engines/sections/ruvane/ruvane.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using namespace ruvane;

namespace {

// A frame on string streams, without marker or log, for routines that write messages.
struct Frame {
    std::ostringstream console;
    std::istringstream input;
    eng::RunFrame frame{eng::EngineTraits{"RUVANE.INP", "", "", true}, console, input, "."};
};

sect::Section makeSection(const std::string& km, std::vector<std::array<float, 3>> pts, float width = 0.0f)
{
    sect::Section s;
    s.KmLabel = km;
    for (const auto& p : pts) {
        s.PointCode.push_back(0);
        s.PointDistance.push_back(p[0]);
        s.PointHeight.push_back(p[1]);
        s.PointRoughness.push_back(p[2]);
    }
    s.ChannelWidth = width > 0.0f ? width : s.PointDistance.back();
    return s;
}

// The model's tables built and pavlek.wrk written into `dir`: its lines, as UTF-8.
std::vector<std::string> writtenPavlekWrk(Model& m, const fs::path& dir)
{
    Frame f;
    DANSET(f.frame, m);
    m.PavlekPath = (dir / "pavlek.wrk").string();
    m.OudanPath = (dir / "oudan.wrk").string();
    m.RivJknPath = (dir / "riv.jkn").string();
    AROUT(m);
    std::vector<std::string> lines;
    std::istringstream file(testsupport::ReadFile(dir / "pavlek.wrk"));
    for (std::string l; std::getline(file, l);)
        lines.push_back(cp932::toUtf8(l.substr(0, l.size() - 1)));
    return lines;
}

StripLine line(std::vector<std::array<float, 2>> pts)
{
    StripLine l;
    for (const auto& p : pts) {
        l.x.push_back(p[0]);
        l.y.push_back(p[1]);
    }
    return l;
}

} // namespace

TEST(StageTable, HarpMeasuresAVeeAndItsFill)
{
    StripLine vee = line({{0, 2}, {2, 0}, {4, 2}});
    StageRow r = HARP(vee, 1.0f);
    EXPECT_NEAR(r.A, 1.0f, 1e-6);
    EXPECT_NEAR(r.B, 2.0f, 1e-6);
    EXPECT_NEAR(r.P, 2.0f * std::sqrt(2.0f), 1e-5);
    EXPECT_NEAR(r.R, 0.354f, 5e-4);

    // Filled to a tree top of 1: the crossings are inserted and the raised bottom point,
    // now inside a flat run, is dropped.
    CUTXYZ(vee, 1.0f);
    EXPECT_EQ(vee.x, (std::vector<float>{0, 1, 3, 4}));
    EXPECT_EQ(vee.y, (std::vector<double>{2, 1, 1, 2}));
    r = HARP(vee, 1.5f);
    EXPECT_NEAR(r.A, 1.25f, 1e-6);
    EXPECT_NEAR(r.B, 3.0f, 1e-6);
    EXPECT_NEAR(r.P, 2.0f + std::sqrt(2.0f), 1e-5);

    // Dry cases: a level at or below every point, a level on a flat segment.
    for (float h : {0.0f, -1.0f}) {
        StageRow dry = HARP(line({{0, 2}, {2, 0}, {4, 2}}), h);
        EXPECT_EQ(dry.A + dry.B + dry.P + dry.R, 0.0f);
    }
    EXPECT_EQ(HARP(line({{0, 3}, {5, 3}}), 3.0f).P, 0.0f);
    EXPECT_NEAR(HARP(line({{0, 3}, {5, 3}}), 3.5f).P, 5.0f, 1e-6);

    // A tree top above the whole bed leaves a flat line at the top.
    StripLine under = line({{0, 2}, {2, 0}, {4, 2}});
    CUTXYZ(under, 5.0f);
    EXPECT_EQ(under.y, (std::vector<double>{5, 5}));
}

TEST(StageTable, StripLinesBetweenLimits)
{
    std::vector<float> X{0, 10, 20, 30};
    std::vector<double> Y{5, 1, 1, 5};
    struct Case {
        float xl, xr;
        std::vector<float> x, y;
    } cases[] = {
        {0, 30, {0, 10, 20, 30}, {5, 1, 1, 5}},
        {5, 25, {5, 10, 20, 25}, {3, 1, 1, 3}},   // limits inside segments: interpolated ends
        {2, 4, {2, 4}, {4.2f, 3.4f}},              // both limits in one segment
        {10, 20, {10, 20}, {1, 1}},                // limits on points
        {10, 10, {10, 10}, {1, 1}},                // zero width on a point
    };
    for (const auto& c : cases) {
        StripLine l = SETXYZ(X, Y, 0, 3, c.xl, c.xr);
        ASSERT_EQ(l.x.size(), c.x.size()) << c.xl << " " << c.xr;
        for (std::size_t k = 0; k < l.x.size(); ++k) {
            EXPECT_NEAR(l.x[k], c.x[k], 1e-5);
            EXPECT_NEAR(l.y[k], c.y[k], 1e-5);
        }
    }
    // A step down on the limit belongs to the strip on its right, which starts at its top.
    std::vector<float> SX{0, 10, 10, 20};
    std::vector<double> SY{3, 3, 1, 1};
    StripLine right = SETXYZ(SX, SY, 0, 3, 10, 20);
    EXPECT_EQ(right.y.front(), 3.0);
    EXPECT_EQ(right.x.size(), 3u);
}

TEST(StageLevels, SixtyLevelsHalfAMetreApartFromTheLowestRoughPoint)
{
    sect::Section s = makeSection("     1.000", {{0, 20, 0.0f}, {5, 11.0f, 0.0f}, {10, 12.3f, 0.03f}, {20, 15, 0.03f}});
    SectionTable t;
    SETHHH(s, t);
    EXPECT_FLOAT_EQ(t.StageLevel[0], 12.3f);
    EXPECT_NEAR(t.StageLevel[1], 12.8f, 1e-5);
    EXPECT_NEAR(t.StageLevel[59], 41.8f, 1e-4);
    // The first point takes part whatever its roughness; the tables start at the point every
    // program measures a structure from.
    sect::Section first = makeSection("     1.000", {{0, 9.0f, 0.0f}, {10, 12.3f, 0.03f}, {20, 15, 0.03f}, {30, 8, 0.0f}});
    SETHHH(first, t);
    EXPECT_FLOAT_EQ(t.StageLevel[0], 9.0f);
    EXPECT_EQ(t.StageLevel[0], eng::StructureBase(first.PointHeight, first.PointRoughness));
}

TEST(DeadWater, WidthBehindAnExpansion)
{
    // The bank 12 m outside the neighbours' bank line, 100 m and 150 m below them.
    struct Case {
        float below, width;
    } cases[] = {{0.100f, 3.25f}, {0.150f, 0.0f}};
    for (const auto& c : cases) {
        float w = WTRCUT(-0.012f, 0.0f, 0.1f, 0.0f, 0.0f, c.below, 0.0f, c.below + 0.1f, 5.0f) * 1000.0f;
        EXPECT_NEAR(w, c.width, 0.01f);
    }
    // Straight banks: the neighbours' line passes through the pile.
    EXPECT_EQ(CROSS(0, 0, 0.1f, 0, 0, 0.1f, 0, 0.2f).kind, 3);
    EXPECT_EQ(WTRCUT(0, 0, 0.1f, 0, 0, 0.1f, 0, 0.2f, 5.0f), 0.0f);
    EXPECT_EQ(CROSS(0, 0, 1, 0, 0, 1, 1, 1).kind, 0);
    EXPECT_EQ(CROSS(0, 0, 1, 0, 0.5f, -1, 0.5f, 1).kind, 1);
}

TEST(DeadWater, SettingsMarkTheNeighbours)
{
    Model m;
    // Five sections 100 m apart; the left bank of the lower two lies 12 m further out.
    for (int k = 0; k < 5; ++k) {
        sect::Section s = makeSection("     0.000", {{0, 5, 0.03f}, {100, 5, 0.03f}});
        s.PileX = {k < 2 ? -0.012f : 0.0f, 0.1f};
        s.PileY = {0.1f * k, 0.1f * k};
        m.data.sections.push_back(s);
    }
    m.data.rivers = {{"本川", 0, 4}};
    m.data.sections[2].DeadWaterSetting = {2, 7}; // expansion at the left bank; 7 marks nothing
    SISUI(m);
    EXPECT_NEAR(m.data.sections[1].DeadWaterWidth[0], 3.25f, 0.01f);
    for (int k : {0, 2, 3, 4})
        EXPECT_EQ(m.data.sections[static_cast<std::size_t>(k)].DeadWaterWidth[0], 0.0f);
    for (const auto& s : m.data.sections)
        EXPECT_EQ(s.DeadWaterWidth[1], 0.0f);
}

TEST(ActiveRange, DeadWaterCutsAtTheSegmentHoldingTheEdge)
{
    sect::Section s = makeSection("     0.000", {{0, 5, 0}, {1, 4, 0}, {2, 3, 0.03f}, {8, 3, 0.03f}, {10, 5, 0.03f}});
    struct Case {
        float left, right;
        int first, last;
    } cases[] = {
        {0.005f, 0.0f, 0, 4}, {0.01f, 0.0f, 0, 4}, {0.02f, 0.0f, 0, 4},
        {1.0f, 0.0f, 0, 4},   // edge on a point: the first segment holding it wins
        {1.5f, 3.0f, 1, 3},
    };
    for (const auto& c : cases) {
        s.DeadWaterWidth = {c.left, c.right};
        SectionWork w;
        X_AREA(s, w);
        EXPECT_EQ(w.FirstActivePoint, c.first) << c.left;
        EXPECT_EQ(w.LastActivePoint, c.last) << c.right;
    }
}

TEST(TreeGroups, WakeNarrowsTheGroupDownstream)
{
    Model m;
    m.PlantDeadAreaEnabled = 1;
    m.data.rivers = {{"本川               ", 0, 0}};
    // A group 30 m wide at 2.000 km, 100 m long; its wake reaches 114.3 m below 1.8999.
    m.trees = {{"本川               ", "     2.000", 0, 40.0f, 30.0f, 100.0f, 5.0f, 2}};
    struct Case {
        const char* km;
        int enabled;
        int found;
        float width;
    } cases[] = {
        {"     1.843", 1, 1, 20.0f},  // 57 m below the end: about 20 m wide
        {"     1.843", 0, 0, 0.0f},   // no wake with the switch off
        {"     1.8994", 1, 1, 29.9f}, // 0.5 m below the end: in the wake, about full width
        {"     1.8994", 0, 1, 30.0f}, // ... and on the group without a wake
        {"     1.700", 1, 0, 0.0f},   // below the wake
        {"     2.001", 1, 0, 0.0f},   // above the group
    };
    for (const auto& c : cases) {
        m.PlantDeadAreaEnabled = c.enabled;
        m.data.sections = {makeSection(c.km, {{0, 5, 0.03f}, {100, 5, 0.03f}})};
        Frame f;
        SectionWork w;
        SectionTable t;
        TSET(f.frame, m, 0, 0, w, t);
        ASSERT_EQ(static_cast<int>(w.SectionTreeWidth.size()), c.found) << c.km << " " << c.enabled;
        if (c.found) {
            EXPECT_NEAR(w.SectionTreeWidth[0], c.width, 0.2f) << c.km;
        }
    }
}

TEST(TreeGroups, SparseGroupsAreNarrowedByTheDiscountRate)
{
    Model m;
    m.coefficients.values[8] = -15.0f;
    m.data.sections = {makeSection("     1.000", {{0, 5, 0.03f}, {100, 5, 0.03f}})};
    m.data.rivers = {{"本川", 0, 0}};
    SectionWork w;
    SectionTable t;
    w.SectionTreePosition = {50.0f};
    w.SectionTreeWidth = {20.0f};
    w.SectionTreeHeight = {3.0f};
    t.SectionTreeGrowthType = {1};
    w.RoughnessPointIndex = {0, 1};
    Frame f;
    XSXE(f.frame, m, 0, w, t);
    ASSERT_EQ(w.TreeExtentLeft.size(), 1u);
    EXPECT_NEAR(w.TreeExtentRight[0] - w.TreeExtentLeft[0], 17.0f, 1e-4);
    EXPECT_FLOAT_EQ(w.TreeExtentLevel[0], 8.0f);
}

TEST(TreeGroups, OverlapsGoToTheHigherExtent)
{
    struct Case {
        std::vector<std::array<float, 3>> in, out;
    } cases[] = {
        {{{0, 10, 5}, {8, 20, 6}}, {{0, 8, 5}, {8, 20, 6}}},              // lower loses the overlap
        {{{0, 30, 5}, {10, 20, 6}}, {{0, 10, 5}, {10, 20, 6}, {20, 30, 5}}}, // lower containing higher splits
        {{{10, 20, 5}, {0, 30, 6}}, {{0, 30, 6}}},                        // lower inside higher disappears
        {{{0, 10, 5}, {5, 15, 5}}, {{0, 10, 5}, {10, 15, 5}}},            // equal levels keep the earlier whole
        {{{0, 10, 5}, {20, 30, 6}}, {{0, 10, 5}, {20, 30, 6}}},           // disjoint
    };
    for (const auto& c : cases) {
        SectionWork w;
        for (const auto& e : c.in) {
            w.TreeExtentLeft.push_back(e[0]);
            w.TreeExtentRight.push_back(e[1]);
            w.TreeExtentLevel.push_back(e[2]);
        }
        TRECHK(w);
        ASSERT_EQ(w.TreeExtentLeft.size(), c.out.size());
        for (std::size_t n = 0; n < c.out.size(); ++n) {
            EXPECT_EQ(w.TreeExtentLeft[n], c.out[n][0]);
            EXPECT_EQ(w.TreeExtentRight[n], c.out[n][1]);
            EXPECT_EQ(w.TreeExtentLevel[n], c.out[n][2]);
        }
    }
    EXPECT_EQ(INOUT(5, 1, 1), 1);
    EXPECT_EQ(INOUT(1, 5, 5.0001f), 0);
}

TEST(Strips, TreeEdgesSnapAndChangePointsBound)
{
    Model m;
    m.coefficients.values[0] = 0.05f;
    m.data.sections = {makeSection("     1.000", {{0, 5, 0.03f}, {30, 5, 0.04f}, {60, 5, 0.04f}})};
    struct Case {
        float left, right;
        std::vector<float> bounds;
        std::vector<float> rough;
    } cases[] = {
        {30.8f, 40.0f, {0, 30, 40, 60}, {0.03f, 0.05f, 0.04f}},       // 0.8 m from a change point: snapped
        {31.2f, 40.0f, {0, 30, 31.2f, 40, 60}, {0.03f, 0.04f, 0.05f, 0.04f}},
        {25.0f, 35.0f, {0, 25, 35, 60}, {0.03f, 0.05f, 0.04f}},       // change point inside: no boundary
    };
    for (const auto& c : cases) {
        SectionWork w;
        w.RoughnessPointDistance = {0, 30, 60};
        w.RoughnessPointValue = {0.03f, 0.04f, 0.04f};
        w.TreeExtentLeft = {c.left};
        w.TreeExtentRight = {c.right};
        w.TreeExtentLevel = {9.0f};
        SectionTable t;
        Frame f;
        SETSOD(f.frame, m, 0, w, t);
        EXPECT_EQ(w.StripBoundary, c.bounds);
        ASSERT_EQ(t.StripCount(), static_cast<int>(c.rough.size()));
        for (int k = 0; k < t.StripCount(); ++k)
            EXPECT_FLOAT_EQ(t.strips[static_cast<std::size_t>(k)].StripRoughness, c.rough[static_cast<std::size_t>(k)]);
    }
}

TEST(Interpolation, CandidatePositionsOfAnInterval)
{
    Model m;
    m.ranges = {{"本川", 9.0f, 11.0f, 50.0f, 0}};
    // A group whose zone covers the whole interval.
    m.trees = {{"本川", "    10.500", 0, 10.0f, 5.0f, 800.0f, 3.0f, 2}};
    Frame f;
    std::vector<float> p = D_HKN(f.frame, m, "本川", "    10.000", "    10.200");
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0], 10.050f, 1e-4);
    EXPECT_NEAR(p[1], 10.100f, 1e-4);
    EXPECT_NEAR(p[2], 10.150f, 1e-4);

    // A range covering the interval only in part is not used; a gap below the interval is.
    m.ranges = {{"本川", 10.1f, 11.0f, 50.0f, 0}};
    EXPECT_TRUE(D_HKN(f.frame, m, "本川", "    10.000", "    10.200").empty());
    m.ranges = {{"本川", 9.0f, 11.0f, 300.0f, 0}};
    EXPECT_TRUE(D_HKN(f.frame, m, "本川", "    10.000", "    10.200").empty());
    // No range rows and the switch on: only the group's ends, here its lower end 10.0999.
    m.ranges.clear();
    m.PlantDeadAreaEnabled = 1;
    m.trees = {{"本川", "    10.300", 0, 10.0f, 5.0f, 200.0f, 3.0f, 2}};
    p = D_HKN(f.frame, m, "本川", "    10.000", "    10.200");
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NEAR(p[0], 10.0999f, 1e-4);
}

TEST(Interpolation, RoughnessRuns)
{
    struct Case {
        std::vector<float> q;
        int first, end, count;
    } cases[] = {
        {{0.02f, 0.02f, 0.02f, 0.02f, 0.0f}, 0, 4, 5},
        {{0, 0.03f, 0.03f, 0.03f, 0, 0}, 1, 4, 4},
        {{0.03f, 0.03f, 0.03f}, 0, 2, 3},
    };
    for (const auto& c : cases) {
        RoughnessRun r = GET_ISE(c.q);
        EXPECT_EQ(r.first, c.first);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.count, c.count);
    }
}

TEST(Interpolation, NewSectionsTakeTheUpperRunAndTheirMarks)
{
    sect::SectionData d;
    d.sections = {makeSection("    10.000", {{0, 10, 0.03f}, {10, 0, 0.03f}, {20, 10, 0.03f}}),
                  makeSection("    10.200", {{0, 0, 0}, {0, 12, 0.04f}, {20, 2, 0.04f}, {30, 6, 0.04f}, {40, 12, 0.04f}})};
    d.sections[1].PointDistance[0] = -5; // outside the rough run
    d.sections[1].PileX = {1.0f, 2.0f};
    d.rivers = {{"本川", 0, 1}};
    XY_HKN(d, 0, 0.75f, 10.15f, 1);
    XY_HKN(d, 0, 0.25f, 10.05f, 2);
    ASSERT_EQ(d.SectionCount(), 4);
    const sect::Section& s = d.sections[2];
    EXPECT_EQ(s.KmLabel, "    10.150");
    EXPECT_EQ(s.SectionPointCount(), 4);
    // Point at 20 of 0..40 (half the run) meets the lower section at 10: 0.25·(10, 0) + 0.75·(20, 2).
    EXPECT_NEAR(s.PointDistance[1], 17.5f, 1e-4);
    EXPECT_NEAR(s.PointHeight[1], 1.5f, 1e-4);
    EXPECT_FLOAT_EQ(s.PointRoughness[1], 0.04f);
    EXPECT_NEAR(s.PileX[0], 0.75f, 1e-6);
    EXPECT_EQ(s.InterpolatedFlag, 1);
    EXPECT_EQ(d.sections[1].KmLabel, "    10.050");
    EXPECT_NEAR(d.sections[1].IntervalDistance, 50.0f, 1e-2);
    EXPECT_NEAR(d.sections[2].IntervalDistance, 100.0f, 1e-2);
    EXPECT_NEAR(d.sections[3].IntervalDistance, 50.0f, 1e-2);
}

// The stage table of a compound section against an integration of the section polygon itself:
// for each level, the wetted area, surface width and wetted perimeter summed over all strips.
TEST(StageTable, CompoundSectionMatchesPolygonIntegration)
{
    std::vector<std::array<float, 3>> pts{{0, 16, 0.04f},   {5, 13, 0.04f},    {25, 13, 0.04f}, {30, 12.9f, 0.03f},
                                          {34, 10.5f, 0.03f}, {50, 10, 0.03f}, {66, 10.5f, 0.03f}, {70, 12.9f, 0.04f},
                                          {75, 13, 0.04f},  {95, 13.2f, 0.04f}, {100, 16, 0.04f}};
    Model m;
    m.data.sections = {makeSection("     1.000", pts)};
    m.data.rivers = {{"本川", 0, 0}};
    Frame f;
    DANSET(f.frame, m);
    const SectionTable& t = m.tables[0];
    ASSERT_EQ(t.StripCount(), 3);

    // Independent measure: sample the bed every millimetre.
    auto bed = [&](double x) {
        for (std::size_t k = 1; k < pts.size(); ++k)
            if (x <= pts[k][0])
                return pts[k - 1][1] + (pts[k][1] - pts[k - 1][1]) * (x - pts[k - 1][0]) / (pts[k][0] - pts[k - 1][0]);
        return static_cast<double>(pts.back()[1]);
    };
    const double dx = 0.001;
    for (int l = 0; l < kLevels; l += 3) {
        double H = t.StageLevel[static_cast<std::size_t>(l)];
        double A = 0, B = 0, P = 0;
        for (double x = 0; x < 100.0 - dx / 2; x += dx) {
            double y0 = bed(x), y1 = bed(x + dx);
            double d0 = H - y0, d1 = H - y1;
            if (d0 > 0 && d1 > 0) {
                A += (d0 + d1) * dx / 2;
                B += dx;
                P += std::hypot(dx, y1 - y0);
            } else if (d0 > 0 || d1 > 0) {
                double wet = dx * std::max(d0, d1) / std::fabs(d1 - d0);
                A += std::max(d0, d1) * wet / 2;
                B += wet;
                P += std::hypot(wet, std::max(d0, d1));
            }
        }
        double sa = 0, sb = 0, sp = 0;
        for (const StripTable& s : t.strips) {
            sa += s.StripArea[static_cast<std::size_t>(l)];
            sb += s.StripWidth[static_cast<std::size_t>(l)];
            sp += s.StripWettedPerimeter[static_cast<std::size_t>(l)];
        }
        EXPECT_NEAR(sa, A, 1e-3 * A + 1e-3) << "level " << H;
        EXPECT_NEAR(sb, B, 1e-3 * B + 1e-3) << "level " << H;
        EXPECT_NEAR(sp, P, 1e-3 * P + 1e-3) << "level " << H;
        for (const StripTable& s : t.strips) {
            float p = s.StripWettedPerimeter[static_cast<std::size_t>(l)];
            EXPECT_FLOAT_EQ(s.StripHydraulicRadius[static_cast<std::size_t>(l)],
                            p > 0 ? s.StripArea[static_cast<std::size_t>(l)] / p : 0.0f);
        }
    }
}

TEST(ControlFile, RangeRows)
{
    testsupport::ScratchDir scratch("ruvane_ctl");
    const fs::path& dir = scratch.path();
    std::string head = "case\nselmar.wrk\n1\n1\na\nb\nc\nd\ne\nf\ng\nh\n         1\n";
    std::string row =
        ("本川               " + eng::fmtF(1.0, 10, 3) + eng::fmtF(3.5, 10, 3) + eng::fmtF(50, 10, 3) + eng::fmtI(1, 10))
            .text();
    std::string wholeRow = "本川               " + std::string("         1       3.5        50         1");
    struct Case {
        std::string tail;
        int rows;
        int status;
    } cases[] = {
        {"", 0, 0}, {"0\n", 0, 0}, {"2 \n" + row + "\n" + wholeRow + "\n", 2, 0},
        {" 2\n" + row + "\n" + row + "\n", 0, 0},  // a right-aligned count is no count
        {"18 \n", 0, 1},                            // more rows than the control file holds
    };
    for (const auto& c : cases) {
        std::ofstream(dir / "RUVANE.INP", std::ios::binary) << cp932::fromUtf8(head + c.tail);
        Model m;
        std::ostringstream console;
        std::istringstream input;
        int status = eng::runEngine(eng::EngineTraits{"RUVANE.INP", "", "", false},
                                    [&](eng::RunFrame& f) { FILSET(f, m); }, console, input, dir.string());
        EXPECT_EQ(status, c.status) << c.tail << console.str();
        if (status != 0)
            continue;
        EXPECT_EQ(m.SectionKind, 'G');
        EXPECT_EQ(m.AdjustQuantity, 1);
        EXPECT_EQ(m.PlantDeadAreaEnabled, 1);
        ASSERT_EQ(static_cast<int>(m.ranges.size()), c.rows);
        for (const auto& r : m.ranges) {
            EXPECT_EQ(r.RangeRiver, "本川               ");
            EXPECT_FLOAT_EQ(r.RangeStartKm, 1.0f);
            EXPECT_FLOAT_EQ(r.RangeEndKm, 3.5f);
            EXPECT_FLOAT_EQ(r.RangeInterval, 50.0f);
            EXPECT_EQ(r.RangeDeadWaterSwitch, 1);
        }
    }
}

namespace {

// Runs `body` on a frame in a fresh directory holding `files`; returns the exit code.
struct RunResult {
    int status = 0;
    std::string console;
};
RunResult runIn(const std::vector<std::pair<std::string, std::string>>& files, const std::function<void(eng::RunFrame&)>& body)
{
    testsupport::ScratchDir scratch("ruvane_unit");
    const fs::path& dir = scratch.path();
    for (const auto& [name, text] : files)
        std::ofstream(dir / name, std::ios::binary) << cp932::fromUtf8(text);
    std::ostringstream console;
    std::istringstream input;
    RunResult r;
    r.status = eng::runEngine(eng::EngineTraits{"RUVANE.INP", "Ruvane.err", "", true},
                              [&](eng::RunFrame& f) {
                                  f.OpenRunFiles();
                                  body(f);
                              },
                              console, input, dir.string());
    r.console = console.str();
    return r;
}

std::string selmarRecord(const std::string& river, float from, float to, float level, const std::string& down,
                         float downKm, float width = 0.0f)
{
    using eng::fmtA;
    using eng::fmtF;
    using eng::fmtI;
    return (fmtI(1, 5) + fmtI(0, 5) + fmtF(100, 8, 1) + fmtF(level, 8, 3) + fmtA(river, 19) + fmtF(from, 8, 3) +
            fmtF(to, 8, 3) + fmtA(down, 19) + fmtF(downKm, 8, 3) + fmtA("", 19) + fmtF(0, 8, 3) + fmtF(width, 7, 1) +
            fmtF(0, 7, 1) + fmtF(0, 7, 1) + fmtF(0, 7, 1) + fmtF(0, 7, 1) + " 0 0 0 0\n")
        .text();
}

} // namespace

TEST(CalcSections, NetworkRowsFindTheirSections)
{
    Model m;
    for (const char* km : {"     0.000", "     0.500", "     1.000", "     1.500"})
        m.data.sections.push_back(makeSection(km, {{0, 5, 0.03f}, {10, 5, 0.03f}}));
    m.data.rivers = {{eng::fmtA("本川", 19), 0, 3}};
    m.SelmarPath = "selmar.wrk";
    auto table = [&](const std::string& selmar) {
        return runIn({{"selmar.wrk", selmar}}, [&](eng::RunFrame& f) {
            m.SelmarPath = f.inDir("selmar.wrk");
            TBLSET(f, m);
        });
    };
    RunResult r = table("    2\n" + selmarRecord("本川", 0, 1, 12.5f, "", 0) + selmarRecord("本川", 1, 1.5f, 0, "本川", 1));
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(m.calc[0].FromSectionRef, (std::array<int, 2>{1, 1}));
    EXPECT_EQ(m.calc[0].ToSectionRef, (std::array<int, 2>{1, 3}));
    EXPECT_EQ(m.calc[0].DownstreamLink, (std::array<int, 2>{0, 0})); // it has a starting level
    EXPECT_EQ(m.calc[1].DownstreamLink, (std::array<int, 2>{1, 2}));
    EXPECT_EQ(m.calc[1].JunctionLink, (std::array<int, 2>{0, 0}));
    // A mouth level of 0.000 above its section's lowest point is sea level and starts the mouth;
    // at or below it no water stands: the level was never entered, and the run stops naming it.
    const std::string seaLevel = "    2\n" + selmarRecord("本川", 0, 1, 0.0f, "", 0) + selmarRecord("本川", 1, 1.5f, 0, "本川", 1);
    r = table(seaLevel);
    EXPECT_EQ(r.status, eng::kExitStopped);
    EXPECT_NE(r.console.find(" 出発水位が未入力です (0.000 は断面の最深河床高以下) 河川=" + eng::fmtA("本川", 19) +
                             " 距離標=     0.000 最深河床高=     5.000"),
              std::string::npos)
        << r.console;
    m.data.sections[0] = makeSection("     0.000", {{0, -2.5, 0.03f}, {10, -2.5, 0.03f}});
    r = table(seaLevel);
    ASSERT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(m.calc[0].DownstreamLink, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(m.calc[1].DownstreamLink, (std::array<int, 2>{1, 2}));
    m.data.sections[0] = makeSection("     0.000", {{0, 5, 0.03f}, {10, 5, 0.03f}});

    // A km without a section: a message, and the river's last section.
    r = table("    1\n" + selmarRecord("本川", 0, 1.2f, 12.5f, "", 0));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.console, "  定義した計算区間に対応する断面データがない。" + eng::fmtA("本川", 19) +
                             "    1.2000\nStop - Program terminated.\n");
    EXPECT_EQ(m.calc[0].ToSectionRef, (std::array<int, 2>{1, 4}));

    // No river of the name, or no row ending at the downstream km: the run stops.
    r = table("    1\n" + selmarRecord("支川", 0, 1, 12.5f, "", 0));
    EXPECT_EQ(r.status, eng::kExitStopped);
    EXPECT_NE(r.console.find("定義した計算区間に対応する断面データがない。支川"), std::string::npos);
    r = table("    1\n" + selmarRecord("本川", 0, 1, 0.0f, "本川", 0.5f));
    EXPECT_EQ(r.status, eng::kExitStopped);
    // The message says what is missing, not that the section is (km 0.500 has a section).
    EXPECT_EQ(r.console, "  下流端の接続先になる計算区間がない。" + eng::fmtA("本川", 19) +
                             "    0.5000 で終わる計算区間がない。(selmar.wrk 2 行目)\nStop - Program terminated.\n");

    std::string many = "  101\n";
    EXPECT_EQ(table(many).status, eng::kExitStopped);
}

TEST(Limits, TreeGroupsStripsAndPositionsStopBeforeOverflowing)
{
    // 1000 tree groups are read; a 1001st stops with the limit box.
    std::string row = "1本川                    1.000         0    10.000     5.000    50.000     3.000     1.000 2\n";
    std::string rows;
    for (int k = 0; k < kMaxTreeGroups; ++k)
        rows += row;
    Model m;
    auto tread = [&](const std::string& text) {
        return runIn({{"data715.dat", text}}, [&](eng::RunFrame& f) {
            m.TreePath = f.inDir("data715.dat");
            TREAD(f, m);
        });
    };
    EXPECT_EQ(tread(rows).status, 0);
    EXPECT_EQ(m.trees.size(), 1000u);
    RunResult r = tread(rows + row);
    EXPECT_EQ(r.status, eng::kExitStopped);
    EXPECT_NE(r.console.find("樹木群の数が制限を越えました。MAX=1000"), std::string::npos);
    // A tree group's distance mark is kept as text: a bad one is reported with its line.
    std::string bad = row;
    bad.replace(bad.find("1.000"), 5, "1.0x0");
    r = tread(row + bad);
    EXPECT_EQ(r.status, eng::kExitAbnormal);
    EXPECT_NE(r.console.find("data715.dat 2 行目 21-30 桁: \"     1.0x0\" は数値ではありません"), std::string::npos)
        << r.console;

    // 51 groups on one section stop the set-up.
    m.trees.assign(51, m.trees[0]);
    m.data.sections = {makeSection("     1.000", {{0, 5, 0.03f}, {100, 5, 0.03f}})};
    m.data.rivers = {{eng::fmtA("本川", 19), 0, 0}};
    r = runIn({}, [&](eng::RunFrame& f) {
        SectionWork w;
        SectionTable t;
        TSET(f, m, 0, 0, w, t);
    });
    EXPECT_EQ(r.status, eng::kExitStopped);
    EXPECT_NE(r.console.find("MAX=50"), std::string::npos);

    // 30 strips are accepted (31 stop: see the strip-limit fixture).
    std::vector<std::array<float, 3>> pts;
    for (int k = 0; k <= 30; ++k)
        pts.push_back({static_cast<float>(k), 5.0f, k % 2 ? 0.04f : 0.03f});
    m.trees.clear();
    m.data.sections = {makeSection("     1.000", pts)};
    r = runIn({}, [&](eng::RunFrame& f) { DANSET(f, m); });
    EXPECT_EQ(r.status, 0) << r.console;
    EXPECT_EQ(m.tables[0].StripCount(), 30);

    // An interval asking for more than 98 new sections stops.
    m.trees = {{eng::fmtA("本川", 19), "     1.200", 0, 10.0f, 5.0f, 300.0f, 3.0f, 2}};
    m.ranges = {{eng::fmtA("本川", 19), 0.0f, 2.0f, 1.0f, 0}};
    r = runIn({}, [&](eng::RunFrame& f) { D_HKN(f, m, eng::fmtA("本川", 19), "     1.000", "     1.200"); });
    EXPECT_EQ(r.status, eng::kExitStopped);
    EXPECT_NE(r.console.find("内挿断面の数が制限を越えました。MAX=98"), std::string::npos);
}

// A bed below the no-tree sentinel's level is measured as it lies: a vee from -996 down to
// -1000 m and up again, without trees.
TEST(StageTable, BedBelowTheNoTreeMarkKeepsItsDepth)
{
    Model m;
    m.data.sections = {makeSection("     1.000", {{0, -996, 0.03f}, {10, -1000, 0.03f}, {20, -996, 0.03f}})};
    m.data.rivers = {{"本川", 0, 0}};
    Frame f;
    DANSET(f.frame, m);
    const SectionTable& t = m.tables[0];
    ASSERT_EQ(t.StripCount(), 1);
    for (int l : {0, 1, 2, 7}) {
        const float depth = t.StageLevel[std::size_t(l)] + 1000.0f; // above the lowest point
        SCOPED_TRACE(depth);
        const float width = 20.0f * depth / 4.0f;
        EXPECT_NEAR(t.strips[0].StripWidth[std::size_t(l)], width, 1e-3);
        EXPECT_NEAR(t.strips[0].StripArea[std::size_t(l)], width * depth / 2.0f, 1e-3);
    }
}

// pavlek.wrk carries each stored value in its field as typed: a roughness with the decimals
// it has in six columns, the levels of a section's header with three in seven, a point 9999.99 m
// high in eight; a value too wide for the field's own decimals keeps the decimals it has room
// for, never fewer than the field's own, and one the field cannot hold so stops the run.
TEST(WorkFiles, PavlekWrkCarriesStoredValuesInTheirFields)
{
    testsupport::ScratchDir scratch("ruvane_values");
    Model m;
    sect::Section s = makeSection("     1.000", {{0, 9999.99f, 0.0345f}, {10, 9990, 0.0004f}, {20, 9990, 0.0004f},
                                               {30, 9999.99f, 0.0345f}});
    s.HighWaterLevel = 14.505f;
    s.CrownHeight = {16.125f, 1000.125f};
    s.Freeboard = 1.005f;
    m.data.sections = {s};
    m.data.rivers = {{eng::fmtA("本川", 19), 0, 0}};
    m.coefficients.values = {0.045f, 9999.125f, 9999.999f, 1, 1, 1, 1, 1, 0, 0};
    const std::vector<std::string> lines = writtenPavlekWrk(m, scratch.path());
    ASSERT_GE(lines.size(), 5u + 9u + 4u * std::size_t(m.tables[0].StripCount()));
    EXPECT_EQ(lines[4].substr(0, 24), "   0.0459999.1259999.999");
    EXPECT_EQ(lines[7].substr(0, 35), " 14.505 16.1251000.13  1.005   0.00");
    const std::size_t tail = lines.size() - 4;
    EXPECT_EQ(lines[tail].substr(0, std::string("左潤").size() + 8), "左潤9999.990");
    EXPECT_EQ(lines[tail + 3], "粗度0.03450.0004");
    for (const float wide : {10000.0f, -1000.0f}) {
        m.coefficients.values[1] = wide;
        EXPECT_ANY_THROW(AROUT(m)) << wide;
    }
}

// An interpolated section's lowest point carries tenths of a millimetre; its stage levels are
// written from their doubles, rounded once to the millimetre: 101.2355 is 101.236 (the double
// lies above the half, its single below), at every level of the table.
TEST(WorkFiles, StageLevelsAreWrittenFromTheirDoubles)
{
    testsupport::ScratchDir scratch("ruvane_stages");
    Model m;
    sect::Section s = makeSection("     1.000", {{0, 106, 0.035f}, {10, 0, 0.035f}, {20, 106, 0.035f}});
    s.PointHeight[1] = 101.2355;
    m.data.sections = {s};
    m.data.rivers = {{eng::fmtA("本川", 19), 0, 0}};
    std::string stages;
    for (const std::string& l : writtenPavlekWrk(m, scratch.path()))
        if (stages.empty() && l.rfind("水位", 0) == 0)
            stages = l.substr(std::string("水位").size());
    const std::array<double, kLevels>& levels = m.tables[0].StageLevel;
    ASSERT_EQ(stages.size(), 8u * kLevels);
    EXPECT_EQ(stages.substr(0, 8), " 101.236");
    for (std::size_t l = 0; l < kLevels; ++l) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "%8.3f", levels[l]);
        EXPECT_EQ(stages.substr(8 * l, 8), expected) << l;
    }
}

// The same river at another datum: every area, radius, perimeter and width of every strip the
// same to the bit, every level (stages, strip edges, tree tops) moved by the lift. Heights are
// given to the millimetre as the section file carries them, a tree group stands on the second
// section so a tree top is cut into its strips too.
TEST(StageTable, GeometryDoesNotMoveWithTheDatum)
{
    // (distance, height in mm, roughness)
    const std::vector<std::array<double, 3>> left{{0, 18437, 0.04}, {12.5, 15212, 0.04}, {31.25, 11873, 0.035},
                                                  {47.5, 11349, 0.035}, {63.75, 12061, 0.035}, {80, 16588, 0.04},
                                                  {96.25, 18809, 0.04}};
    const std::vector<std::array<double, 3>> right{{0, 19021, 0.045}, {20.75, 14733, 0.045}, {41.5, 12207, 0.03},
                                                   {52.25, 11981, 0.03}, {66.5, 13369, 0.045}, {118.75, 19554, 0.045}};
    auto tables = [&](double lift) {
        auto section = [&](const std::string& km, const std::vector<std::array<double, 3>>& pts) {
            sect::Section s;
            s.KmLabel = km;
            for (const auto& p : pts) {
                s.PointCode.push_back(0);
                s.PointDistance.push_back(static_cast<float>(p[0]));
                // As the reader takes "1512.345": the nearest double to the decimal.
                s.PointHeight.push_back((p[1] + lift * 1000.0) / 1000.0);
                s.PointRoughness.push_back(static_cast<float>(p[2]));
            }
            s.ChannelWidth = s.PointDistance.back();
            return s;
        };
        Model m;
        m.coefficients.values[0] = 0.05f;
        m.data.sections = {section("     1.000", left), section("     1.200", right)};
        m.data.rivers = {{eng::fmtA("本川", 19), 0, 1}};
        m.trees = {{eng::fmtA("本川", 19), "     1.200", 0, 70.0f, 23.5f, 50.0f, 3.7f, 2}};
        Frame f;
        DANSET(f.frame, m);
        return m.tables;
    };
    const std::vector<SectionTable> base = tables(0.0);
    ASSERT_TRUE(std::any_of(base[1].strips.begin(), base[1].strips.end(),
                            [](const StripTable& st) { return st.StripTreeLevel != kNoTree; }));
    for (double lift : {100.0, 1500.0, 5000.0, -100.0}) {
        SCOPED_TRACE(lift);
        const std::vector<SectionTable> moved = tables(lift);
        ASSERT_EQ(moved.size(), base.size());
        for (std::size_t i = 0; i < base.size(); ++i) {
            ASSERT_EQ(moved[i].StripCount(), base[i].StripCount());
            for (int l = 0; l < kLevels; ++l)
                EXPECT_NEAR(moved[i].StageLevel[z(l)] - lift, base[i].StageLevel[z(l)], 1e-6) << l;
            for (std::size_t k = 0; k < base[i].strips.size(); ++k) {
                const StripTable &a = base[i].strips[k], &b = moved[i].strips[k];
                EXPECT_EQ(b.StripArea, a.StripArea) << i << " " << k;
                EXPECT_EQ(b.StripHydraulicRadius, a.StripHydraulicRadius) << i << " " << k;
                EXPECT_EQ(b.StripWettedPerimeter, a.StripWettedPerimeter) << i << " " << k;
                EXPECT_EQ(b.StripWidth, a.StripWidth) << i << " " << k;
                EXPECT_NEAR(b.StripLeftEdgeHeight - lift, a.StripLeftEdgeHeight, 1e-6);
                EXPECT_NEAR(b.StripRightEdgeHeight - lift, a.StripRightEdgeHeight, 1e-6);
                if (a.StripTreeLevel != kNoTree) {
                    EXPECT_NEAR(b.StripTreeLevel - lift, a.StripTreeLevel, 1e-6);
                }
            }
        }
    }
}
