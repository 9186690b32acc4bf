// The head iteration's level update and the discharge split between two branches.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/testing/stagekit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pavlek;

TEST(Hchk, StepsThenHalvesFromTheCurrentSection)
{
    PavlekModel m;
    float H = 0;
    // An earlier section left its brackets far away.
    m.hchk.upper = 50.0f;
    m.hchk.lower = 40.0f;
    struct Step {
        int k;
        float residual; // current head minus reference head
        float levelIn, levelOut;
        int converged;
    } steps[] = {
        {1, 0.5f, 10.0f, 10.0f, 0},    // first residual noted, level kept
        {2, -0.3f, 10.0f, 10.0f, 0},   // sign changed before any step: halving stays at this level
        {1, 0.5f, 10.0f, 10.0f, 0},    // next section
        {2, 0.4f, 10.0f, 9.9f, 0},     // too high: one step of 0.1 m down
        {3, -0.2f, 9.9f, 9.95f, 0},    // crossed: the mean of the last two levels
        {4, 0.1f, 9.95f, 9.925f, 0},   // same side as the first residual: the lower bracket moves
        {5, 0.001f, 9.925f, 9.925f, 1} // within 1 mm
    };
    for (const auto& s : steps) {
        H = s.levelIn;
        EXPECT_EQ(HCHK(m, s.k, 100.0f, 100.0f + s.residual, H, 5.0f), s.converged) << s.k;
        EXPECT_NEAR(H, s.levelOut, 1e-5) << s.k;
    }
    // Steps never go below the deepest bed plus 0.1 m.
    H = 5.05f;
    HCHK(m, 1, 100.0f, 100.5f, H, 5.0f);
    HCHK(m, 2, 100.0f, 100.5f, H, 5.0f);
    EXPECT_FLOAT_EQ(H, 5.1f);
}

namespace {

// Two equal branches (sections 1-5 and 11-15) that leave the common section 6 of the main
// river, whose upstream reach is sections 6-10.
PavlekModel split(float firstShare)
{
    const std::vector<kit::StripSpec> strip = {{30, 0, 0.03f, true, true}};
    PavlekModel m = kit::makeChannel(15, 1000.0f, 0.001f, strip, 100.0f, 1.45f);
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
    a.ReachDischarge = 100.0f * firstShare;
    a.StartLevel = 1.45f;
    Reach& b = m.ReachTable[2];
    b.UpstreamLinkFlag = 1;
    b.ReachRiver = 2;
    b.ReachFirstSection = 11;
    b.ReachLastSection = 15;
    b.ReachDischarge = 100.0f * (1 - firstShare);
    b.StartLevel = 1.45f;
    b.UpstreamLinkRiver = 1;
    b.UpstreamLinkSection = 6;
    Reach& up = m.ReachTable[3];
    up.ReachRiver = 1;
    up.ReachFirstSection = 6;
    up.ReachLastSection = 10;
    up.ReachDischarge = 100.0f;
    up.DownstreamReach = 1;
    up.JunctionSection = 5;
    return m;
}

} // namespace

TEST(Distribution, EqualBranchesShareTheDischargeEqually)
{
    PavlekModel m = split(0.6f);
    kit::Frame f("split");
    m.frame = &f.frame;
    checkReachTable(m);
    CALC(m);
    const float Q1 = m.dischargeOf(1), Q2 = m.dischargeOf(2);
    EXPECT_NEAR(Q1 + Q2, 100.0f, 1e-3);
    EXPECT_NEAR(Q1, 50.0f, 2.0f);
    EXPECT_EQ(m.AdjustmentPassCount, 0);
    // Both branch ends give the common section one level.
    const float X = m.sec(6).IntervalDistance;
    const float HU1 = CALNEW(m, 5, Q1, m.sec(5).SectionLevel, X, 6, 100.0f);
    const float HU2 = CALNEW(m, 15, Q2, m.sec(15).SectionLevel, X, 6, 100.0f);
    EXPECT_NEAR(HU1, HU2, 0.02f);
    // Every section of a branch was computed with its final discharge.
    EXPECT_FLOAT_EQ(m.sec(3).SectionDischarge, Q1);
    EXPECT_FLOAT_EQ(m.sec(13).SectionDischarge, Q2);
}

TEST(Distribution, AnAcceptedSplitStaysAndTheCommonSectionSeesItsBranch)
{
    PavlekModel m = split(0.5f);
    kit::Frame f("even");
    m.frame = &f.frame;
    CALC(m);
    EXPECT_EQ(m.reach(1).DischargeCorrection, 0.0f);
    EXPECT_EQ(m.reach(2).DischargeCorrection, 0.0f);
    // The common level from a branch end is solved with that branch's discharge below it,
    // and balances the energy of the two sections (rectangles with walls, Manning friction).
    m.DownstreamDischarge = 999.0f;
    const float H = m.sec(5).SectionLevel, X = 1000.0f;
    const float HU = CALNEW(m, 5, 50.0f, H, X, 6, 100.0f);
    EXPECT_EQ(m.DownstreamDischarge, 50.0f);
    auto energy = [](float depth, float Q, float sign, float X) {
        const double A = 30.0 * depth, R = A / (30 + 2 * depth), V = Q / A;
        return V * V / 19.6 + sign * 0.03 * 0.03 * V * V / std::pow(R, 4.0 / 3) * X / 2;
    };
    const double E1 = H + energy(H - m.sec(5).StageLevel[1], 50, 1, X);
    const double E2 = HU + energy(HU - m.sec(6).StageLevel[1], 100, -1, X);
    EXPECT_NEAR(E1, E2, 0.01);
}

TEST(Confluence, TributaryStartsFromTheJunctionSection)
{
    const std::vector<kit::StripSpec> strips = {{20, 1.0f, 0.04f, true}, {30, 0, 0.03f}, {20, 1.0f, 0.04f, false, true}};
    PavlekModel m = kit::makeChannel(10, 200.0f, 0.001f, strips, 300.0f, 3.5f);
    for (int i = 7; i <= 10; ++i) // the tributary's sections start level with the junction
        m.sec(i) = kit::makeSection(m.sec(i - 4).KmLabel, 200.0f, strips);
    m.RiverCount = 2;
    m.rivers = {River{}, {eng::fmtA("本川", 19), 1, 6}, {eng::fmtA("支川", 19), 7, 10}};
    m.ReachCount = 3;
    m.ReachTable.assign(4, Reach{});
    auto& main1 = m.ReachTable[1];
    main1 = {1, 0, 1, 1, 3, 0, 0, 0, 0, 0, 300.0f, 3.5f};
    auto& main2 = m.ReachTable[2];
    main2 = {2, 0, 1, 4, 6, 1, 3, 3, 0, 0, 200.0f, 0};
    main2.JunctionWidth = {0, 70, 50, 70};
    main2.JunctionAngle = {0, 0, 45};
    auto& trib = m.ReachTable[3];
    trib = {3, 0, 2, 7, 10, 1, 3, 2, 0, 0, 100.0f, 0};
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
    EXPECT_NEAR(m.sec(7).SectionLevel, m.sec(3).SectionLevel, 0.3f);
    // The junction section now shows the conveyance split of the downstream discharge.
    const Section& j = m.sec(3);
    const float depth = j.SectionLevel - j.StageLevel[1];
    const double side = 20 * (depth - 1), rSide = side / (20 + depth - 1), main = 30 * depth, rMain = depth;
    const double K = 2 * side * std::pow(rSide, 2.0 / 3) / 0.04 + main * std::pow(rMain, 2.0 / 3) / 0.03;
    EXPECT_NEAR(j.StripVelocity[2], 300 * std::pow(rMain, 2.0 / 3) / 0.03 / K, 0.01);
    EXPECT_NEAR(j.StripVelocity[1], 300 * std::pow(rSide, 2.0 / 3) / 0.04 / K, 0.01);
}
