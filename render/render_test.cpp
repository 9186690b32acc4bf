/*
 * Draws small plot files on recording devices and compares what reached the paint engine with the
 * expected points, colours, styles and pages. The short record builders compose the file text, the
 * Drawing fixture writes it to a scratch folder and runs it through DrawPlot or PrintPlot, and the
 * tests read the outcome from the recorder, the printer's log and the scripted messages. Both
 * calls answer -1 for a plot that was drawn, and for a cancelled print too, and 0 for a failure.
 * The recorder goes on collecting within a test, so repeated drawings need it cleared in between.
 */
#include "render/plotproc.h"
#include "render/quillet.h"
#include "render/testing/recorder.h"

#include "platform/text/cp932.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using testdevices::Drawn;
using testdevices::Recorder;

namespace {

// Formats one record and ends it with CRLF. snprintf cuts at 255 characters, so text() appends its
// string afterwards instead of passing it through here.
std::string fmt(const char* format, auto... values)
{
    char line[256];
    std::snprintf(line, sizeof line, format, values...);
    return std::string(line) + "\r\n";
}
// Two letters, two positions of eight columns with two decimals, and a code of four columns. In
// these tests code 3 moves, 2 strokes, 777 ends a page and 999 ends the file; a negative code also
// shifts the origin.
std::string PL(double x, double y, int code) { return fmt("PL%8.2f%8.2f%4d", x, y, code); }
std::string NP(int pen) { return fmt("NP%4d", pen); }
std::string CL(int pen, int r, int g, int b) { return fmt("CL%3d%3d%3d%3d", pen, r, g, b); }
std::string PT(int pen, int type) { return fmt("PT%3d%3d", pen, type); }
std::string HT(int pen, int code) { return fmt("HT%3d%3d", pen, code); }
std::string SN(const std::string& face) { return "SN " + cp932::fromUtf8(face) + "\r\n"; }
// Two letters and four numbers of eight columns make 34 characters, so substr drops just the CRLF
// that fmt added and the quoted string can follow on the same line. This holds while the code has
// two letters and the numbers fit their columns.
std::string text(const char* code, double x, double y, double height, double angle, const std::string& utf8)
{
    return fmt("%s%8.2f%8.2f%8.2f%8.2f", code, x, y, height, angle).substr(0, 34) + " \"" + cp932::fromUtf8(utf8) +
           "\"\r\n";
}
// A header with the vertex count and the fill pen, then one record per vertex under the same two
// letters; a triangle is four records. The count comes from the list, so header and vertices
// cannot disagree.
std::string polygon(int fillPen, const std::vector<QPointF>& points)
{
    std::string s = fmt("PO%4d%4d", int(points.size()), fillPen);
    for (const QPointF& p : points)
        s += fmt("PO%8.2f%8.2f", p.x(), p.y());
    return s;
}
const std::string kEnd = PL(0, 0, 999);

// A plot point on the recorders: scale 10, one pixel a 0.1 mm unit, the paper 210 mm high.
QPointF dev(double x, double y) { return {x * 10, 2100 - y * 10}; }

class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        testdevices::app();
        quillet::SetMessageService(&messages);
    }
    // The service is a member of the fixture, so the pointer to it is withdrawn before the member
    // is destroyed.
    void TearDown() override { quillet::SetMessageService(nullptr); }

    // Each call writes a new file, plot1.plt, plot2.plt and so on, so a test can draw several
    // plots without overwriting one. A test that needs the same path twice has to keep the
    // returned string.
    std::string file(const std::string& content)
    {
        const auto path = dir / ("plot" + std::to_string(++files) + ".plt");
        testsupport::WriteFile(path, content);
        return path.string();
    }

    // Draws on a display recorder; what was drawn besides the paper.
    int display(const std::string& content, const quillet::PageList& pages = {})
    {
        QPainter painter(&recorder);
        quillet::PainterDevice device(painter);
        const int result = quillet::DrawPlot(reference, device, file(content), pages, 0, 0, 10, 10);
        // The paper of a display arrives as Rect entries, which are dropped only after the
        // drawing; an onDraw callback still sees them. Entries from earlier calls stay in the
        // recorder.
        std::erase_if(recorder.drawn, [](const Drawn& d) { return d.kind == Drawn::Rect; });
        return result;
    }

    // Takes no painter, because the recording printer makes its own in startDoc. Unlike display(),
    // it leaves Rect entries in the recorder.
    int print(const std::string& content, const quillet::PageList& pages = {})
    {
        return quillet::PrintPlot(printer, file(content), pages, 0, 0, 10, 10);
    }

    testsupport::ScratchDir dir{"render"};
    int files = 0;
    msg::ScriptedMessages messages;
    Recorder recorder;
    testdevices::PaperDevice reference;
    // Declared after the recorder it refers to, so it is destroyed first: a painter it may still
    // own has to end before its paint device goes.
    testdevices::RecordingPrinter printer{recorder};
};

struct Line {
    QColor colour;
    std::vector<QPointF> points;
};

// Keeps the order of drawing, so index 0 is the first line that reached the device. Dashed strokes
// arrive as Lines entries and do not appear here.
std::vector<Line> polylines(const Recorder& r)
{
    std::vector<Line> out;
    for (const Drawn& d : r.of(Drawn::Polyline))
        out.push_back({d.colour, d.points});
    return out;
}

// A run of strokes reaches the device as one polyline when something ends it: a pen or colour
// change, a text, the end record or the end of the file. Each case gives the lines expected from
// one plot body, with pen 1 in black as the state at the start.
TEST_F(Drawing, LinesFollowThePenCodesAndKeepTheirPointAcrossPenChanges)
{
    const std::string textRecord = text("SY", 50, 50, 3, 0, "X");
    struct Case {
        const char* name;
        std::string body;
        std::vector<Line> expected;
    } cases[] = {
        {"a move replaces the move before it", PL(5, 5, 3) + PL(10, 10, 3) + PL(20, 10, 2) + kEnd,
         {{Qt::black, {dev(10, 10), dev(20, 10)}}}},
        {"a pen change goes on from the saved point", PL(10, 10, 3) + PL(20, 10, 2) + NP(2) + PL(20, 30, 2) + kEnd,
         {{Qt::black, {dev(10, 10), dev(20, 10)}}, {QColor(0, 0, 192), {dev(20, 10), dev(20, 30)}}}},
        {"a colour change too", PL(10, 10, 3) + PL(20, 10, 2) + CL(1, 255, 0, 0) + PL(20, 30, 2) + kEnd,
         {{Qt::black, {dev(10, 10), dev(20, 10)}}, {QColor(255, 0, 0), {dev(20, 10), dev(20, 30)}}}},
        {"a pen chosen between a move and its stroke draws the stroke", PL(10, 10, 3) + NP(13) + PL(20, 10, 2) + kEnd,
         {{QColor(255, 0, 0), {dev(10, 10), dev(20, 10)}}}},
        {"a text ends the line; the next stroke starts anew",
         PL(10, 10, 3) + PL(20, 10, 2) + textRecord + PL(20, 30, 2) + kEnd,
         {{Qt::black, {dev(10, 10), dev(20, 10)}}}},
        {"the end of a file without end record draws the last line", PL(10, 10, 3) + PL(20, 10, 2),
         {{Qt::black, {dev(10, 10), dev(20, 10)}}}},
        {"pen codes 1 and 888 do nothing", PL(10, 10, 3) + PL(60, 60, 1) + PL(70, 70, 888) + PL(20, 10, 2) + kEnd,
         {{Qt::black, {dev(10, 10), dev(20, 10)}}}},
        {"nothing after the end record is read", PL(10, 10, 3) + PL(20, 10, 2) + kEnd + PL(20, 30, 2),
         {{Qt::black, {dev(10, 10), dev(20, 10)}}}},
        {"a pen number beyond 256 changes nothing", PL(10, 10, 3) + NP(300) + CL(0, 255, 0, 0) + PL(20, 10, 2) + kEnd,
         {{Qt::black, {dev(10, 10), dev(20, 10)}}}},
        {"line type 7 draws nothing", PT(1, 7) + PL(10, 10, 3) + PL(20, 10, 2) + kEnd, {}},
    };
    // The size is asserted before the loop indexes both lists; a missing or extra line then stops
    // the test instead of reading past the end.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        recorder.drawn.clear();
        ASSERT_EQ(display(k.body), -1);
        const std::vector<Line> drawn = polylines(recorder);
        ASSERT_EQ(drawn.size(), k.expected.size());
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].colour, k.expected[i].colour);
            EXPECT_EQ(drawn[i].points, k.expected[i].points);
        }
    }
}

// A single polyline of 2500 points, the move and 2499 strokes, must arrive in one piece and in
// order. The steps are 0.1 mm, one pixel each, and y alternates between 100 and 101 so that
// neighbouring points never share a height.
TEST_F(Drawing, ALongLineDrawsWithoutGaps)
{
    std::string body = PL(0, 100, 3);
    std::vector<QPointF> expected{dev(0, 100)};
    for (int i = 1; i < 2500; ++i) {
        body += PL(i * 0.1, 100 + (i % 2), 2);
        expected.push_back(dev(i * 0.1, 100 + (i % 2)));
    }
    ASSERT_EQ(display(body + kEnd), -1);
    const std::vector<Line> drawn = polylines(recorder);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].points.size(), 2500u);
    for (std::size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR(drawn[0].points[i].x(), expected[i].x(), 0.5) << i; // positions are truncated to whole units
}

// A plot file with positions no page can hold: the strokes around them are drawn, the
// commands skipped, and one box says so however often the file is drawn.
TEST_F(Drawing, CommandsOutOfRangeAreSkippedAndReportedOnce)
{
    // The fixture is looked up below VALMORA_SOURCE_DIR, so that variable must be set in the
    // environment of the test.
    const std::string content = testsupport::ReadFile(std::filesystem::path(std::getenv("VALMORA_SOURCE_DIR")) /
                                                      "fixtures/render/out-of-range/fig1.plt");
    // Written once, outside the loop: display() would make a new file on each draw, while the
    // single report is tied to drawing the same path again.
    const std::string path = file(content);
    for (int draw = 0; draw < 2; ++draw) {
        recorder.drawn.clear();
        QPainter painter(&recorder);
        quillet::PainterDevice device(painter);
        ASSERT_EQ(quillet::DrawPlot(reference, device, path, {}, 0, 0, 10, 10), -1);
        painter.end();
        const std::vector<Line> drawn = polylines(recorder);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].points, (std::vector<QPointF>{dev(10, 10), dev(20, 10), dev(20, 30)}));
        EXPECT_TRUE(recorder.of(Drawn::Polygon).empty());
    }
    // Read after both draws, so a report for each draw would show up as a second prompt. The text
    // names the number of skipped commands, the path and the line of the first one.
    EXPECT_EQ(messages.prompts(), (std::vector<std::string>{"PlotProc: 座標が範囲外のコマンド 2 個を描かずに飛ばしました (" +
                                                            path + " の 3 行目から)"}));
}

TEST(Dashes, CarryTheirLengthAcrossSegments)
{
    using quillet::DashLines;
    // Period 10 with a dash share of 0.3 gives dashes of 3 and gaps of 7. Over a length of 20 they
    // start at 0 and 10. The point at 7 lies at the start of a segment inside the first gap and
    // must not restart the pattern, or a dash would appear from 7 to 10.
    const std::vector<QLineF> straight = DashLines({{0, 0}, {7, 0}, {20, 0}}, 10, 0.3);
    EXPECT_EQ(straight, (std::vector<QLineF>{{0, 0, 3, 0}, {10, 0, 13, 0}}));
    EXPECT_EQ(straight, DashLines({{0, 0}, {20, 0}}, 10, 0.3)) << "one segment or two, the same dashes";
    // A dash of 10 units turns the corner: 5 along x, then 5 along y.
    EXPECT_EQ(DashLines({{0, 0}, {5, 0}, {5, 0}, {5, 30}}, 20, 0.5),
              (std::vector<QLineF>{{0, 0, 5, 0}, {5, 0, 5, 5}, {5, 15, 5, 25}}));
}

// The same pattern through a whole plot, with the period counted in pixels of 0.1 mm. The line is
// 2 mm or 20 units long, so dashes cover units 0 to 3 and 10 to 13, which is 10 to 10.3 and 11 to
// 11.3 mm. The stroke ending at 10.7 falls in a gap, and both dashes come in one Lines entry as
// four points.
TEST_F(Drawing, DashedPensDrawDashesInDeviceUnits)
{
    ASSERT_EQ(display(PT(1, 2) + PL(10, 100, 3) + PL(10.7, 100, 2) + PL(12, 100, 2) + kEnd), -1);
    const auto lines = recorder.of(Drawn::Lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points, (std::vector<QPointF>{dev(10, 100), dev(10.3, 100), dev(11, 100), dev(11.3, 100)}));
}

// The painter's transform is checked rather than the glyphs: local (0, 0) has to land on the plot
// point at either angle, and local directions show which way the text runs. Device y grows
// downwards, so "up the page" means a negative y.
TEST_F(Drawing, TextsAreAnchoredBottomLeftAndTurnCounterClockwise)
{
    ASSERT_EQ(display(text("KA", 50, 100, 3, 90, "計算水位") + text("SY", 50, 100, 3, 0, "計算水位") + kEnd),
              -1);
    const auto texts = recorder.of(Drawn::Text);
    ASSERT_EQ(texts.size(), 2u);
    for (const Drawn& t : texts) {
        EXPECT_EQ(t.text, QStringLiteral("計算水位"));
        EXPECT_EQ(t.family, "IPAMincho");
        EXPECT_EQ(t.transform.map(QPointF(0, 0)), dev(50, 100)) << "the cell's corner sits on the point";
    }
    // Subtracting the mapped origin removes the translation and leaves only the turn and scale of
    // the vector.
    const auto direction = [](const Drawn& t, QPointF local) {
        return t.transform.map(local) - t.transform.map(QPointF());
    };
    // 90 degrees: the baseline runs up the page, the letters' tops face left.
    EXPECT_NEAR(direction(texts[0], {1, 0}).x(), 0, 1e-9);
    EXPECT_LT(direction(texts[0], {1, 0}).y(), 0);
    EXPECT_LT(direction(texts[0], {0, -1}).x(), 0);
    // 0 degrees: left to right, upright.
    EXPECT_GT(direction(texts[1], {1, 0}).x(), 0);
    EXPECT_LT(direction(texts[1], {0, -1}).y(), 0);
}

// Strings are cut by bytes in CP932, where these characters take two each. A cut in the middle of
// one would leave half a character at the end.
TEST_F(Drawing, TextAndFaceCutsKeepWholeCharacters)
{
    std::string longText, longFace;
    for (int i = 0; i < 136; ++i)
        longText += "あ"; // 272 bytes
    for (int i = 0; i < 16; ++i)
        longFace += "Ｘ"; // 32 bytes
    ASSERT_EQ(display(text("KA", 10, 10, 3, 0, longText) + SN(longFace) + text("KA", 10, 20, 3, 0, "a") +
                      SN("ＭＳ ゴシック") + text("SY", 10, 30, 3, 0, "b") + kEnd),
              -1);
    const auto texts = recorder.of(Drawn::Text);
    ASSERT_EQ(texts.size(), 3u);
    // 136 characters are 272 bytes and 135 of them, 270 bytes, survive; of the 32 bytes of the
    // face name 30 remain, which is 15 characters. The face set by SN applies to the texts after
    // it, so the first text is unaffected.
    EXPECT_EQ(texts[0].text, QString::fromStdString(longText).left(135));
    EXPECT_EQ(texts[1].family, QString::fromStdString(longFace).left(15));
    EXPECT_EQ(texts[2].family, "IPAGothic");
}

// The polygon's header names pen 5, whose colour is set by CL, while the hatch code is set on pen
// 1, the current pen. A brush in pen 5's colour with pen 1's pattern shows that the two come from
// different pens.
TEST_F(Drawing, PolygonsFillWithTheHeaderPensColour)
{
    const QColor colour(10, 20, 30);
    const std::string shape = polygon(5, {{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    struct Case {
        int code;
        Qt::BrushStyle style; // NoBrush: nothing is filled
    } cases[] = {{-1, Qt::TexturePattern}, {0, Qt::SolidPattern}, {1, Qt::NoBrush},          {4, Qt::FDiagPattern},
                 {7, Qt::DiagCrossPattern}, {8, Qt::SolidPattern}, {-79, Qt::NoBrush},       {100, Qt::TexturePattern},
                 {130, Qt::NoBrush}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        recorder.drawn.clear();
        ASSERT_EQ(display(CL(5, 10, 20, 30) + HT(1, k.code) + shape + kEnd), -1);
        auto filled = recorder.of(Drawn::Polygon);
        // Polygon entries without a brush fill nothing, so they are dropped before the fills are
        // counted.
        std::erase_if(filled, [](const Drawn& d) { return d.brush.style() == Qt::NoBrush; });
        if (k.style == Qt::NoBrush) {
            EXPECT_TRUE(filled.empty());
            continue;
        }
        ASSERT_EQ(filled.size(), 1u);
        EXPECT_EQ(filled[0].points.front(), dev(10, 10));
        EXPECT_EQ(filled[0].brush.style(), k.style);
        // Texture brushes carry their look in an image, so the brush colour says nothing about
        // them. For code -1 the 8 by 8 tile is read pixel by pixel: 62 in the fill colour and 2 in
        // white. For code 100 only the style is checked.
        if (k.code == -1) {
            // Pattern 1: solid in the fill colour but for two white dots.
            const QImage tile = filled[0].brush.textureImage();
            int white = 0;
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const QColor c = tile.pixelColor(x, y);
                    white += c == Qt::white;
                    EXPECT_TRUE(c == Qt::white || c == colour);
                }
            EXPECT_EQ(white, 2);
        } else if (k.code != 100) {
            EXPECT_EQ(filled[0].brush.color(), colour);
        }
    }
}

TEST_F(Drawing, OpenPolylinesUseThePlatformPenStylesAndLeaveTheLineBuffer)
{
    std::string shape = polygon(1, {{10, 10}, {30, 10}, {30, 30}});
    // Only the header's letters change; the vertex records keep theirs. The header names pen 1,
    // yet the line is expected in the colour of pen 2, the current pen.
    shape.replace(0, 2, "PY");
    struct Case {
        int type;
        Qt::PenStyle style; // NoPen: nothing is drawn
    } cases[] = {{0, Qt::SolidLine}, {1, Qt::DashLine},       {2, Qt::DotLine}, {3, Qt::DashDotLine},
                 {4, Qt::DashDotDotLine}, {5, Qt::NoPen},     {6, Qt::SolidLine}, {7, Qt::NoPen}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        recorder.drawn.clear();
        // The open line a -> b goes on across the polyline.
        ASSERT_EQ(display(CL(2, 0, 0, 9) + NP(2) + PT(2, k.type) + PL(50, 50, 3) + PL(60, 50, 2) + shape +
                          PT(2, 0) + PL(60, 60, 2) + kEnd),
                  -1);
        std::vector<Drawn> lines = recorder.of(Drawn::Polyline);
        // Entries with no pen are invisible, so for types 5 and 7 the search below must find
        // nothing, whether the polyline was skipped or sent without a pen.
        std::erase_if(lines, [](const Drawn& d) { return d.penStyle == Qt::NoPen; });
        // Three points starting at (10, 10) identify the polyline among the entries; the strokes
        // of the open line have other starts.
        const auto open = std::find_if(lines.begin(), lines.end(), [](const Drawn& d) {
            return d.points.size() == 3 && d.points[0] == dev(10, 10);
        });
        if (k.style == Qt::NoPen) {
            EXPECT_EQ(open, lines.end());
        } else {
            ASSERT_NE(open, lines.end());
            EXPECT_EQ(open->penStyle, k.style);
            EXPECT_EQ(open->colour, QColor(0, 0, 9));
        }
        ASSERT_FALSE(lines.empty());
        // The last stroke runs from (60, 50) to (60, 60). It would start elsewhere if the polyline
        // had overwritten the saved point with its own last vertex, (30, 30).
        EXPECT_EQ(lines.back().points.back(), dev(60, 60));
        EXPECT_EQ(lines.back().points.front(), dev(60, 50));
    }
}

// The painter belongs to the caller, so transform, pen and font set here must be the same after
// DrawPlot has used it. The status is sampled from onDraw while the plot runs: it may not fall,
// has to pass 80 by the last entry, may not exceed 100, and is 0 again once the call returns.
TEST_F(Drawing, TheHostsPainterAndTheStatusAreAsBeforeAfterwards)
{
    std::vector<int> statuses;
    recorder.onDraw = [&](const Drawn&) { statuses.push_back(quillet::QuillotStatus()); };
    QPainter painter(&recorder);
    painter.translate(5, 7);
    painter.setPen(QColor(1, 2, 3));
    painter.setFont(QFont("IPAGothic", 9));
    quillet::PainterDevice device(painter);
    std::string body;
    for (int i = 0; i < 20; ++i)
        body += text("KA", 10, 10 + i, 3, 0, "字") + CL(2, i, 0, 0);
    ASSERT_EQ(quillet::DrawPlot(reference, device, file(body + kEnd), {}, 0, 0, 10, 10), -1);
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(5, 7));
    EXPECT_EQ(painter.pen().color(), QColor(1, 2, 3));
    EXPECT_EQ(painter.font().family(), "IPAGothic");
    EXPECT_EQ(quillet::QuillotStatus(), 0);
    ASSERT_FALSE(statuses.empty());
    EXPECT_TRUE(std::is_sorted(statuses.begin(), statuses.end()));
    EXPECT_GT(statuses.back(), 80);
    EXPECT_LE(statuses.back(), 100);
}

// The stroke's height tells the pages apart: 10, 20 and 30 mm. The text after it ends the line,
// and the page record after the third page leaves an empty page before the end record.
std::string threePages()
{
    std::string body;
    for (int page = 1; page <= 3; ++page)
        body += PL(10, 10 * page, 3) + PL(20, 10 * page, 2) + text("KA", 10, 100, 3, 0, "頁") + PL(0, 0, 777);
    return body + kEnd;
}

// Page of the recorder and plot y of each line; `top` is the device's top edge in 0.1 mm
// above the paper's foot (a printer's printable area starts below the top offset).
std::vector<std::pair<int, double>> linesByPage(const Recorder& r, double top = 2100)
{
    std::vector<std::pair<int, double>> out;
    // With the default top a line at pixel y 2000 gives (2100 - 2000) / 10 = 10. On the printer,
    // whose area starts 5 mm lower, the same line is at 1950 and needs a top of 2050.
    for (const Drawn& d : r.of(Drawn::Polyline))
        out.emplace_back(d.page, (top - d.points.front().y()) / 10);
    return out;
}

// Starting the document opens the first page, so three printed pages log only two page changes,
// and a list of one page logs none. The empty page after the last page record must not add
// another.
TEST_F(Drawing, PrintersPrintTheListedPagesAndNoBlankOneAtTheEnd)
{
    using Pages = std::vector<std::pair<int, double>>;
    struct Case {
        quillet::PageList pages;
        std::vector<std::string> log;
        Pages lines;
    } cases[] = {
        {{}, {"page", "page", "end"}, {{1, 10}, {2, 20}, {3, 30}}},
        {{2}, {"end"}, {{1, 20}}},
        {{1, 3}, {"page", "end"}, {{1, 10}, {2, 30}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pages.size());
        recorder.drawn.clear();
        // Only newPage() changes this counter and nothing sets it back, so each case starts it at
        // 1 by hand.
        recorder.page = 1;
        printer.log.clear();
        ASSERT_EQ(print(threePages(), k.pages), -1);
        ASSERT_FALSE(printer.log.empty());
        // The first entry is the start with the document's name, which is not compared; the
        // assertion before makes sure it exists.
        EXPECT_EQ(std::vector<std::string>(printer.log.begin() + 1, printer.log.end()), k.log);
        // The first number counts sheets, not plot pages: page 3 of the list {1, 3} comes out on
        // sheet 2.
        EXPECT_EQ(linesByPage(recorder, 2050), k.lines);
    }
}

// An empty list shows the first page and {2} the second. Both are recorded as page 1, since a
// display never advances the recorder's counter.
TEST_F(Drawing, ADisplayShowsOnePage)
{
    ASSERT_EQ(display(threePages()), -1);
    EXPECT_EQ(linesByPage(recorder), (std::vector<std::pair<int, double>>{{1, 10}}));
    recorder.drawn.clear();
    ASSERT_EQ(display(threePages(), {2}), -1);
    EXPECT_EQ(linesByPage(recorder), (std::vector<std::pair<int, double>>{{1, 20}}));
}

TEST_F(Drawing, CancelStopsBeforeTheNextCommandAndAbandonsThePrint)
{
    recorder.onDraw = [](const Drawn& d) {
        if (d.kind == Drawn::Polyline)
            quillet::QuillotCancel();
    };
    // A cancelled print still returns -1; the log and the prompt are what tell it from a finished
    // one.
    ASSERT_EQ(print(threePages()), -1);
    ASSERT_EQ(printer.log.size(), 2u);
    EXPECT_EQ(printer.log.back(), "abort");
    // The line was drawn by the text command, which finishes; nothing after it is.
    EXPECT_EQ(recorder.of(Drawn::Polyline).size(), 1u);
    EXPECT_EQ(recorder.of(Drawn::Text).size(), 1u);
    EXPECT_EQ(messages.prompts(), (std::vector<std::string>{"印刷を中止しました。"}));
    EXPECT_EQ(messages.last().title, "DOH!");
    EXPECT_EQ(quillet::QuillotStatus(), 0);
    // The flag does not outlive the drawing.
    recorder.onDraw = nullptr;
    recorder.drawn.clear();
    ASSERT_EQ(display(threePages()), -1);
    // One line, because a display draws just the first page; a flag left over would have stopped
    // the drawing before it.
    EXPECT_EQ(recorder.of(Drawn::Polyline).size(), 1u);
}

TEST_F(Drawing, FailuresReturnZeroAndThePaperIsThatOfTheReference)
{
    // Starting at -1 shows that GetPlotMaxXY writes both values. The size is in 0.1 mm: 297 by 210
    // mm gives 2970 by 2100.
    double width = -1, height = -1;
    ASSERT_EQ(display(PL(1, 1, 3) + PL(2, 2, 2) + kEnd), -1);
    quillet::GetPlotMaxXY(width, height);
    EXPECT_EQ(width, 2970);
    EXPECT_EQ(height, 2100);

    QPainter painter(&recorder);
    quillet::PainterDevice device(painter);
    EXPECT_EQ(quillet::DrawPlot(reference, device, (dir / "missing.plt").string(), {}, 0, 0, 10, 10), 0);
    // The successful drawing before left 2970 by 2100, so zeros here prove that a failed one
    // clears the size.
    quillet::GetPlotMaxXY(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_TRUE(messages.shown().empty()) << "a missing file fails quietly";

    EXPECT_EQ(quillet::DrawPlot(reference, device, dir.str(), {}, 0, 0, 10, 10), 0);
    EXPECT_EQ(messages.prompts(), (std::vector<std::string>{"QuillotDataInit:ERROR"})) << "a folder is no plot file";

    printer.refuseStart = true;
    // This painter is still active on the recorder. The print can run beside it only because the
    // refused startDoc returns before making a painter of its own.
    EXPECT_EQ(print(threePages()), 0);
    EXPECT_EQ(messages.prompts(), (std::vector<std::string>{"QuillotDataInit:ERROR", "InitPrinting:  StartDoc FAILED",
                                                            "印刷は失敗しました。"}));
}

TEST_F(Drawing, NegativePenCodesMoveTheOriginToThePoint)
{
    // After the move the point is the device's lower-left corner, for the stroke too.
    ASSERT_EQ(display(PL(30, 35, -3) + PL(40, 35, 2) + PL(40, 45, 3) + PL(50, 45, 2) + kEnd), -1);
    const std::vector<Line> drawn = polylines(recorder);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].points, (std::vector<QPointF>{{0, 2100}, {100, 2100}}));
    EXPECT_EQ(drawn[1].points, (std::vector<QPointF>{{100, 2000}, {200, 2000}}));
}

// AbortProc answers 1 while the job may go on and 0 once it is cancelled. TermPrinting follows the
// same flag and closes the document with either an end or an abort.
TEST_F(Drawing, PrintingRoutinesStartAndEndTheJob)
{
    EXPECT_EQ(quillet::InitPrinting(printer, "doc"), 1);
    EXPECT_EQ(quillet::AbortProc(), 1);
    quillet::TermPrinting(printer);
    EXPECT_EQ(printer.log, (std::vector<std::string>{"start doc", "end"}));

    printer.log.clear();
    EXPECT_EQ(quillet::InitPrinting(printer, "doc"), 1);
    quillet::CancelPrinting(); // the progress dialog's button
    EXPECT_EQ(quillet::AbortProc(), 0);
    quillet::TermPrinting(printer);
    EXPECT_EQ(printer.log, (std::vector<std::string>{"start doc", "abort"}));

    printer.refuseStart = true;
    EXPECT_EQ(quillet::InitPrinting(printer, "doc"), 0);
    EXPECT_EQ(messages.prompts(), (std::vector<std::string>{"InitPrinting:  StartDoc FAILED"}));
    // The cancel from the job before is cleared even though this start was refused.
    EXPECT_EQ(quillet::AbortProc(), 1) << "a new job forgets the cancel";
}

TEST_F(Drawing, ThePrinterDeviceIsThePrintTarget)
{
    const auto pdf = dir / "target.pdf";
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    // The variable is set for this call alone and removed before the first assertion, so a failure
    // cannot leave it set for later tests or for the GetPrinterDC call below.
    std::unique_ptr<quillet::PrinterDevice> target = quillet::GetPrinterDC();
    ::unsetenv("VALMORA_PRINT_TO");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->printer().outputFileName().toStdString(), pdf.string());
    // The printer's own settings, portrait A4: a host that prints plots turns it to landscape.
    const quillet::Paper own = target->paper();
    EXPECT_NEAR(own.width, 210, 0.5);
    EXPECT_NEAR(own.height, 297, 0.5);
    EXPECT_FALSE(own.landscape);
    // Depends on the machine: these checks run only where no printer is installed.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_FALSE(quillet::GetPrinterDC()) << "no printer, no device";
        EXPECT_FALSE(quillet::GetDefaultPrinter());
        EXPECT_TRUE(quillet::EnumerateAllPrinters().empty());
        // The reference device is then an A4 PDF printer with fixed margins, landscape.
        quillet::ReferencePrinter reference;
        const quillet::Paper paper = reference.device().paper();
        EXPECT_NEAR(paper.width, 297, 0.5);
        EXPECT_NEAR(paper.height, 210, 0.5);
        EXPECT_TRUE(paper.landscape);
        EXPECT_NEAR(paper.leftOffset, 5, 0.01);
        EXPECT_NEAR(paper.bottomMargin, 5, 0.01);
    }
}

} // namespace
