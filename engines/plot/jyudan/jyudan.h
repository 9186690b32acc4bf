#pragma once
// Jyudan: longitudinal profile plot of a flow run, one page per river.
#include "engines/plot/commands/plotcmd.h"
#include "engines/common/runframe.h"

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace jyudan {

constexpr std::size_t kMaxRivers = 20;
constexpr std::size_t kMaxSections = 1500;
constexpr std::size_t kMaxTraces = 1500;
constexpr float W = 240.0f; // plotting area, mm
constexpr float H = 150.0f;
// m: the whole range a level may have (-1000 to 10000 m) with a grid step to spare, beyond
// any two levels of a river.
constexpr float kMaxLevelSpan = 11010.0f;
// mm: the least distance between two labels of the level grid that keeps them apart (twice
// their height).
constexpr float kLeastLabelGap = 4.0f;

// A level a section has none of. Its writers write 0.000 for it: the case save for a levee
// height, H.W.L. or bed height never entered, the profile of the stored sections for the
// computed level and the energy line, which no flow run gave. A flow run's computed level
// (data7311.dat) is always a level, 0 m included.
constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
inline bool isNone(float level) { return std::isnan(level); }

// Levels are kNone where the section has none.
struct Section {
    std::string distanceText; // 10 characters
    float distance = 0.0f;
    float calculatedLevel = 0.0f; // 計算水位
    float highWaterLevel = 0.0f;  // 計画高水位
    float leftCrown = 0.0f;
    float rightCrown = 0.0f;
    float freeboard = 0.0f; // 余裕高
    float bedHeight = 0.0f; // 河床高
    float energyLevel = 0.0f;
};

struct River {
    std::string name; // 19 characters
    std::vector<Section> sections;
};

struct Structure {
    std::string river;
    std::string name;
    float distance = 0.0f;
};

struct Trace {
    std::string river;
    float distance = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
};

// Item flags of the print area, in file order.
enum Item { CalculatedLevel, HighWaterLevel, LeftCrownLessFreeboard, LeftCrown, RightCrownLessFreeboard, RightCrown,
            BedHeight, StructureNames, EnergyLine, TraceLevels };

struct PrintArea {
    float distanceBegin = 0.0f;
    float distanceEnd = 0.0f;
    float upperLevel = 0.0f;
    float lowerLevel = 0.0f;
    std::array<int, 10> items{};
    int scaleFlag = 0; // 1 automatic, else by the print area

    bool automatic() const { return scaleFlag == 1; }
    bool show(Item i) const { return items[static_cast<std::size_t>(i)] == 1; }
    bool inside(float d) const { return distanceBegin <= d && d <= distanceEnd; }
};

struct JyudanModel {
    // flow.dsk, data7311.dat, the plot file, data717.dat, data716.dat, prnarea1.dat
    std::array<std::string, 6> paths;
    plot::PlotWriterState plot;
    std::string title; // 101 characters
    std::vector<River> rivers;
    std::vector<Structure> structures;
    std::vector<Trace> traces;
    PrintArea area;
    float levelBase = 0.0f;
    float levelSpan = 0.0f;    // m
    float levelStep = 5.0f;    // m between the lines and labels of the level grid
    float distanceSpan = 0.0f; // km
    // The case's levees: "計画" of a planned case, "現況" of a present one (and of a control
    // file that does not say).
    std::string levees = "現況";
};

// Readers.
// The six paths of JYUDAN.INP, then its seventh line when there is one: the case's section
// kind (0 planned, 1 present).
void INP_JYU(JyudanModel& m, eng::RunFrame& frame);
void readProfile(JyudanModel& m);
void readResults(JyudanModel& m); // data7311.dat when it exists
void readPrintArea(JyudanModel& m);
void readStructuresAndTraces(JyudanModel& m);

// Routines.
// The level and distance scales of every page. The automatic level scale starts at -5 m where
// that shows the rivers' levels large and with labels apart; elsewhere it spans their own
// levels, a grid step below the lowest.
void setScales(JyudanModel& m);
void PENSET(JyudanModel& m);
void VPLOT(JyudanModel& m, const River& river);
void HANREI(JyudanModel& m, float x0, float y0);
// The legend's text of a series: the levees named by the case's kind.
std::string legendText(const JyudanModel& m, Item item);
void PPLOT(JyudanModel& m, const River& river, const std::vector<float>& values, float origin, float period,
           float inkFraction);
void S_PLOT(JyudanModel& m, const River& river, float origin);
void K_PLOT(JyudanModel& m, const River& river, float origin);
void CENTER(JyudanModel& m, float x, float y, float d, int kind);
// The whole run on a frame, in jyudan_run.cpp.
void RunJyudan(eng::RunFrame& frame);

// Label texts.
// A value too wide for its columns widens its label.
eng::Formatted distanceLabel(float distance); // F6.2 with a zero before the point
eng::Formatted levelLabel(float level);       // F6.2, "-.50" for minus one half
eng::Formatted gridLabel(float level);        // whole metres in 3 columns and a blank

} // namespace jyudan
