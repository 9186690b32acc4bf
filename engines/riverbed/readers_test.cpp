// The readers and the set-up: conditions, sections, bed material, hydrograph, structures.
#include "engines/riverbed/structurefit.h"
#include "engines/riverbed/testing/test_support.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace durnel;
using namespace durnel::testing;

namespace {

// Runs the set-up; true when it stopped.
bool SetUpStops(SetUpRun& run)
{
    // Only eng::RunEnd counts as a stop. Another type of exception leaves the helper, so it shows
    // up as a failure of the test itself and not as a stop.
    try {
        durnel::SetUp(*run.m);
    } catch (const eng::RunEnd&) {
        return true;
    }
    return false;
}

} // namespace

// RJYOKEN is called alone, not the whole set-up, so a stopping case can stop only on the
// conditions record and needs no other matching input.
TEST(Conditions, CodesAreEchoedAndUnknownOnesStop)
{
    struct Case {
        const char* name;
        // The arguments of Conditions run: riverbed code, bed-load formula, suspended-load code,
        // time-step mode, fixed step in seconds, years, output interval in years, then optionally
        // the supply code and the number of extrapolated sections. Each failing case built with it
        // puts one of these out of range, such as 4 for the time-step mode.
        std::string record;
        const char* line;
        bool stops;
    } cases[] = {
        {"only the riverbed code: no bed-load formula", "1", "      掃流砂なし", true},
        {"no suspended load", Conditions(1, 2, 0, 1, 0, 1, 1), "      浮遊砂なし", false},
        {"fixed step written as a whole number", Conditions(1, 3, 1, 2, 3600, 1, 1), "     Time Step 固定 Δt :   3600.000(sec)", false},
        {"ten extrapolated sections", Conditions(1, 1, 2, 3, 0, 1, 1, 2, 10), "     最上流端外挿断面数   10", false},
        {"eleven extrapolated sections", Conditions(1, 1, 2, 3, 0, 1, 1, 2, 11), " 最上流端外挿断面数 > 10, NGAISO= 11", true},
        {"unknown supply code names the procedure", Conditions(1, 1, 0, 1, 0, 1, 1, 0), "     供給砂量コード不明   SUB : RJYOUKEN  KYOKYU=    0", true},
        {"unknown bed-load formula", Conditions(1, 4, 0, 1, 0, 1, 1), "          掃流砂量算定式不明 ; ISELS=    4", true},
        {"unknown time-step mode", Conditions(1, 1, 0, 4, 0, 1, 1), " タイムステップ設定 ERROR!!, ISTPJYO= 4", true},
        {"unknown riverbed code", Conditions(2, 1, 0, 1, 0, 1, 1), " 河床変動コード ERROR, IRYU= 2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder f;
        f.Write("Kasyojou02.Dat", {c.record});
        SetUpRun run(f);
        bool stopped = false;
        try {
            RJYOKEN(*run.m);
        } catch (const eng::RunEnd&) {
            stopped = true;
        }
        // The result is compared both ways: a valid code that stops the run fails the test just as
        // an unknown one that passes does.
        EXPECT_EQ(stopped, c.stops);
        // The added newline pins the end of the echoed line; without it the expected count of 10
        // would also match a longer number beginning with 10.
        EXPECT_TRUE(Contains(run.console.str(), std::string(c.line) + "\n")) << run.console.str();
    }
}

// An uncoded point goes when it lies less than 1 m from its neighbour both across and in height.
// The neighbour is the preceding raw point, even one that was dropped itself: in the case with
// points at 10, 10.6 and 11.2 m the last is 1.2 m from the kept point but 0.6 m from the dropped
// one, and it goes too.
TEST(Sections, CloseUncodedPointsAreDroppedExceptInTheFirstSection)
{
    // Channel 40 m wide between a code-2 and a code-3 point, with extra points after the
    // first bed point.
    auto section = [](std::vector<Point> extra) {
        std::vector<Point> p{{2, 0, 105, 0.03}, {0, 10, 100, 0.03}};
        p.insert(p.end(), extra.begin(), extra.end());
        p.push_back({0, 40, 100, 0.03});
        p.push_back({3, 50, 105, 0});
        return p;
    };
    struct Case {
        const char* name;
        std::vector<Point> extra;
        // Expected point counts of the two sections. The shared shape has four points, so 5 means
        // that one extra point was kept and 4 that none was.
        int inFirst, inSecond;
    } cases[] = {
        {"0.5 m and 0.9 m apart, code 0: dropped", {{0, 10.5, 100.9, 0.03}}, 5, 4},
        {"the same with code 2: kept", {{2, 10.5, 100.9, 0.03}}, 5, 5},
        {"0.999 m both ways: dropped", {{0, 10.999, 100.999, 0.03}}, 5, 4},
        {"1.0 m across: kept", {{0, 11.0, 100.5, 0.03}}, 5, 5},
        {"1.0 m up: kept", {{0, 10.5, 101.0, 0.03}}, 5, 5},
        {"three 0.6 m apart: both followers dropped", {{0, 10.6, 100, 0.03}, {0, 11.2, 100, 0.03}}, 6, 4},
        {"the lowest point 0.8 m down: dropped", {{0, 10.5, 99.2, 0.03}}, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder f;
        // The same points are written twice, at 0 km and at 0.2 km, so a difference between the
        // two counts can come only from the section's place in the file.
        std::vector<std::string> sec = SectionLines(0, 0, "SEG1", section(c.extra));
        for (const auto& l : SectionLines(0.2, 200, "SEG1", section(c.extra)))
            sec.push_back(l);
        f.Write("data713.dat", sec);
        SetUpRun run(f);
        RDANMEN(*run.m);
        EXPECT_EQ(run.m->NPT(1), c.inFirst);
        EXPECT_EQ(run.m->NPT(2), c.inSecond);
        // The message on compressed points must appear exactly when the second section lost a
        // point, so a silent drop and a false report both fail.
        EXPECT_EQ(Contains(run.console.str(), " 横断座標の近似点を圧縮しました "), c.inSecond != c.inFirst);
        // A structure is measured from the raw points, as the boxes and the flow engines measure
        // it: a point the run drops still counts.
        std::vector<double> heights;
        std::vector<float> roughness;
        for (const Point& p : section(c.extra)) {
            heights.push_back(static_cast<float>(p.z));
            roughness.push_back(static_cast<float>(p.n));
        }
        for (int I : {1, 2})
            EXPECT_FLOAT_EQ(static_cast<float>(run.m->ZSTRB(I)), static_cast<float>(eng::StructureBase(heights, roughness))) << I;
        // The check is chosen by the text of the case name, so renaming that case would skip it
        // without a failure. It fixes the base at 99.2, the height of the point that section 2 no
        // longer holds.
        if (std::string(c.name).find("lowest point") != std::string::npos) {
            EXPECT_FLOAT_EQ(static_cast<float>(run.m->ZSTRB(2)), 99.2f);
        }
    }
}

TEST(Sections, SubsectionsChannelAndInitialMeanBed)
{
    // Flood plain (n 0.04), channel edge with equal roughness on both sides, channel (0.03),
    // flood plain again; the last point carries roughness and gets 0.
    RunFolder f;
    // Each roughness belongs to the stretch from its point to the next one. The eight points
    // therefore give four subsections, over points 1-2, 2-3, 3-6 and 6-8.
    const std::vector<Point> p{{0, 0, 106, 0.04}, {0, 20, 103, 0.03}, {2, 40, 103, 0.03}, {0, 45, 100, 0.03},
                               {0, 85, 100, 0.03}, {3, 90, 104, 0.04}, {0, 110, 104, 0.04}, {0, 130, 106, 0.05}};
    f.Write("data713.dat", SectionLines(0, 0, "SEG1", p));
    SetUpRun run(f);
    Model& m = *run.m;
    RDANMEN(m);
    EXPECT_EQ(m.NSUB(1), 4);
    EXPECT_EQ(m.IPT(1, 1), 1);
    EXPECT_EQ(m.IPT(2, 1), 2);   // roughness changes
    EXPECT_EQ(m.IPT(3, 1), 3);   // the channel begins at the code-2 point despite equal roughness
    EXPECT_EQ(m.IPT(4, 1), 6);   // and ends at the code-3 point
    EXPECT_EQ(m.IPT(5, 1), 8);   // the river bed ends at the last point
    EXPECT_FLOAT_EQ(m.RNJ(4, 1), 0.04f);
    // JMB2 is one past the last channel subsection, so 3 and 4 mean that subsection 3 alone is the
    // channel. Loops over the channel run to JMB2 - 1.
    EXPECT_EQ(m.JMB1(1), 3);
    EXPECT_EQ(m.JMB2(1), 4);
    // The channel edges stand at 103 and 104, and the reference level is the lower one. The right
    // bank climbs 4 m over 5 m, so it reaches 103 after 3.75 m, the bank width used below.
    EXPECT_FLOAT_EQ(m.ZREF(1), 103);
    // Channel below 103: banks 5 m and 3.75 m wide, bottom 40 m, 3 m deep: 133.125 m² over 48.75 m.
    EXPECT_NEAR(m.ZBINI(1), 103 - 133.125 / 48.75, 1e-4);
    // Before any bed change the old mean bed has to start from the initial one.
    EXPECT_FLOAT_EQ(m.ZBOLD(1), m.ZBINI(1));
}

TEST(Sections, SegmentsFromTheLabels)
{
    struct Case {
        const char* name;
        std::vector<std::string> labels;
        const char* line;
        // Number of the last section of each segment. One blank label is enough to give up the
        // division, which leaves a single segment ending at section 3.
        std::vector<int> ends;
    } cases[] = {
        {"all the same", {"A", "A", "A"}, "      セグメント分割数 =    1", {3}},
        {"two runs", {"A", "A", "B"}, "      セグメント分割数 =    2", {2, 3}},
        {"one blank label", {"A", "", "B"}, "      セグメント分割なし", {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder f;
        std::vector<std::string> sec, ost{" 1" + F(1.0)};
        for (int i = 0; i < 3; ++i) {
            for (const auto& l : SectionLines(0.2 * i, i ? 100.0 * i : 0, c.labels[static_cast<std::size_t>(i)],
                                              Rectangle(100 + 0.1 * i, 30, 0.03)))
                sec.push_back(l);
        }
        f.Write("data713.dat", sec);
        SetUpRun run(f);
        RDANMEN(*run.m);
        // KADOSETTEI works on the sections that RDANMEN has stored, so the order of these two
        // calls matters.
        KADOSETTEI(*run.m);
        EXPECT_TRUE(Contains(run.console.str(), std::string(c.line) + "\n"));
        // The number of segments is asserted first because the loop below reads one ISEG entry for
        // each expected end.
        ASSERT_EQ(run.m->NSEG, static_cast<int>(c.ends.size()));
        for (std::size_t s = 0; s < c.ends.size(); ++s)
            EXPECT_EQ(run.m->ISEG(static_cast<int>(s) + 1), c.ends[s]);
        // Fewer than six sections: DX(1) is the sum of the intervals over five.
        EXPECT_FLOAT_EQ(run.m->DX(1), (100 + 200) / 5.0f);
        // The ends of the river carry marks in place of a neighbour: 1001 above the top section
        // and 0 below the first.
        EXPECT_EQ(run.m->IUP(1, 3), 1001);
        EXPECT_EQ(run.m->IDN(1, 1), 0);
    }
}

// Every section gets its own grading, porosity and layer thickness, so a sample assigned to the
// wrong section changes a checked number. Section 3, for example, expects fractions 0.2, 0.5 and
// 0.3, porosity 0.32 and thickness 0.3.
TEST(BedMaterial, SamplesGoToSectionsByRiverAndDistanceMark)
{
    RunFolder f;
    std::vector<std::string> sec, ost{" 3" + F(0.1) + F(2.0) + F(20.0)};
    for (int i = 0; i < 3; ++i)
        for (const auto& l : SectionLines(0.2 * i, i ? 200 : 0, "A", Rectangle(100 + 0.2 * i, 30, 0.03)))
            sec.push_back(l);
    // Listed upstream first, with a sample of another river at the same mark in between.
    for (int i : {2, 1, 0}) {
        for (const auto& l : SampleLines(0.2 * i, {0.1 * i, 0.5, 0.5 - 0.1 * i}, 0.3 + 0.01 * i, 0.1 * (i + 1)))
            ost.push_back(l);
        // The other river's sample follows the main river's at 0.2 km with plainly different
        // values. Matching by distance alone could give section 2 a first fraction of 1 instead of
        // 0.1.
        if (i == 1)
            for (const auto& l : SampleLines(0.2, {1, 0, 0}, 0.9, 9, "支川"))
                ost.push_back(l);
    }
    f.Write("data713.dat", sec);
    f.Write("Ostrin.Wrk", ost);
    SetUpRun run(f);
    Model& m = *run.m;
    RDANMEN(m);
    // Samples are matched to sections already in the model, so RDANMEN has to run before RSUIRI.
    RSUIRI(m);
    for (int I = 1; I <= 3; ++I) {
        EXPECT_FLOAT_EQ(m.FSUB(1, I), 0.1f * static_cast<float>(I - 1));
        EXPECT_FLOAT_EQ(m.FOLD(3, I), 0.5f - 0.1f * static_cast<float>(I - 1));
        EXPECT_FLOAT_EQ(m.POR(I), 0.3f + 0.01f * static_cast<float>(I - 1));
        EXPECT_FLOAT_EQ(m.EM(I), 0.1f * static_cast<float>(I));
    }
    // Grain sizes are read in millimetres and kept in metres: 0.1 mm becomes 0.0001. The echo
    // below is in metres as well.
    EXPECT_FLOAT_EQ(m.DK(1), 0.0001f);
    EXPECT_TRUE(Contains(run.console.str(), "     ＜ 計算粒径 ＞\n           0.000100\n           0.002000\n"));
    // Rubey: 20 mm is coarse, so the fall velocity nears √(0.66667·s·g·d).
    EXPECT_NEAR(m.W0(3), std::sqrt(0.66667 * 1.65 * 9.8 * 0.02), 0.002);
    // For the two finer classes only the order is checked: 0.1 mm must settle more slowly than 2
    // mm.
    EXPECT_LT(m.W0(1), m.W0(2));
}

TEST(BedMaterial, ASectionWithoutSampleStopsNamingIt)
{
    RunFolder f;
    std::vector<std::string> ost{" 3" + F(0.5) + F(5.0) + F(50.0)};
    // The sample left out, k = 7, belongs to 0.2 * 7 = 1.4 km, the mark the message has to name.
    for (int k = 0; k < 20; ++k)
        if (k != 7)
            for (const auto& l : SampleLines(0.2 * k, {0.3, 0.5, 0.2}))
                ost.push_back(l);
    f.Write("Ostrin.Wrk", ost);
    SetUpRun run(f);
    EXPECT_TRUE(SetUpStops(run));
    EXPECT_TRUE(Contains(run.console.str(), " 河床材料データがない SUB:RSUIRI 河川=本川 距離標=     1.400\n"));
}

TEST(Hydrograph, StepsOfTheHydrograph)
{
    // One station, 60-minute interval, 25 values: one-minute steps in modes 1 and 2, steps of
    // the interval in mode 3; the first step of a year always lasts 10 s.
    struct Case {
        int mode;
        // A day of 25 hourly values spans 24 intervals. One-minute steps give 24 * 60 + 1 = 1441
        // and hourly steps give 25, since the starting value has a step of its own.
        int steps, stepLength;
    } cases[] = {{1, 1441, 60}, {2, 1441, 60}, {3, 25, 3600}};
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        RunFolder f;
        f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, c.mode, 3600, 1, 1)});
        SetUpRun run(f);
        Model& m = *run.m;
        durnel::SetUp(m);
        EXPECT_EQ(m.NQSTEP, c.steps);
        EXPECT_EQ(m.NHYD, 1);
        EXPECT_EQ(m.IHYD(1), 20);
        // IDAYST holds the last step of each block, with 0 in front of the first, so block b
        // covers steps IDAYST(b-1) + 1 to IDAYST(b).
        EXPECT_EQ(m.IDAYST(0), 0);
        EXPECT_EQ(m.IDAYST(1), c.steps);
        EXPECT_EQ(m.IDTHYD(1), 10);
        EXPECT_EQ(m.IDTHYD(2), c.stepLength);
        EXPECT_EQ(m.IDTHYD(c.steps), c.stepLength);
        EXPECT_FLOAT_EQ(m.QHYD(1, 1), 100);
        EXPECT_FLOAT_EQ(m.QHYD(c.steps, 1), 100);
        // The expected value is 112.5, halfway from 100 to an hourly value of 125. Step 31 lies 30
        // minutes after step 1, and mode 3 has only 25 steps, so it has no such step.
        if (c.mode == 1) {   // linear between the hourly values: half an hour into the first hour
            EXPECT_FLOAT_EQ(m.QHYD(31, 1), 100 + 25 * 0.5f * 0.5f * 2);
        }
    }
}

TEST(Hydrograph, BlocksStationsAndTheEndOfTheList)
{
    RunFolder f;
    std::vector<std::string> h;
    // The third argument is the block number: two stations, at 3.8 and 2.0 km, with a block of
    // three values and one of two each.
    for (const auto& rec : {HydroLines(3.8, 2, 1, 60, {10, 20, 30}), HydroLines(3.8, 2, 2, 60, {30, 20}),
                            HydroLines(2.0, 2, 1, 60, {5, 6, 7}), HydroLines(2.0, 2, 2, 60, {7, 8}),
                            HydroLines(9.9, 0, 1, 60, {1, 1})})   // column 31 blank: the list ends
        h.insert(h.end(), rec.begin(), rec.end());
    // The last record is a header and one line of values, so its header is the second line from
    // the end. Index 30 is column 31.
    h[h.size() - 2].replace(30, 1, " ");
    f.Write("Datahy.Dat", h);
    f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 3, 0, 1, 1)});
    SetUpRun run(f);
    Model& m = *run.m;
    durnel::SetUp(m);
    EXPECT_EQ(m.NHYD, 2);
    EXPECT_EQ(m.IHYD(1), 20);
    EXPECT_EQ(m.IHYD(2), 11);
    // In mode 3 each value is one step, so the blocks of 3 and 2 values make 5 steps, ending at 3
    // and 5. Step 4 is then the first of the second block, where the station at 2.0 km has 7.
    EXPECT_EQ(m.NQSTEP, 5);
    EXPECT_EQ(m.IDAYST(1), 3);
    EXPECT_EQ(m.IDAYST(2), 5);
    EXPECT_FLOAT_EQ(m.QHYD(4, 2), 7);
}

TEST(Hydrograph, AStationAtNoSectionIsReportedInTheLog)
{
    RunFolder f;
    f.Write("Datahy.Dat", HydroLines(3.75, 2, 1, 60, {100, 100}));
    SetUpRun run(f);
    durnel::SetUp(*run.m);
    // The station falls between the sections at 3.6 and 3.8 km. Index 0 marks it as unmatched, and
    // the set-up goes on.
    EXPECT_EQ(run.m->IHYD(1), 0);
    // The log is closed before it is read back, so that its text is complete in the file.
    run.CloseLog();
    EXPECT_TRUE(Contains(f.Text("Durnel.log"), " 流量ハイドロ地点に一致する断面がありません (流量ゼロ), 距離標=     3.750\n"));
}

TEST(Structures, BedSillStopsAndDropStructureFixesTheChannel)
{
    const std::string head = "0" + River() + cp932::padRight("構造物", 20);
    {
        RunFolder f;
        f.Write("data716.dat", {head + F(1.0) + I(5) + F(0.5)});
        SetUpRun run(f);
        EXPECT_TRUE(SetUpStops(run));
        EXPECT_TRUE(Contains(run.console.str(), " 河川構造物種不明\n SUB:KSETTEI \n"));
    }
    RunFolder f;
    // Kind 4 is a drop structure with a step of 0.5 m. Its mark, 1.005 km, lies just above section
    // 6 at 1.0 km, and it has to act there and not on section 7 at 1.2 km.
    f.Write("data716.dat", {head + F(1.005) + I(4) + F(0.5) + F(50)});
    SetUpRun run(f);
    Model& m = *run.m;
    durnel::SetUp(m);
    EXPECT_EQ(m.KRAKU(6), 1);
    EXPECT_EQ(m.KRAKU(7), 0);
    // Section 6 (km 1.0): mean bed 101.3 before; the channel points are set to 101.8.
    EXPECT_NEAR(m.ZBINI(6), 101.8, 1e-4);
    EXPECT_FLOAT_EQ(m.ZBOLD(6), m.ZBINI(6));
    // The reference level is set 10 m above the raised bed: 101.3 + 0.5 + 10 = 111.8.
    EXPECT_NEAR(m.ZREF(6), 0.5 + 101.3 + 10, 1e-4);
    // The closing point of the channel, IPT(JMB2), is included, so both edges are levelled with
    // the bed between them.
    for (int P = m.IPT(m.JMB1(6), 6); P <= m.IPT(m.JMB2(6), 6); ++P)
        EXPECT_NEAR(m.ZPT(P, 6), 101.8, 1e-4);
}

TEST(Sections, ExtrapolatedSectionsAboveTheUpstreamEnd)
{
    struct Case {
        const char* name;
        double slope;   // bed rise per section
        float expectRise;
    } cases[] = {{"bed rising upstream continues its slope", 0.2, 0.2f}, {"bed falling upstream repeats the last section", -0.2, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder f;
        std::vector<std::string> sec, ost{" 1" + F(1.0)};
        for (int i = 0; i < 5; ++i) {
            for (const auto& l : SectionLines(0.2 * i, i ? 200 : 0, "A", Rectangle(100 + c.slope * i, 30, 0.03)))
                sec.push_back(l);
            for (const auto& l : SampleLines(0.2 * i, {1.0}))
                ost.push_back(l);
        }
        f.Write("data713.dat", sec);
        f.Write("Ostrin.Wrk", ost);
        // The station stands at 0.8 km, the upstream end of the five sections read, which is what
        // allows it to move to the new end.
        f.Write("Datahy.Dat", HydroLines(0.8, 2, 1, 60, {10, 10}));
        f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 1, 0, 1, 1, 2, 2)});
        SetUpRun run(f);
        Model& m = *run.m;
        durnel::SetUp(m);
        // Five sections read and two added. The checks below index sections 6 and 7, so a wrong
        // count ends the test here.
        ASSERT_EQ(m.NSEC, 7);
        EXPECT_EQ(m.IHYD(1), 7);
        for (int k = 1; k <= 2; ++k) {
            // The rise adds up from section to section: with 0.2 the new beds lie 0.2 and 0.4
            // above section 5. With a falling bed the expected rise is 0, so both repeat its
            // level.
            EXPECT_NEAR(m.ZBINI(5 + k), m.ZBINI(5) + k * c.expectRise, 1e-4);
            EXPECT_NEAR(m.ZPT(2, 5 + k), m.ZPT(2, 5) + k * c.expectRise, 1e-4);
            EXPECT_NEAR(m.XKM(5 + k), 0.8 + 0.2 * k, 1e-5);
            EXPECT_EQ(m.IDN(1, 5 + k), 4 + k);
        }
        // The former top section now has a neighbour above it, and the end mark 1001 has moved to
        // section 7.
        EXPECT_EQ(m.IUP(1, 5), 6);
        EXPECT_EQ(m.IUP(1, 7), 1001);
    }
    // A station below the upstream end cannot be moved up to the extrapolated end.
    RunFolder f;
    // This folder keeps the default sections, which end at 3.8 km, so a station at 3.6 km is one
    // section short of the upstream end.
    f.Write("Kasyojou02.Dat", {Conditions(1, 1, 0, 1, 0, 1, 1, 2, 2)});
    f.Write("Datahy.Dat", HydroLines(3.6, 2, 1, 60, {10, 10}));
    SetUpRun run(f);
    EXPECT_TRUE(SetUpStops(run));
    run.CloseLog();
    EXPECT_TRUE(Contains(f.Text("Durnel.log"), " 流量区間判定できず\n"));
}

TEST(TimeLoop, BedChangeCheck)
{
    struct Case {
        const char* name;
        std::vector<float> dzsum;
        std::string lines;
    } cases[] = {
        {"no change", {0, 0, 0}, " 河床高変動地点なし\n"},
        {"degradation only, the downstream end included", {-0.1f, -0.5f, -0.2f},
         " 最大変動地点(km)     0.200  変動量(低下)(m)    -0.500\n 河床上昇なし\n"},
        {"both", {0.1f, -0.3f, 0.4f},
         " 最大変動地点(km)     0.200  変動量(低下)(m)    -0.300\n 最大変動地点(km)     0.400  変動量(上昇)(m)     0.400\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunFolder f;
        SetUpRun run(f);
        Model& m = *run.m;
        // CHECKW is tested without any reader: the section count, distance marks and bed changes
        // are set by hand.
        m.NSEC = 3;
        for (int I = 1; I <= 3; ++I) {
            m.XKM(I) = 0.2f * static_cast<float>(I - 1);
            m.DZSUM(I) = c.dzsum[static_cast<std::size_t>(I - 1)];
        }
        CHECKW(m);
        // The whole console text is compared, so an extra line fails too. The largest fall is
        // reported before the largest rise, and in the last case the rise of 0.4 at 0.4 km wins
        // over 0.1 at 0 km.
        EXPECT_EQ(run.console.str(), c.lines);
    }
}
