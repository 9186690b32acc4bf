#pragma once
// Oudan: the least cross-section plot. Per section of the coordinate file a panel with its
// ground line and the computed water level of the flow run, four panels to a page, a new
// page with each river.
#include "engines/plot/commands/plotcmd.h"
#include "engines/plot/engine/plotengine.h"
#include "engines/common/runframe.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace oudan {

constexpr std::size_t kMaxRivers = 30;
constexpr std::size_t kMaxSections = 1500;
constexpr std::size_t kMaxPoints = 500;
constexpr float kBoxWidth = 110.0f;
constexpr float kBoxHeight = 60.0f;

struct PrintArea {
    float distanceBegin = 0.0f;
    float distanceEnd = 0.0f;
    int vegetation = 0;    // not drawn by this program
    int automaticRange = 1; // 1 all sections, 0 only those inside the distance range
};

struct OudanModel {
    // data7311.dat, oudan.wrk, the plot file, prnarea2.dat (lines 1, 2, 3 and 5 of oudan.inp)
    std::array<std::string, 4> paths;
    plot::PlotWriterState plot;
    std::string title; // first line of the flow results; blank without a flow run
    plot::SectionCoordinates coordinates;
    std::vector<float> waterLevels; // per section; empty without a flow run
    PrintArea area;
};

void readControl(OudanModel& m, eng::RunFrame& frame);
void readPrintArea(OudanModel& m);
void readWaterLevels(OudanModel& m);

// A section's panel, with the computed level of the flow run when there is one.
void drawPanel(OudanModel& m, const plot::SectionShape& section, std::optional<float> waterLevel);
// The whole run on a frame, in oudan_run.cpp.
void RunOudan(eng::RunFrame& frame);

} // namespace oudan
