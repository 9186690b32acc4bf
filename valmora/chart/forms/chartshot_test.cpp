// A picture of the chart window on a real display (Xvfb under the test run), for a person
// to look at; it must not be blank.
#include "valmora/chart/forms/frmQdChart.h"
#include "valmora/chart/rules/mdlQdChartMain.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/shell/testing/testapp.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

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
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    QPixmap shot;
    if (QGuiApplication::platformName() == "xcb")
        if (QScreen* screen = window.screen())
            shot = screen->grabWindow(window.winId());
    if (shot.isNull())
        shot = window.grab();
    ASSERT_TRUE(shot.save("chart_window.png"));
    const QImage image = shot.toImage();
    std::set<QRgb> colours;
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            colours.insert(c.rgb());
            dark += c.lightness() < 100;
        }
    EXPECT_GT(colours.size(), 2u);
    EXPECT_GT(dark, 200) << "lines and texts of the chart";
}
