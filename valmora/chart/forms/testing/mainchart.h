#pragma once
// The chart window showing the riverbed result of the main20 fixture run, for the chart's
// display tests.
#include "valmora/chart/forms/frmQdChart.h"
#include "valmora/chart/rules/mdlQdChartMain.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace charttest {

// Reads the run's result into `chart` and shows it in `window`, titled as the first chart.
inline void ShowMainTwenty(frmQdChart& window, clsQdChart& chart)
{
    const std::string fixture = std::string(std::getenv("VALMORA_SOURCE_DIR")) + "/fixtures/riverbed/main20/";
    mdlQdChartMain::State state;
    state.Data716Path = fixture + "data716.dat";
    ASSERT_EQ(mdlQdChartMain::KasyoRes01Dat_Seek(state, fixture + "expected/Kasyores01.Dat", chart), 0);
    mdlQdChartMain::SetupChart(state, chart, "河床変動計算 main20", "青葉川");
    window.setWindowTitle(QString::fromStdString(mdlQdChartMain::Caption(1)));
    window.show();
    window.QdDrawChart(chart);
}

} // namespace charttest
