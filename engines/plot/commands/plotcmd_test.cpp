#include "engines/plot/commands/plotcmd.h"

#include "platform/text/cp932.h"
#include "platform/testing/scratch.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace plot;

namespace {

// Opens a plot file in a temporary folder, lets the test draw, and gives back the records
// (UTF-8, without CR LF) after the first NP 1 of PLOTS.
class Writer : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = scratch / "plotcmd.plt";
        PLOTS(s, path.string(), 1, 1, 1, 0);
    }

    std::vector<std::string> records(bool keepFirstPen = false)
    {
        s.output.close();
        std::ifstream in(path, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < all.size()) {
            std::size_t end = all.find("\r\n", at);
            EXPECT_NE(end, std::string::npos) << "every record ends in CR LF";
            if (end == std::string::npos)
                break;
            lines.push_back(cp932::toUtf8(all.substr(at, end - at)));
            at = end + 2;
        }
        if (!keepFirstPen && !lines.empty() && lines.front() == "NP   1")
            lines.erase(lines.begin());
        return lines;
    }

    PlotWriterState s;
    testsupport::ScratchDir scratch{"plotcmd"};
    fs::path path;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(Writer, MovesWaitForTheirStrokeAndCollapse)
{
    PLOT(s, 1, 1, 3);
    PLOT(s, 2, 2, 3);
    NEWPEN(s, 2); // a pen between a move and its stroke does not write the move
    PLOT(s, 3, 4, 2);
    PLOT(s, 3, 4, 2); // zero-length stroke
    PLOT(s, 5, 4, 2);
    EXPECT_EQ(records(), (Lines{"NP   2", "PL    2.00    2.00   3", "PL    3.00    4.00   2", "PL    5.00    4.00   2"}));
}

TEST_F(Writer, StrokeAfterFileStartPageBreakOrOriginResetHasNoMove)
{
    PLOT(s, 5, 5, 2);
    PLOT(s, 0, 0, 888);
    PLOT(s, 0, 0, 777);
    PLOT(s, 6, 6, 2);
    PLOT(s, 1, 2, 1); // no such pen code: nothing
    PLOT(s, 7.5f, 8, 999);
    PLOT(s, 9, 9, 2); // after the end: the file is closed
    EXPECT_EQ(records(), (Lines{"PL    5.00    5.00   2", "PL    0.00    0.00 777", "PL    6.00    6.00   2",
                                "PL    7.50    8.00 999"}));
}

TEST_F(Writer, NegativePenCodeShiftsTheOriginAfterThePoint)
{
    PLOT(s, 30, 35, -3);
    PLOT(s, 10, 0, 2);
    PLOT(s, 10, 10, -2); // drawn at (40, 45), then the origin moves by (10, 10)
    PLOT(s, 0, 0, 2);
    FACTOR(s, 2.0f);
    OXOY(s, 1, 1);
    PLOT(s, 1, 1, 2);
    PLOT(s, 0, 0, 888);
    PLOT(s, 4, 4, 2);
    EXPECT_EQ(records(), (Lines{"PL   30.00   35.00   3", "PL   40.00   35.00   2", "PL   40.00   45.00   2",
                                "PL    3.00    3.00   2", "PL    8.00    8.00   2"}));
}

// The asterisks of a coordinate too wide for its field would draw nowhere: the record stops
// the run, naming the file, the record and the field (the run's frame then removes the plot).
TEST_F(Writer, OutOfRangeCoordinatesStopTheRun)
{
    try {
        PLOT(s, 100000.0f, -10000.0f, 2);
        FAIL() << "the record was written";
    } catch (const eng::InputError& e) {
        const std::string message = e.what();
        EXPECT_EQ(message.find(path.string() + " 2 行目 3-10 桁: 値 "), 0u) << message;
        EXPECT_NE(message.find("100000"), std::string::npos) << message;
        EXPECT_NE(message.find("-10000"), std::string::npos) << message;
    }
}

// A label of a value too wide for NUMBER's field, or for a label's own field, is drawn as its
// asterisks cut to the label's length: a label is text, and the plot goes on.
TEST_F(Writer, LabelsTooWideForTheirFieldKeepTheirAsterisks)
{
    NUMBER(s, 1.0f, 1.0f, 2.5f, 99999999.0f, 0.0f, 2);
    NUMBER(s, 1.0f, 1.0f, 2.5f, -1.0e9f, 0.0f, -1);
    SYMBOL(s, 1.0f, 1.0f, 2.5f, "H=" + eng::fmtF(12345.0, 6, 2) + "m", 0.0f, 5);
    SYMBOL(s, 1.0f, 1.0f, 2.5f, eng::fmtI(20000000, 6), 0.0f, 6);
    PLOT(s, 0, 0, kEndOfPlot);
    EXPECT_EQ(records(), (Lines{"SY    1.00    1.00    2.50    0.00 \"**********\"",
                                "SY    1.00    1.00    2.50    0.00 \"*******\"",
                                "SY    1.00    1.00    2.50    0.00 \"H=***\"",
                                "SY    1.00    1.00    2.50    0.00 \"******\"", "PL    0.00    0.00 999"}));
}

TEST_F(Writer, NumberTexts)
{
    struct Case {
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {0.5f, 2, "0.50"},     {-0.5f, 2, "-0.50"},       {12.3456f, 0, "12."},    {12.3456f, -1, "12"},
        {12.3456f, 3, "12.345"}, {-0.25f, 1, "-0.2"},     {0.0f, 6, "0.000000"},   {1234567.0f, -7, "1"},
        {99999999.0f, 2, "**********"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberText(c.value, c.decimals), c.text) << c.value << " with " << c.decimals;
    EXPECT_THROW(numberText(1.0f, 7), std::out_of_range);
    EXPECT_THROW(numberText(1.0f, -8), std::out_of_range);

    NUMBER(s, 10, 20, 2.0f, -0.5f, 0.0f, 2);
    NUMBER(s, 999.0f, 999.0f, 2.0f, 3.0f, 0.0f, 0); // continues 5 characters of height 2 further
    EXPECT_EQ(records(), (Lines{"SY   10.00   20.00    2.00    0.00 \"-0.50\"",
                                "SY   20.00   20.00    2.00    0.00 \"3.\""}));
}

TEST_F(Writer, SymbolTextsContinueAndAreCut)
{
    FACTOR(s, 2.0f);
    SYMBOL(s, 5, 5, 2.0f, "AB", 0.0f, 2);
    SYMBOL(s, 999.0f, 999.0f, 2.0f, "C\"D", 90.0f, 3); // text end (9, 5) in user units
    SYMBOL(s, 999.0f, 1.0f, 1.0f, "x", 0.0f, 4);       // padded to its count; x continues only
    EXPECT_EQ(records(), (Lines{"SY   10.00   10.00    4.00    0.00 \"AB\"",
                                "SY   18.00   10.00    4.00   90.00 \"C\"D\"",
                                "SY   18.00    2.00    2.00    0.00 \"x   \""}));
    std::string longText(250, 'a');
    PlotWriterState t;
    PLOTS(t, path.string(), 0, 0, 0, 0);
    SYMBOL(t, 0, 0, 1, longText, 0, 250);
    KANJI(t, 0, 0, 1, 1, 0, std::string(60 * 3, 'a'), 60);
    t.output.close();
    std::ifstream in(path, std::ios::binary);
    std::string np, sy, ka;
    std::getline(in, np);
    std::getline(in, sy);
    std::getline(in, ka);
    EXPECT_EQ(sy.size(), 36u + 198u + 1u + 1u); // 198 characters, closing quote, CR
    EXPECT_EQ(ka.size(), 36u + 98u + 1u + 1u);
}

TEST_F(Writer, MarkStrokes)
{
    MARK(s, 10, 10, 1.5f, -1);
    MARK(s, 10, 10, 1.5f, -2);
    MARK(s, 10, 10, 1.5f, -3);
    MARK(s, 10, 10, 1.5f, -6); // no such mark
    SYMBOL(s, 0, 0, 3.0f, "", 0.0f, -4); // a negative count draws the mark
    MARK(s, 0, 0, 3.0f, -5);
    EXPECT_EQ(records(),
              (Lines{// plus
                     "PL   10.00    8.50   3", "PL   10.00   11.50   2", "PL    8.50   10.00   3",
                     "PL   11.50   10.00   2",
                     // cross
                     "PL    8.50    8.50   3", "PL   11.50   11.50   2", "PL    8.50   11.50   3",
                     "PL   11.50    8.50   2",
                     // diamond from the centre
                     "PL   10.00   10.00   3", "PL   10.00   11.50   2", "PL    8.50   10.00   2",
                     "PL   10.00    8.50   2", "PL   11.50   10.00   2", "PL   10.00   11.50   2",
                     // octagon, k = 2
                     "PL    0.00    0.00   3", "PL    0.00    3.00   2", "PL   -2.00    2.00   2",
                     "PL   -3.00    0.00   2", "PL   -2.00   -2.00   2", "PL    0.00   -3.00   2",
                     "PL    2.00   -2.00   2", "PL    3.00    0.00   2", "PL    2.00    2.00   2",
                     "PL    0.00    3.00   2",
                     // filled octagon
                     "PO  10  31", "PO    0.00    3.00", "PO   -2.00    2.00", "PO    0.00    3.00",
                     "PO   -2.00    2.00", "PO   -3.00    0.00", "PO   -2.00   -2.00", "PO    0.00   -3.00",
                     "PO    2.00   -2.00", "PO    3.00    0.00", "PO    2.00    2.00"}));
}

TEST_F(Writer, KanjiRecords)
{
    KANJI(s, 10, 20, 1, 2.8f, 0.0f, "計算水位", 4);
    KANJIC(s, 999.0f, 20, 2.0f, "距離標", 90.0f, 2); // continues 4 x 2.8 to the right
    KANJI(s, 0, 0, 1, 2.0f, 0.0f, " (Km) ", 3);       // single-byte characters, two to a unit
    KANJIT(s, 5, 30, 1, 2.0f, 0.0f, "左岸", 2);       // one below the other
    KANJI(s, 999.0f, 999.0f, 1, 1.0f, 0.0f, "右", 1); // KANJIT advanced along its angle
    EXPECT_EQ(records(), (Lines{"KA   10.00   20.00    2.80    0.00 \"計算水位\"",
                                "KA   21.20   20.00    2.00   90.00 \"距離\"",
                                "KA    0.00    0.00    2.00    0.00 \" (Km) \"",
                                "KA    5.00   30.00    2.00    0.00 \"左\"",
                                "KA    5.00   28.00    2.00    0.00 \"岸\"",
                                "KA    9.00   30.00    1.00    0.00 \"右\""}));
    EXPECT_EQ(kanjiCount("現況堤防高－余裕高(左岸)"), 12);
}

TEST_F(Writer, PolygonsAndPenRecords)
{
    const float xs[] = {1, 2, 3};
    const float ys[] = {4, 5, 6};
    POLGON(s, xs, ys, 0, 5); // nothing
    POLGON(s, xs, ys, -1, 5);
    OXOY(s, 10, 10);
    POLGON(s, xs, ys, 3, 5);
    RGB(s, 2, 255, 0, 0);
    PTYPE(s, 2, 3);
    PWIDTH(s, 2, 1);
    HATCH(s, 1, -12);
    NEWPEN(s, 1); // already current
    EXPECT_EQ(records(), (Lines{"PO   3   5", "PO   11.00   14.00", "PO   12.00   15.00", "PO   13.00   16.00",
                                "CL  2255  0  0", "PT  2  3", "PW  2  1", "HT  1-12"}));
}

TEST_F(Writer, SecondFileKeepsThePenAndTheTextEnd)
{
    NEWPEN(s, 3);
    SYMBOL(s, 1, 1, 1.0f, "AB", 0.0f, 2);
    PLOTS(s, path.string(), 1, 1, 1, 0); // replaces the file; pen 3 was current, so NP 1 is written
    SYMBOL(s, 999.0f, 999.0f, 1.0f, "C", 0.0f, 1);
    EXPECT_EQ(records(true), (Lines{"NP   1", "SY    3.00    1.00    1.00    0.00 \"C\""}));
}

namespace {

struct Segment {
    float x0, y0, x1, y1;
    bool operator==(const Segment&) const = default;
};

// The inked segments of PL records, strokes that continue one another merged.
std::vector<Segment> inked(const Lines& lines)
{
    std::vector<Segment> out;
    float x = 0, y = 0;
    for (const std::string& l : lines) {
        float px = std::stof(l.substr(2, 8));
        float py = std::stof(l.substr(10, 8));
        int code = std::stoi(l.substr(18));
        if (code == 2 && (px != x || py != y)) {
            if (!out.empty() && out.back().x1 == x && out.back().y1 == y && out.back().y0 == py && py == y)
                out.back().x1 = px;
            else
                out.push_back({x, y, px, py});
        }
        x = px;
        y = py;
    }
    return out;
}

} // namespace

TEST_F(Writer, DplotPhasesCarryOverCalls)
{
    DPLOT(s, 0, 0, 3, 1.0f, 0.5f);
    DPLOT(s, 2.7f, 0, 2, 1.0f, 0.5f); // ends inside a gap
    DPLOT(s, 3.0f, 0, 2, 1.0f, 0.5f);
    Lines split = records();
    EXPECT_EQ(split, (Lines{"PL    0.00    0.00   3", "PL    0.50    0.00   2", "PL    1.00    0.00   3",
                            "PL    1.50    0.00   2", "PL    2.00    0.00   3", "PL    2.50    0.00   2",
                            "PL    3.00    0.00   3", "PL    3.00    0.00   2"}));

    PlotWriterState one;
    PLOTS(one, path.string(), 0, 0, 0, 0);
    DPLOT(one, 0, 0, 3, 1.0f, 0.5f);
    DPLOT(one, 3.0f, 0, 2, 1.0f, 0.5f);
    s = std::move(one);
    EXPECT_EQ(records(), split) << "one call to the far end gives the same records";

    PlotWriterState mid; // a split inside a dash gives the same dashes
    PLOTS(mid, path.string(), 0, 0, 0, 0);
    DPLOT(mid, 0, 0, 3, 1.0f, 0.5f);
    DPLOT(mid, 2.25f, 0, 2, 1.0f, 0.5f);
    DPLOT(mid, 3.0f, 0, 2, 1.0f, 0.5f);
    s = std::move(mid);
    EXPECT_EQ(inked(records()), inked(split));
}

TEST_F(Writer, SolidDplotAndDashp2)
{
    DPLOT(s, 1, 1, 3, 2.0f, 1.0f);
    DPLOT(s, 4, 1, 2, 2.0f, 1.0f); // ink fraction 1: a plain stroke
    DASHP2(s, 0, 0, 3, 0.5f);      // period 0.5, ink 0.25
    DASHP2(s, 0, 0.6f, 2, 0.5f);
    DASHP2(s, 5, 5, 2, 1.0f); // dash length 1 draws solid
    EXPECT_EQ(records(), (Lines{"PL    1.00    1.00   3", "PL    4.00    1.00   2", "PL    0.00    0.00   3",
                                "PL    0.00    0.25   2", "PL    0.00    0.50   3", "PL    0.00    0.60   2",
                                "PL    5.00    5.00   2"}));
}

TEST_F(Writer, ArrowWithTwoBarbs)
{
    ARRW(s, 0, 0, 0, 0, 5); // no direction: nothing
    ARRW(s, 1, 1, 1, 0.0000001f, 2);
    EXPECT_EQ(records(), (Lines{"PL    1.00    1.00   3", "PL    3.00    1.00   2", "PL    2.90    0.97   2",
                                "PL    2.90    1.03   3", "PL    3.00    1.00   2"}));
}
