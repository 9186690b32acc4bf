// A picture of the chart window on a real display (Xvfb under the test run), for a person
// to look at; it must not be blank.
#include "valmora/chart/forms/testing/mainchart.h"
#include "platform/testing/scratch.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/screenshot.h"
#include "shared/testing/testapp.h"

#include "valmora/ground/surfaceqt/surfacewidget.h"

#include <QImage>

#include <algorithm>

#include <gtest/gtest.h>

TEST(ChartWindowPicture, IsWrittenAndNotBlank)
{
    testapp::OnScreenApplication();
    msg::ScriptedMessages messages;
    clsQdChart chart;
    frmQdChart window;
    ASSERT_NO_FATAL_FAILURE(charttest::ShowMainTwenty(window, chart));
    const QImage image = testapp::DisplayPicture(window, 200);
    ASSERT_TRUE(image.save(QString::fromStdString(testsupport::PictureFile("chart_window.png"))));
    EXPECT_TRUE(testapp::ShowsLinesOrText(image, 200)) << "lines and texts of the chart";

    // The axis titles at the right ("河床高変動量 (m)", "距離標 (km)") end inside the picture:
    // nothing is drawn against its right edge.
    const QImage picture = window.vsDraw1().grab().toImage();
    int cut = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = picture.width() - 3; x < picture.width(); ++x)
            cut += qGray(picture.pixel(x, y)) < 128;
    EXPECT_EQ(cut, 0);
}

// The level labels of a river 1,500 m higher end before their ticks: no digit runs into the axis
// line, however many digits the levels have.
TEST(ChartWindowPicture, TheLevelLabelsOfAHighRiverEndBeforeTheAxis)
{
    testapp::OnScreenApplication();
    msg::ScriptedMessages messages;
    clsQdChart chart;
    frmQdChart window;
    ASSERT_NO_FATAL_FAILURE(charttest::ShowMainTwenty(window, chart));
    for (clsQdData& series : chart.Group("1"))
        for (std::int32_t i = 0; i < series.NumPoints(); ++i)
            series.Series(i).Y += 1500;
    chart.Axis("Y").Min.IsDefault = chart.Axis("Y").Max.IsDefault = true;
    window.vsDraw1().List().Clear();
    chart.Adjust();
    window.QdDrawChart(chart);
    const QImage picture = window.vsDraw1().grab().toImage();
    const auto blue = [&](int x, int y) { return picture.pixel(x, y) == qRgb(0, 0, 255); };
    // The level axis: the leftmost column drawn blue over most of a third of the height.
    int axis = -1, top = picture.height(), bottom = 0;
    for (int x = 0; x < picture.width() / 2 && axis < 0; ++x) {
        int run = 0;
        for (int y = 0; y < picture.height(); ++y)
            run += blue(x, y);
        if (run > picture.height() / 3)
            axis = x;
    }
    ASSERT_GT(axis, 3);
    for (int y = 0; y < picture.height(); ++y)
        if (blue(axis, y)) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    int inked = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = axis - 3; x < axis; ++x)
            inked += !blue(x, y) && qGray(picture.pixel(x, y)) < 128;
    EXPECT_EQ(inked, 0) << "label ink against the axis line";
    const auto labels = window.vsDraw1().List().Of<surface::Text>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](const surface::Text& t) { return t.text == "1600.10"; }));
}
