// A picture of the chart window on a real display (Xvfb under the test run), for a person
// to look at; it must not be blank.
#include "valmora/chart/forms/frmQdChart.h"
#include "platform/testing/scratch.h"
#include "valmora/chart/rules/mdlQdChartMain.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/screenshot.h"
#include "shared/testing/testapp.h"

#include "valmora/ground/surfaceqt/surfacewidget.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

TEST(ChartWindowPicture, IsWrittenAndNotBlank)
{
    testapp::OnScreenApplication();
    const std::string fixture = std::string(std::getenv("VALMORA_SOURCE_DIR")) + "/fixtures/riverbed/main20/";
    msg::ScriptedMessages messages;
    mdlQdChartMain::State state;
    state.Data716Path = fixture + "data716.dat";
    clsQdChart chart;
    ASSERT_EQ(mdlQdChartMain::KasyoRes01Dat_Seek(state, fixture + "expected/Kasyores01.Dat", chart), 0);
    mdlQdChartMain::SetupChart(state, chart, "河床変動計算 main20", "青葉川");
    frmQdChart window;
    window.setWindowTitle(QString::fromStdString(mdlQdChartMain::Caption(1)));
    window.show();
    window.QdDrawChart(chart);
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
