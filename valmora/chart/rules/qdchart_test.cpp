/*
 * Exercises the chart model and its layout: the defaults of a new chart, the behaviour of points
 * and collections, and the rectangles, limits, formats and spacing that Adjust derives. The layout
 * tests fill the series first, call Adjust and then read the results, and they call Adjust again
 * after changing data or limits. The last test runs Adjust and QdDrawChart in a separate thread,
 * so that a layout that does not end becomes a failure instead of a stuck run.
 */
#include "valmora/chart/rules/mdlMath.h"
#include "valmora/chart/rules/qdchart.h"
#include "valmora/chart/rules/qddraw.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

// A series of group `group` through the given points.
clsQdData& addSeries(clsQdChart& chart, const std::string& group, const std::string& key,
                     std::initializer_list<clsQdPoint> points)
{
    clsQdData& s = chart.Group(group).Add(key, key);
    // Has to come before the points are written, because setting the count discards the points
    // held. An empty list throws here, as a count of 0 is refused.
    s.SetNumPoints(static_cast<std::int32_t>(points.size()));
    std::int32_t i = 0;
    for (const clsQdPoint& p : points)
        s.Series(i++) = p;
    return s;
}

} // namespace

TEST(QdChartModel, NewChartHasItsAxesGroupsAndAutomaticLimits)
{
    clsQdChart chart;
    ASSERT_EQ(chart.ChartArea.Axes.Count(), 3);
    const char* keys[] = {"X", "Y", "Y2"};
    for (int i = 0; i < 3; ++i) {
        // Item counts positions from 1, unlike Series, which counts from 0.
        const clsQdAxis& axis = chart.ChartArea.Axes.Item(i + 1);
        EXPECT_EQ(axis.Key, keys[i]);
        // Comparing addresses proves that position and key lead to the same object, not to an
        // equal copy.
        EXPECT_EQ(&axis, &chart.Axis(keys[i]));
        EXPECT_TRUE(axis.IsShowing);
        EXPECT_EQ(axis.Min.Value, 0);
        EXPECT_EQ(axis.Max.Value, 1);
        EXPECT_TRUE(axis.Min.IsDefault && axis.Max.IsDefault);
    }
    ASSERT_EQ(chart.ChartGroups.Count(), 2);
    EXPECT_EQ(&chart.ChartGroups.Item(1), &chart.Group("1"));
    EXPECT_EQ(chart.ChartGroups.Item(2).Key, "2");
    EXPECT_EQ(chart.Font->Name, "ＭＳ Ｐゴシック");
    EXPECT_EQ(chart.Font->Size, 9);
}

TEST(QdChartModel, SeriesPointsAndCollections)
{
    clsQdChart chart;
    colQdChartGroup& group = chart.Group("1");
    clsQdData& s = group.Add("a", "a");
    s.SetNumPoints(3);
    EXPECT_EQ(s.Series(1).X, 0);
    s.Series(1) = {5, 6};
    EXPECT_EQ(&s.Series(1), &s.Series(1)) << "the same point on a second call";
    s.Series(2) = {5, 7};
    EXPECT_EQ(s.MatchX(5), &s.Series(1)) << "the lower position wins";
    EXPECT_EQ(s.MatchX(0.1), nullptr);
    // 0.1f widened to double is about 0.1000000015, so a comparison in double precision would miss
    // it.
    s.Series(0) = {0.1f, 0};
    EXPECT_EQ(s.MatchX(0.1), &s.Series(0)) << "compared at single precision";
    // Position 1 exists under both counts, yet its Y goes from 6 to 0: no point is carried over
    // when the count shrinks.
    s.SetNumPoints(2);
    EXPECT_EQ(s.Series(1).Y, 0) << "setting NumPoints again discards the points";
    EXPECT_THROW(s.SetNumPoints(0), std::exception);
    EXPECT_THROW(s.Series(2), std::exception);

    clsQdData& unkeyed = group.Add("b", "");
    EXPECT_EQ(group.Item(2), &unkeyed);
    // A group answers an unknown key or position with null, whereas the axes and labels below
    // throw, so a group lookup needs a null check.
    EXPECT_EQ(group.Item("b"), nullptr) << "reachable only by position";
    EXPECT_EQ(group.Item(3), nullptr);
    EXPECT_THROW(group.Add("a", "a"), std::exception) << "a key is held once";
    EXPECT_THROW(chart.ChartArea.Axes.Item(4), std::exception);
    EXPECT_THROW(chart.ChartLabels.Item("none"), std::exception);
    group.Remove("a");
    EXPECT_EQ(group.Count(), 1);
}

TEST(QdChartLayout, RectanglesOfAUnitChart)
{
    clsQdChart chart;
    chart.Adjust();
    const auto& header = chart.Header.Label.Location;
    const auto& area = chart.ChartArea.Location;
    const auto& plot = chart.ChartArea.PlotArea.Location;
    const auto& legend = chart.Legend.Location;
    EXPECT_EQ(header.Top, 0);
    EXPECT_EQ(header.Bottom(), 10);
    EXPECT_EQ(area.Top, 10);
    EXPECT_EQ(area.Height, 985);
    EXPECT_EQ(chart.Footer.Label.Location.Top, 995);
    EXPECT_EQ(plot.Left, 75);
    EXPECT_EQ(plot.Top, 85);
    // The margins are even: 1000 - 75 - 850 leaves 75 on the right, and 995 - 85 - 835 leaves 75
    // above the footer.
    EXPECT_EQ(plot.Width, 850);
    EXPECT_EQ(plot.Height, 835);
    EXPECT_EQ(legend.Left, 125);
    EXPECT_EQ(legend.Top, 135);
    // Both sizes are a quarter of the plot area: 850 / 4 = 212.5 and 835 / 4 = 208.75.
    EXPECT_EQ(legend.Width, 212) << "212.5 rounds to even";
    EXPECT_EQ(legend.Height, 209);
    EXPECT_EQ(chart.MarginLeft, 1000);
    EXPECT_EQ(chart.MarginBottom, 1000);
    EXPECT_EQ(chart.Header.Label.Font(), chart.Font) << "the chart's font is shared";
}

TEST(QdChartLayout, AutomaticLimitsFormatsAndSpacing)
{
    clsQdChart chart;
    chart.Axis("Y2").IsShowing = false;
    addSeries(chart, "1", "s", {{3.2f, 100.0f}, {20, 105}, {41.7f, 112.3f}});
    chart.Adjust();
    // These are references, so after the second Adjust they show the new limits.
    const clsQdAxis& x = chart.Axis("X");
    const clsQdAxis& y = chart.Axis("Y");
    EXPECT_EQ(x.Min.Value, 1);
    EXPECT_EQ(x.Max.Value, 44);
    EXPECT_EQ(x.NumSpacing, 1);
    EXPECT_EQ(x.LabelFormat, "0.00");
    EXPECT_EQ(x.AnnotationRotation, 90);
    // The data span 12.3, and a twentieth of that is 0.615, so the limits are 100 - 0.615 and
    // 112.3 + 0.615, each taken to one decimal.
    EXPECT_DOUBLE_EQ(y.Min.Value, 99.4);
    EXPECT_DOUBLE_EQ(y.Max.Value, 112.9);
    EXPECT_EQ(y.LabelFormat, "0.0");
    // (112.9 - 99.4) / 20 = 0.675, taken to one decimal.
    EXPECT_DOUBLE_EQ(y.NumSpacing, 0.7);
    EXPECT_EQ(y.AnnotationRotation, 0);
    const clsQdAxis& y2 = chart.Axis("Y2");
    EXPECT_EQ(y2.Min.Value, 0);
    EXPECT_EQ(y2.Max.Value, 1);
    EXPECT_EQ(y2.LabelFormat, "") << "a hidden axis is not laid out";

    // A fixed minimum survives; only the maximum follows the data.
    chart.Axis("Y").Min = {90, false};
    chart.Group("1").Item(1)->Series(1).Y = 130;
    chart.Adjust();
    EXPECT_EQ(y.Min.Value, 90);
    // The data run from 100 to 130, which allows 30 / 20 = 1.5 above them; measured from the fixed
    // 90 it would be 2 and the maximum 132.
    EXPECT_DOUBLE_EQ(y.Max.Value, 131.5);

    // Corners of the limits map to the corners of the plot area.
    const auto& plot = chart.ChartArea.PlotArea.Location;
    clsQdPoint p;
    // Drawing coordinates grow downwards, so the Y minimum lies on the bottom edge.
    chart.Group("1").DataCoordToCoord({static_cast<float>(x.Min.Value), static_cast<float>(y.Min.Value)}, p);
    EXPECT_FLOAT_EQ(p.X, plot.Left);
    EXPECT_FLOAT_EQ(p.Y, plot.Bottom());
    chart.Group("1").DataCoordToCoord({static_cast<float>(x.Max.Value), static_cast<float>(y.Max.Value)}, p);
    EXPECT_FLOAT_EQ(p.X, plot.Right());
    EXPECT_FLOAT_EQ(p.Y, plot.Top);
}

TEST(QdChartLayout, DecimalCountAndDigits)
{
    // The count is the place of the first nonzero digit after the point, 1 for 0.615 and 2 for
    // 0.04, while the steps above 1 give 0.
    struct {
        double step;
        int decimals;
    } cases[] = {{0.615, 1}, {0.04, 2}, {7.5, 0}, {0.675, 1}, {150, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(DecimalCount(c.step), c.decimals) << c.step;
    EXPECT_EQ(mdlMath::ToDigits(1.275, 0), 1);
    EXPECT_DOUBLE_EQ(mdlMath::ToDigits(0.675, 1), 0.7);
    // -0.125 is exact in binary and so a true tie; rounding to even, as the legend width does,
    // would give -0.12.
    EXPECT_DOUBLE_EQ(mdlMath::ToDigits(-0.125, 2), -0.13) << "halves away from zero";
}

// A flat series or a single point still gets limits apart and a positive spacing, and
// laying out and drawing end. The bound is on the work, in a thread of its own.
TEST(QdChartLayout, FlatSeriesAndSinglePointDrawWithoutHanging)
{
    struct Case {
        const char* name;
        std::vector<clsQdPoint> points;
    } cases[] = {
        {"flat", {{0, 101.5f}, {1, 101.5f}, {2, 101.5f}}},
        {"single point", {{12.3f, 0}}},
        {"single point at zero", {{0, 0}}},
    };
    for (const auto& c : cases) {
        // Shared with the worker, which is detached and must keep the chart and the list alive by
        // itself.
        auto chart = std::make_shared<clsQdChart>();
        for (const char* group : {"1", "2"}) {
            clsQdData& s = chart->Group(group).Add("s", "s");
            s.SetNumPoints(static_cast<std::int32_t>(c.points.size()));
            for (std::size_t i = 0; i < c.points.size(); ++i)
                s.Series(static_cast<std::int32_t>(i)) = c.points[i];
        }
        auto list = std::make_shared<surface::DisplayList>();
        std::packaged_task<void()> work([chart, list] {
            chart->Adjust();
            QdDrawChart(*chart, *list);
        });
        std::future<void> done = work.get_future();
        // Detached because joining a worker that never ends would block the test; the future of a
        // packaged_task does not wait when destroyed.
        std::thread(std::move(work)).detach();
        if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << c.name << ": layout and drawing did not end";
            // A running thread cannot be stopped from here, so the whole process ends at once,
            // without destructors and without the remaining tests.
            std::_Exit(1);
        }
        for (const char* key : {"X", "Y", "Y2"}) {
            const clsQdAxis& axis = chart->Axis(key);
            EXPECT_LT(axis.Min.Value, axis.Max.Value) << c.name << " " << key;
            EXPECT_GT(axis.NumSpacing, 0) << c.name << " " << key;
        }
        EXPECT_FALSE(list->Of<surface::Text>().empty()) << c.name << ": annotations drawn";
    }
}
