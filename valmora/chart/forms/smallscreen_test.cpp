// The riverbed chart and its scale dialog on a screen of 1000 x 700 under a real window manager:
// each opens inside the available area with every button and entry box in view.
#include "valmora/chart/forms/fdlgQdScale.h"
#include "valmora/chart/forms/frmQdChart.h"
#include "valmora/chart/rules/mdlQdChartMain.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/testapp.h"
#include "shared/testing/windowmanager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(SmallScreenChart, TheChartAndItsScaleFitTheScreen)
{
    testapp::Display(1000, 700);
    testapp::Application();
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
    testapp::ExpectFitsTheScreen(window, "RiverbedChart");
    fdlgQdScale scale(&window);
    scale.show();
    testapp::ExpectFitsTheScreen(scale, "RiverbedChartScale");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}
