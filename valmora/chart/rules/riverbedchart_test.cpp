/*
 * Checks the riverbed chart reader, its layout and the axis scale rules against a stored engine
 * run and small files the tests write themselves. A chart test fills an empty chart with
 * KasyoRes01Dat_Seek and then, where titles and labels matter, lays it out with SetupChart. Both
 * calls share one State, which carries the mode, the path of the structure file and the line
 * pattern reached so far. Tests that expect a message box, or expect none, keep a ScriptedMessages
 * alive around the calls and read the boxes from it.
 */
#include "valmora/chart/rules/mdlQdChartMain.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/chart/rules/qdscale.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace mdlQdChartMain;

namespace {

// Built during static initialisation, so VALMORA_SOURCE_DIR has to be in the environment before
// the program starts. The trailing slash lets a test append a file name directly.
const std::string kFixture = std::string(std::getenv("VALMORA_SOURCE_DIR")) + "/fixtures/riverbed/main20/";

// Keeps the group's own order, so comparing with a vector checks the order and number of the
// series as well as their names.
std::vector<std::string> keys(const colQdChartGroup& group)
{
    std::vector<std::string> out;
    for (const clsQdData& s : group)
        out.push_back(s.Key);
    return out;
}

// A row as the engine writes it: segment, distance, initial and computed bed, change,
// then E10.5 fields without a leading zero.
std::string row(const char* distance, const char* initial = "   100.300", const char* computed = "   100.295")
{
    // The fields are joined without separators, so a caller's distance must already be padded to
    // its full width of ten. "    -0.005" and ".28226E+00" touch, which means a reader can split
    // them by column only, not at blanks.
    return std::string("SEG1") + distance + initial + computed + "    -0.005.28226E+00.39952E+00.48140E+03\r\n";
}

// Num is counted from the list, so the header always agrees with the rows. A test that needs them
// to disagree writes its header by hand or cuts the text short.
std::string block(const char* loop, std::initializer_list<const char*> distances)
{
    std::string text = std::string("Loop=") + loop + "\r\n Sec=  .86400E+05\r\n Num=" +
                       std::to_string(distances.size()) + "\r\n";
    for (const char* d : distances)
        text += row(d);
    return text;
}

// A data716.dat line: 本支流区分 in byte 1, name in bytes 21 to 40, distance in 41 to 50.
std::string structure(const char* name, const char* distance, char riverClass = '0')
{
    // The class character and the 19 characters after it fill bytes 1 to 20, which puts the name
    // at byte 21.
    std::string line = std::string(1, riverClass) + "   river           " + name;
    // Pads the name to byte 40 so that the distance starts at byte 41; a name longer than 20 bytes
    // would be cut here.
    line.resize(40, ' ');
    return line + distance + "         1\r\n";
}

// Cuts each key at its first blank. A key without one comes back whole, because find then gives
// npos and substr takes everything.
std::vector<std::string> labelNames(const clsQdChart& chart)
{
    std::vector<std::string> out;
    for (const clsQdChartLabel& l : chart.ChartLabels)
        out.push_back(l.Key.substr(0, l.Key.find(' ')));
    return out;
}

} // namespace

TEST(RiverbedChart, BedProfileOfTheRiverbedRun)
{
    msg::ScriptedMessages messages;
    State state;
    state.Mode = 1;
    state.Data716Path = kFixture + "data716.dat";
    clsQdChart chart;
    ASSERT_EQ(KasyoRes01Dat_Seek(state, kFixture + "expected/Kasyores01.Dat", chart), 0);
    // In mode 1 each step gives three series: the computed bed under the plain step label, the
    // initial bed with "_1" and the change with "_2". The two beds share group 1, while the change
    // goes to group 2.
    EXPECT_EQ(keys(chart.Group("1")), (std::vector<std::string>{"1 年", "1 年_1", "2 年", "2 年_1"}))
        << "the engine's right-aligned step label is trimmed";
    EXPECT_EQ(keys(chart.Group("2")), (std::vector<std::string>{"1 年_2", "2 年_2"}));
    int legend = 0;
    for (const colQdChartGroup& g : chart.ChartGroups)
        for (const clsQdData& s : g)
            legend += s.LegendIsShowing;
    // Six series but one legend entry for each of the two steps; the three series of a step share
    // a line pattern, as checked below.
    EXPECT_EQ(legend, 2);

    clsQdData& after = *chart.Group("1").Item("1 年");
    clsQdData& initial = *chart.Group("1").Item("1 年_1");
    clsQdData& change = *chart.Group("2").Item("1 年_2");
    ASSERT_EQ(after.NumPoints(), 20);
    EXPECT_FLOAT_EQ(after.Series(0).Y, 100.295f);
    EXPECT_FLOAT_EQ(initial.Series(0).Y, 100.3f);
    // The expected value is written as a subtraction so that it carries the same single precision
    // rounding. Floats near 100 lie about 0.0000076 apart, far more than EXPECT_FLOAT_EQ tolerates
    // around -0.005.
    EXPECT_FLOAT_EQ(change.Series(0).Y, 100.295f - 100.3f);
    EXPECT_FLOAT_EQ(change.Series(19).X, 3.8f);
    EXPECT_EQ(after.LineStyle.Pattern, initial.LineStyle.Pattern);
    EXPECT_EQ(after.LineStyle.Pattern, change.LineStyle.Pattern);
    EXPECT_EQ(chart.Group("1").Item("2 年")->LineStyle.Pattern, 1);

    SetupChart(state, chart, "河床変動 ケース1", "青葉川");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_TRUE(chart.Axis("Y2").IsShowing);
    EXPECT_FALSE(chart.Axis("Y2").TickOn.IsDefault);
    EXPECT_EQ(chart.Axis("Y").Title.Text, "河床高 (m)");
    EXPECT_EQ(chart.Axis("Y2").Title.Text, "河床高変動量 (m)");
    EXPECT_EQ(chart.Axis("X").Title.Text, "距離標 (km)");
    EXPECT_EQ(chart.Header.Label.Text, "河床変動 ケース1");
    ASSERT_EQ(chart.ChartLabels.Count(), 2);
    // Labels count from 1, with the structure first and the river's name last.
    const clsQdChartLabel& weir = chart.ChartLabels.Item(1);
    // Position 0 means the text starts with the name; more may follow it.
    EXPECT_EQ(weir.Label.Text.find("第一堰"), 0u) << "the structure at 3.000 km";
    EXPECT_EQ(weir.Label.Angle, 90);
    EXPECT_EQ(weir.Offset, 20);
    // Over the bed after the last step.
    clsQdPoint expected;
    // The expected anchor is worked out from the last step's point at 3.0 km. MatchX is
    // dereferenced directly, so the fixture must keep a section at that distance.
    clsQdData& last = *chart.Group("1").Item("2 年");
    chart.Group("1").DataCoordToCoord(*last.MatchX(3.0), expected);
    EXPECT_FLOAT_EQ(weir.AttachCoord.X, expected.X);
    EXPECT_FLOAT_EQ(weir.AttachCoord.Y, expected.Y);
    const clsQdChartLabel& river = chart.ChartLabels.Item(2);
    EXPECT_EQ(river.Label.Text, "青葉川");
    // Position and size are compared with the legend and the state's font, not with fixed numbers,
    // so the check follows a change of either.
    EXPECT_EQ(river.AttachCoord.Y, chart.Legend.Location.Top - 25);
    EXPECT_EQ(river.Label.Font()->Size, state.LabelFont->Size + 5);
}

// Modes 2 and 3 draw a single series per step and leave group 2 empty, so the Y2 axis stays
// hidden. They read different fields of the same rows: the first point is 0.28226 in mode 2 and
// 0.39951 in mode 3. The Y axis must still begin at 0 and not near these values.
TEST(RiverbedChart, FrictionVelocityAndTractiveForceStartAtZero)
{
    for (int mode : {2, 3}) {
        msg::ScriptedMessages messages;
        State state;
        state.Mode = mode;
        state.Data716Path = kFixture + "data716.dat";
        clsQdChart chart;
        ASSERT_EQ(KasyoRes01Dat_Seek(state, kFixture + "expected/Kasyores01.Dat", chart), 0);
        EXPECT_EQ(keys(chart.Group("1")), (std::vector<std::string>{"1 年", "2 年"}));
        EXPECT_EQ(chart.Group("2").Count(), 0);
        EXPECT_FLOAT_EQ(chart.Group("1").Item(1)->Series(0).Y, mode == 2 ? 0.28226f : 0.39951f);
        SetupChart(state, chart, "t", "青葉川");
        EXPECT_EQ(chart.Axis("Y").Min.Value, 0);
        EXPECT_FALSE(chart.Axis("Y2").IsShowing);
        EXPECT_EQ(chart.Axis("Y").Title.Text, YTitle(mode));
        ASSERT_EQ(chart.ChartLabels.Count(), 1) << "no structures, the main river only";
        EXPECT_EQ(chart.ChartLabels.Item(1).Label.Text, "青葉川");
    }
}

// The next pattern is remembered in the State and not in the chart. Two charts of three steps
// under one State therefore get 0, 1, 2 and then 3, 4, 0: there are five patterns, and the sixth
// series starts over.
TEST(RiverbedChart, LinePatternsCycleAcrossCharts)
{
    testsupport::ScratchDir dir("chart");
    testsupport::WriteFile(dir / "r.dat", block("          10", {"     0.000"}) + block("          20", {"     0.000"}) +
                                              block("          30", {"     0.000"}));
    State state;
    state.Mode = 2;
    std::vector<int> patterns;
    for (int chartNo = 0; chartNo < 2; ++chartNo) {
        clsQdChart chart;
        ASSERT_EQ(KasyoRes01Dat_Seek(state, (dir / "r.dat").string(), chart), 0);
        for (const clsQdData& s : chart.Group("1"))
            patterns.push_back(s.LineStyle.Pattern);
    }
    EXPECT_EQ(patterns, (std::vector<int>{0, 1, 2, 3, 4, 0}));
}

TEST(RiverbedChart, BrokenResultFilesFailWithTheReadersBox)
{
    // Each text breaks one rule of the format. For the cut block, the three header lines take 9,
    // 19 and 8 characters, 36 in all, so keeping 40 leaves just "SEG1" of the only row.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"a repeated step", block("10", {"     0.000"}) + block("10", {"     0.000"})},
        {"a field that is not a number", block("10", {"     0.000", "     x.200"})},
        {"the file ends inside a block", block("10", {"     0.000"}).substr(0, 40)},
        {"fewer rows than Num", "Loop=1\r\nSec=1\r\nNum=3\r\n" + row("     0.000")},
        {"a count that is not a number", "Loop=1\r\nSec=1\r\nNum=\r\n"},
    };
    testsupport::ScratchDir dir("chart");
    // Messages, State and chart are new for each case, so the single box counted below belongs to
    // that case alone.
    for (const auto& c : cases) {
        testsupport::WriteFile(dir / "r.dat", c.text);
        msg::ScriptedMessages messages;
        State state;
        clsQdChart chart;
        EXPECT_EQ(KasyoRes01Dat_Seek(state, (dir / "r.dat").string(), chart), -1) << c.name;
        ASSERT_EQ(messages.shown().size(), 1u) << c.name;
        // The procedure's name in the prompt shows that the box came from the reader.
        EXPECT_NE(messages.last().prompt.find("ErrorHandler_KasyoRes01Dat_Seek"), std::string::npos) << c.name;
    }
    // For a missing file only the return value is checked; the scripted messages are there to
    // receive a box if one is shown.
    msg::ScriptedMessages messages;
    State state;
    clsQdChart chart;
    EXPECT_EQ(KasyoRes01Dat_Seek(state, (dir / "missing.dat").string(), chart), -1);
}

// The structures are taken in file order. WEIR-A and PIER lie on profile distances and get labels,
// and OFF at 5.000 matches no point and is passed over. BAD has no readable distance, which ends
// the read with -1, so LATE goes unlabelled although 0.200 is in the profile. Labels added before
// the failure stay.
TEST(RiverbedChart, StructuresAreLabelledOnlyAtProfileDistances)
{
    testsupport::ScratchDir dir("chart");
    testsupport::WriteFile(dir / "r.dat", block("1", {"     0.100", "     0.200", "    12.300"}));
    testsupport::WriteFile(dir / "data716.dat", structure("WEIR-A", "    12.300") + structure("OFF", "     5.000") +
                                                    structure("PIER", "     0.100") + structure("BAD", "       abc") +
                                                    structure("LATE", "     0.200"));
    msg::ScriptedMessages messages;
    State state;
    state.Mode = 1;
    clsQdChart chart;
    ASSERT_EQ(KasyoRes01Dat_Seek(state, (dir / "r.dat").string(), chart), 0);
    // SetupChart is not used here, so the test lays the chart out itself before the labels are
    // attached to its points.
    chart.Adjust();
    EXPECT_EQ(Data716DatRead(state, (dir / "data716.dat").string(), chart), -1);
    EXPECT_NE(messages.last().prompt.find("ErrorHandler_Data716DatRead"), std::string::npos);
    EXPECT_EQ(labelNames(chart), (std::vector<std::string>{"WEIR-A", "PIER"})) << "12.3 matches at single precision";
}

// The engine writes the main river's sections, then the tributary's from its own 0 km: the
// chart, titled by the main river, draws the main river alone and labels its structures only.
TEST(RiverbedChart, TheMainRiverIsDrawnWithoutTheTributaryAfterIt)
{
    testsupport::ScratchDir dir("chart");
    // Every row carries the same segment name, so the fall from 2.000 to 0.000 is what marks the
    // start of the tributary. Of the six rows in a block, three points must remain.
    const auto distances = {"     0.000", "     1.000", "     2.000", "     0.000", "     1.000", "     1.500"};
    testsupport::WriteFile(dir / "r.dat", block("1", distances) + block("2", distances));
    // TRIB-PIER shares 1.000 km with PIER, so distance alone would let it through; its class '1'
    // has to keep it out.
    testsupport::WriteFile(dir / "data716.dat", structure("WEIR", "     2.000") + structure("DROP", "     1.500", '1') +
                                                    structure("TRIB-PIER", "     1.000", '1') +
                                                    structure("PIER", "     1.000"));
    for (int mode : {1, 2}) {
        msg::ScriptedMessages messages;
        State state;
        state.Mode = mode;
        state.Data716Path = (dir / "data716.dat").string();
        clsQdChart chart;
        ASSERT_EQ(KasyoRes01Dat_Seek(state, (dir / "r.dat").string(), chart), 0) << mode;
        for (const colQdChartGroup& g : chart.ChartGroups)
            for (clsQdData& s : g) {
                // This has to be an ASSERT: the next check reads the third point, which must
                // exist.
                ASSERT_EQ(s.NumPoints(), 3) << s.Key;
                EXPECT_FLOAT_EQ(s.Series(2).X, 2.0f) << s.Key << ": no line back to 0 km";
            }
        SetupChart(state, chart, "t", "水城川");
        EXPECT_TRUE(messages.shown().empty()) << mode;
        EXPECT_DOUBLE_EQ(chart.Group("1").XMax(), 2.0);
        // Mode 2 labels no structures, which leaves the river's name alone.
        EXPECT_EQ(labelNames(chart), mode == 1 ? (std::vector<std::string>{"WEIR", "PIER", "水城川"})
                                               : (std::vector<std::string>{"水城川"}));
    }
}

TEST(RiverbedChart, KeyValues)
{
    // Blanks before the key are skipped and blanks after the value are trimmed, but those between
    // "=" and the value stay. The key must be followed directly by "=", so "Number=3" does not
    // answer to Num, and a line without the key gives an empty text.
    struct {
        const char* line;
        const char* key;
        const char* value;
    } cases[] = {
        {"Loop=           1", "Loop", "           1"},
        {" Sec=  .86400E+05", "Sec", "  .86400E+05"},
        {" Num=          20  ", "Num", "          20"},
        {"Number=3", "Num", ""},
        {"", "Loop", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetKeyValue(c.line, c.key), c.value) << c.line;
}

TEST(ScaleRules, ChecksStopAtTheFirstBadAxis)
{
    clsQdChart chart;
    chart.Axis("Y2").IsShowing = false;
    // Taken before any layout: the hidden Y2 axis still yields the texts 0 and 1, and hiding it
    // only disables its boxes.
    QdScaleTexts t = DispScale(chart.ChartArea.Axes);
    EXPECT_EQ(t.y2Min, "0");
    EXPECT_EQ(t.y2Max, "1");
    EXPECT_FALSE(t.Y2Enabled);
    EXPECT_TRUE(t.XEnabled);

    // The texts follow the member order xMax, xMin, yMin, yMax, y2Max, y2Min, so the Y pair alone
    // has its minimum first. In the last case "0", "1" at the end means a Y2 maximum of 0 and a
    // minimum of 1.
    struct Case {
        const char* name;
        QdScaleTexts texts;
        const char* warning;
    } cases[] = {
        {"equal X limits", {"5", "5", "0", "1", "1", "0"}, "X軸最小値 < 最大値を満たしていません。"},
        {"empty Y box", {"5", "1", "", "1", "1", "0"}, "Y軸 が不正です。"},
        {"Y2 reversed", {"5", "1", "0", "1", "0", "1"}, "Y2軸最小値 < 最大値を満たしていません。"},
    };
    for (const auto& c : cases) {
        msg::ScriptedMessages messages;
        EXPECT_EQ(Valid_Scale(c.texts), -1) << c.name;
        ASSERT_EQ(messages.shown().size(), 1u) << c.name;
        // Only the start of the prompt is compared, so text after the warning does not matter.
        EXPECT_EQ(messages.last().prompt.substr(0, std::string(c.warning).size()), c.warning) << c.name;
        EXPECT_EQ(messages.last().title, "警告");
    }
    msg::ScriptedMessages messages;
    EXPECT_EQ(Valid_Scale(t), 0) << "hidden Y2 boxes 0 and 1 pass";
    EXPECT_TRUE(messages.shown().empty());
}

TEST(ScaleRules, SavedLimitsAreFixedForLaterLayouts)
{
    clsQdChart chart;
    clsQdData& s = chart.Group("1").Add("s", "s");
    s.SetNumPoints(2);
    s.Series(1) = {10, 10};
    chart.Adjust();
    // In member order these are X 2 to 8, Y -1.5 to 20 and Y2 -0.32 to 0.62.
    SaveScale(chart.ChartArea.Axes, {"8", "2", "-1.5", "20", "0.62", "-0.32"});
    // Moves the point outside the saved X and Y limits. Limits that still followed the data would
    // have to widen at the next Adjust, so unchanged values show that they are fixed.
    s.Series(1) = {50, 50};
    chart.Adjust();
    const double expected[][2] = {{2, 8}, {-1.5, 20}, {-0.32, 0.62}};
    int i = 0;
    for (const char* key : {"X", "Y", "Y2"}) {
        const clsQdAxis& a = chart.Axis(key);
        EXPECT_FALSE(a.Min.IsDefault || a.Max.IsDefault) << key;
        EXPECT_EQ(a.Min.Value, expected[i][0]) << key;
        EXPECT_EQ(a.Max.Value, expected[i][1]) << key;
        ++i;
    }
}
