#pragma once
// Test and benchmark kit: sections whose strips are rectangles, with stage tables computed
// analytically, a one-reach channel of such sections, and writers of the work files.
#include "engines/flow/pavlek/pavlek.h"
#include "platform/testing/scratch.h"

#include <sstream>
#include <string>
#include <vector>

namespace pavlek::kit {

struct StripSpec {
    double width = 10;
    double bed = 0;
    double roughness = 0.03;
    bool leftWall = false;  // a vertical wall adds the depth to the wetted perimeter
    bool rightWall = false;
    int growthType = 0;
    double treeLevel = -999;
};

// A section of rectangular strips side by side; the stage levels start at the lowest bed
// and rise 0.5 m a level.
Section makeSection(const std::string& km, double interval, const std::vector<StripSpec>& strips);

// One river, one reach starting from `startLevel` at its downstream end; section i (from 1)
// has every bed raised by slope x dx x (i - 1).
PavlekModel makeChannel(int sections, double dx, double slope, const std::vector<StripSpec>& strips, double Q,
                        double startLevel);

// Coefficients with the exchange between strips switched off.
Coefficients noExchange();

// The work files as the section table builder writes them.
void writePavlekWrk(const PavlekModel& m, const std::string& path);
void writeTableWrk(const PavlekModel& m, const std::string& path);

// A frame on string streams in a fresh temporary folder, with its marker and log open.
struct Frame {
    explicit Frame(const std::string& name);
    testsupport::ScratchDir scratch;
    std::string dir;
    std::ostringstream console;
    std::istringstream input;
    eng::RunFrame frame;
    // What the log holds, as UTF-8; the log is closed first (the run cannot go on after).
    std::string log();
};

} // namespace pavlek::kit
