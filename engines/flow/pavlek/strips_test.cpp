// Stage-table lookups, strip hydraulics, strip tables and the strip velocity solution.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/testing/stagekit.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pavlek;
using kit::StripSpec;

namespace {

PavlekModel oneSection(const std::vector<StripSpec>& strips, const Coefficients& c = kit::noExchange())
{
    PavlekModel m;
    m.SectionCount = 1;
    m.sections.resize(2);
    m.sec(1) = kit::makeSection("1.000", 100, strips);
    m.coefficients = c;
    return m;
}

} // namespace

TEST(Hokan, InsideAtAboveAndBelowTheTable)
{
    const float X[] = {0, 1, 2, 3};
    const float Y[] = {0, 10, 20, 25};
    struct Case {
        float x, y;
        int flag;
    } cases[] = {
        {2.0f, 20.0f, 0},  // a table value returns its row
        {1.5f, 15.0f, 0},  // linear between rows
        {5.0f, 35.0f, 1},  // last interval extended
        {-1.0f, 10.0f, 1}, // below the table: the lowest row, never the top one
    };
    for (const auto& c : cases) {
        int flag = -1;
        EXPECT_FLOAT_EQ(HOKANExtended(X, Y, 3, c.x, flag), c.y) << c.x;
        EXPECT_EQ(flag, c.flag) << c.x;
    }
    const float Yfalling[] = {0, 10, 20, 15};
    int flag = 0;
    EXPECT_FLOAT_EQ(HOKANExtended(X, Yfalling, 3, 4.0f, flag), 15.0f); // extension never below the top value
}

TEST(Setu0, OneStripCarriesTheDischargeAtMeanVelocity)
{
    PavlekModel m = oneSection({{50, 0, 0.03f, true, true}});
    kit::Frame f("setu0");
    m.frame = &f.frame;
    SETU0(m, 1, 500.0f, 4.1f);
    EXPECT_NEAR(m.sec(1).StripVelocity[1], 500.0f / (50.0f * 4.1f), 1e-4);
}

TEST(Setu0, StripWithoutRoughnessStopsTheRun)
{
    // The dry strip's roughness is tested too, before its area.
    PavlekModel m = oneSection({{50, 0, 0.03f}, {10, 3, 0.0f}});
    kit::Frame f("roughness");
    m.frame = &f.frame;
    EXPECT_THROW(SETU0(m, 1, 100.0f, 2.0f), eng::RunEnd);
    EXPECT_NE(f.console.str().find(text::kRoughness), std::string::npos);
    EXPECT_NE(f.console.str().find("Stop - Program terminated."), std::string::npos);
    EXPECT_NE(f.log().find(text::kRoughness), std::string::npos);
}

TEST(Getars, WidthTransferAroundSubmergedSparseTrees)
{
    // Strip 2 holds sparse trees (growth type 1) with tops at 1.0; strip 1 is open, strip 3
    // holds trees without discount. A discount rate of -30 % moves 0.3 of half the width.
    Coefficients c = kit::noExchange();
    c.DiscountRate[2] = -30.0f;
    PavlekModel m = oneSection({{20, 0.0f, 0.03f}, {10, 0.5f, 0.05f, false, false, 1, 1.0f}, {5, 0.0f, 0.03f, false, false, 2, 0.5f}},
                               c);
    const float H = 2.0f;
    const float dW = 0.3f * 10.0f * 0.5f;
    StripValues open = GETARS(m, 1, 1, H);
    // The boundary between strips 1 and 2 is strip 2's left edge (0.5).
    EXPECT_NEAR(open.A, 20 * 2.0f + (H - 0.5f) * dW, 1e-4);
    EXPECT_NEAR(open.P, 20 + dW, 1e-5);
    EXPECT_NEAR(open.B, 20 + dW, 1e-5);
    EXPECT_NEAR(open.R, open.A / open.P, 1e-5);
    StripValues trees = GETARS(m, 1, 2, H);
    const float d = 0.3f * 10.0f;
    EXPECT_NEAR(trees.B, 10 - d, 1e-5);
    EXPECT_NEAR(trees.A, 10 * 1.5f - (H - 1.0f) * d, 1e-4);
    EXPECT_NEAR(trees.P, 10 - d, 1e-5);
    // Strip 3's trees are not sparse: it neither gains nor loses.
    StripValues other = GETARS(m, 1, 3, H);
    EXPECT_NEAR(other.A, 5 * 2.0f, 1e-5);
    EXPECT_NEAR(other.B, 5.0f, 1e-6);

    // A tree top exactly at the level is not under water.
    StripValues atTop = GETARS(m, 1, 1, 1.0f);
    EXPECT_NEAR(atTop.A, 20 * 1.0f, 1e-5);
    EXPECT_NEAR(atTop.B, 20.0f, 1e-6);
    // Below a strip's own bed everything is zero and nothing moves.
    StripValues dry = GETARS(m, 1, 2, 0.3f);
    EXPECT_EQ(dry.A, 0.0f);
    EXPECT_EQ(dry.P, 0.0f);
    EXPECT_EQ(dry.B, 0.0f);
}

TEST(StripTables, FacesAndCoefficientsOfOpenStrips)
{
    Coefficients c = kit::noExchange();
    c.MixingCoefficient = {0, 0.11f, 0.22f, 0.33f, 0.44f};
    c.TreeBoundaryCoefficient = {0, 1.1f, 1.2f, 1.3f};
    PavlekModel m = oneSection({{10, 1.0f, 0.04f}, {30, 0.0f, 0.03f}, {10, 1.0f, 0.04f}}, c);
    kit::Frame f("faces");
    m.frame = &f.frame;
    PARAM(m, 1, 3.0f, 3);
    const StripTable& t = m.SolverStripTable;
    // Faces between open strips are open, from the boundary bed (the lower edge) to the level.
    EXPECT_FLOAT_EQ(t.RightOpenFaceHeight[1], 3.0f - 0.0f);
    EXPECT_FLOAT_EQ(t.LeftOpenFaceHeight[2], 3.0f - 0.0f);
    EXPECT_FLOAT_EQ(t.LeftTreeFaceHeight[2], 0.0f);
    EXPECT_FLOAT_EQ(t.LeftOpenFaceHeight[1], 0.0f);
    // b/B: 10/50 = 0.2, 30/50 = 0.6 (exactly 0.6 takes the middle class).
    EXPECT_FLOAT_EQ(t.RightMixingCoefficient[1], 0.22f);
    EXPECT_FLOAT_EQ(t.LeftMixingCoefficient[2], 0.33f);
    EXPECT_NEAR(t.BedFrictionFactor[2], 0.03f * 0.03f / std::pow(3.0f, 0.33333f), 1e-7);
}

TEST(StripTables, SingleStripLossTableHoldsNoFacesOfAnEarlierSection)
{
    PavlekModel m = oneSection({{50, 0, 0.03f, true, true}});
    kit::Frame f("single");
    m.frame = &f.frame;
    m.LossStripTable.LeftTreeFaceHeight[1] = 5;
    m.LossStripTable.RightTreeFaceHeight[1] = 5;
    m.LossStripTable.LeftTreeFaceCoefficient[1] = 2;
    m.LossStripTable.RightTreeFaceCoefficient[1] = 2;
    SETU0(m, 1, 100.0f, 2.0f);
    LossTerms t = TERM(m, 1, 1, 2.0f);
    EXPECT_EQ(m.LossStripTable.LeftTreeFaceHeight[1], 0.0f);
    EXPECT_EQ(m.LossStripTable.RightTreeFaceCoefficient[1], 0.0f);
    EXPECT_EQ(t.treeSlope, 0.0f);
    // Manning's friction slope of the rectangle: (n U)^2 / R^(4/3).
    const float U = 1.0f, R = 100.0f / 54.0f;
    EXPECT_NEAR(t.frictionSlope, 0.03f * 0.03f * U * U * 54.0f / 100.0f / std::pow(R, 0.33333f), 1e-8);
    EXPECT_NEAR(t.velocityHead, U * U / 19.6f, 1e-6);
}

TEST(Newton, ThreeStripsConvergeToTheMomentumBalance)
{
    // A main channel between two floodplains at slope 1/1000.
    Coefficients c = kit::noExchange();
    const std::vector<StripSpec> strips = {{40, 2.0f, 0.05f, true}, {30, 0.0f, 0.03f}, {40, 2.0f, 0.05f, false, true}};
    const float H = 4.0f, S = 0.001f;
    for (float mixing : {0.0f, 0.05f}) {
        c.MixingCoefficient = {0, mixing, mixing, mixing, mixing};
        PavlekModel m = oneSection(strips, c);
        kit::Frame f("newton");
        m.frame = &f.frame;
        m.DrivingSlope = S;
        PARAM(m, 1, H, 3);
        SETU0(m, 1, 300.0f, H);
        NewtonMatrix a;
        NewtonVector b;
        StripRow X{};
        int converged = 0;
        for (int t = 1; t <= 200 && !converged; ++t) {
            JACOBI(m, 1, a, b);
            SWEEP(3, a, b, X);
            converged = UCHK(m, 1, 3, X);
        }
        ASSERT_EQ(converged, 1) << mixing;
        const auto& U = m.sec(1).StripVelocity;
        // Manning in each strip on its own: U = R^(2/3) S^(1/2) / n.
        const float R1 = 80.0f / 42.0f, R2 = 4.0f;
        const float manning1 = std::pow(R1, 2.0f / 3) * std::sqrt(S) / 0.05f;
        const float manning2 = std::pow(R2, 2.0f / 3) * std::sqrt(S) / 0.03f;
        if (mixing == 0.0f) {
            EXPECT_NEAR(U[1], manning1, 0.01f);
            EXPECT_NEAR(U[2], manning2, 0.01f);
            EXPECT_NEAR(U[3], manning1, 0.01f);
        } else {
            // Shear slows the main channel and drags the floodplains along.
            EXPECT_LT(U[2], manning2 - 0.05f);
            EXPECT_GT(U[1], manning1 + 0.01f);
            EXPECT_NEAR(U[1], U[3], 1e-3);
            // Momentum of the whole section: the shear between strips cancels out, so the
            // driving force equals the bed resistance of the three strips.
            double drive = 0, resistance = 0;
            const float A[] = {0, 80, 120, 80}, P[] = {0, 42, 30, 42}, n[] = {0, 0.05f, 0.03f, 0.05f};
            for (int k = 1; k <= 3; ++k) {
                drive += A[k] * S;
                resistance += double(U[k]) * U[k] * P[k] * n[k] * n[k] / std::pow(A[k] / P[k], 1.0 / 3);
            }
            EXPECT_NEAR(resistance / drive, 1.0, 0.03);
        }
    }
}

TEST(Sweep, SkipsPivotsBelowTheThresholdAndUsesOneAtIt)
{
    NewtonMatrix a{};
    NewtonVector b{};
    StripRow X{};
    a[1][1] = 2;
    b[1] = 4;
    a[2][2] = 0;
    b[2] = 7;              // all-zero row: correction 0
    a[3][3] = 1.0e-6f;     // exactly the threshold: used
    b[3] = 1.0e-6f;
    SWEEP(3, a, b, X);
    EXPECT_FLOAT_EQ(X[1], 2.0f);
    EXPECT_FLOAT_EQ(X[2], 0.0f);
    EXPECT_FLOAT_EQ(X[3], 1.0f);
}

TEST(StripTables, TreeFacesAndDeadWater)
{
    // Strip 2 holds a tree group whose tops stand at `tree`; strips 1 and 3 are open. All beds 0.
    Coefficients c = kit::noExchange();
    c.MixingCoefficient = {0, 0.5f, 0.11f, 0.22f, 0.33f};
    c.TreeBoundaryCoefficient = {0, 1.1f, 1.2f, 1.3f};
    struct Case {
        float tree, H;
        float rightTree, rightOpen; // of strip 1, facing the trees
    } cases[] = {
        {5.0f, 3.0f, 3.0f, 0.0f}, // emergent: tree face over the whole depth
        {2.0f, 3.0f, 2.0f, 1.0f}, // submerged: tree face up to the tops, open above
        {2.0f, 2.0f, 2.0f, 0.0f}, // tops at the level: tree face up to them, nothing open
    };
    for (const auto& k : cases) {
        PavlekModel m = oneSection({{20, 0, 0.03f}, {20, 0, 0.05f, false, false, 2, k.tree}, {20, 0, 0.03f}}, c);
        kit::Frame f("trees");
        m.frame = &f.frame;
        PARAM(m, 1, k.H, 3);
        const StripTable& t = m.SolverStripTable;
        EXPECT_FLOAT_EQ(t.RightTreeFaceHeight[1], k.rightTree) << k.tree << " " << k.H;
        EXPECT_FLOAT_EQ(t.RightOpenFaceHeight[1], k.rightOpen) << k.tree << " " << k.H;
        // The trees' own strip faces open water on both sides, above its own tops only.
        EXPECT_FLOAT_EQ(t.LeftTreeFaceHeight[2], 0.0f);
        // Tree strip 2 is inner (kind 2): its neighbours use the between-flows coefficient.
        EXPECT_FLOAT_EQ(t.RightTreeFaceCoefficient[1], 1.2f);
        EXPECT_FLOAT_EQ(t.LeftTreeFaceCoefficient[3], 1.2f);
        EXPECT_FLOAT_EQ(t.LeftMixingCoefficient[2], 1.3f);
    }
    // Equal tree levels on both sides of a boundary: open face only.
    PavlekModel m = oneSection({{20, 0, 0.03f, false, false, 2, 1.0f}, {20, 0, 0.05f, false, false, 2, 1.0f}}, c);
    kit::Frame f("equal");
    m.frame = &f.frame;
    PARAM(m, 1, 3.0f, 2);
    EXPECT_FLOAT_EQ(m.SolverStripTable.RightTreeFaceHeight[1], 0.0f);
    EXPECT_FLOAT_EQ(m.SolverStripTable.RightOpenFaceHeight[1], 2.0f);
    // A dead-water zone at the left bank: the first strip's left side is open from the boundary
    // tree level (here its bed) to the level, with the expansion coefficient.
    PavlekModel d = oneSection({{20, 0.5f, 0.03f}, {20, 0, 0.03f}}, c);
    d.sec(1).DeadWaterFlag[1] = 1;
    d.frame = &f.frame;
    PARAM(d, 1, 3.0f, 2);
    EXPECT_FLOAT_EQ(d.SolverStripTable.LeftOpenFaceHeight[1], 3.0f - 0.0f);
    EXPECT_FLOAT_EQ(d.SolverStripTable.LeftMixingCoefficient[1], 0.5f);
    EXPECT_FLOAT_EQ(d.SolverStripTable.LeftOpenFaceHeight[2], 3.0f);
}

TEST(Froude, LevelOfTheFroudeLimitAndASectionWithoutOne)
{
    PavlekModel m = oneSection({{50, 0, 0.03f, true, true}});
    kit::Frame f("fr2h");
    m.frame = &f.frame;
    // From a shallow level the depth grows by tenths until the target is bracketed.
    float H = 0.5f;
    FR2H(m, 1, 1, 0.95f, 500.0f, H);
    EXPECT_NEAR(FROUDE(m, 1, 1, H, 500.0f).Fr, 0.95f, 1e-4);
    // From a deep level it shrinks by 2 % a step.
    H = 20.0f;
    FR2H(m, 1, 1, 0.95f, 500.0f, H);
    EXPECT_NEAR(FROUDE(m, 1, 1, H, 500.0f).Fr, 0.95f, 1e-4);
    // A section without area has no such level: the search ends and the level stays defined.
    for (auto& row : m.sec(1).StripArea)
        row.fill(0.0f);
    H = 3.0f;
    FR2H(m, 1, 1, 0.95f, 500.0f, H);
    EXPECT_FLOAT_EQ(H, 3.0f);
    EXPECT_EQ(FROUDE(m, 1, 1, H, 500.0f).Fr, 0.0f);
}
