// The bed moving: sediment continuity, degradation under clear water, aggradation under
// oversupply, every formula choice run to the end, and the fixture's results kept.
#include "engines/riverbed/testing/test_support.h"

#include "engines/common/testing/enginecase.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace durnel;
using namespace durnel::testing;

namespace {

// Column k (0-based) of the ten-column fields after the four-byte label.
double Field(const std::string& line, int k)
{
    return std::stod(line.substr(4 + 10 * static_cast<std::size_t>(k), 10));
}

// Data lines of the last block of a result file with `perBlock` data lines.
std::vector<std::string> LastBlock(const RunFolder& f, const std::string& name, std::size_t perBlock)
{
    const std::vector<std::string> lines = f.Lines(name);
    return {lines.end() - static_cast<std::ptrdiff_t>(perBlock), lines.end()};
}

double MeanDiameter(const std::string& gradingLine, const std::vector<double>& dmm)
{
    double dm = 0;
    for (std::size_t k = 0; k < dmm.size(); ++k)
        dm += Field(gradingLine, static_cast<int>(k) + 1) * dmm[k];
    return dm;
}

} // namespace

TEST(BedChange, VolumeLostFromTheBedLeavesAtTheDownstreamEnd)
{
    // Closed reach: no supply at the upstream end, no structures, no suspended load.
    RunFolder f;
    const Reach reach{.bed = 1.0, .q = 400, .hours = 48};
    reach.Write(f);
    f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 3, 0, 1, 1, 1)});
    SetUpRun run(f);
    Model& m = *run.m;
    durnel::SetUp(m);
    CALCU(m);
    ASSERT_GT(m.TOTBO, 1.0f);
    EXPECT_EQ(m.TOTBI, 0);
    // Each section's change spreads over the bed between it and its upstream neighbour
    // (vertical walls: the mean bed moves with the points).
    double lost = 0;
    for (int I = 1; I <= m.NSEC - 1; ++I)
        lost -= m.DZSUM(I) * (1 - m.POR(I)) * reach.width * reach.dx;
    EXPECT_EQ(m.DZSUM(m.NSEC), 0);
    EXPECT_NEAR(lost, m.TOTBO, 0.001 * m.TOTBO);
    EXPECT_NEAR(m.TOTDV, -m.TOTBO, 0.001 * m.TOTBO);

    // The budget file shows the same: inflow 0, the bed-change volume equal to the outflow,
    // a balance error below 0.1 %.
    RunFolder whole;
    reach.Write(whole);
    whole.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 3, 0, 1, 1, 1)});
    whole.Run();
    const std::string all = whole.Lines("Kasyores05.Dat").back();
    ASSERT_EQ(all.substr(0, 4), " ALL");
    EXPECT_EQ(Field(all, 0), 0);
    EXPECT_NEAR(-Field(all, 4), Field(all, 1), 0.001 * Field(all, 1));
    EXPECT_LE(Field(all, 6), 0.1);
}

TEST(BedChange, ClearWaterDegradesFromUpstreamAndCoarsensTheLayer)
{
    // Gravel of three classes, all moving as bed load at this flow.
    RunFolder f;
    const Reach reach{.bed = 1.0, .q = 400, .diametersMm = {5, 15, 50}, .hours = 72};
    reach.Write(f);
    f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 3, 0, 1, 1, 1)});
    int status = -1;
    f.Run(&status);
    ASSERT_EQ(status, eng::kExitNormal);
    const std::vector<std::string> bed = LastBlock(f, "Kasyores01.Dat", 20);
    const std::vector<std::string> grading = LastBlock(f, "Kasyores02.Dat", 20);
    // The deepest degradation is just below the upstream end and fades downstream.
    const double top = Field(bed[18], 3), mid = Field(bed[9], 3);
    EXPECT_LT(top, -0.005);
    EXPECT_LT(top, mid);
    EXPECT_LE(mid, 0);
    EXPECT_EQ(Field(bed[19], 3), 0);
    // Where it degrades, the fine class leaves first: the layer coarsens.
    const double initial = MeanDiameter(grading[19], reach.diametersMm);
    EXPECT_GT(MeanDiameter(grading[18], reach.diametersMm), initial + 0.1) << grading[18];
    EXPECT_LT(Field(grading[18], 1), reach.fractions[0] - 0.01);
}

TEST(BedChange, SupplyAboveCapacityAggrades)
{
    // A narrow upstream end carries more than the wide reach below can: it deposits.
    RunFolder f;
    const Reach reach{.bed = 1.0, .q = 400, .topWidth = 25, .hours = 72};
    reach.Write(f);
    f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 3, 0, 1, 1, 2)});
    int status = -1;
    f.Run(&status);
    ASSERT_EQ(status, eng::kExitNormal);
    const std::vector<std::string> bed = LastBlock(f, "Kasyores01.Dat", 20);
    EXPECT_GT(Field(bed[18], 3), 0.005);
    const std::string all = f.Lines("Kasyores05.Dat").back();
    EXPECT_GT(Field(all, 0), Field(all, 1));   // more comes in than leaves
    EXPECT_GT(Field(all, 4), 0);
}

TEST(BedChange, EveryFormulaChoiceRunsToTheEnd)
{
    for (int isels = 1; isels <= 3; ++isels)
        for (int iself = 0; iself <= 2; ++iself) {
            SCOPED_TRACE("bed load " + std::to_string(isels) + ", suspended load " + std::to_string(iself));
            RunFolder f;
            f.Write("Kasyojou02.Dat", {Conditions(1, isels, iself, 1, 0, 1, 1)});
            int status = -1;
            const std::string console = f.Run(&status);
            ASSERT_EQ(status, eng::kExitNormal) << console;
            EXPECT_FALSE(f.Has("Durnel.err"));
            auto anyNonZero = [&](const std::string& name, std::size_t lines, int from, int to) {
                for (const std::string& l : LastBlock(f, name, lines))
                    for (int k = from; k <= to; ++k)
                        if (Field(l, k) != 0)
                            return true;
                return false;
            };
            EXPECT_TRUE(anyNonZero("Kasyores01.Dat", 20, 3, 3)) << "bed change";
            EXPECT_TRUE(anyNonZero("Kasyores01.Dat", 20, 6, 8)) << "volumes";
            EXPECT_TRUE(anyNonZero("Kasyores03.Dat", 20, 1, 3));
            EXPECT_EQ(anyNonZero("Kasyores04.Dat", 20, 1, 3), iself != 0);
            EXPECT_TRUE(anyNonZero("Kasyores05.Dat", 3, 0, 5));
        }
}

namespace {

// Runs the folder to a normal end and gives each of the 20 sections' bed change of the last
// block of Kasyores01.Dat; empty after a run that did not end normally.
std::vector<double> BedChangesOfTheRun(RunFolder& f)
{
    int status = -1;
    const std::string console = f.Run(&status);
    EXPECT_EQ(status, eng::kExitNormal) << console;
    std::vector<double> dz;
    if (status != eng::kExitNormal)
        return dz;
    for (const std::string& l : LastBlock(f, "Kasyores01.Dat", 20))
        dz.push_back(Field(l, 3));
    return dz;
}

} // namespace

// The same river lifted or lowered as a whole (sections, weir crest and start level) changes
// its bed alike: the year's change at every section within a millimetre of the river's own,
// however small each step's share of it. A step of a minute moves the bed by microns, far
// below what a single resolves at some thousand metres.
TEST(BedChange, TheBedChangesAlikeWhereverTheRiverSits)
{
    const auto bedChanges = [](double lift, int mode, int iself) {
        RunFolder f;
        Reach{.bed = 1.0 + lift, .q = 400, .diametersMm = {0.5, 5, 50}, .hours = 48, .weirAt = 10,
              .crest = 1.0 + lift + 9 * 0.2 + 0.5}
            .Write(f);
        f.Write("Kasyojou02.Dat", {Conditions(1, 1, iself, mode, 0, 1, 1, 1)});
        return BedChangesOfTheRun(f);
    };
    struct Mode {
        int mode, iself;
    } modes[] = {{3, 0}, {1, 1}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE("time-step mode " + std::to_string(mode.mode) + ", suspended load " + std::to_string(mode.iself));
        const std::vector<double> base = bedChanges(0, mode.mode, mode.iself);
        ASSERT_EQ(base.size(), 20u);
        int moved = 0;
        for (double dz : base)
            moved += std::fabs(dz) >= 0.002 ? 1 : 0;
        ASSERT_GE(moved, 5);
        for (double lift : {-1000.0, 0.5, 20.0, 100.0, 1500.0, 9000.0}) {
            SCOPED_TRACE("lifted by " + std::to_string(lift) + " m");
            const std::vector<double> lifted = bedChanges(lift, mode.mode, mode.iself);
            ASSERT_EQ(lifted.size(), base.size());
            for (std::size_t i = 0; i < base.size(); ++i)
                EXPECT_NEAR(lifted[i], base[i], 0.0011) << "section " << i + 1;
        }
    }
}

// A fixed step as long as a block takes the block at its end's discharge, and a step a minute
// shorter takes it at the discharge a minute before: a step a minute shorter or longer moves
// the bed as the block end's discharge held over the block does. A day of a flood that rises
// to its peak at the block end, against a day at the peak.
TEST(BedChange, AStepOverAWholeBlockMovesTheBedAsTheBlockEndsDischarge)
{
    const auto bedChanges = [](const std::vector<double>& hourly, const std::string& dt) {
        RunFolder f;
        Reach{.bed = 1.0, .q = 400, .diametersMm = {5, 15, 50}}.Write(f);
        f.Write("Datahy.Dat", HydroLines(0.2 * 19, 2, 1, 60, hourly));
        f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 2, 0, 1, 1, 1).replace(11, 10, cp932::padLeft(dt, 10))});
        return BedChangesOfTheRun(f);
    };
    std::vector<double> rising;
    for (int h = 0; h <= 24; ++h)
        rising.push_back(50 + 350 * h / 24.0);
    const std::vector<double> peak = bedChanges(std::vector<double>(25, 400.0), "86400");
    ASSERT_EQ(peak.size(), 20u);
    ASSERT_LT(peak[18], -0.002);
    for (const char* dt : {"86340", "86400", "86460"}) {
        SCOPED_TRACE(dt);
        const std::vector<double> dz = bedChanges(rising, dt);
        ASSERT_EQ(dz.size(), peak.size());
        for (std::size_t i = 0; i < dz.size(); ++i)
            EXPECT_NEAR(dz[i], peak[i], 0.0011) << "section " << i + 1;
    }
}

TEST(BedChange, FixtureResultsAsKept)
{
    // Kept results of the fixture run; numbers may differ by a unit of their last digit or a
    // relative 0.2 % (iterated levels in single precision), labels and layout not at all.
    enginecase::Options options;
    options.compare = [](const fs::path& expectedFile, const fs::path& work) {
        const std::string name = expectedFile.filename().string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(work / name));
        const std::vector<std::string> expected = FileLines(expectedFile), got = FileLines(work / name);
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i].size(), expected[i].size()) << "line " << i + 1;
            const bool header = got[i].size() == 17;
            const std::size_t first = header ? 5 : 4, width = header ? 12 : 10;
            EXPECT_EQ(got[i].substr(0, first), expected[i].substr(0, first)) << "line " << i + 1;
            for (std::size_t c = first; c < got[i].size(); c += width) {
                const double a = std::stod(got[i].substr(c, width)), b = std::stod(expected[i].substr(c, width));
                const double unit = got[i].substr(c, width).find('E') == std::string::npos ? 0.0011 : 0.0;
                EXPECT_NEAR(a, b, unit + 0.002 * std::fabs(b) + 1e-12) << "line " << i + 1 << " column " << c + 1;
            }
        }
    };
    enginecase::RunCase(enginecase::FixtureDir("riverbed") / "main20", enginecase::InProcess(kTraits, RunDurnel),
                        options);
}
