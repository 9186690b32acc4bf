/*
 * Checks the tick arithmetic, the drawing and the page placement by inspecting the shapes in the
 * display list. Drawn supplies a chart that is already laid out, and a test that changes its axes
 * calls Adjust again before QdDrawChart. Shapes are recognised by type, angle, style or place in
 * the list, so these tests also pin down the drawing order, above all that the mask follows the
 * series.
 */
#include "valmora/chart/rules/qddraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using surface::Text;

namespace {

// Whole hundredths compare exactly where doubles would not, and the set removes both the order and
// the repeated TickOn of Y2TickValues.
std::set<long> rounded(const std::vector<double>& values)
{
    std::set<long> out;
    for (double v : values)
        out.insert(std::lround(v * 100));
    return out;
}

// A laid-out chart of one series in each group, Y2 with its tick and base line at 0.
struct Drawn {
    clsQdChart chart;
    surface::DisplayList list;
    Drawn()
    {
        for (const char* g : {"1", "2"}) {
            // The first argument is the name the legend writes, the second the key for looking the
            // series up.
            clsQdData& s = chart.Group(g).Add(std::string("series ") + g, g);
            s.SetNumPoints(3);
            // Group 1 lies around 100 and group 2 around 0, so a value mapped or annotated through
            // the wrong group would stand out.
            s.Series(0) = {0, g[0] == '1' ? 100.f : -0.3f};
            s.Series(1) = {5, g[0] == '1' ? 104.f : 0.2f};
            s.Series(2) = {10, g[0] == '1' ? 103.f : 0.6f};
            s.LegendIsShowing = g[0] == '1';
        }
        // The false marks the value as fixed. With true, the ticks would start from the minimum
        // and no base line would be drawn.
        chart.Axis("Y2").TickOn = {0, false};
        chart.Axis("Y2").BaseLine = {0, false};
        chart.Axis("X").Title.Text = "距離標 (km)";
        chart.Adjust();
    }
    std::vector<Text> textsAt(double angle) const
    {
        std::vector<Text> out;
        // Exact comparison works because the angle is stored as it was set, without arithmetic.
        for (const Text& t : list.Of<Text>())
            if (t.angle == angle)
                out.push_back(t);
        return out;
    }
};

} // namespace

TEST(QdDraw, StepValuesEndForEveryStep)
{
    // Falling from 0 within 0 to 1 leaves only the start itself. A step of 1e-12 from 100 to 101
    // would need 1e12 values, far above kMaxTicks, and so gives none.
    struct {
        const char* name;
        double start, step, lo, hi;
        bool hiIncluded;
        std::size_t count;
    } cases[] = {
        {"whole kilometres", 1, 1, 1, 44, true, 44},
        {"grid leaves the maximum out", 2, 1, 1, 44, false, 42},
        {"zero step", 0, 0, 0, 1, true, 0},
        {"negative step rising", 0, -1, 0, 1, true, 1},
        {"step below resolution", 100, 1e-12, 100, 101, true, 0},
        {"start far below the range", 0, 0.05, 1e6, 1e6 + 0.1, true, 3},
        {"not a number", 0, std::nan(""), 0, 1, true, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepValues(c.start, c.step, c.lo, c.hi, c.hiIncluded).size(), c.count) << c.name;
}

TEST(QdDraw, Y2TicksPassThroughTickOnAndNotTheLimits)
{
    clsQdChart chart;
    clsQdAxis& y2 = chart.Axis("Y2");
    // The limits are written directly and Adjust is not called, since it would replace automatic
    // limits. Neither limit is a multiple of the spacing, so a tick counted from a limit would
    // show.
    y2.Min.Value = -0.32;
    y2.Max.Value = 0.62;
    y2.NumSpacing = 0.05;
    y2.TickOn = {0, false};
    const std::set<long> ticks = rounded(Y2TickValues(y2));
    std::set<long> expected;
    // Rising gives 13 values from 0 to 0.60 and falling 7 from 0 to -0.30; they share the 0, which
    // leaves 19.
    for (long v = -30; v <= 60; v += 5)
        expected.insert(v);
    EXPECT_EQ(ticks, expected);

    y2.TickOn = {0, true};
    EXPECT_EQ(*rounded(Y2TickValues(y2)).begin(), -32) << "automatic: from the minimum";
}

TEST(QdDraw, ChartDrawsLegendSeriesMaskAxesAndLabels)
{
    Drawn d;
    d.chart.Axis("X").Max = {6, false}; // the series runs beyond the narrowed range
    d.chart.Adjust();
    clsQdChartLabel& label = d.chart.ChartLabels.Add("第一堰", "");
    label.AttachCoord = {400, 500};
    label.Offset = 20;
    label.Label.Text = "第一堰";
    label.Label.Angle = 90;
    QdDrawChart(d.chart, d.list);

    EXPECT_EQ(d.list.mapping.width, 1000);
    const auto& items = d.list.items;
    // Series before the mask: the four mask rectangles follow the last series.
    auto lastSeries = std::find_if(items.rbegin(), items.rend(), [](const surface::Item& i) {
        // Rectangles are closed polylines and series are open ones, so this finds the last series
        // from the end of the list.
        const auto* p = std::get_if<surface::Polyline>(&i);
        return p && !p->closed;
    });
    ASSERT_NE(lastSeries, items.rend());
    const auto& series = std::get<surface::Polyline>(*lastSeries);
    const auto& plot = d.chart.ChartArea.PlotArea.Location;
    EXPECT_GT(series.points.back().x, plot.Right()) << "not clipped: the mask hides it";
    // The base of a reverse iterator is the element after the one found, here the first mask
    // rectangle.
    auto maskStart = lastSeries.base();
    ASSERT_GE(items.end() - maskStart, 4);
    for (int i = 0; i < 4; ++i) {
        const auto* rect = std::get_if<surface::Polyline>(&*(maskStart + i));
        ASSERT_TRUE(rect && rect->closed && rect->brush.filled);
        EXPECT_EQ(rect->brush.colour, surface::kWhite);
    }
    // The right-hand band is the last of the four; its points 0 and 2 are opposite corners.
    const auto right = std::get<surface::Polyline>(*(maskStart + 3));
    EXPECT_EQ(right.points[0].x, plot.Right());
    EXPECT_EQ(right.points[2].x, 1000);

    // Legend: only the series shown in it, under its key.
    int legendEntries = 0;
    // Matching only the start of the text counts the entries of both series, so an unwanted second
    // one would raise the count.
    for (const Text& t : d.list.Of<Text>())
        legendEntries += t.text.rfind("series", 0) == 0;
    EXPECT_EQ(legendEntries, 1);
    for (const Text& t : d.list.Of<Text>())
        EXPECT_NE(t.text, "series 2");

    // X annotations stand at 90 degrees (0.00 … 6.00), Y and Y2 annotations lie flat.
    std::vector<std::string> xTexts;
    for (const Text& t : d.textsAt(90))
        xTexts.push_back(t.text);
    // The texts keep their drawing order and the X ticks run upwards from the minimum, so the
    // first upright text is the lowest annotation.
    EXPECT_EQ(xTexts.front(), "0.00");
    EXPECT_NE(std::find(xTexts.begin(), xTexts.end(), "6.00"), xTexts.end());
    EXPECT_NE(std::find(xTexts.begin(), xTexts.end(), "第一堰"), xTexts.end()) << "the label stands upright";
    const auto flat = d.textsAt(0);
    // Group 1 spans 100 to 104, and a twentieth of that below 100 puts the lowest Y annotation at
    // 99.80.
    EXPECT_TRUE(std::any_of(flat.begin(), flat.end(), [](const Text& t) { return t.text == "99.80"; }));
    // The X axis also writes 0.00, but upright, so a flat one comes from Y2.
    EXPECT_TRUE(std::any_of(flat.begin(), flat.end(), [](const Text& t) { return t.text == "0.00"; }))
        << "Y2 passes through its TickOn";

    // Header: a line feed and six blanks before the title.
    d.chart.Header.Label.Text = "表題";
    // A new list, because QdDrawChart adds to what a list already holds.
    surface::DisplayList again;
    QdDrawChart(d.chart, again);
    const auto texts = again.Of<Text>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const Text& t) { return t.text == "\r\n      表題"; }));
}

TEST(QdDraw, BaseLineOnlyWithinTheY2Limits)
{
    // The base line is at 0: a minimum of -0.5 takes it in, and 0.1 leaves it out.
    for (double low : {-0.5, 0.1}) {
        Drawn d;
        d.chart.Axis("Y2").Min = {low, false};
        d.chart.Axis("Y2").Max = {0.8, false};
        // Without its grid, Y2 has no other line that crosses the plot in the grid style.
        d.chart.Axis("Y2").GridLines.IsShowing = false;
        d.chart.Axis("Y2").GridLines.LineStyle = {0, 2, surface::Rgb(192, 192, 192)};
        d.chart.Adjust();
        QdDrawChart(d.chart, d.list);
        const auto& plot = d.chart.ChartArea.PlotArea.Location;
        int dotted = 0;
        for (const auto& line : d.list.Of<surface::Line>())
            dotted += line.pen.style == surface::LineStyle::Dot && line.from.x == plot.Left && line.to.x == plot.Right();
        EXPECT_EQ(dotted, low < 0 ? 1 : 0) << "Y2 minimum " << low;
    }
}

TEST(QdDraw, PictureFillsThePageInsideTheMargins)
{
    clsQdChart chart;
    chart.Adjust();
    // A4 in twips, a wide picture: the width decides.
    const PrintPlacement p = PlaceOnPage(11906, 16838, chart, 10590, 7200);
    EXPECT_EQ(p.left, 1000);
    EXPECT_EQ(p.top, 1000);
    // The tolerance allows for the scale being held in single precision.
    EXPECT_NEAR(p.left + p.width, 11906 - 1000, 0.01);
    EXPECT_LE(p.top + p.height, 16838 - 1000);
    EXPECT_NEAR(p.width / p.height, 10590.0 / 7200.0, 1e-4);
}
