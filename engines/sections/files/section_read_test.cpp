/*
 * Tests the section reading and the work file writer through real files in scratch directories.
 * For the reader, record() builds section records as text, the fixture's read() stores them as the
 * case file and runs DREAD inside runEngine, and the tests then look at the exit code, the
 * console, the log and the filled SectionData. Each read() replaces the file and the console text,
 * and DREAD resets the data, so checks must follow the run they belong to. Compression is also
 * tested directly on a Section, and the writer's output is compared by its bytes and columns.
 */
#include "engines/sections/files/oudan_write.h"
#include "engines/sections/files/section_read.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace fs = std::filesystem;
using eng::fmtA;
using eng::fmtF;
using eng::fmtI;
using eng::fmtX;

namespace {

// A point as record() writes it: code, distance x, height y and roughness n, in the order the
// reader takes them.
struct Pt {
    int code;
    float x, y, n;
};

// One section record in the layout the main program writes.
std::string record(const std::string& river, const std::string& km, float interval, std::array<float, 4> piles,
                   const std::vector<Pt>& pts, float width = 0.0f, int dead = 0)
{
    // The mark is appended unpadded, so `km` must be exactly 10 characters; a shorter one would
    // shift the interval and the piles out of their columns.
    eng::Formatted s = "1" + fmtA(river, 19) + km + fmtF(interval, 10, 3);
    // The order is left x, left y, right x, right y, filling columns 41 to 80.
    for (float p : piles)
        s += fmtF(p, 10, 3);
    // The crowns differ on purpose, 22.0 left and 22.5 right, so a test can tell whether DREAD
    // copied the left one over the right.
    s += "\n" + fmtX(10) + fmtF(20.0, 10, 3) + fmtF(1.5, 10, 3) + fmtF(22.0, 10, 3) + fmtF(22.5, 10, 3) + "\n";
    // With the default width of 0 DREAD derives the channel width from the piles. The class fills
    // all ten columns, which shows that only the first four reach SegmentClass.
    s += fmtF(width, 10, 3) + fmtF(40.0, 10, 3) + fmtF(10.0, 10, 3) + fmtX(10) + fmtA("SEG2abcdef", 10) + "\n";
    // The units digit of `dead` goes to column 71 (left bank) and the tens digit to column 72
    // (right bank): 21 sets left 1 and right 2. It must stay below 100, or the flag after it
    // leaves column 75.
    s += fmtX(40) + fmtF(123.4, 10, 1) + fmtX(10) + fmtI(static_cast<int>(pts.size()), 10) +
         std::to_string(dead % 10) + std::to_string(dead / 10) + "  1\n";
    eng::Formatted line;
    for (std::size_t j = 0; j < pts.size(); ++j) {
        // The distance gets four decimals because the compression test needs 0.0005 to survive the
        // writing; three decimals cannot hold it.
        line += fmtI(pts[j].code, 2) + fmtF(pts[j].x, 10, 4) + fmtF(pts[j].y, 10, 3) + fmtF(pts[j].n, 10, 3);
        if (j % 4 == 3) {
            s += line + "\n";
            line = {};
        }
    }
    // A last line is added only for a remainder, which matches the reader's (n + 3) / 4 lines: 3
    // points take one line, 4 also one, none takes none.
    if (pts.size() % 4 != 0)
        s += line + "\n";
    return s.text();
}

// A V-shaped section with banks at height 15 and its bottom at 10 in the middle. For widths in
// metres the points lie far beyond the compression tolerance, so all three survive.
std::vector<Pt> vee(float width)
{
    return {{1, 0, 15, 0.03f}, {0, width / 2, 10, 0.03f}, {4, width, 15, 0.03f}};
}

// Holds the scratch directory, the console text and the data of the latest run, so one test can
// call read() several times.
class SectionReadTest : public ::testing::Test {
protected:

    // Runs DREAD on `content` and returns the exit code of the run.
    int read(const std::string& content, char kind = 'K')
    {
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // DREAD opens it. The text is converted to CP932, the encoding in which the 19-byte river
        // names are counted.
        std::ofstream(dir / "data712.dat", std::ios::binary) << cp932::fromUtf8(content);
        eng::EngineTraits traits{"RUVANE.INP", "Ruvane.err", "Ruvane.log", true};
        std::istringstream input;
        // Empties the console so that a test with several runs sees the text of the last one only.
        console.str("");
        return eng::runEngine(
            traits,
            [&](eng::RunFrame& f) {
                // Comes before DREAD, which writes its notes to the run's log.
                f.OpenRunFiles();
                sect::DREAD(f, data, (dir / "data712.dat").string(), kind);
            },
            console, input, dir.string());
    }

    // Must be declared before `dir`, which is initialised from it: members are initialised in the
    // order of their declaration.
    testsupport::ScratchDir scratch{"sectread"};
    fs::path dir = scratch.path();
    std::ostringstream console;
    sect::SectionData data;
};

} // namespace

TEST(Compression, KeepsPointsMoreThanOneMillimetreFromTheLastKept)
{
    // The second case sits exactly on the tolerance: XYCOMP drops a point only when it is less
    // than 0.001 away, so this one stays.
    struct Case {
        std::vector<float> x;
        std::vector<float> kept;
    } cases[] = {
        {{0.0f, 0.0005f}, {0.0f}},
        {{0.0f, 0.001f}, {0.0f, 0.001f}},
        {{0.0f, 0.0004f, 0.0008f, 0.0012f}, {0.0f, 0.0012f}}, // compared with the first, not the neighbour
    };
    for (const auto& c : cases) {
        sect::Section s;
        for (float x : c.x) {
            s.PointCode.push_back(0);
            s.PointDistance.push_back(x);
            // All heights are equal, so the distance alone decides which points are kept.
            s.PointHeight.push_back(5.0f);
            s.PointRoughness.push_back(0.03f);
        }
        // The return value is the count before compression, not the number of points left.
        EXPECT_EQ(sect::XYCOMP(s), static_cast<int>(c.x.size()));
        EXPECT_EQ(s.PointDistance, c.kept);
    }
}

TEST_F(SectionReadTest, ReadsHeadersPointsAndRivers)
{
    // Two rivers of three and two sections. Only the last record carries an interval, so the other
    // four go through the defaults.
    std::string f = record("本川", "     0.000", 0, {0, 0, 0.1f, 0}, vee(100)) +
                    record("本川", "     0.200", 0, {0, 0.2f, 0.1f, 0.2f}, vee(100)) +
                    record("本川", "     0.400", 0, {0, 0.4f, 0.1f, 0.4f}, vee(100)) +
                    record("支川", "     0.000", 0, {0, 0, 0.06f, 0}, vee(60)) +
                    record("支川", "     0.300", 150, {0, 0.3f, 0.06f, 0.3f}, vee(60));
    ASSERT_EQ(read(f), 0) << console.str();
    ASSERT_EQ(data.RiverCount(), 2);
    EXPECT_EQ(data.rivers[0].RiverName, fmtA("本川", 19));
    EXPECT_EQ(data.rivers[0].RiverFirstSection, 0);
    EXPECT_EQ(data.rivers[0].RiverLastSection, 2);
    EXPECT_EQ(data.rivers[1].RiverFirstSection, 3);
    EXPECT_EQ(data.rivers[1].RiverLastSection, 4);
    const sect::Section& s = data.sections[1];
    EXPECT_EQ(s.KmLabel, "     0.200");
    EXPECT_FLOAT_EQ(s.HighWaterLevel, 20.0f);
    EXPECT_FLOAT_EQ(s.CrownHeight[1], 22.0f); // planned: one crown height for both banks
    EXPECT_EQ(s.SegmentClass, "SEG2");
    EXPECT_EQ(s.InterpolatedFlag, 1);
    EXPECT_EQ(s.SectionPointCount(), 3);
    EXPECT_FLOAT_EQ(s.PointDistance[1], 50.0f);
    EXPECT_FLOAT_EQ(s.PointRoughness[2], 0.03f);
    // 100 m across, piles 0.1 apart: span / d = 1000, so the piles are km already.
    EXPECT_FLOAT_EQ(s.PileY[0], 0.2f);
    // Channel width from the piles when missing.
    EXPECT_FLOAT_EQ(s.ChannelWidth, 100.0f);
    // Interval defaults: the file's first section keeps 0, the second and the first of the
    // next river take 200 silently, a later section the difference of the marks with a notice.
    EXPECT_FLOAT_EQ(data.sections[0].IntervalDistance, 0.0f);
    EXPECT_FLOAT_EQ(data.sections[1].IntervalDistance, 200.0f);
    // This 200 is computed, not the fixed default: (0.400 - 0.200) * 1000.
    EXPECT_FLOAT_EQ(data.sections[2].IntervalDistance, 200.0f);
    EXPECT_FLOAT_EQ(data.sections[3].IntervalDistance, 200.0f);
    // An interval given in the file stands, although the marks are 300 m apart.
    EXPECT_FLOAT_EQ(data.sections[4].IntervalDistance, 150.0f);
    // The whole console is compared, so a notice for any section other than 0.400 would fail here.
    EXPECT_EQ(console.str(), " *********************\n"
                             "  区間距離が未定義です\n"
                             "  河川 \n"
                             " 本川               \n"
                             "  距離 \n"
                             "      0.400\n"
                             "  区間距離：   200.000\n"
                             " *********************\n"
                             "Stop - Program terminated.\n");
}

// The case files write a section without points as its four header lines alone.
TEST_F(SectionReadTest, ASectionWithoutPointsHasNoPointLine)
{
    std::string f = record("本川", "     0.000", 0, {0, 0, 0.1f, 0}, vee(100)) +
                    record("本川", "     0.200", 0, {0, 0.2f, 0.1f, 0.2f}, {}) +
                    record("本川", "     0.400", 0, {0, 0.4f, 0.1f, 0.4f}, vee(80));
    ASSERT_EQ(read(f), 0) << console.str();
    ASSERT_EQ(data.SectionCount(), 3);
    EXPECT_EQ(data.sections[1].SectionPointCount(), 0);
    // Had the reader taken a point line for the empty section, it would have swallowed the first
    // line of this record and the mark would be wrong.
    EXPECT_EQ(data.sections[2].KmLabel, "     0.400");
    EXPECT_EQ(data.sections[2].PointDistance, (std::vector<float>{0, 40, 80}));
}

// A distance mark is kept as text; a bad one is reported where it stands.
TEST_F(SectionReadTest, ABadDistanceMarkNamesItsLine)
{
    std::string f = record("本川", "     0.000", 0, {0, 0, 0.1f, 0}, vee(100)) +
                    record("本川", "     0.2x0", 0, {0, 0.2f, 0.1f, 0.2f}, vee(100));
    EXPECT_EQ(read(f), eng::kExitAbnormal);
    EXPECT_NE(console.str().find("data712.dat 6 行目 21-30 桁: \"     0.2x0\" は数値ではありません"), std::string::npos)
        << console.str();
}

TEST_F(SectionReadTest, PileUnitComesFromTheFirstSection)
{
    // Piles 100 m apart written in metres: span / d = 1, so every section's piles become km.
    std::string f = record("本川", "     0.000", 0, {1000, 0, 1100, 0}, vee(100), 100) +
                    record("本川", "     0.200", 0, {1000, 200, 1100, 200}, vee(100), 100);
    // The unit is chosen once, on section 0, and applied to the whole file; the checks therefore
    // look at section 1.
    ASSERT_EQ(read(f, 'G'), 0);
    EXPECT_FLOAT_EQ(data.sections[1].PileX[0], 1.0f);
    EXPECT_FLOAT_EQ(data.sections[1].PileY[1], 0.2f);
    EXPECT_FLOAT_EQ(data.sections[1].CrownHeight[1], 22.5f); // current: own right crown
    // Piles at one place count as 100 m apart: 100 m across gives metres too, 2000 m km.
    ASSERT_EQ(read(record("本川", "     0.000", 0, {5, 5, 5, 5}, vee(100), 100), 'K'), 0);
    // The span of 100 over the assumed 100 is 1, not above 10, so the factor is 0.001 and 5
    // becomes 0.005.
    EXPECT_FLOAT_EQ(data.sections[0].PileX[0], 0.005f);
    // Here 2000 / 100 = 20 is above 10, so the factor is 1.0 and the piles stay as written.
    ASSERT_EQ(read(record("本川", "     0.000", 0, {5, 5, 5, 5}, vee(2000), 100), 'K'), 0);
    EXPECT_FLOAT_EQ(data.sections[0].PileX[0], 5.0f);
}

TEST_F(SectionReadTest, EqualDistancesMoveTheEarlierPointLeft)
{
    // The three points at distance 10 differ in height by 3 m and 2 m, so compression keeps them
    // all and the shift has equal distances to work on.
    std::vector<Pt> wall{{0, 0, 15, 0.03f}, {0, 10, 15, 0.03f}, {0, 10, 12, 0.03f}, {0, 10, 10, 0.03f}, {0, 20, 10, 0.03f}};
    ASSERT_EQ(read(record("本川", "     0.000", 0, {0, 0, 0.02f, 0}, wall, 20)), 0);
    const auto& x = data.sections[0].PointDistance;
    // Neighbours are compared from left to right: x[1] moves when it meets x[2], then x[2] moves
    // when it meets x[3], both from 10 to 9.999. The last point of the wall keeps its place.
    EXPECT_FLOAT_EQ(x[1], 9.999f);
    EXPECT_FLOAT_EQ(x[2], 9.999f);
    EXPECT_FLOAT_EQ(x[3], 10.0f);
}

TEST_F(SectionReadTest, CompressionNoteGoesToTheLogOnly)
{
    // The second point is 0.5 mm from the first at the same height, so four points become three.
    std::vector<Pt> pts{{0, 0, 15, 0.03f}, {0, 0.0005f, 15, 0.03f}, {0, 50, 10, 0.03f}, {0, 100, 15, 0.03f}};
    ASSERT_EQ(read(record("本川", "     1.000", 0, {0, 0, 0.1f, 0}, pts)), 0);
    EXPECT_EQ(data.sections[0].SectionPointCount(), 3);
    std::ifstream log(dir / "Ruvane.log", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(all.find("    4 ==>     3"), std::string::npos);
    EXPECT_EQ(console.str(), "Stop - Program terminated.\n");
}

TEST_F(SectionReadTest, LimitsStopWithTheMarker)
{
    // 1501 sections are read whole; a further one stops with the section limit box.
    std::string one = record("本川", "     0.000", 100, {0, 0, 0.1f, 0}, vee(100));
    std::string f;
    // The copies share one river name, so the river limit is not touched, and their interval of
    // 100 m keeps the interval notices out.
    for (int i = 0; i < sect::kMaxSections; ++i)
        f += one;
    ASSERT_EQ(read(f), 0);
    EXPECT_EQ(data.SectionCount(), 1501);
    // The limit is tested before a section is added, so the run stops on the 1502nd record.
    EXPECT_NE(read(f + one), 0);
    EXPECT_NE(console.str().find("  断面数の制限は 1500です。"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "Ruvane.err"));

    // A 21st river and a record of 501 points stop with a message naming them.
    std::string rivers;
    // The bound is inclusive: names 0 to 20 make 21 rivers, and the last one is the one refused.
    for (int r = 0; r <= sect::kMaxRivers; ++r)
        rivers += record("川" + std::to_string(r), "     0.000", 100, {0, 0, 0.1f, 0}, vee(100));
    EXPECT_NE(read(rivers), 0);
    EXPECT_NE(console.str().find("川20"), std::string::npos);
    std::vector<Pt> many;
    // 501 is one above kMaxRawPoints. The count in the fourth header line is refused before any
    // point line is read.
    for (int j = 0; j < 501; ++j)
        many.push_back({0, static_cast<float>(j), 10, 0.03f});
    EXPECT_NE(read(record("本川", "     0.000", 100, {0, 0, 0.5f, 0}, many)), 0);
    EXPECT_NE(console.str().find("の横断座標数 501 (0 から 500 まで)"), std::string::npos) << console.str();
    EXPECT_TRUE(fs::exists(dir / "Ruvane.err"));
}

TEST_F(SectionReadTest, TooManyKeptPointsKeepsTheRoughOnesWithABox)
{
    std::vector<Pt> many;
    // Points 1 m apart all survive compression, so 320 remain and the limit of 301 is reached. The
    // first ten have no roughness and are skipped.
    for (int j = 0; j < 320; ++j)
        many.push_back({0, static_cast<float>(j), 10, j < 10 ? 0.0f : 0.03f});
    ASSERT_EQ(read(record("本川", "     0.000", 100, {0, 0, 0.5f, 0}, many)), 0);
    const sect::Section& s = data.sections[0];
    // The scan starts at distance 10 and stops once 301 points are collected, at distance 310. The
    // run still ends with exit code 0, since this box does not stop it.
    EXPECT_EQ(s.SectionPointCount(), 301);
    EXPECT_FLOAT_EQ(s.PointDistance.front(), 10.0f);
    EXPECT_NE(console.str().find("MAX= 300"), std::string::npos);
}

TEST(Oudan, WritesPointsSixToALine)
{
    testsupport::ScratchDir scratch("oudan");
    fs::path p = scratch / "oudan.wrk";
    sect::SectionData data;
    sect::Section s;
    s.KmLabel = "     1.000";
    s.SegmentClass = "2-1 ";
    s.HighWaterLevel = -1.25f;
    s.ChannelWidth = 100.0f;
    s.DeadWaterWidth = {3.25f, 0.0f};
    // Seven points fill one line of six pairs and leave one pair for a second line.
    for (int j = 0; j < 7; ++j) {
        s.PointCode.push_back(0);
        s.PointDistance.push_back(10.0f * j);
        s.PointHeight.push_back(5.0f);
        s.PointRoughness.push_back(0.03f);
    }
    // The second section has no points and no class, which covers the blank class field and the
    // empty point line.
    data.sections = {s, sect::Section{}};
    data.sections[1].KmLabel = "     1.200";
    data.rivers = {{fmtA("本川", 19), 0, 1}};
    sect::writeOudan(p.string(), data, "data712.dat");
    std::string all = testsupport::ReadFile(p);
    std::string pair = "   5.00", row;
    for (int j = 0; j < 6; ++j)
        row += (fmtF(10.0 * j, 7, 2) + pair).text();
    // The river name takes four bytes in CP932, so 15 blanks fill its field of 19. Its range 0 to
    // 1 appears as 1 and 2, and each line ends in CR LF.
    std::string want = "    2    1\r\n" + std::string("\x96\x7b\x90\xec", 4) + std::string(15, ' ') + "    1    2\r\n" +
                       "     1.0002-1     7\r\n" + "  -1.250   0.000   0.000   0.000   0.000\r\n" +
                       "   3.250   0.000 100.000\r\n" + row + "\r\n" + "  60.00   5.00\r\n" +
                       "     1.200        0\r\n" + "   0.000   0.000   0.000   0.000   0.000\r\n" +
                       "   0.000   0.000   0.000\r\n" + "\r\n";
    EXPECT_EQ(all, want);
}

// A point keeps the seven columns of its field, carrying the section file's third decimal where
// it fits and fewer where the value is too wide for two.
TEST(Oudan, PointsKeepTheirSevenColumnsWithTheDecimalsTheyHold)
{
    // A third decimal appears only where it is needed and fits: 0.5 is written with two, while
    // 1234.567 would take eight columns with three and is rounded to 1234.57.
    const struct {
        float value;
        const char* field;
    } cases[] = {
        {12.345f, " 12.345"}, {-0.125f, " -0.125"}, {0.5f, "   0.50"},    {-999.99f, "-999.99"}, {-999.875f, "-999.88"},
        {1234.567f, "1234.57"}, {9999.99f, "9999.99"},
    };
    testsupport::ScratchDir scratch("oudan");
    const fs::path p = scratch / "oudan.wrk";
    sect::SectionData data;
    sect::Section s;
    for (const auto& c : cases) {
        s.PointCode.push_back(0);
        s.PointDistance.push_back(c.value);
        s.PointHeight.push_back(c.value);
        s.PointRoughness.push_back(0.03f);
    }
    data.sections = {s};
    sect::writeOudan(p.string(), data, "data712.dat");
    std::vector<std::string> lines;
    std::istringstream file(testsupport::ReadFile(p));
    for (std::string line; std::getline(file, line);)
        lines.push_back(line.substr(0, line.size() - 1)); // without its CR
    // One line of counts, none for rivers as the list is empty, three header lines of the section
    // and two lines for its seven points.
    ASSERT_EQ(lines.size(), 6u);
    for (std::size_t j = 0; j < std::size(cases); ++j) {
        SCOPED_TRACE(cases[j].field);
        const std::string& line = lines[4 + j / 6];
        const std::size_t at = 14 * (j % 6);
        EXPECT_EQ(line.substr(at, 7), cases[j].field);
        EXPECT_EQ(line.substr(at + 7, 7), cases[j].field);
    }
    EXPECT_EQ(lines[4].size(), 84u); // 12 values of 7 columns

    // A point its seven columns cannot hold with two decimals stops the writer, naming the field.
    for (const float wide : {10000.5f, -10000.0f, 999999.0f}) {
        // With two decimals 10000.5 needs eight columns, and the other two values need nine.
        s.PointDistance.assign(1, wide);
        s.PointHeight.assign(1, 0.0f);
        s.PointCode.assign(1, 0);
        s.PointRoughness.assign(1, 0.03f);
        data.sections = {s};
        try {
            sect::writeOudan(p.string(), data, "data712.dat");
            ADD_FAILURE() << wide << " written";
        } catch (const std::exception& e) {
            // writeNamingInput passes the overflow's own text on in its message, so the field
            // width can still be found there.
            EXPECT_NE(std::string(e.what()).find("7 桁の欄に収まりません"), std::string::npos) << e.what();
        }
    }
}
