// The head iteration's level update and the discharge split between two branches.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/testing/stagekit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pavlek;

TEST(Hchk, StepsThenHalvesFromTheCurrentSection)
{
    PavlekModel m;
    double H = 0;
    // An earlier section left its brackets far away.
    m.hchk.upper = 50.0;
    m.hchk.lower = 40.0;
    struct Step {
        int k;
        double residual; // current head minus reference head
        double levelIn, levelOut;
        int converged;
    } steps[] = {
        {1, 0.5, 10.0, 10.0, 0},    // first residual noted, level kept
        {2, -0.3, 10.0, 10.0, 0},   // sign changed before any step: halving stays at this level
        {1, 0.5, 10.0, 10.0, 0},    // next section
        {2, 0.4, 10.0, 9.9, 0},     // too high: one step of 0.1 m down
        {3, -0.2, 9.9, 9.95, 0},    // crossed: the mean of the last two levels
        {4, 0.1, 9.95, 9.925, 0},   // same side as the first residual: the lower bracket moves
        {5, 0.001, 9.925, 9.925, 1} // within 1 mm
    };
    // A reference head of 0 leaves each residual exactly as the row gives it.
    for (const auto& s : steps) {
        H = s.levelIn;
        EXPECT_EQ(HCHK(m, s.k, 0.0, s.residual, H, 5.0), s.converged) << s.k;
        EXPECT_NEAR(H, s.levelOut, 1e-5) << s.k;
    }
    // Steps never go below the deepest bed plus 0.1 m.
    H = 5.05;
    HCHK(m, 1, 100.0, 100.5, H, 5.0);
    HCHK(m, 2, 100.0, 100.5, H, 5.0);
    EXPECT_FLOAT_EQ(H, 5.1);
}

namespace {

// Two equal branches (sections 1-5 and 11-15) that leave the common section 6 of the main
// river, whose upstream reach is sections 6-10.
PavlekModel split(double firstShare)
{
    const std::vector<kit::StripSpec> strip = {{30, 0, 0.03, true, true}};
    PavlekModel m = kit::makeChannel(15, 1000.0, 0.001, strip, 100.0, 1.45);
    for (int i = 11; i <= 15; ++i) {
        m.sec(i) = m.sec(i - 10);
        m.sec(i).KmLabel = m.sec(i - 10).KmLabel;
    }
    m.RiverCount = 2;
    m.rivers = {River{}, {eng::fmtA("本川", 19), 1, 10}, {eng::fmtA("分派川", 19), 11, 15}};
    m.DistributionSwitch = 1;
    m.ReachCount = 3;
    m.ReachTable.assign(4, Reach{});
    Reach& a = m.ReachTable[1];
    a.ReachRiver = 1;
    a.ReachFirstSection = 1;
    a.ReachLastSection = 5;
    a.ReachDischarge = 100.0 * firstShare;
    a.StartLevel = 1.45;
    Reach& b = m.ReachTable[2];
    b.UpstreamLinkFlag = 1;
    b.ReachRiver = 2;
    b.ReachFirstSection = 11;
    b.ReachLastSection = 15;
    b.ReachDischarge = 100.0 * (1 - firstShare);
    b.StartLevel = 1.45;
    b.UpstreamLinkRiver = 1;
    b.UpstreamLinkSection = 6;
    Reach& up = m.ReachTable[3];
    up.ReachRiver = 1;
    up.ReachFirstSection = 6;
    up.ReachLastSection = 10;
    up.ReachDischarge = 100.0;
    up.DownstreamReach = 1;
    up.JunctionSection = 5;
    return m;
}

} // namespace

TEST(Distribution, EqualBranchesShareTheDischargeEqually)
{
    PavlekModel m = split(0.6);
    kit::Frame f("split");
    m.frame = &f.frame;
    checkReachTable(m);
    CALC(m);
    const double Q1 = m.dischargeOf(1), Q2 = m.dischargeOf(2);
    EXPECT_NEAR(Q1 + Q2, 100.0, 1e-3);
    EXPECT_NEAR(Q1, 50.0, 2.0);
    EXPECT_EQ(m.AdjustmentPassCount, 0);
    // Both branch ends give the common section one level.
    const double X = m.sec(6).IntervalDistance;
    const double HU1 = CALNEW(m, 5, Q1, m.sec(5).SectionLevel, X, 6, 100.0);
    const double HU2 = CALNEW(m, 15, Q2, m.sec(15).SectionLevel, X, 6, 100.0);
    EXPECT_NEAR(HU1, HU2, 0.02);
    // Every section of a branch was computed with its final discharge.
    EXPECT_FLOAT_EQ(m.sec(3).SectionDischarge, Q1);
    EXPECT_FLOAT_EQ(m.sec(13).SectionDischarge, Q2);
}

TEST(Distribution, AnAcceptedSplitStaysAndTheCommonSectionSeesItsBranch)
{
    PavlekModel m = split(0.5);
    kit::Frame f("even");
    m.frame = &f.frame;
    CALC(m);
    EXPECT_EQ(m.reach(1).DischargeCorrection, 0.0);
    EXPECT_EQ(m.reach(2).DischargeCorrection, 0.0);
    // The common level from a branch end is solved with that branch's discharge below it,
    // and balances the energy of the two sections (rectangles with walls, Manning friction).
    m.DownstreamDischarge = 999.0;
    const double H = m.sec(5).SectionLevel, X = 1000.0;
    const double HU = CALNEW(m, 5, 50.0, H, X, 6, 100.0);
    EXPECT_EQ(m.DownstreamDischarge, 50.0);
    auto energy = [](double depth, double Q, double sign, double X) {
        const double A = 30.0 * depth, R = A / (30 + 2 * depth), V = Q / A;
        return V * V / 19.6 + sign * 0.03 * 0.03 * V * V / std::pow(R, 4.0 / 3) * X / 2;
    };
    const double E1 = H + energy(H - m.sec(5).StageLevel[1], 50, 1, X);
    const double E2 = HU + energy(HU - m.sec(6).StageLevel[1], 100, -1, X);
    EXPECT_NEAR(E1, E2, 0.01);
}

TEST(Confluence, TributaryStartsFromTheJunctionSection)
{
    const std::vector<kit::StripSpec> strips = {{20, 1.0, 0.04, true}, {30, 0, 0.03}, {20, 1.0, 0.04, false, true}};
    PavlekModel m = kit::makeChannel(10, 200.0, 0.001, strips, 300.0, 3.5);
    for (int i = 7; i <= 10; ++i) // the tributary's sections start level with the junction
        m.sec(i) = kit::makeSection(m.sec(i - 4).KmLabel, 200.0, strips);
    m.RiverCount = 2;
    m.rivers = {River{}, {eng::fmtA("本川", 19), 1, 6}, {eng::fmtA("支川", 19), 7, 10}};
    m.ReachCount = 3;
    m.ReachTable.assign(4, Reach{});
    auto& main1 = m.ReachTable[1];
    main1 = {1, 0, 1, 1, 3, 0, 0, 0, 0, 0, 300.0, 3.5};
    auto& main2 = m.ReachTable[2];
    main2 = {2, 0, 1, 4, 6, 1, 3, 3, 0, 0, 200.0, 0};
    main2.JunctionWidth = {0, 70, 50, 70};
    main2.JunctionAngle = {0, 0, 45};
    auto& trib = m.ReachTable[3];
    trib = {3, 0, 2, 7, 10, 1, 3, 2, 0, 0, 100.0, 0};
    trib.JunctionWidth = {0, 50, 70, 70};
    trib.JunctionAngle = {0, 45, 0};
    kit::Frame f("tributary");
    m.frame = &f.frame;
    checkReachTable(m);
    CALC(m);
    EXPECT_NE(f.console.str().find(text::kLevelFromBelow), std::string::npos);
    for (int i = 1; i <= 10; ++i) {
        EXPECT_TRUE(std::isfinite(m.sec(i).SectionLevel)) << i;
        EXPECT_GT(m.sec(i).SectionLevel, m.sec(i).StageLevel[1]) << i;
    }
    EXPECT_NEAR(m.sec(7).SectionLevel, m.sec(3).SectionLevel, 0.3);
    // The junction section now shows the conveyance split of the downstream discharge.
    const Section& j = m.sec(3);
    const double depth = j.SectionLevel - j.StageLevel[1];
    const double side = 20 * (depth - 1), rSide = side / (20 + depth - 1), main = 30 * depth, rMain = depth;
    const double K = 2 * side * std::pow(rSide, 2.0 / 3) / 0.04 + main * std::pow(rMain, 2.0 / 3) / 0.03;
    EXPECT_NEAR(j.StripVelocity[2], 300 * std::pow(rMain, 2.0 / 3) / 0.03 / K, 0.01);
    EXPECT_NEAR(j.StripVelocity[1], 300 * std::pow(rSide, 2.0 / 3) / 0.04 / K, 0.01);
}
