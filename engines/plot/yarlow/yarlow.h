#pragma once
// Yarlow: section characteristics plot; per section a panel with its shape, its planned high
// water level and its flow area against water level, eight panels to a page.
#include "engines/plot/commands/plotcmd.h"
#include "engines/plot/engine/plotengine.h"
#include "engines/common/runframe.h"

#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace yarlow {

constexpr std::size_t kMaxRivers = 30;
constexpr std::size_t kMaxSections = 1500;
constexpr std::size_t kMaxPoints = 300;
constexpr std::size_t kMaxStrips = 30;
constexpr std::size_t kMaxLevels = 60;
// m and m2: beyond what any river holds (levels end at 10000 m), yet small enough that no step
// of a panel overflows a float or an int.
constexpr float kMaxMagnitude = 1.0e6f;
// A section without a H.W.L.: the writers of oudan.wrk write one never entered as 0.000. Any
// other level is drawn, below the datum too.
constexpr float kNoHighWaterLevel = 0.0f;
constexpr float kBoxWidth = 100.0f; // section box of a panel, mm
constexpr float kBoxHeight = 40.0f;

using River = plot::RiverRange;

struct Section {
    std::string distanceText; // 10 characters
    std::vector<float> x;     // across the section, m
    std::vector<float> z;     // elevation, m
    float highWaterLevel = 0.0f; // kNoHighWaterLevel: none
    std::vector<float> levels;   // stage table levels
    std::vector<std::vector<float>> stripAreas; // per strip, per level
    std::vector<float> area;     // flow area per level (sum over the strips)
    float areaAtHighWater = 0.0f;
};

struct PrintArea {
    float distanceBegin = 0.0f;
    float distanceEnd = 0.0f;
    int scaleFlag = 0; // 0 only sections inside the range, else all
};

struct YarlowModel {
    // pavlek.wrk, oudan.wrk, the plot file, prnarea4.dat
    std::array<std::string, 4> paths;
    plot::PlotWriterState plot;
    std::vector<River> rivers;
    std::vector<Section> sections;
    PrintArea area;
    float areaScaleMax = -1.0e33f;
    // Level axis of the panel being drawn (DANMEN sets it, HARPLT uses it).
    float panelBase = 0.0f;
    float panelSpan = 0.0f;
    std::function<void(const std::string&)> console = [](const std::string&) {};
};

void INP_YARLOW(YarlowModel& m, eng::RunFrame& frame);
void readPrintArea(YarlowModel& m);
void REDHAR(YarlowModel& m, const std::string& path);
void REDXY(YarlowModel& m, const std::string& path);

// Stops the run naming the river, the section and the value when the H.W.L., a level or a
// strip's area is beyond kMaxMagnitude: no panel could be drawn from it. (The section reader
// stops on a point beyond the heights and distances of a river.)
void checkSections(const YarlowModel& m);
// Linear interpolation; a level outside the table is reported on the console and leaves
// `y` as it was. Equal neighbouring levels at `x` give the lower row's value.
bool HOKAN(YarlowModel& m, std::span<const float> X, std::span<const float> Y, float x, float& y);
void HARSUM(YarlowModel& m);
void HARMAX(YarlowModel& m);
void PENSET(YarlowModel& m);
void HANREI(YarlowModel& m, float x0, float y0);
void DANMEN(YarlowModel& m, const Section& s);
void HARPLT(YarlowModel& m, const Section& s);
// The whole run on a frame, in yarlow_run.cpp.
void RunYarlow(eng::RunFrame& frame);

} // namespace yarlow
