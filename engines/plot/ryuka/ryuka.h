#pragma once
// Ryuka: flow-capacity plot, one page per river; right bank capacity upward, left bank
// mirrored downward.
#include "engines/plot/commands/plotcmd.h"
#include "engines/plot/engine/plotengine.h"
#include "engines/common/runframe.h"

#include <array>
#include <string>
#include <vector>

namespace ryuka {

constexpr std::size_t kMaxRivers = 30;
constexpr std::size_t kMaxSections = 1500;
constexpr float kGap = 16.0f;         // band between the graphs, mm
constexpr float kGraphHeight = 72.0f; // (160 - gap) / 2

using River = plot::RiverRange;

struct PrintArea {
    float distanceBegin = 0.0f;
    float distanceEnd = 0.0f;
    float upperDischarge = 0.0f;
    float lowerDischarge = 0.0f;
    int structureNames = 0; // 1 show
    int scaleFlag = 0;      // 0 by the print area, else automatic

    bool byPrintArea() const { return scaleFlag == 0; }
    bool inside(float d) const { return distanceBegin <= d && d <= distanceEnd; }
};

struct RyukaModel {
    // flow-capacity file, the plot file, data716.dat, prnarea3.dat
    std::array<std::string, 4> paths;
    plot::PlotWriterState plot;
    std::vector<float> distances;
    std::vector<float> leftCapacity;
    std::vector<float> rightCapacity;
    std::vector<River> rivers;
    std::vector<plot::StructureRecord> structures;
    PrintArea area;
    // Discharge axis.
    float step = 0.0f;
    float bottom = 0.0f;
    float top = 0.0f;
    float labelStep = 0.0f;
    // PARSET
    float distanceScale = 0.0f;  // mm per km
    float dischargeScale = 0.0f; // mm per m3/s
    float upperBase = 0.0f;
    float lowerBase = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    // Distance window of the page being drawn.
    float windowLow = 0.0f;
    float windowHigh = 0.0f;
};

void INP_RYU(RyukaModel& m, eng::RunFrame& frame);
void readPrintArea(RyukaModel& m);
void READHQ(RyukaModel& m, eng::FixedFile& file);

void setDischargeAxis(RyukaModel& m);
void PARSET(RyukaModel& m);
void PENSET(RyukaModel& m);
void GRAF(RyukaModel& m, const River& river, const std::vector<float>& capacity, float period, float inkFraction,
          float base, int mirror);
void WAKU(RyukaModel& m, const River& river);
void STRACT(RyukaModel& m, const River& river);
// The whole run on a frame, in ryuka_run.cpp.
void RunRyuka(eng::RunFrame& frame);

eng::Formatted distanceLabel(float distance); // "12/345", wider for a distance its 7 columns cannot hold

} // namespace ryuka
