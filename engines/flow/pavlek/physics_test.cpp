// Water levels of whole channels against independent calculations.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/testing/stagekit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace pavlek;
using kit::StripSpec;

namespace {

double bisect(const std::function<double(double)>& f, double lo, double hi)
{
    for (int k = 0; k < 200; ++k) {
        double mid = 0.5 * (lo + hi);
        if ((f(lo) < 0) == (f(mid) < 0))
            lo = mid;
        else
            hi = mid;
    }
    return 0.5 * (lo + hi);
}

// Manning's normal depth of a rectangle with walls: Q = A R^(2/3) S^(1/2) / n.
double normalDepth(double B, double n, double S, double Q)
{
    return bisect([&](double h) { return B * h * std::pow(B * h / (B + 2 * h), 2.0 / 3) * std::sqrt(S) / n - Q; },
                  0.01, 50);
}

// Depth of a rectangle with walls at which Q / (A sqrt(g R)) equals `Fr`.
double froudeDepth(double B, double Q, double Fr)
{
    return bisect([&](double h) { return Q / (B * h * std::sqrt(9.8 * B * h / (B + 2 * h))) - Fr; }, 0.01, 50);
}

double depthAt(const PavlekModel& m, int i)
{
    return m.sec(i).SectionLevel - m.sec(i).StageLevel[1];
}

} // namespace

TEST(Physics, LongRectangularChannelApproachesManningNormalDepth)
{
    const double hn = normalDepth(50, 0.03, 0.001, 500);
    EXPECT_NEAR(hn, 4.10, 0.01);
    // The downstream end is held 1 m above normal depth; the backwater dies out upstream.
    PavlekModel m = kit::makeChannel(150, 100.0, 0.001, {{50, 0, 0.03, true, true}}, 500.0,
                                     static_cast<double>(hn) + 1.0);
    kit::Frame f("normal");
    m.frame = &f.frame;
    CALC(m);
    for (int i : {130, 140, 150})
        EXPECT_NEAR(depthAt(m, i), hn, 0.02) << "section " << i;
    // The backwater curve falls monotonically towards normal depth.
    for (int i = 2; i <= 150; ++i)
        EXPECT_LE(depthAt(m, i), depthAt(m, i - 1) + 1e-3) << "section " << i;
    EXPECT_NEAR(m.sec(150).SectionVelocity, 500.0 / (50 * hn), 0.01);
}

// A deep river 1 km between sections on a slope of 6 per mille: each level stands 8 m above its
// bed and 6 m above the level below, further than fifty steps of 0.1 m climb from the bed.
TEST(Physics, ALevelFarAboveTheStartOfTheHeadIterationIsFound)
{
    const double hn = normalDepth(50, 0.06, 0.006, 1717);
    ASSERT_NEAR(hn, 8.0, 0.05);
    ASSERT_LT(1717 / (50 * hn * std::sqrt(9.8 * hn)), 0.95);
    PavlekModel m = kit::makeChannel(5, 1000.0, 0.006, {{50, 0, 0.06, true, true}}, 1717.0, hn);
    kit::Frame f("deep");
    m.frame = &f.frame;
    CALC(m);
    for (int i = 2; i <= 5; ++i)
        EXPECT_NEAR(depthAt(m, i), hn, 0.01) << "section " << i;
    EXPECT_EQ(f.log().find(text::kHeadResidual), std::string::npos);
}

// A 10 m gap between walls rough as a rock fall, 10 km above a wide channel: its friction over
// the interval exceeds any head a level up to 100 m above its bed gives, so the level climbs to
// the bound unbalanced. The run stops naming river, section, level and bound, where fifty steps
// took the level 4.9 m up as the best and ended normally.
TEST(Physics, AHeadNoLevelBelowTheBoundBalancesStops)
{
    PavlekModel m = kit::makeChannel(2, 10000.0, 0.0, {{50, 0, 0.03, true, true}}, 500.0, 3.0);
    m.sec(2) = kit::makeSection("10.000", 10000.0, {{10, 0, 1.0, true, true}});
    kit::Frame f("unbalanced");
    m.frame = &f.frame;
    EXPECT_THROW(CALC(m), eng::RunEnd);
    const std::string console = f.console.str();
    EXPECT_NE(console.find(std::string(text::kLevelAboveSection) + eng::fmtA("試験川", 19) + " " + text::kKm +
                           "     10.000(km) 水位=100."),
              std::string::npos)
        << console;
    EXPECT_NE(console.find(" 上限=100.000"), std::string::npos) << console;
    EXPECT_EQ(f.log().find(text::kHeadResidual), std::string::npos);
}

// The same at every datum, below it and far above it.
TEST(Physics, SteepChannelIsHeldAtTheFroudeLimit)
{
    // At slope 1/50 the normal depth is supercritical.
    const double hn = normalDepth(50, 0.03, 0.02, 500);
    const double hLimit = froudeDepth(50, 500, 0.95);
    ASSERT_LT(hn, hLimit);
    for (double datum : {0.0, -100.0, 100.0, 5000.0}) {
        PavlekModel m = kit::makeChannel(20, 100.0, 0.02, {{50, datum, 0.03, true, true}}, 500.0, datum + hLimit + 0.5);
        kit::Frame f("steep");
        m.frame = &f.frame;
        CALC(m);
        EXPECT_NE(f.console.str().find(text::kSupercritical), std::string::npos) << datum;
        for (int i : {10, 20}) {
            EXPECT_NEAR(depthAt(m, i), hLimit, 0.005) << "datum " << datum << ", section " << i;
            EXPECT_NEAR(m.sec(i).SectionFroude, 0.95, 1e-3) << "datum " << datum << ", section " << i;
        }
    }
}

TEST(Physics, SupercriticalFlagSilencesTheMessageButNotTheLimit)
{
    const double hLimit = froudeDepth(50, 500, 0.95);
    PavlekModel m = kit::makeChannel(3, 100.0, 0.02, {{50, 0, 0.03, true, true}}, 500.0,
                                     static_cast<double>(hLimit) + 0.5);
    for (int i = 1; i <= 3; ++i)
        m.sec(i).SupercriticalFlag = 1;
    kit::Frame f("flagged");
    m.frame = &f.frame;
    CALC(m);
    EXPECT_EQ(f.console.str().find(text::kSupercritical), std::string::npos);
    EXPECT_NEAR(depthAt(m, 3), hLimit, 0.005);
}

// The same at every datum, below it and far above it.
TEST(Physics, StripsOfEqualRoughnessWithoutExchangeGiveTheLevelOfOneStrip)
{
    // Wide channel: far upstream the depth is Manning's with R = h.
    const double hn = bisect([](double h) { return 60 * h * std::pow(h, 2.0 / 3) * std::sqrt(0.001) / 0.03 - 400; },
                             0.01, 50);
    for (double datum : {0.0, -100.0, 100.0, 5000.0}) {
        // Walls without friction, so that every strip has the hydraulic radius of the whole.
        const double start = datum + 6.0;
        PavlekModel whole = kit::makeChannel(40, 200.0, 0.001, {{60, datum, 0.03}}, 400.0, start);
        PavlekModel split = kit::makeChannel(40, 200.0, 0.001, {{15, datum, 0.03}, {30, datum, 0.03}, {15, datum, 0.03}},
                                             400.0, start);
        kit::Frame f("split");
        whole.frame = &f.frame;
        split.frame = &f.frame;
        CALC(whole);
        CALC(split);
        // The strips carry the discharge to within the section solution's 0.5 %, a few mm of level.
        for (int i = 1; i <= 40; ++i) {
            EXPECT_NEAR(split.sec(i).SectionLevel, whole.sec(i).SectionLevel, 0.01) << "datum " << datum << ", section " << i;
            EXPECT_NEAR(split.sec(i).StripVelocity[1], split.sec(i).StripVelocity[2], 0.01)
                << "datum " << datum << ", section " << i;
        }
        EXPECT_NEAR(depthAt(whole, 40), hn, 0.02) << datum;
        EXPECT_NEAR(depthAt(split, 40), hn, 0.02) << datum;
    }
}

TEST(Physics, SupercriticalStartLevelIsRaisedWithoutAMessage)
{
    const double hn = normalDepth(50, 0.03, 0.02, 500);
    const double hLimit = froudeDepth(50, 500, 0.95);
    PavlekModel m = kit::makeChannel(2, 100.0, 0.02, {{50, 0, 0.03, true, true}}, 500.0, static_cast<double>(hn));
    kit::Frame f("start");
    m.frame = &f.frame;
    CALC(m);
    EXPECT_NEAR(depthAt(m, 1), hLimit, 0.005);
    const std::string console = f.console.str();
    EXPECT_EQ(console.find(std::string(text::kSupercritical) + " " + m.sec(1).KmLabel), std::string::npos);
    EXPECT_NE(console.find(std::string(text::kSupercritical) + " " + m.sec(2).KmLabel), std::string::npos);
}

TEST(Physics, StepUpIsPassedAtTheFroudeLimit)
{
    // Section 3 stands 5 m above section 2: the flow passes it near critical depth.
    PavlekModel m = kit::makeChannel(3, 100.0, 0.001, {{50, 0, 0.03, true, true}}, 200.0, 3.0);
    m.sec(3) = kit::makeSection("0.200", 100.0, {{50, 5.2, 0.03, true, true}});
    kit::Frame f("step");
    m.frame = &f.frame;
    CALC(m);
    EXPECT_NEAR(depthAt(m, 3), froudeDepth(50, 200, 0.95), 0.005);
    EXPECT_NE(f.log().find(text::kComputedLevel), std::string::npos);
}
