// Water levels against independent hand calculations: normal depth in a prismatic channel,
// weir overflow, and the adaptive time step.
#include "engines/riverbed/testing/test_support.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace durnel;
using namespace durnel::testing;

namespace {

constexpr double kWidth = 50, kRough = 0.03, kSlope = 0.001, kDx = 200, kQ = 200, kBed = 100;

// Free overflow: Q = 0.35·B·H·√(2gH) with 2g = 19.6.
double FreeHead(double q, double b)
{
    return std::pow(q / (0.35 * b * std::sqrt(19.6)), 2.0 / 3.0);
}

} // namespace

TEST(Profile, PrismaticChannelStartedAtNormalDepthStaysAtNormalDepth)
{
    const double hn = NormalDepth(kQ, kWidth, kRough, kSlope);
    ASSERT_NEAR(hn, 2.2264, 0.001);
    RunFolder f;
    Reach{.n = 30}.Write(f);
    SetUpRun run(f);
    Model& m = *run.m;
    durnel::SetUp(m);
    for (int I = 1; I <= m.NSEC; ++I)
        m.QS(I) = static_cast<float>(kQ);
    FUTORU(m);
    for (int I = 1; I <= m.NSEC; ++I) {
        SCOPED_TRACE("section " + std::to_string(I));
        const double bed = kBed + (I - 1) * kDx * kSlope;
        EXPECT_NEAR(m.HWL(I) - bed, hn, 0.012);
        EXPECT_EQ(m.IFIX(I), 0);
        EXPECT_FLOAT_EQ(m.QCH(I), static_cast<float>(kQ));
    }
    // The friction velocity of uniform flow: √(g·h·S).
    EXPECT_NEAR(m.USTJ(1, 15), std::sqrt(9.8 * hn * kSlope), 0.003);
}

TEST(Profile, WeirSectionStandsAtCrestPlusFreeOverflowHead)
{
    const double crest = kBed + 5 * kDx * kSlope + 3.0;   // well above the normal level
    RunFolder f;
    Reach{.n = 10, .weirAt = 7, .crest = crest, .weirDx = 1}.Write(f);
    SetUpRun run(f);
    Model& m = *run.m;
    durnel::SetUp(m);
    ASSERT_EQ(m.KSEKI(7), 1);
    for (int I = 1; I <= m.NSEC; ++I)
        m.QS(I) = static_cast<float>(kQ);
    FUTORU(m);
    // One metre of reach leaves no friction loss worth counting between sections 6 and 7.
    EXPECT_NEAR(m.HWL(7), crest + FreeHead(kQ, kWidth), 0.005);
    EXPECT_GT(m.HWL(8), m.HWL(7));
    // The rise is added after the level change of the step was taken.
    EXPECT_LT(-m.DHWL(7), crest);
}

TEST(Weir, OverflowHeadFreeAndSubmerged)
{
    const double crest = 105, b = 40, q = 300;
    const double hf = FreeHead(q, b);
    const auto submerged = [&](double hdc) { return std::pow(q / (0.91 * b * hdc), 2) / 19.6 + hdc; };
    struct Case {
        const char* name;
        double hd;
        double expectHead;
    } cases[] = {
        {"downstream below the crest", crest - 1, hf},
        {"downstream at the crest", crest, hf},
        {"deeply submerged", crest + 4, submerged(4)},
        {"slightly submerged: submergence ratio too small", crest + 0.5, hf},
    };
    auto m = std::make_unique<Model>();
    m->NSTR = 1;
    m->KSTR(1) = 1;
    m->PSTR(1, 1) = static_cast<float>(crest);
    m->PSTR(5, 1) = static_cast<float>(b);
    m->QS(2) = static_cast<float>(q);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level hu = 0;
        SEKI1(*m, 2, 1, c.hd, hu);
        EXPECT_NEAR(hu, crest + c.expectHead, 0.002);
    }
}

TEST(CourantStep, SubStepsOfTheNextStep)
{
    // One examined section whose flux grows by dV while its level rises 1 m: the bed wave
    // crosses its 100 m reach in 100 / dV seconds; the exchange layer is thick enough not to limit.
    struct Case {
        const char* name;
        int jj, iself, istold;
        float v0, v1, dhwl;
        int istp, istoldAfter;
    } cases[] = {
        {"no section limits: two hours", 2, 0, 0, 1, 1, -1, 120, 120},
        {"decreasing flux never limits", 2, 0, 0, 2, 1, -50, 120, 120},
        {"60 to 119.99 s gives one sub-step", 3, 0, 1, 1, 1 + 100 / 90.0f, -1, 1, 1},
        {"below 60 s gives 0, taken as 1", 3, 0, 1, 1, 1 + 100 / 50.0f, -1, 1, 1},
        {"below 60 s at the second step stays 0", 2, 0, 0, 1, 1 + 100 / 50.0f, -1, 0, 0},
        {"larger estimate grows by a fifth of the rise", 3, 0, 10, 1, 1 + 100 / 1230.0f, -1, 22, 10},
        {"smaller estimate is taken", 3, 0, 10, 1, 1 + 100 / 450.0f, -1, 7, 7},
        {"suspended load: 30 after the second step", 2, 1, 0, 1, 1 + 100 / 450.0f, -1, 30, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = std::make_unique<Model>();
        m->NSEC = 2;
        m->MINSTP = 1;
        m->GRAV = 9.8f;
        m->ISELF = c.iself;
        m->JMB1(2) = 1;
        m->JMB2(2) = 2;
        m->BJ(1, 2) = m->BMOV(2) = 10;
        m->AJ(1, 2) = 10;
        m->REQ(2) = 1;
        m->DX(2) = 100;
        m->EM(2) = 1e6f;
        m->QBJ(1, 2) = c.v0;
        CFL(*m, 1);
        EXPECT_EQ(m->ISTP, 1);
        m->ISTOLD = c.istold;
        m->QBJ(1, 2) = c.v1;
        m->DHWL(2) = c.dhwl;
        CFL(*m, c.jj);
        EXPECT_EQ(m->ISTP, c.istp);
        EXPECT_EQ(m->ISTOLD, c.istoldAfter);
    }
}

TEST(Profile, TrialFarOffJumpsByTheDropOfTheLowestPoints)
{
    // Sections 3 and 4 stand 8 m higher: the first trial at the level below leaves section 3
    // dry, and the trial that follows jumps by the drop of the lowest points, not by 5 m,
    // which would leave it dry again.
    const double hn = NormalDepth(kQ, kWidth, kRough, kSlope);
    RunFolder f;
    Reach{.n = 4}.Write(f);
    SetUpRun run(f);
    Model& m = *run.m;
    durnel::SetUp(m);
    for (int I = 3; I <= 4; ++I)
        for (int P = 1; P <= m.NPT(I); ++P)
            m.ZPT(P, I) += 8;
    for (int I = 1; I <= m.NSEC; ++I)
        m.QS(I) = static_cast<float>(kQ);
    FUTORU(m);
    const double bed3 = kBed + 2 * kDx * kSlope + 8;
    EXPECT_NEAR(m.HWL(3) - bed3, hn, 0.05);
    EXPECT_NEAR(m.HWL(4) - (bed3 + kDx * kSlope), hn, 0.05);
}

TEST(Geometry, SubsectionQuantitiesAtALevel)
{
    // A trapezoid of one subsection: bottom 10 m at 100, banks 1:1 up to 105.
    auto m = std::make_unique<Model>();
    const float y[] = {0, 5, 15, 20}, z[] = {105, 100, 100, 105};
    for (int P = 1; P <= 4; ++P) {
        m->YPT(P, 1) = y[P - 1];
        m->ZPT(P, 1) = z[P - 1];
    }
    m->NSUB(1) = 1;
    m->IPT(1, 1) = 1;
    m->IPT(2, 1) = 4;
    m->JMB1(1) = 1;
    m->JMB2(1) = 2;
    m->RNJ(1, 1) = 0.03f;

    CALHAR2(*m, 102, 1, 1);   // 2 m deep: top 14 m, area 24 m², perimeter 10 + 4√2
    EXPECT_NEAR(m->AJT(1, 1), 24, 1e-4);
    EXPECT_NEAR(m->BTOT(1), 14, 1e-5);
    EXPECT_NEAR(m->RJT(1, 1), 24 / (10 + 4 * std::sqrt(2.0)), 1e-5);
    EXPECT_NEAR(m->HMEAN(1), 24.0 / 14, 1e-5);
    // Strips: 10 m at 2 m and two banks 2 m wide at a mean depth of 1 m.
    const double t1 = 10 * std::pow(2.0, 1.66667) + 2 * 2 * 1.0;
    EXPECT_NEAR(m->REQ(1), std::pow(t1 / 24, 1.5), 1e-4);

    const WetStrips wet = CALHAR1(*m, 102, 1, LowestChannelPoint(*m, 1));
    EXPECT_NEAR(wet.ATOT, 24, 1e-4);
    EXPECT_NEAR(wet.S2, t1, 1e-3);
    EXPECT_NEAR(wet.S1, t1 / 0.03, 1e-1);

    // At the lowest channel point the section is dry: token area and radius, widths kept.
    CALHAR2(*m, 100, 1, 1);
    EXPECT_FLOAT_EQ(m->AJT(1, 1), 0.001f);
    EXPECT_FLOAT_EQ(m->RJT(1, 1), 0.001f);
    EXPECT_NEAR(m->BTOT(1), 14, 1e-5);
    const WetStrips dry = CALHAR1(*m, 100, 1, LowestChannelPoint(*m, 1));
    EXPECT_FLOAT_EQ(dry.ATOT, 0.001f);
    EXPECT_NEAR(dry.S2, std::pow(0.001, 1.66667) * 0.001, 1e-12);

    EXPECT_FLOAT_EQ(FUNCXI(24, 1, 0), 0);
    EXPECT_NEAR(FUNCXI(24, 2, 0.03f), 24 * std::pow(2.0, 0.66667) / 0.03, 1e-2);
}

TEST(Geometry, ThreeHalvesPowerWithinAUnitOfTheLastPlace)
{
    // The equivalent radii take x^1.5 by a square root; it must stay the single-precision power.
    for (float x : {0.0f, 1e-30f, 0.001f, 0.37f, 1.0f, 2.25f, 3.0f, 17.3f, 4096.0f, 1e20f}) {
        SCOPED_TRACE(x);
        const float p = std::pow(x, 1.5f);
        EXPECT_LE(std::fabs(PowThreeHalves(x) - p), std::nextafter(p, INFINITY) - p);
    }
    EXPECT_EQ(PowThreeHalves(2.25f), 3.375f);
    EXPECT_TRUE(std::isnan(PowThreeHalves(-1.0f)));
    EXPECT_TRUE(std::isinf(PowThreeHalves(INFINITY)));
}

TEST(Profile, SupercriticalLevelIsRaisedToChannelFroudeNumber095)
{
    // Rectangular channel 50 m wide carrying 200 m³/s: the channel Froude number is
    // Q / (B·h·√(g·h)), 0.95 at h = (Q / (0.95·B·√g))^(2/3).
    const Reach reach{.n = 3};
    const double h95 = std::pow(reach.q / (0.95 * reach.width * std::sqrt(9.8)), 2.0 / 3.0);
    RunFolder f;
    reach.Write(f);
    SetUpRun run(f);
    Model& m = *run.m;
    durnel::SetUp(m);
    m.QS(2) = static_cast<float>(reach.q);
    const double bed = reach.bed + reach.dx * reach.slope;
    struct Case {
        const char* name;
        double depth, expect;
        int ifix;
    } cases[] = {
        {"shallow and fast: raised", 0.5, h95, 1},
        {"just supercritical: raised", h95 - 0.01, h95, 1},
        {"subcritical: kept", 2.0, 2.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level H = bed + c.depth;
        SHARYU_NEW(m, H, 2);
        EXPECT_EQ(m.IFIX(2), c.ifix);
        EXPECT_NEAR(H - bed, c.expect, 2e-4);
    }
    // A corrected section has no friction velocity for the transport.
    m.HWL(2) = static_cast<float>(bed + h95);
    m.IFIX(2) = 1;
    FTRSOL(m, 2);
    EXPECT_EQ(m.USTJ(1, 2), 0);
}

// Levels that cannot be found and sections without a wetted perimeter or a channel width
// stop the run: the stop's log line, and no number taken from them.
TEST(Profile, SectionsWithoutLevelPerimeterOrWidthStopTheRun)
{
    const Reach reach;
    struct Case {
        const char* name;
        std::function<void(Model&)> run;
        std::string logLine;
    } cases[] = {
        // Every point of section 2 at one place: wet above its bottom, yet no length is wet.
        {"no wetted perimeter",
         [](Model& m) {
             for (int P = 1; P <= m.NPT(2); ++P) {
                 m.YPT(P, 2) = 0;
                 m.ZPT(P, 2) = 100;
             }
             CALHAR1(m, 101, 2, LowestChannelPoint(m, 2));
         },
         " 潤辺 < 0 , SUB:CALHAR1 PMA=0.000\n"},
        // A trial level under the channel bed: no level gives the channel its Froude number.
        {"no supercritical level",
         [&reach](Model& m) {
             m.QS(2) = static_cast<float>(reach.q);
             Level H = reach.bed - 1;
             SHARYU_NEW(m, H, 2);
         },
         " 射流水位の探索が収束しません SUB:SHARYU_NEW 河川=本川 距離標=     0.200 流量="},
        // A section the water never reached, its channel width never taken (as an
        // extrapolated section starts).
        {"no channel width",
         [](Model& m) {
             for (int I = 1; I <= m.NSEC; ++I)
                 m.QS(I) = I == m.NSEC ? 0.0f : 200.0f;
             for (int P = 1; P <= m.NPT(m.NSEC); ++P)
                 m.ZPT(P, m.NSEC) += 100;
             m.BMOV(m.NSEC) = 0;
             FUTORU(m);
         },
         " 低水路幅がゼロで河床変動量を計算できません SUB:FUTORU 河川=本川 距離標=     3.800 水位="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder f;
        reach.Write(f);
        SetUpRun run(f);
        durnel::SetUp(*run.m);
        EXPECT_THROW(c.run(*run.m), eng::RunEnd);
        run.CloseLog();
        const std::vector<std::string> log = f.Lines("Durnel.log");
        ASSERT_FALSE(log.empty());
        // A line ending "\n" is the whole line; the others begin so.
        const bool whole = c.logLine.ends_with('\n');
        const std::string expected = whole ? c.logLine.substr(0, c.logLine.size() - 1) : c.logLine;
        EXPECT_EQ(whole ? log.back() : log.back().substr(0, expected.size()), expected) << log.back();
        EXPECT_TRUE(f.Has("Durnel.err"));
    }
}
