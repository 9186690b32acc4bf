#pragma once
// The riverbed chart commands as the main window calls them.
#include "shared/common/runoutcome.h"
#include "valmora/chart/rules/mdlQdChartMain.h"

#include <string>

class QWidget;

// The H-Q chart's commands.
namespace mdlQdChartMain {

// Builds, draws and shows the chart modally, on the word that the run whose results they
// are ended; 0 after the window closes, the reader's -1 when Kasyores01.Dat cannot be read,
// -1 on any other failure and, with nothing shown, for a word of another folder.
[[nodiscard]] int Main_Durnel(State& state, QWidget* owner, const runoutcome::Ended& ended, const std::string& resultsPath,
                              const std::string& data716Path, const std::string& title, const std::string& mainRiver,
                              int mode);

// A chart menu item (index 0, 1, 2 of mnuZumenKasyoudaka or menuPlotKasyodaka) for a
// condition set whose run ended: the chart when its first result file holds results,
// otherwise the warning that there are none. The chart's result is not looked at.
void ShowKasyoChart(State& state, QWidget* owner, const runoutcome::Ended& ended, const std::string& resultsPath,
                    const std::string& data716Path, const std::string& title, const std::string& mainRiver, int menuIndex);

} // namespace mdlQdChartMain
