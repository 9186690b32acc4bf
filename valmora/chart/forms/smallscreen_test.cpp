// The riverbed chart and its scale dialog on a screen of 1000 x 700 under a real window manager:
// each opens inside the available area with every button and entry box in view, and is walked
// by keys alone.
#include "valmora/chart/forms/fdlgQdScale.h"
#include "valmora/chart/forms/testing/mainchart.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/testapp.h"
#include "shared/testing/manageddisplay.h"
#include "shared/testing/screenfit.h"
#include "shared/testing/keywalk.h"

#include <gtest/gtest.h>

TEST(SmallScreenChart, TheChartAndItsScaleFitTheScreen)
{
    testapp::Display(1000, 700);
    testapp::Application();
    msg::ScriptedMessages messages;
    clsQdChart chart;
    frmQdChart window;
    ASSERT_NO_FATAL_FAILURE(charttest::ShowMainTwenty(window, chart));
    testapp::ExpectFitsTheScreen(window, "RiverbedChart");
    fdlgQdScale scale(&window);
    scale.show();
    testapp::ExpectFitsTheScreen(scale, "RiverbedChartScale");
    testapp::ExpectWalkedByKeys(scale, "RiverbedChartScale");
    testapp::ExpectWalkedByKeys(window, "RiverbedChart");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}
