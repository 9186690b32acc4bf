// Bends, confluences and structures: their worked numbers and their limits.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/testing/stagekit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pavlek;

namespace {

// Sections whose centres lie on a circle of radius `radius` around the origin, piles
// `width` apart along the radius, one section every `step` radians.
PavlekModel bendChannel(int count, double radius, double width, double step)
{
    PavlekModel m = kit::makeChannel(count, 100.0, 0.0, {{width, 0, 0.03}}, 100.0, 3.0);
    for (int i = 1; i <= count; ++i) {
        const double a = step * static_cast<double>(i - 1);
        Section& s = m.sec(i);
        s.PileX[1] = (radius - width / 2) * std::cos(a);
        s.PileY[1] = (radius - width / 2) * std::sin(a);
        s.PileX[2] = (radius + width / 2) * std::cos(a);
        s.PileY[2] = (radius + width / 2) * std::sin(a);
    }
    return m;
}

Structure structure(int kind, std::array<double, 7> p, int piers = 0)
{
    Structure s;
    s.river = eng::fmtA("試験川", 19);
    s.structureName = "構造物";
    s.km = 0.1;
    s.kind = kind;
    s.p = p;
    s.pierCount = piers;
    return s;
}

} // namespace

TEST(Bend, RiseOnACircleAndItsLimits)
{
    // V^2 B / (2 g r): 2 m/s in a 100 m wide bend of radius 500 m.
    struct Case {
        double radius, width, rise;
    } cases[] = {
        {500, 100, 4.0 * 100 * 0.5 / (9.8 * 500)},
        {100, 5, 0},    // a radius of exactly 100 m is no bend
        {500, 50, 0},   // r / B = 10
        {8000, 1000, 4.0 * 1000 * 0.5 / (9.8 * 8000)},
    };
    for (const auto& c : cases) {
        PavlekModel m = bendChannel(3, c.radius, c.width, 0.05);
        WANKYK(m, 2, 1, 3, 2.0, 0);
        EXPECT_NEAR(m.sec(2).bendRise, c.rise, 2e-5) << c.radius;
        if (c.rise > 0) {
            EXPECT_NEAR(m.sec(2).bendRadius, c.radius, c.radius * 1e-4);
            EXPECT_NEAR(m.sec(2).bendWidth, c.width, c.width * 2e-5); // mean taken with 0.33333
        }
    }
    PavlekModel m = bendChannel(3, 500, 100, 0.05);
    WANKYK(m, 2, 1, 3, 2.0, 1); // switched off
    EXPECT_EQ(m.sec(2).bendRise, 0.0);
    WANKYK(m, 1, 1, 3, 2.0, 0); // the reach's ends get none
    EXPECT_EQ(m.sec(1).bendRise, 0.0);
}

TEST(Bend, StraightLineGivesNoCircle)
{
    PavlekModel m = bendChannel(3, 500, 100, 0.05);
    for (int i = 1; i <= 3; ++i) { // centres on one line
        m.sec(i).PileX = {0, 0, 0};
        m.sec(i).PileY = {0, 100.0 * i, 100.0 * i + 50};
    }
    m.sec(2).bendWidth = 7;
    WANKYK(m, 2, 1, 3, 2.0, 0);
    EXPECT_EQ(m.sec(2).bendRise, 0.0);
    EXPECT_EQ(m.sec(2).bendWidth, 7.0); // kept as it was
}

TEST(Bend, InterpolatedSectionsTakeTheirRiseByIndex)
{
    PavlekModel m = bendChannel(14, 500, 100, 0.01);
    for (int i : {11, 12, 13})
        m.sec(i).InterpolatedFlag = 1;
    m.sec(10).bendRise = 0.4;
    m.sec(14).bendRise = 0.8;
    CALH03(m);
    EXPECT_NEAR(m.sec(11).bendRise, 0.75 * 0.4 + 0.25 * 0.8, 1e-6);
    EXPECT_NEAR(m.sec(13).bendRise, 0.25 * 0.4 + 0.75 * 0.8, 1e-6);
}

TEST(Confluence, MomentumBalanceOfThreeBranches)
{
    PavlekModel m;
    const std::array<double, 3> straight{0, 0, 0};
    // No effect without a width or a discharge in every branch.
    EXPECT_EQ(CALMIX(m, straight, {0, 30, 0, 50}, 100, 50, 150, 2.0), 0.0);
    EXPECT_EQ(CALMIX(m, straight, {0, 30, 20, 50}, 100, 0, 150, 2.0), 0.0);
    // Straight branches whose widths add up and a slow flow: hardly any difference.
    EXPECT_NEAR(CALMIX(m, straight, {0, 30, 20, 50}, 1, 0.5, 1.5, 2.0), 0.0, 1e-3);
    // The returned depth x solves the cubic: check it with the momentum balance itself.
    const std::array<double, 3> angles{0, 10, 45};
    const std::array<double, 4> widths{0, 30, 20, 35};
    const double h = 2.0, Q1 = 100, Q2 = 50, Q3 = 150;
    const double dH = CALMIX(m, angles, widths, Q1, Q2, Q3, h);
    const double x = h + dH, F2 = double(Q3) * Q3 / (9.8 * 35 * 35 * h * h * h);
    const double c1 = std::cos(10 * 0.0174533), c2 = std::cos(45 * 0.0174533);
    const double a = (c1 * 30 / 35 + c2 * 20 / 35) / (h * h * h), b = -(1 + 2 * 1.1 * F2) / h;
    const double c = (c1 * (35.0 / 20) * (Q2 / Q3) * (Q2 / Q3) + c2 * (Q1 / Q3) * (Q1 / Q3) * (35.0 / 30)) * F2 * 2.2;
    EXPECT_NEAR(a * x * x * x + b * x + c, 0.0, 1e-3);
    EXPECT_LT(std::fabs(dH), 0.1); // the root next to the downstream depth
}

TEST(Structures, WeirOverflowHead)
{
    PavlekModel m;
    const double Q = 100, Bw = 20, crest = 10;
    const double Hf = std::cbrt(std::pow(Q / (0.35 * Bw), 2.0) / 19.6); // free overflow head, about 2.18 m
    EXPECT_NEAR(Hf, 2.1833, 1e-3);
    EXPECT_NEAR(SEKI(Q, 9.0, crest, Bw), crest + Hf, 1e-3);  // below the crest
    EXPECT_NEAR(SEKI(Q, 11.0, crest, Bw), crest + Hf, 1e-3); // d / E below 2/3: free
    // Drowned: d = 5, v = Q / (d Bw 0.91), E = d + v^2 / 2g, and d / E > 2/3.
    const double v = Q / (5 * Bw * 0.91);
    EXPECT_NEAR(SEKI(Q, 15.0, crest, Bw), crest + 5 + v * v / 19.6, 1e-4);
}

TEST(Structures, PierLossSolvesItsEnergyBalance)
{
    PavlekModel m;
    kit::Frame f("pier");
    m.frame = &f.frame;
    // 4 piers of 2 m in a 50 m channel, C = 0.9, 300 m3/s at 3 m depth.
    Structure s = structure(2, {0, 0.9, 50, 0, 2}, 4);
    const double dH = PEAR(m, 300, 3.0, s);
    const double k1 = 300.0 * 300 / 19.6, b = 50 - 4 * 2, k2 = 1 / std::pow(3.0 * 0.9 * b, 2), k3 = 1 / 2500.0;
    EXPECT_NEAR(dH, k1 * (k2 - k3 / std::pow(3.0 + dH, 2)), 2e-4);
    EXPECT_GT(dH, 0.05);
    // No contraction left (C b >= W): no loss; a coefficient of 0 counts as 1.
    EXPECT_EQ(PEAR(m, 300, 3.0, structure(2, {0, 1.0, 50, 0, 2}, 0)), 0.0);
    EXPECT_EQ(PEAR(m, 300, 3.0, structure(2, {0, 0.0, 50, 0, 2}, 4)),
              PEAR(m, 300, 3.0, structure(2, {0, 1.0, 50, 0, 2}, 4)));
    // Piers wider than the channel: no loss instead of a division by zero.
    EXPECT_EQ(PEAR(m, 300, 3.0, structure(2, {0, 0.9, 8, 0, 2}, 4)), 0.0);
}

TEST(Structures, LookupSwitchesAndKinds)
{
    PavlekModel m = kit::makeChannel(2, 100.0, 0.0, {{50, 0, 0.03, true, true}}, 300.0, 3.0);
    kit::Frame f("stract");
    m.frame = &f.frame;
    const std::string river = m.rivers[1].RiverName;
    const std::array<int, 4> on{0, 0, 0, 0};
    m.structures = {structure(1, {0, 5.0, 0, 0, 0, 20})};
    m.structures[0].km = 0.11; // 0.01 km from the section's 0.100
    const double weir = STRACT(m, 2, river, m.sec(2).KmLabel, 3.0, 300, 150, 3, 0.3, on);
    EXPECT_GT(weir, 0.0);
    m.structures[0].km = 0.111; // out of reach
    EXPECT_EQ(STRACT(m, 2, river, m.sec(2).KmLabel, 3.0, 300, 150, 3, 0.3, on), 0.0);
    m.structures[0].km = 0.1;
    EXPECT_EQ(STRACT(m, 2, river, m.sec(2).KmLabel, 3.0, 300, 150, 3, 0.3, {0, 1, 0, 0}), 0.0);
    // Drowned deep: the rise is the velocity head over the crest.
    const double v = 300.0 / (25 * 20 * 0.91);
    EXPECT_NEAR(STRACT(m, 2, river, m.sec(2).KmLabel, 30.0, 300, 150, 3, 0.3, on), v * v / 19.6, 1e-4);
    // Piers and bridges at Froude 0.6 or more raise nothing; bed sills never do.
    m.structures = {structure(2, {0, 0.9, 50, 0, 2}, 4)};
    EXPECT_EQ(STRACT(m, 2, river, m.sec(2).KmLabel, 3.0, 300, 150, 3, 0.6, on), 0.0);
    EXPECT_GT(STRACT(m, 2, river, m.sec(2).KmLabel, 3.0, 300, 150, 3, 0.59, on), 0.0);
    m.structures = {structure(5, {})};
    EXPECT_EQ(STRACT(m, 2, river, m.sec(2).KmLabel, 3.0, 300, 150, 3, 0.3, on), 0.0);
    // A drop structure is a weir on the section's deepest bed plus its step, under the bridge switch.
    m.structures = {structure(4, {0, 1.5, 20})};
    const double drop = STRACT(m, 2, river, m.sec(2).KmLabel, 0.5, 300, 150, 3, 0.3, on);
    EXPECT_NEAR(drop, SEKI(300, 0.5, m.sec(2).StageLevel[1] + 1.5, 20) - 0.5, 1e-5);
    EXPECT_EQ(STRACT(m, 2, river, m.sec(2).KmLabel, 0.5, 300, 150, 3, 0.3, {0, 0, 0, 1}), 0.0);
}

TEST(Structures, SubmergedBridgeRiseAndAnOpenAreaOfZero)
{
    PavlekModel m;
    kit::Frame f("bridge");
    m.frame = &f.frame;
    // 3 piers 1 m wide and 10 m long, girder 1.2 m thick, in a 50 m by 4 m flow.
    Structure s = structure(3, {0, 1.0, 1.2, 10.0, 1.2, 10.0, 2.0}, 3);
    const double B = 50, D = 4, A = 200, Q = 300;
    const double dH = BRIDGE(m, Q, B, D, A, s);
    const double Ab = 3 * 10 + 50 * 1.2, Ad = 3 * 10 * 1.2 + 50 * 1.2 * 2.0, u = Q / (A - Ab), F = Ad * u * u;
    const double k4 = 2.0 * Q * Q / B;
    EXPECT_NEAR(dH, F / (9.8 * B * (2 * D + dH) - k4 / (D * (D + dH))), 1e-4);
    EXPECT_GT(dH, 0.0);
    EXPECT_EQ(BRIDGE(m, Q, B, D, 90.0, s), 0.0); // girder and piers block all the flow
}

// A weir or drop structure without width passes no water: the run stops naming the river,
// the structure and its distance mark. A weir's stop goes to the console and the log; a drop
// structure's ends the console in place of the stop line.
TEST(Structures, AWeirOrDropStructureWithoutWidthStopsNamingIt)
{
    const struct {
        Structure s;
        std::string stop;
        bool inLog;
    } cases[] = {
        {structure(1, {0, 1.0, 5, 0.5, 0.5, 0}), " 堰幅が有効ではありません。 河川：試験川 堰：構造物, 距離標：0.10000", true},
        {structure(4, {0, 1.5, 0}), " 落差工データ Err !!!! 河川：試験川 落差工：構造物, 距離標：0.10000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        PavlekModel m = kit::makeChannel(2, 100.0, 0.0, {{50, 0, 0.03, true, true}}, 300.0, 3.0);
        kit::Frame f("nowidth");
        m.frame = &f.frame;
        m.structures = {c.s};
        EXPECT_THROW(STRACT(m, 2, m.rivers[1].RiverName, m.sec(2).KmLabel, 3.0, 300, 150, 3, 0.3, {0, 0, 0, 0}),
                     eng::RunEnd);
        const std::string console = f.console.str();
        EXPECT_NE(console.find(c.stop), std::string::npos) << console;
        EXPECT_EQ(f.log().find(c.stop) != std::string::npos, c.inLog) << f.log();
    }
}
