/*
 * Checks the plot file reader and its listing against small plot files written out as string
 * literals. Several tests hand the text to readAll, which drains a PlotReader into a vector, and
 * compare the sequence of codes and the decoded fields. Tests of what the reader reports between
 * commands, such as the byte position, the previous pen code and the skip counts, call next()
 * themselves, since readAll keeps only the commands.
 */
#include "engines/plot/file/plotfile.h"

#include "platform/text/cp932.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace plot;

namespace {

// The reader holds a pointer to the stream, so the stream must outlive it; both end here and only
// copies of the commands leave.
std::vector<PlotCommand> readAll(const std::string& content, DeviceTransform t = {})
{
    std::istringstream in(content);
    PlotReader reader(in, t);
    std::vector<PlotCommand> out;
    // One object serves every call, so next() has to clear what the command before left in it: the
    // empty polygon that follows a three-point one in the polygon test depends on that.
    PlotCommand c;
    while (reader.next(c))
        out.push_back(c);
    return out;
}

std::string codes(const std::vector<PlotCommand>& commands)
{
    std::string s;
    for (const auto& c : commands)
        s += std::string(codeName(c.record.code)) + " ";
    return s;
}

} // namespace

TEST(PlotFields, ConvertLikeTheCLibrary)
{
    // Columns count from 1, so the field at column 3 starts right after the two-letter code. Two
    // cases fix the edges of the conversion: "nan" reads as 0, though strtod would accept it, and
    // an exponent without digits leaves the 1 before it.
    struct Case {
        const char* field;
        double value;
    } cases[] = {{"   12.50", 12.5},  {"********", 0.0}, {"        ", 0.0}, {"  -3.2xy", -3.2},
                 {"  1.5e2 ", 150.0}, {"  +.25  ", 0.25}, {"  nan   ", 0.0}, {"  1e    ", 1.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(fieldReal(std::string("PL") + c.field, 3, 8), c.value) << c.field;
    // Columns 3 to 6 hold two blanks and 12; the x stands in column 7, outside the field. The next
    // two lines end inside or before their field: what is there is converted, and nothing at all
    // reads as 0.
    EXPECT_EQ(fieldInt("NP  12x", 3, 4), 12);
    EXPECT_EQ(fieldInt("NP -7", 3, 4), -7);
    EXPECT_EQ(fieldInt("NP", 3, 4), 0);
}

TEST(PlotReader, RecordsDecodeTheirColumns)
{
    // CL fields are three columns wide with no separator, so "2255" is pen 2 followed by red 255,
    // and " 10300" is green 10 and blue 300.
    auto c = readAll("CL  2255 10300\r\n"
                     "NP  12\n"
                     "PL   10.50  -20.25   2    \r\n"
                     "PL    0.00    0.00    999\r\n"); // pen code from columns 19-26
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].record.i1, 2);
    EXPECT_EQ(c[0].record.i2, 255);
    EXPECT_EQ(c[0].record.i3, 10);
    EXPECT_EQ(c[0].record.i4, 300); // the renderer keeps the low 8 bits
    EXPECT_EQ(c[1].record.i1, 12);
    EXPECT_DOUBLE_EQ(c[2].record.x, 10.5);
    EXPECT_DOUBLE_EQ(c[2].record.y, -20.25);
    EXPECT_EQ(c[2].record.i1, 2);
    EXPECT_EQ(c[3].record.i1, 999);
}

TEST(PlotReader, EndRecordStopsTheReadingAndMissingEndReadsToTheEnd)
{
    EXPECT_EQ(codes(readAll("NP   1\r\nPL    0.00    0.00 999\r\nNP   2\r\n")), "NP PL ");
    // Codes are matched by case: "ch" is passed over like "XX", while "CH" is a command.
    EXPECT_EQ(codes(readAll("NP   1\r\nXX junk\r\nch\r\nPL    1.00    1.00   2\r\nCH\r\nFM\r\n")), "NP PL CH FM ");
}

TEST(PlotReader, TextRunsToTheLastCharacterOfTheLine)
{
    std::string kanji = cp932::fromUtf8("計画");
    // The text starts in column 37, after the opening quote in column 36, and loses the line's
    // last character, the closing quote. Quotes inside it therefore survive.
    auto c = readAll("SY   10.00   20.00    2.00   90.00 \"A\"B\"\r\n"
                     "SY   10.00   20.00    2.00   90.00 \r\n" // ends before column 37: ignored
                     "KA   10.00   20.00    2.00   90.00 \"" + kanji + "\"\r\n"
                     "SN ＭＳ 明朝\r\nSN\r\n");
    ASSERT_EQ(codes(c), "SY KA SN ");
    EXPECT_EQ(c[0].record.text, "A\"B");
    EXPECT_EQ(c[1].record.text, kanji);
    EXPECT_EQ(c[1].record.x, c[0].record.x);
    EXPECT_EQ(c[1].record.height, c[0].record.height);
    EXPECT_EQ(c[1].record.angle, c[0].record.angle);
    EXPECT_EQ(cp932::toUtf8(c[2].record.text), cp932::toUtf8(std::string("ＭＳ 明朝")));
}

TEST(PlotReader, PolygonsGatherTheirPointsInDeviceUnits)
{
    DeviceTransform t{2.0, 1.0, 3.0, 0.5};
    // The first PO announces three points. They may stand under PO or PY, and the unknown line
    // between them is not counted. For the second point, x is 2.70 * 2 - 1 = 4.4 and y is 3.00 * 2
    // - 3 = 3.
    auto c = readAll("PO   3   5\r\nPO    1.00    2.00\r\nXX skipped between points\r\nPY    2.70    3.00\r\n"
                     "PO    3.00    4.00\r\nPY   0   1\r\nSY    1.00    1.00    4.00    0.00 \"T\"\r\n",
                     t);
    ASSERT_EQ(codes(c), "PO PY SY ");
    EXPECT_EQ(c[0].record.i2, 5);
    EXPECT_EQ(c[0].points, (std::vector<std::array<long, 2>>{{1, 1}, {4, 3}, {5, 5}})); // 4.4 truncated to 4
    EXPECT_TRUE(c[1].points.empty()) << "a header with n < 1 is a polygon without points";
    EXPECT_DOUBLE_EQ(c[2].record.x, 1.0);
    EXPECT_DOUBLE_EQ(c[2].record.y, -1.0);
    EXPECT_DOUBLE_EQ(c[2].record.height, 2.0);
}

TEST(PlotReader, ShortPolygonIsDroppedAndTheLineThatEndsItIsTheCommand)
{
    // Three of five announced points arrive before NP. The partial polygon yields no command, but
    // the NP line already read must not be lost with it.
    auto c = readAll("PO   5   1\r\nPO    1.00    1.00\r\nPO    2.00    1.00\r\nPO    2.00    2.00\r\nNP   4\r\n");
    ASSERT_EQ(codes(c), "NP ");
    EXPECT_EQ(c[0].record.i1, 4);
}

TEST(PlotReader, LongLineIsReadAsTwoLines)
{
    // 1023 bytes fill one line exactly, so the NP behind the filler starts a further line and is
    // recognised. In the second line the piece "junk" is split off the same way and has no known
    // code.
    std::string filler(1023, 'x');
    EXPECT_EQ(codes(readAll(filler + "NP   7\r\n" + "PL" + std::string(1021, ' ') + "junk\r\n")), "NP PL ");
}

TEST(PlotReader, PreviousPenCodeIsThatOfTheLastPL)
{
    std::istringstream in("PL    1.00    1.00   3\r\nNP   2\r\nPL    2.00    2.00 777\r\nPL    3.00    3.00   2\r\n");
    PlotReader reader(in);
    PlotCommand c;
    std::vector<long> previous;
    while (reader.next(c))
        previous.push_back(reader.previousPenCode());
    // The value is the pen code of the last PL before the current command: 0 at the first, 3 at NP
    // and still 3 at the second PL, whose own 777 shows only at the next.
    EXPECT_EQ(previous, (std::vector<long>{0, 3, 3, 777}));
}

TEST(PlotReader, PositionCountsTheBytesReadUpToTheEnd)
{
    const std::string content = "NP   2\r\nXX skipped\nPL    1.00    1.00   3"; // no line end at the end
    std::istringstream in(content);
    PlotReader reader(in);
    PlotCommand c;
    EXPECT_EQ(reader.position(), 0u);
    ASSERT_TRUE(reader.next(c));
    // The first line is six characters and its two line end bytes. The second call also counts the
    // skipped line it passes on its way to PL.
    EXPECT_EQ(reader.position(), 8u);
    ASSERT_TRUE(reader.next(c));
    EXPECT_EQ(reader.position(), content.size());
    EXPECT_FALSE(reader.next(c));
    EXPECT_EQ(reader.position(), content.size());
}

TEST(PlotDump, ListsEveryLine)
{
    std::string dump = dumpPlotFile("NP   1\r\nPO   2  31\r\nPO    1.00    2.00\r\nNP   3\r\nzz\r\n"
                                    "PL    1.00    2.00  -3\r\nPL    0.00    0.00 777\r\n"
                                    "KA   10.00   20.00    2.00   90.00 \"" + cp932::fromUtf8("距離") + "\"\r\n"
                                    "PL    0.00    0.00 999\r\nNP   1\r\n");
    // Unlike the reader, the listing accounts for lines that give no command: the broken polygon
    // is reported on the line that ended it, and lines after the end record are still numbered.
    EXPECT_EQ(dump, "    1  NP pen 1\n"
                    "    2  PO filled polygon of 2 points, fill pen 31\n"
                    "    3  PO   point (1.00, 2.00)\n"
                    "    4  (polygon above dropped: 1 points missing) NP pen 3\n"
                    "    5  (unknown code, skipped) zz\n"
                    "    6  PL move (1.00, 2.00), origin moves there\n"
                    "    7  PL end of page 1\n"
                    "    8  KA text (10.00, 20.00) height 2.00 angle 90.00 \"距離\"\n"
                    "    9  PL end of drawing\n"
                    "   10  (after the end record, not read)\n");
}

TEST(PlotReader, CommandsPlacedOutOfRangeAreSkippedAndCounted)
{
    // Line 2 moves beyond what an int holds; line 5 is a polygon point of 1E+99; line 7 a text
    // too high for a font; line 8 a text turned by 1E999 degrees, which no cosine takes. The
    // end record's position is never used, so it counts as read.
    std::istringstream in("PL   10.00   10.00   3\r\n"
                          "PL1.00E+99   10.00   2\r\n"
                          "PO   2   1\r\n"
                          "PO    1.00    2.00\r\n"
                          "PO1.00E+99    2.00\r\n"
                          "PL   20.00   10.00   2\r\n"
                          "SY   10.00   20.00 1.0E+99    0.00 \"T\"\r\n"
                          "SY   10.00   20.00    1.00   1E999 \"T\"\r\n"
                          "PL1.00E+99    0.00 999\r\n");
    PlotReader reader(in, DeviceTransform{10.0, 0.0, 0.0, 1.0});
    std::vector<PlotCommand> read;
    for (PlotCommand c; reader.next(c);)
        read.push_back(c);
    ASSERT_EQ(codes(read), "PL PL PL ");
    EXPECT_DOUBLE_EQ(read[1].record.x, 200.0);
    EXPECT_EQ(read[2].record.i1, 999);
    EXPECT_EQ(reader.skippedCommands(), 4u);
    EXPECT_EQ(reader.firstSkippedLine(), 2u);

    // An int's range in device units is the limit, whatever the plot units were.
    std::istringstream large("PL 2.1E+08    0.00   2\r\nPL 2.2E+08    0.00   2\r\n");
    // At scale 10, 2.1E+08 becomes 2.1e9, just under the int limit of 2147483647, and 2.2E+08
    // becomes 2.2e9, just over it.
    PlotReader scaled(large, DeviceTransform{10.0, 0.0, 0.0, 1.0});
    PlotCommand c;
    ASSERT_TRUE(scaled.next(c));
    EXPECT_DOUBLE_EQ(c.record.x, 2.1e9);
    EXPECT_FALSE(scaled.next(c));
    EXPECT_EQ(scaled.skippedCommands(), 1u);
}
