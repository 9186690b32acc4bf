// Stage-table lookups, strip hydraulics, strip tables and the strip velocity solution.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/testing/stagekit.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    const double X[] = {0, 1, 2, 3};
    const double Y[] = {0, 10, 20, 25};
    struct Case {
        double x, y;
        int flag;
    } cases[] = {
        {2.0, 20.0, 0},  // a table value returns its row
        {1.5, 15.0, 0},  // linear between rows
        {5.0, 35.0, 1},  // last interval extended
        {-1.0, 10.0, 1}, // below the table: the lowest row, never the top one
    };
    for (const auto& c : cases) {
        int flag = -1;
        EXPECT_FLOAT_EQ(HOKANExtended(X, Y, 3, c.x, flag), c.y) << c.x;
        EXPECT_EQ(flag, c.flag) << c.x;
    }
    const double Yfalling[] = {0, 10, 20, 15};
    int flag = 0;
    EXPECT_FLOAT_EQ(HOKANExtended(X, Yfalling, 3, 4.0, flag), 15.0); // extension never below the top value
}

// The lookup searches the levels a section has by halves; it must pick the interval the plain
// scan picks: the first of equal levels, none below or above, and past the section's own levels
// the slots left at 0.
TEST(Hokan, SearchByHalvesFindsTheIntervalOfTheScan)
{
    const double X[] = {0, 4.0, 4.5, 4.5, 4.5, 5.0, 6.25, 6.25, 7.0, 0.0, 0.0};
    const int rising = 8, N = 10;
    for (double x : {3.0, 4.0, 4.2, 4.5, 4.7, 5.0, 6.25, 6.9, 7.0, 7.5, -2.0, 0.0, std::nan("")}) {
        const int halves = stageInterval(X, N, x, rising), scan = stageInterval(X, N, x, 0);
        EXPECT_EQ(halves, scan) << x;
    }
    EXPECT_EQ(stageInterval(X, N, 4.5, rising), 2); // the first interval that holds an equal level
    EXPECT_EQ(stageInterval(X, rising, 3.0, rising), 0); // below a table without a tail
}

TEST(Setu0, OneStripCarriesTheDischargeAtMeanVelocity)
{
    PavlekModel m = oneSection({{50, 0, 0.03, true, true}});
    kit::Frame f("setu0");
    m.frame = &f.frame;
    SETU0(m, 1, 500.0, 4.1);
    EXPECT_NEAR(m.sec(1).StripVelocity[1], 500.0 / (50.0 * 4.1), 1e-4);
}

TEST(Setu0, StripWithoutRoughnessStopsTheRun)
{
    // The dry strip's roughness is tested too, before its area.
    PavlekModel m = oneSection({{50, 0, 0.03}, {10, 3, 0.0}});
    kit::Frame f("roughness");
    m.frame = &f.frame;
    EXPECT_THROW(SETU0(m, 1, 100.0, 2.0), eng::RunEnd);
    EXPECT_NE(f.console.str().find(text::kRoughness), std::string::npos);
    EXPECT_NE(f.console.str().find("Stop - Program terminated."), std::string::npos);
    EXPECT_NE(f.log().find(text::kRoughness), std::string::npos);
}

TEST(Getars, WidthTransferAroundSubmergedSparseTrees)
{
    // Strip 2 holds sparse trees (growth type 1) with tops at 1.0; strip 1 is open, strip 3
    // holds trees without discount. A discount rate of -30 % moves 0.3 of half the width.
    Coefficients c = kit::noExchange();
    c.DiscountRate[2] = -30.0;
    PavlekModel m = oneSection({{20, 0.0, 0.03}, {10, 0.5, 0.05, false, false, 1, 1.0}, {5, 0.0, 0.03, false, false, 2, 0.5}},
                               c);
    const double H = 2.0;
    const double dW = 0.3 * 10.0 * 0.5;
    StripValues open = GETARS(m, 1, 1, H);
    // The boundary between strips 1 and 2 is strip 2's left edge (0.5).
    EXPECT_NEAR(open.A, 20 * 2.0 + (H - 0.5) * dW, 1e-4);
    EXPECT_NEAR(open.P, 20 + dW, 1e-5);
    EXPECT_NEAR(open.B, 20 + dW, 1e-5);
    EXPECT_NEAR(open.R, open.A / open.P, 1e-5);
    StripValues trees = GETARS(m, 1, 2, H);
    const double d = 0.3 * 10.0;
    EXPECT_NEAR(trees.B, 10 - d, 1e-5);
    EXPECT_NEAR(trees.A, 10 * 1.5 - (H - 1.0) * d, 1e-4);
    EXPECT_NEAR(trees.P, 10 - d, 1e-5);
    // Strip 3's trees are not sparse: it neither gains nor loses.
    StripValues other = GETARS(m, 1, 3, H);
    EXPECT_NEAR(other.A, 5 * 2.0, 1e-5);
    EXPECT_NEAR(other.B, 5.0, 1e-6);

    // A tree top exactly at the level is not under water.
    StripValues atTop = GETARS(m, 1, 1, 1.0);
    EXPECT_NEAR(atTop.A, 20 * 1.0, 1e-5);
    EXPECT_NEAR(atTop.B, 20.0, 1e-6);
    // Below a strip's own bed everything is zero and nothing moves.
    StripValues dry = GETARS(m, 1, 2, 0.3);
    EXPECT_EQ(dry.A, 0.0);
    EXPECT_EQ(dry.P, 0.0);
    EXPECT_EQ(dry.B, 0.0);
}

// A section whose rows hold fewer levels than the lookups read: each strip reads its own row,
// and past the section's levels the slots left at 0, never the next strip's row.
TEST(Getars, ASectionOfFewLevelsReadsItsOwnRowsAndZerosPastThem)
{
    PavlekModel m;
    m.SectionCount = 1;
    m.sections.resize(2);
    Section& s = m.sec(1);
    s.LevelCount = 3;
    s.resizeStrips(2);
    for (std::size_t j = 1; j <= 2; ++j) {
        s.StripRoughness[j] = 0.03;
        for (std::size_t k = 1; k <= 3; ++k) {
            s.StageLevel[k] = static_cast<double>(k);
            s.StripArea[j][k] = 10.0 * static_cast<double>(j * (k - 1));
            s.StripWettedPerimeter[j][k] = s.StripWidth[j][k] = 10.0 * static_cast<double>(j);
            s.StripHydraulicRadius[j][k] = static_cast<double>(k - 1);
        }
    }
    EXPECT_DOUBLE_EQ(GETARS(m, 1, 1, 2.5).A, 15.0);
    EXPECT_DOUBLE_EQ(GETARS(m, 1, 2, 2.5).A, 30.0);
    for (int j : {1, 2}) {
        const StripValues above = GETARS(m, 1, j, 3.5);
        EXPECT_EQ(above.A, 0.0) << j;
        EXPECT_EQ(above.B, 0.0) << j;
    }
}

TEST(StripTables, FacesAndCoefficientsOfOpenStrips)
{
    Coefficients c = kit::noExchange();
    c.MixingCoefficient = {0, 0.11, 0.22, 0.33, 0.44};
    c.TreeBoundaryCoefficient = {0, 1.1, 1.2, 1.3};
    PavlekModel m = oneSection({{10, 1.0, 0.04}, {30, 0.0, 0.03}, {10, 1.0, 0.04}}, c);
    kit::Frame f("faces");
    m.frame = &f.frame;
    PARAM(m, 1, 3.0, 3);
    const StripTable& t = m.SolverStripTable;
    // Faces between open strips are open, from the boundary bed (the lower edge) to the level.
    EXPECT_FLOAT_EQ(t.RightOpenFaceHeight[1], 3.0 - 0.0);
    EXPECT_FLOAT_EQ(t.LeftOpenFaceHeight[2], 3.0 - 0.0);
    EXPECT_FLOAT_EQ(t.LeftTreeFaceHeight[2], 0.0);
    EXPECT_FLOAT_EQ(t.LeftOpenFaceHeight[1], 0.0);
    // b/B: 10/50 = 0.2, 30/50 = 0.6 (exactly 0.6 takes the middle class).
    EXPECT_FLOAT_EQ(t.RightMixingCoefficient[1], 0.22);
    EXPECT_FLOAT_EQ(t.LeftMixingCoefficient[2], 0.33);
    EXPECT_NEAR(t.BedFrictionFactor[2], 0.03 * 0.03 / std::pow(3.0, 0.33333), 1e-7);
}

TEST(StripTables, SingleStripLossTableHoldsNoFacesOfAnEarlierSection)
{
    PavlekModel m = oneSection({{50, 0, 0.03, true, true}});
    kit::Frame f("single");
    m.frame = &f.frame;
    m.LossStripTable.LeftTreeFaceHeight[1] = 5;
    m.LossStripTable.RightTreeFaceHeight[1] = 5;
    m.LossStripTable.LeftTreeFaceCoefficient[1] = 2;
    m.LossStripTable.RightTreeFaceCoefficient[1] = 2;
    SETU0(m, 1, 100.0, 2.0);
    LossTerms t = TERM(m, 1, 1, 2.0);
    EXPECT_EQ(m.LossStripTable.LeftTreeFaceHeight[1], 0.0);
    EXPECT_EQ(m.LossStripTable.RightTreeFaceCoefficient[1], 0.0);
    EXPECT_EQ(t.treeSlope, 0.0);
    // Manning's friction slope of the rectangle: (n U)^2 / R^(4/3).
    const double U = 1.0, R = 100.0 / 54.0;
    EXPECT_NEAR(t.frictionSlope, 0.03 * 0.03 * U * U * 54.0 / 100.0 / std::pow(R, 0.33333), 1e-8);
    EXPECT_NEAR(t.velocityHead, U * U / 19.6, 1e-6);
}

TEST(Newton, ThreeStripsConvergeToTheMomentumBalance)
{
    // A main channel between two floodplains at slope 1/1000.
    Coefficients c = kit::noExchange();
    const std::vector<StripSpec> strips = {{40, 2.0, 0.05, true}, {30, 0.0, 0.03}, {40, 2.0, 0.05, false, true}};
    const double H = 4.0, S = 0.001;
    for (double mixing : {0.0, 0.05}) {
        c.MixingCoefficient = {0, mixing, mixing, mixing, mixing};
        PavlekModel m = oneSection(strips, c);
        kit::Frame f("newton");
        m.frame = &f.frame;
        m.DrivingSlope = S;
        PARAM(m, 1, H, 3);
        SETU0(m, 1, 300.0, H);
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
        const double R1 = 80.0 / 42.0, R2 = 4.0;
        const double manning1 = std::pow(R1, 2.0 / 3) * std::sqrt(S) / 0.05;
        const double manning2 = std::pow(R2, 2.0 / 3) * std::sqrt(S) / 0.03;
        if (mixing == 0.0) {
            EXPECT_NEAR(U[1], manning1, 0.01);
            EXPECT_NEAR(U[2], manning2, 0.01);
            EXPECT_NEAR(U[3], manning1, 0.01);
        } else {
            // Shear slows the main channel and drags the floodplains along.
            EXPECT_LT(U[2], manning2 - 0.05);
            EXPECT_GT(U[1], manning1 + 0.01);
            EXPECT_NEAR(U[1], U[3], 1e-3);
            // Momentum of the whole section: the shear between strips cancels out, so the
            // driving force equals the bed resistance of the three strips.
            double drive = 0, resistance = 0;
            const double A[] = {0, 80, 120, 80}, P[] = {0, 42, 30, 42}, n[] = {0, 0.05, 0.03, 0.05};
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
    a[3][3] = 1.0e-6;     // exactly the threshold: used
    b[3] = 1.0e-6;
    SWEEP(3, a, b, X);
    EXPECT_FLOAT_EQ(X[1], 2.0);
    EXPECT_FLOAT_EQ(X[2], 0.0);
    EXPECT_FLOAT_EQ(X[3], 1.0);
}

// Neighbouring strips give a tridiagonal system; a row whose pivot is below the threshold is
// left out and its correction is 0, the others solve their rows.
TEST(Sweep, TridiagonalSystemOfNineStrips)
{
    const int n = 9;
    NewtonMatrix a{};
    NewtonVector x{};
    for (int k = 1; k <= n; ++k)
        x[static_cast<std::size_t>(k)] = 0.1 * k - 0.35;
    for (int k = 1; k <= n; ++k) {
        const auto r = static_cast<std::size_t>(k);
        a[r][r] = 4.0 + 0.5 * k;
        if (k > 1)
            a[r][r - 1] = -1.0 - 0.1 * k;
        if (k < n)
            a[r][r + 1] = -0.7;
    }
    NewtonVector b{};
    for (std::size_t r = 1; r <= n; ++r)
        for (std::size_t c = 1; c <= n; ++c)
            b[r] += a[r][c] * x[c];
    NewtonMatrix a1 = a;
    NewtonVector b1 = b;
    StripRow X{};
    SWEEP(n, a1, b1, X);
    for (std::size_t k = 1; k <= n; ++k)
        EXPECT_NEAR(X[k], x[k], 1e-12) << k;
}

TEST(StripTables, TreeFacesAndDeadWater)
{
    // Strip 2 holds a tree group whose tops stand at `tree`; strips 1 and 3 are open. All beds 0.
    Coefficients c = kit::noExchange();
    c.MixingCoefficient = {0, 0.5, 0.11, 0.22, 0.33};
    c.TreeBoundaryCoefficient = {0, 1.1, 1.2, 1.3};
    struct Case {
        double tree, H;
        double rightTree, rightOpen; // of strip 1, facing the trees
    } cases[] = {
        {5.0, 3.0, 3.0, 0.0}, // emergent: tree face over the whole depth
        {2.0, 3.0, 2.0, 1.0}, // submerged: tree face up to the tops, open above
        {2.0, 2.0, 2.0, 0.0}, // tops at the level: tree face up to them, nothing open
    };
    for (const auto& k : cases) {
        PavlekModel m = oneSection({{20, 0, 0.03}, {20, 0, 0.05, false, false, 2, k.tree}, {20, 0, 0.03}}, c);
        kit::Frame f("trees");
        m.frame = &f.frame;
        PARAM(m, 1, k.H, 3);
        const StripTable& t = m.SolverStripTable;
        EXPECT_FLOAT_EQ(t.RightTreeFaceHeight[1], k.rightTree) << k.tree << " " << k.H;
        EXPECT_FLOAT_EQ(t.RightOpenFaceHeight[1], k.rightOpen) << k.tree << " " << k.H;
        // The trees' own strip faces open water on both sides, above its own tops only.
        EXPECT_FLOAT_EQ(t.LeftTreeFaceHeight[2], 0.0);
        // Tree strip 2 is inner (kind 2): its neighbours use the between-flows coefficient.
        EXPECT_FLOAT_EQ(t.RightTreeFaceCoefficient[1], 1.2);
        EXPECT_FLOAT_EQ(t.LeftTreeFaceCoefficient[3], 1.2);
        EXPECT_FLOAT_EQ(t.LeftMixingCoefficient[2], 1.3);
    }
    // Equal tree levels on both sides of a boundary: open face only.
    PavlekModel m = oneSection({{20, 0, 0.03, false, false, 2, 1.0}, {20, 0, 0.05, false, false, 2, 1.0}}, c);
    kit::Frame f("equal");
    m.frame = &f.frame;
    PARAM(m, 1, 3.0, 2);
    EXPECT_FLOAT_EQ(m.SolverStripTable.RightTreeFaceHeight[1], 0.0);
    EXPECT_FLOAT_EQ(m.SolverStripTable.RightOpenFaceHeight[1], 2.0);
    // A dead-water zone at the left bank: the first strip's left side is open from the boundary
    // tree level (here its bed) to the level, with the expansion coefficient.
    PavlekModel d = oneSection({{20, 0.5, 0.03}, {20, 0, 0.03}}, c);
    d.sec(1).DeadWaterFlag[1] = 1;
    d.frame = &f.frame;
    PARAM(d, 1, 3.0, 2);
    EXPECT_FLOAT_EQ(d.SolverStripTable.LeftOpenFaceHeight[1], 3.0 - 0.0);
    EXPECT_FLOAT_EQ(d.SolverStripTable.LeftMixingCoefficient[1], 0.5);
    EXPECT_FLOAT_EQ(d.SolverStripTable.LeftOpenFaceHeight[2], 3.0);
}

TEST(Froude, LevelOfTheFroudeLimitAndASectionWithoutOne)
{
    PavlekModel m = oneSection({{50, 0, 0.03, true, true}});
    kit::Frame f("fr2h");
    m.frame = &f.frame;
    // From a shallow level the depth grows by tenths until the target is bracketed.
    double H = 0.5;
    FR2H(m, 1, 1, 0.95, 500.0, H);
    EXPECT_NEAR(FROUDE(m, 1, 1, H, 500.0).Fr, 0.95, 1e-4);
    // From a deep level it shrinks by 2 % a step.
    H = 20.0;
    FR2H(m, 1, 1, 0.95, 500.0, H);
    EXPECT_NEAR(FROUDE(m, 1, 1, H, 500.0).Fr, 0.95, 1e-4);
    // A section without area has no such level: the search ends and the level stays defined.
    std::fill_n(m.sec(1).StripArea[1], kLevels + 1, 0.0);
    H = 3.0;
    FR2H(m, 1, 1, 0.95, 500.0, H);
    EXPECT_FLOAT_EQ(H, 3.0);
    EXPECT_EQ(FROUDE(m, 1, 1, H, 500.0).Fr, 0.0);
}
