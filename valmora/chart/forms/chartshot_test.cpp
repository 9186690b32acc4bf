// A picture of the chart window on a real display (Xvfb under the test run), for a person
// to look at; it must not be blank.
#include "valmora/chart/forms/testing/mainchart.h"
#include "platform/testing/scratch.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/screenshot.h"
#include "shared/testing/testapp.h"

#include "valmora/ground/surfaceqt/surfacewidget.h"

#include <QImage>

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
