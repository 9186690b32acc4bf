#pragma once
// The riverbed profile charts: the riverbed engine's first result file and the case's
// structure file made into a chart of bed elevation, friction velocity or dimensionless
// tractive force along the river.
#include "valmora/chart/rules/qdchart.h"

#include <array>
#include <string>

// The H-Q chart's reading and building.
namespace mdlQdChartMain {

// What stays from one chart to the next while the program runs.
struct State {
    int Mode = 1; // 1 bed elevation, 2 friction velocity, 3 tractive force
    std::string Data716Path;
    QdFontRef LabelFont = std::make_shared<QdFont>();
    int LinePatternCounter = 0; // never reset: the next chart goes on with the cycle
};

// The chart menu items: index 0, 1, 2 gives mode 1, 2, 3.
struct ChartMenuItem {
    const char* menu;
    int index;
    const char* caption;
    int mode;
};
inline constexpr std::array<ChartMenuItem, 3> mnuZumenKasyoudaka{{
    {"mnuZumenKasyoudaka", 0, "河床高縦断図", 1},
    {"mnuZumenKasyoudaka", 1, "摩擦速度(最大値)縦断図", 2},
    {"mnuZumenKasyoudaka", 2, "無次元掃流力(最大値)縦断図", 3},
}};
inline constexpr std::array<ChartMenuItem, 3> menuPlotKasyodaka{{
    {"menuPlotKasyodaka", 0, "河床高縦断図", 1},
    {"menuPlotKasyodaka", 1, "摩擦速度(最大値)縦断図", 2},
    {"menuPlotKasyodaka", 2, "無次元掃流力(最大値)縦断図", 3},
}};

// The window caption and the Y axis title of a mode.
std::string Caption(int mode);
std::string YTitle(int mode);

// The pattern of the next output step, cycling 0 … 4.
int NextLinePattern(State& state);
// The value after "<key>=" of the trimmed line, "" when the line does not begin so.
std::string GetKeyValue(const std::string& line, const std::string& key);

// Fills the chart's series from the main river's rows of Kasyores01.Dat (the chart is
// titled by it; the tributaries' rows follow them); 0, or -1 after the error box.
[[nodiscard]] int KasyoRes01Dat_Seek(State& state, const std::string& path, clsQdChart& chart);
void SetupChart(State& state, clsQdChart& chart, const std::string& title, const std::string& mainRiver);
void AddChartLabels(State& state, clsQdChart& chart, const std::string& mainRiver);
// Labels the main river's structures of data716.dat over the last bed profile; 0, or -1
// after the error box (the labels read so far stay).
[[nodiscard]] int Data716DatRead(State& state, const std::string& path, clsQdChart& chart);

} // namespace mdlQdChartMain
