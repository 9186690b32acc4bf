#include "engines/common/testing/enginecase.h"
#include "engines/hq/sectionfit.h"
#include "engines/hq/vistel.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using namespace vistel;

TEST(VistelCases, FixtureFolders)
{
    for (const fs::path& c : enginecase::Cases("hq"))
        enginecase::RunCase(c, enginecase::Program(VISTEL_EXE));
}

// An independent straight-line fit H = c0 + c1 sqrt(Q) in double precision.
static void referenceFit(const std::vector<double>& h, const std::vector<double>& q, double& c0, double& c1,
                         double& r)
{
    const double n = static_cast<double>(h.size());
    double sx = 0, sy = 0, sq = 0, sh = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        sx += std::sqrt(q[i]);
        sy += h[i];
        sq += q[i];
        sh += h[i];
    }
    double mx = sx / n, my = sy / n, mq = sq / n, mh = sh / n;
    double sxx = 0, sxy = 0, shh = 0, sqq = 0, shq = 0;
    for (std::size_t i = 0; i < h.size(); ++i) {
        double dx = std::sqrt(q[i]) - mx;
        sxx += dx * dx;
        sxy += dx * (h[i] - my);
        shh += (h[i] - mh) * (h[i] - mh);
        sqq += (q[i] - mq) * (q[i] - mq);
        shq += (h[i] - mh) * (q[i] - mq);
    }
    c1 = sxy / sxx;
    c0 = my - c1 * mx;
    r = std::fabs(shq) / std::sqrt(shh * sqq);
}

static VistelModel modelOf(const std::vector<std::vector<float>>& levels,
                           const std::vector<std::vector<float>>& discharges)
{
    VistelModel m;
    m.CaseCount = static_cast<int>(levels.size());
    m.SectionCount = static_cast<int>(levels[0].size());
    m.CaseLevel = levels;
    m.CaseDischarge = discharges;
    for (int j = 0; j < m.SectionCount; ++j)
        m.KmLabel.push_back("     " + std::to_string(j) + ".000");
    return m;
}

static int runOn(const std::function<void(eng::RunFrame&)>& body, std::string* console = nullptr)
{
    std::ostringstream out;
    std::istringstream in;
    testsupport::ScratchDir scratch("vistel");
    int status = eng::runEngine(kTraits, body, out, in, scratch.str());
    if (console)
        *console = out.str();
    return status;
}

TEST(Vistel, FitsTheCurveThroughTwoRunsExactly)
{
    VistelModel m = modelOf({{12.0f}, {14.0f}}, {{100.0f}, {400.0f}});
    runOn([&](eng::RunFrame& f) { KEISAN(m, f); });
    EXPECT_NEAR(m.CurveA[0], 25.0f, 1e-4);
    EXPECT_NEAR(m.CurveB[0], -10.0f, 1e-5);
    EXPECT_NEAR(m.CurveR[0], 1.0f, 1e-6);
}

TEST(Vistel, FitOfSeveralRunsMatchesAnIndependentLeastSquares)
{
    std::vector<double> h = {11.2, 12.9, 13.6, 15.1}, q = {80, 260, 390, 700};
    VistelModel m = modelOf({{11.2f}, {12.9f}, {13.6f}, {15.1f}}, {{80.0f}, {260.0f}, {390.0f}, {700.0f}});
    runOn([&](eng::RunFrame& f) { KEISAN(m, f); });
    double c0, c1, r;
    referenceFit(h, q, c0, c1, r);
    EXPECT_NEAR(m.CurveIntercept[0], c0, 1e-3);
    EXPECT_NEAR(m.CurveSlope[0], c1, 1e-5);
    EXPECT_NEAR(m.CurveA[0], 1.0 / (c1 * c1), 1e-2);
    EXPECT_NEAR(m.CurveB[0], -c0, 1e-3);
    EXPECT_NEAR(m.CurveR[0], r, 1e-5);
}

TEST(Vistel, LevelsWithinAMillimetreGiveNoCurve)
{
    VistelModel m = modelOf({{12.0f}, {12.0009f}}, {{100.0f}, {400.0f}});
    runOn([&](eng::RunFrame& f) { KEISAN(m, f); });
    EXPECT_EQ(m.CurveA[0], kNoFit);
    EXPECT_EQ(m.CurveB[0], kNoFit);
    EXPECT_EQ(m.CurveSlope[0], kNoFit);
    EXPECT_EQ(m.CurveIntercept[0], kNoFit);
    EXPECT_EQ(m.CurveR[0], kNoCorrelation);
}

// Q = A (H + B)^2 with A = 1 / c1^2 would turn a level that falls with the discharge into a
// curve that rises.
TEST(Vistel, ALevelFallingAsTheDischargeRisesGetsNoCurve)
{
    VistelModel m = modelOf({{14.0f}, {12.0f}}, {{100.0f}, {400.0f}});
    std::string console;
    EXPECT_EQ(runOn([&](eng::RunFrame& f) { KEISAN(m, f); }, &console), eng::kExitNormal);
    EXPECT_EQ(m.CurveFit[0], SectionFit::LevelFalls);
    EXPECT_EQ(m.CurveA[0], kNoFit);
    EXPECT_EQ(m.CurveR[0], kNoCorrelation);
    EXPECT_EQ(console, " 距離標 0.000: H-Q 曲線なし (流量が増えると水位が下がる)\nStop - Program terminated.\n");
}

// A section gets a curve from every set of two different discharges or more; only levels
// within 10 mm (what their three written decimals cannot give a slope from), a level no river
// has and a level that falls as the discharge rises leave it without one, in a run that ends.
// Cases that differ on the main river only carry one discharge on its tributary.
TEST(Vistel, OnlySectionsTheFitCannotBeComputedForGetNoCurve)
{
    struct Row {
        const char* name;
        std::vector<float> levels, discharges; // the tributary section's, one per case
        SectionFit fit;
        // How far the single-precision A may lie from the double one, relative (B then within a
        // centimetre): a spread of 10 mm, or levels near 10000 m, leave few of a single's digits
        // to the slope.
        double precision = 0;
    };
    const Row rows[] = {
        {"two cases, one discharge", {12.0f, 14.0f}, {100.0f, 100.0f}, SectionFit::DischargesEqual},
        {"three cases, one discharge", {12.0f, 12.5f, 13.0f}, {123.4f, 123.4f, 123.4f}, SectionFit::DischargesEqual},
        {"levels within a millimetre", {12.0f, 12.0005f, 12.0009f}, {100.0f, 200.0f, 300.0f}, SectionFit::LevelsEqual},
        {"three cases, two of one discharge", {12.0f, 14.0f, 12.5f}, {100.0f, 400.0f, 100.0f}, SectionFit::Fits},
        // Levels 2 mm apart over 1100, 1150 and 1150 m3/s would give a curve of 167,980 m3/s,
        // two of them over 1100 and 1150 m3/s one of 517,880 m3/s.
        {"three cases, two discharges, levels 2 mm apart", {12.0f, 12.002f, 12.002f}, {1100.0f, 1150.0f, 1150.0f},
         SectionFit::LevelsEqual},
        {"two cases, levels 2 mm apart", {12.0f, 12.002f}, {1100.0f, 1150.0f}, SectionFit::LevelsEqual},
        {"two cases, levels 9 mm apart", {15.231f, 15.240f}, {1100.0f, 1150.0f}, SectionFit::LevelsEqual},
        {"two cases, levels 10 mm apart", {15.230f, 15.240f}, {1100.0f, 1150.0f}, SectionFit::Fits, 0.05},
        {"a level of 1e30", {12.0f, 1.0e30f, 13.0f}, {100.0f, 200.0f, 300.0f}, SectionFit::LevelUnreal},
        {"a level below -1000 m", {-1000.5f, -999.0f}, {100.0f, 200.0f}, SectionFit::LevelUnreal},
        {"three discharges, the level falling", {13.0f, 12.5f, 12.0f}, {100.0f, 150.0f, 200.0f}, SectionFit::LevelFalls},
        {"two cases, the level falling", {14.0f, 12.0f}, {100.0f, 400.0f}, SectionFit::LevelFalls},
        {"four cases, two of one discharge", {12.0f, 12.5f, 13.0f, 13.6f}, {100.0f, 100.0f, 200.0f, 300.0f},
         SectionFit::Fits},
        {"four cases, two discharges twice", {12.0f, 13.0f, 12.0f, 13.0f}, {100.0f, 200.0f, 100.0f, 200.0f},
         SectionFit::Fits},
        {"levels 9999.5 and 10000 m", {9999.5f, 10000.0f}, {100.0f, 200.0f}, SectionFit::Fits, 0.01},
        {"three different discharges", {12.0f, 12.5f, 13.0f}, {100.0f, 150.0f, 200.0f}, SectionFit::Fits},
        {"two cases, two discharges", {12.0f, 14.0f}, {100.0f, 400.0f}, SectionFit::Fits},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FitOf(row.levels, row.discharges), row.fit);
        // Section 0 on the main river, whose discharge rises from case to case.
        std::vector<std::vector<float>> levels, discharges;
        std::vector<double> h, q;
        for (std::size_t i = 0; i < row.levels.size(); ++i) {
            levels.push_back({10.0f + float(i), row.levels[i]});
            discharges.push_back({400.0f + 300.0f * float(i * i), row.discharges[i]});
            h.push_back(row.levels[i]);
            q.push_back(row.discharges[i]);
        }
        VistelModel m = modelOf(levels, discharges);
        std::string console;
        EXPECT_EQ(runOn([&](eng::RunFrame& f) { KEISAN(m, f); }, &console), eng::kExitNormal) << console;
        EXPECT_LT(m.CurveR[0], 900.0f);
        EXPECT_GT(m.CurveA[0], 0.0f);
        if (row.fit == SectionFit::Fits) {
            double c0, c1, r;
            referenceFit(h, q, c0, c1, r);
            EXPECT_NEAR(m.CurveA[1], 1.0 / (c1 * c1), std::max(1e-2, row.precision / (c1 * c1)));
            EXPECT_NEAR(m.CurveB[1], -c0, row.precision > 0 ? 1e-2 : 1e-3);
            EXPECT_NEAR(m.CurveR[1], r, 1e-5);
        } else {
            EXPECT_EQ(m.CurveR[1], kNoCorrelation);
            EXPECT_EQ(m.CurveA[1], kNoFit);
            EXPECT_EQ(m.CurveB[1], kNoFit);
        }
    }
}

// Every river counts its distances from its own 0 km: the river tells its sections apart.
TEST(Vistel, ASectionWithoutACurveIsNamedByItsRiverAndDistance)
{
    VistelModel m = modelOf({{12.0f, 12.0f, 11.0f}, {14.0f, 12.5f, 11.0f}}, {{100.0f, 50.0f, 30.0f}, {400.0f, 50.0f, 30.0f}});
    m.KmLabel = {"     0.000", "     0.000", "     0.200"};
    m.RiverName = {cp932::padRight("本川", 19), cp932::padRight("支川", 19)};
    m.RiverFirstSection = {1, 2};
    m.RiverLastSection = {1, 2};
    std::string console;
    EXPECT_EQ(runOn([&](eng::RunFrame& f) { KEISAN(m, f); }, &console), eng::kExitNormal);
    // The third section lies in no river of riv.jkn: its distance alone names it.
    EXPECT_EQ(console, " 支川 距離標 0.000: H-Q 曲線なし (どのケースでも流量が同じ)\n"
                       " 距離標 0.200: H-Q 曲線なし (水位の差が 0.01 m 未満)\nStop - Program terminated.\n");
}

// Two runs at one discharge and a third at another are fitted as any runs are. By hand, with
// x = sqrt(Q): points (10, 12.0), (10, 12.1), (14.1421, 13.0); mean x 11.3807, mean H 12.3667;
// Sxx = 11.4382, Sxy = 2.6234, so c1 = 0.229350 and c0 = 12.3667 - 0.229350 * 11.3807 = 9.75650:
// A = 1 / c1^2 = 19.011, B = -9.7565. About the means Q 133.33 and H 12.3667: Shq = 60,
// Sqq = 6666.7, Shh = 0.54667, so R = 60 / sqrt(6666.7 * 0.54667) = 0.99587. At 15.0 m,
// 19.011 * 5.2435^2 = 522.7, reported as 520. The same two points given twice are the curve
// of the two runs: A = 25, B = -10.
TEST(Vistel, TwoDifferentDischargesAreFittedWhateverTheNumberOfRuns)
{
    VistelModel m = modelOf({{12.0f}, {12.1f}, {13.0f}}, {{100.0f}, {100.0f}, {200.0f}});
    m.EvaluationKind = 2;
    m.HighWaterLevel = {15.0f};
    m.CrownHeight = {{16.0f, 16.0f}};
    m.Freeboard = {1.0f};
    EXPECT_EQ(runOn([&](eng::RunFrame& f) { KEISAN(m, f); }), eng::kExitNormal);
    EXPECT_EQ(m.CurveFit[0], SectionFit::Fits);
    EXPECT_NEAR(m.CurveSlope[0], 0.229350, 1e-5);
    EXPECT_NEAR(m.CurveA[0], 19.011, 1e-2);
    EXPECT_NEAR(m.CurveB[0], -9.7565, 1e-3);
    EXPECT_NEAR(m.CurveR[0], 0.99587, 1e-4);
    QSET(m);
    EXPECT_EQ(m.CapacityLeft[0], 520.0f);
    EXPECT_EQ(m.CapacityRight[0], 520.0f);

    VistelModel twice = modelOf({{12.0f}, {14.0f}, {12.0f}, {14.0f}}, {{100.0f}, {400.0f}, {100.0f}, {400.0f}});
    EXPECT_EQ(runOn([&](eng::RunFrame& f) { KEISAN(twice, f); }), eng::kExitNormal);
    EXPECT_NEAR(twice.CurveA[0], 25.0f, 1e-3);
    EXPECT_NEAR(twice.CurveB[0], -10.0f, 1e-4);
    EXPECT_NEAR(twice.CurveR[0], 1.0f, 1e-6);
}

// A level of 1e30 is no river's: the section is named for it, not for a level that falls.
TEST(Vistel, ALevelNoRiverHasIsNamedSo)
{
    VistelModel m = modelOf({{12.0f}, {1.0e30f}, {13.0f}}, {{100.0f}, {200.0f}, {300.0f}});
    std::string console;
    EXPECT_EQ(runOn([&](eng::RunFrame& f) { KEISAN(m, f); }, &console), eng::kExitNormal);
    EXPECT_EQ(m.CurveR[0], kNoCorrelation);
    EXPECT_EQ(console, " 距離標 0.000: H-Q 曲線なし (河川にない水位 (-1000 m 未満か 10000 m 超))\nStop - Program terminated.\n");
}

TEST(Vistel, LeastSquaresRoutine)
{
    // y = 1 + 2x + 3x^2 through three points is recovered exactly.
    float x[] = {0.0f, 1.0f, 2.0f}, y[] = {1.0f, 6.0f, 17.0f}, c[3] = {-1, -1, -1};
    ASSERT_EQ(LSTSQ(x, y, 3, c), 0);
    EXPECT_NEAR(c[0], 1.0f, 1e-4);
    EXPECT_NEAR(c[1], 2.0f, 1e-4);
    EXPECT_NEAR(c[2], 3.0f, 1e-4);

    struct Row {
        int n, m, code;
    };
    for (Row row : {Row{2, 3, 999}, Row{3, 1, 999}, Row{3, 21, 999}}) {
        float untouched[21] = {7.0f};
        EXPECT_EQ(LSTSQ(std::span<const float>(x, row.n), std::span<const float>(y, row.n), row.m, untouched),
                  row.code);
        EXPECT_EQ(untouched[0], 7.0f);
    }
    float same[] = {3.0f, 3.0f};
    EXPECT_EQ(LSTSQ(same, std::span<const float>(y, 2), 2, c), kLstsqZeroPivot);
}

TEST(Vistel, CapacityAtALevel)
{
    struct Row {
        float level, a, b, capacity;
    };
    const Row rows[] = {
        {15.0f, 2.0f, -10.0f, 50.0f},      // 2 * 5^2
        {15.3f, 2.0f, -10.0f, 50.0f},      // 56.18 cut down to a multiple of 10
        {15.0f, 25.0f, -10.0f, 620.0f},    // 625
        // Every level a river can have, below the datum and far above it.
        {0.0f, 2.0f, 10.0f, 200.0f},       // 2 * 10^2
        {-1.0f, 2.0f, 10.0f, 160.0f},      // 162
        {-995.0f, 2.0f, 1000.0f, 50.0f},   // 2 * 5^2
        {999.0f, 2.0f, -10.0f, 1956240.0f}, // 2 * 989^2 = 1956242
        {1009.5f, 2.0f, -1000.0f, 180.0f}, // 2 * 9.5^2 = 180.5
        {998.0f, 2.0f, 0.0f, 1992000.0f},  // 1992008 cut down
        {8.0f, 25.0f, -10.0f, 0.0f},       // below the curve's zero level
        {10.0f, 25.0f, -10.0f, 0.0f},      // at it
        {500.0f, 1000.0f, 0.0f, 1.0e8f},   // 2.5e8 limited
    };
    for (const Row& row : rows)
        EXPECT_EQ(CapacityAt(row.level, row.a, row.b), row.capacity) << row.level << " " << row.a << " " << row.b;
}

TEST(Vistel, EvaluationLevelOfEachKind)
{
    struct Row {
        int kind;
        float hwl, left, right, freeboard;
        float capLeft, capRight;
    };
    // Curve Q = 2 (H - 10)^2.
    const Row rows[] = {
        {0, 16.0f, 16.0f, 17.0f, 1.0f, 50.0f, 70.0f},   // crowns less freeboard: 15, 16 (72)
        {0, 14.0f, 16.0f, 17.0f, 1.0f, 30.0f, 30.0f},                // the lower high-water level wins (32)
        {1, 14.0f, 15.0f, 0.0f, 1.0f, 50.0f, -999.0f},               // crowns; no right levee
        {2, 15.0f, 0.0f, 0.0f, 1.0f, 50.0f, 50.0f},                  // high-water level
    };
    for (const Row& row : rows) {
        VistelModel m;
        m.EvaluationKind = row.kind;
        m.SectionCount = 1;
        m.HighWaterLevel = {row.hwl};
        m.CrownHeight = {{row.left, row.right}};
        m.Freeboard = {row.freeboard};
        m.CurveA = {2.0f};
        m.CurveB = {-10.0f};
        m.CurveR = {1.0f};
        QSET(m);
        EXPECT_EQ(m.CapacityLeft[0], row.capLeft) << row.kind;
        EXPECT_EQ(m.CapacityRight[0], row.capRight) << row.kind;
    }
}

// A bank has no capacity only when an input of its level was never entered, which the case save
// writes as 0.000: the section's report line and the console say which.
TEST(Vistel, ALevelNeverEnteredLeavesItsBankWithoutCapacityAndSaysWhy)
{
    struct Row {
        int kind;
        float hwl, left, right;
        float capLeft, capRight;
        const char* reason;
    };
    // Curve Q = 2 (H - 10)^2, freeboard 1.
    const Row rows[] = {
        {0, 16.0f, 0.0f, 17.0f, -999.0f, 70.0f, "左岸堤防高が未入力"},
        {0, 0.0f, 16.0f, 17.0f, -999.0f, -999.0f, "計画高水位が未入力"},
        {0, 0.0f, 0.0f, 0.0f, -999.0f, -999.0f, "左岸堤防高が未入力、右岸堤防高が未入力、計画高水位が未入力"},
        {1, 0.0f, 15.0f, 0.0f, 50.0f, -999.0f, "右岸堤防高が未入力"},
        {2, 0.0f, 15.0f, 15.0f, -999.0f, -999.0f, "計画高水位が未入力"},
        {2, 15.0f, 0.0f, 0.0f, 50.0f, 50.0f, ""}, // the crowns are not the level
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " " + row.reason);
        VistelModel m = modelOf({{12.0f}, {14.0f}}, {{32.0f}, {32.0f}});
        m.EvaluationKind = row.kind;
        m.HighWaterLevel = {row.hwl};
        m.CrownHeight = {{row.left, row.right}};
        m.Freeboard = {1.0f};
        m.CurveFit = {SectionFit::Fits};
        m.CurveA = {2.0f};
        m.CurveB = {-10.0f};
        m.CurveR = {1.0f};
        m.RiverName = {cp932::padRight("本川", 19)};
        m.RiverFirstSection = {1};
        m.RiverLastSection = {1};
        std::string console;
        EXPECT_EQ(runOn(
                      [&](eng::RunFrame& f) {
                          QSET(m);
                          ReportNoCapacity(m, f);
                      },
                      &console),
                  eng::kExitNormal);
        EXPECT_EQ(m.CapacityLeft[0], row.capLeft);
        EXPECT_EQ(m.CapacityRight[0], row.capRight);
        const std::string said = *row.reason ? " 本川 距離標 0.000: 流下能力なし (" + std::string(row.reason) + ")\n" : "";
        EXPECT_EQ(console, said + "Stop - Program terminated.\n");
        testsupport::ScratchDir scratch("vistel_reason");
        {
            eng::LineWriter ryuka((scratch.path() / "ryuka.dat").string());
            PRINT(m, ryuka);
        }
        const std::string report = cp932::toUtf8(testsupport::ReadFile(scratch.path() / "ryuka.dat"));
        const std::string note = *row.reason ? "  流下能力なし: " + std::string(row.reason) : "";
        // After R, the curve's coefficients to every digit, then why a bank has no capacity.
        EXPECT_NE(report.find("   1.000  .200000000E+01 -.100000000E+02" + note + "\r\n"), std::string::npos) << report;
    }
}

// The same river at another datum gets the same capacities: a levee or H.W.L. at 999 m or above,
// or at 0 m or below, is a level like any other. Three runs of a river whose levels rise with
// the square root of the discharge, lifted whole.
TEST(Vistel, ARiverLiftedOrLoweredKeepsItsCapacities)
{
    const std::vector<std::vector<float>> levels = {{3.212f, 5.481f, 8.930f}, {4.105f, 6.622f, 10.118f},
                                                    {4.870f, 7.409f, 11.052f}};
    const std::vector<std::vector<float>> discharges = {{400.0f, 400.0f, 300.0f}, {800.0f, 800.0f, 600.0f},
                                                        {1200.0f, 1200.0f, 900.0f}};
    const auto capacities = [&](int kind, double lift) {
        std::vector<std::vector<float>> lifted = levels;
        for (auto& run : lifted)
            for (float& h : run)
                h = static_cast<float>(h + lift);
        VistelModel m = modelOf(lifted, discharges);
        m.EvaluationKind = kind;
        for (float hwl : {6.1f, 8.3f, 12.2f}) {
            m.HighWaterLevel.push_back(static_cast<float>(hwl + lift));
            m.CrownHeight.push_back({static_cast<float>(hwl + 1.4 + lift), static_cast<float>(hwl + 1.9 + lift)});
            m.Freeboard.push_back(1.0f);
        }
        EXPECT_EQ(runOn([&](eng::RunFrame& f) {
                      KEISAN(m, f);
                      QSET(m);
                  }),
                  eng::kExitNormal);
        std::vector<float> both = m.CapacityLeft;
        both.insert(both.end(), m.CapacityRight.begin(), m.CapacityRight.end());
        return both;
    };
    for (int kind : {0, 1, 2}) {
        const std::vector<float> atDatum = capacities(kind, 0.0);
        for (double lift : {-1000.0, -12.5, -6.2, 991.0, 996.9, 1500.0, 9000.0}) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", lifted " + std::to_string(lift) + " m");
            const std::vector<float> lifted = capacities(kind, lift);
            for (std::size_t k = 0; k < atDatum.size(); ++k) {
                ASSERT_GT(atDatum[k], 100.0f);
                EXPECT_NEAR(lifted[k], atDatum[k], 0.005 * atDatum[k]) << k;
            }
        }
    }
}

// Five runs of 800 to 1200 m3/s whose levels differ by 10 mm put the level 12.0 at some
// 1,700,000 m3/s (a section the level downstream holds): the bank gets no capacity and the
// console says why. Levels that rise 0.8 m over the same runs put 11.5 within reach of them.
TEST(Vistel, ACapacityFarBeyondTheCasesIsLeftOutAndSaysWhy)
{
    std::vector<std::vector<float>> levels, discharges;
    for (int i = 0; i < 5; ++i) {
        levels.push_back({10.0f + 0.2f * static_cast<float>(i), 10.0f + 0.0025f * static_cast<float>(i)});
        discharges.push_back({800.0f + 100.0f * static_cast<float>(i), 800.0f + 100.0f * static_cast<float>(i)});
    }
    VistelModel m = modelOf(levels, discharges);
    m.EvaluationKind = 2;
    m.HighWaterLevel = {11.5f, 12.0f};
    m.CrownHeight = {{13.0f, 13.0f}, {13.0f, 13.0f}};
    m.Freeboard = {1.0f, 1.0f};
    std::string console;
    EXPECT_EQ(runOn(
                  [&](eng::RunFrame& f) {
                      KEISAN(m, f);
                      QSET(m);
                      LeaveOutFarExtrapolations(m);
                      ReportNoCapacity(m, f);
                  },
                  &console),
              eng::kExitNormal);
    // Q = ((H - c0) / c1)^2 of the straight line through the five runs, as the report's own.
    const double c1 = 0.8 / (std::sqrt(1200.0) - std::sqrt(800.0));
    const double c0 = 10.0 - c1 * std::sqrt(800.0);
    EXPECT_NEAR(m.CapacityLeft[0], std::pow((11.5 - c0) / c1, 2), 10.0);
    EXPECT_LT(m.CapacityLeft[0], 10 * 1200.0f);
    EXPECT_EQ(m.CapacityLeft[1], kNoCapacity);
    EXPECT_EQ(m.CapacityRight[1], kNoCapacity);
    EXPECT_TRUE(console.starts_with(" 距離標 1.000: 流下能力なし (計算ケースの最大流量の 10 倍を越える H-Q 曲線の外挿)\n"))
        << console;
}

TEST(Vistel, SectionWithoutCurveHasNoCapacity)
{
    VistelModel m;
    m.SectionCount = 1;
    m.HighWaterLevel = {15.0f};
    m.CrownHeight = {{16.0f, 16.0f}};
    m.Freeboard = {1.0f};
    m.CurveA = {kNoFit};
    m.CurveB = {kNoFit};
    m.CurveR = {kNoCorrelation};
    QSET(m);
    EXPECT_EQ(m.CapacityLeft[0], kNoCapacity);
    EXPECT_EQ(m.CapacityRight[0], kNoCapacity);
}

TEST(Vistel, ReportGroupsSectionsByTwenty)
{
    VistelModel m;
    m.SectionCount = 45;
    for (int j = 0; j < 45; ++j) {
        m.KmLabel.push_back(eng::fmtF(j * 0.2, 10, 3).text());
        m.CapacityLeft.push_back(100.0f);
        m.CapacityRight.push_back(100.0f);
        m.CurveA.push_back(25.0f);
        m.CurveB.push_back(-12.34f);
        m.CurveR.push_back(0.5f);
    }
    testsupport::ScratchDir scratch("vistel_write");
    const fs::path& dir = scratch.path();
    {
        eng::LineWriter ryuka((dir / "vistel_ryuka_test.dat").string()), hq((dir / "vistel_hq_test.dsk").string());
        PRINT(m, ryuka);
        OUTDSK(m, hq);
    }

    std::vector<std::string> lines;
    std::istringstream ryuka(testsupport::ReadFile(dir / "vistel_ryuka_test.dat"));
    for (std::string l; std::getline(ryuka, l);)
        lines.push_back(l);
    // Title lines none, the blank line, two headers, then blank lines before sections 1, 21, 41.
    ASSERT_EQ(lines.size(), 1u + 2u + 45u + 3u);
    for (std::size_t k : {0u, 3u, 24u, 45u})
        EXPECT_EQ(lines[k], " \r") << k;
    // The curve's own coefficients follow R, for the list to lower a level on the curve fitted.
    EXPECT_EQ(lines[4], "      0.000      100.      100.     Q=      25.0*( H    -12.34)**2    0.500  .250000000E+02"
                        " -.123400002E+02\r");
    EXPECT_EQ(testsupport::ReadFile(dir / "vistel_hq_test.dsk").find(" \r\n \r\n"), std::string::npos);
    fs::remove(dir / "vistel_ryuka_test.dat");
    fs::remove(dir / "vistel_hq_test.dsk");
}

TEST(Vistel, BadControlFilesEndAbnormally)
{
    testsupport::ScratchDir scratch("vistel_control");
    const fs::path& dir = scratch.path();
    struct Row {
        const char* control;
        const char* console;
    };
    const Row rows[] = {
        {"0\r\n11\r\n", " VISTEL.INP 2 行目: ケース数は 1 から 10 でなければなりません (11)\n"},
        {"0\r\n\r\n", " VISTEL.INP 2 行目: 数値がありません\n"},
        {"0\r\n4294967297\r\n", " VISTEL.INP 2 行目: \"4294967297\" は範囲外の値です\n"},
        {"0\r\n1\r\nmissing.dat\r\nriv.jkn\r\nhq.dsk\r\nryuka.dat\r\n", " missing.dat: ファイルを開けません\n"},
        // A line naming a folder: once read as a file of 2^63 bytes, "out of memory".
        {"0\r\n1\r\ncases\r\nriv.jkn\r\nhq.dsk\r\nryuka.dat\r\n", " cases: ファイルではなくフォルダです\n"},
    };
    fs::create_directory(dir / "cases");
    for (const Row& row : rows) {
        std::ofstream(dir / "VISTEL.INP", std::ios::binary) << row.control;
        std::ostringstream out;
        std::istringstream in;
        EXPECT_EQ(eng::runEngine(kTraits, RunVistel, out, in, dir.string()), eng::kExitAbnormal);
        std::string console = out.str();
        // Paths are named as the run resolved them.
        for (std::string::size_type p; (p = console.find(dir.string() + "/")) != std::string::npos;)
            console.erase(p, dir.string().size() + 1);
        EXPECT_EQ(console, row.console);
        EXPECT_FALSE(fs::exists(dir / "hq.dsk"));
    }
}
