#pragma once
// Records of flow.dsk, the longitudinal-profile file read by the profile plot engine.
// Pavlek writes it after a flow run; Wendar writes the same layout without one.
#include "engines/common/fixed.h"

#include <string>
#include <vector>

namespace flowfiles {

// One section line of flow.dsk (90 columns).
struct FlowDskSection {
    std::string kmLabel;      // 10 characters
    float level = 0;          // non-uniform flow level
    float highWaterLevel = 0;
    float crownLeft = 0;
    float crownRight = 0;
    float freeboard = 0;
    float computedLevel = 0;  // level plus bend rise
    float bedHeight = 0;
    float energyLevel = 0;
};

struct FlowDskRiver {
    std::string name;         // 19 bytes
    std::vector<FlowDskSection> sections;
};

// Line 2: river count in columns 1-5, section count in columns 6-10.
eng::Formatted flowDskCountLine(int riverCount, int sectionCount);
// River name in columns 1-19, section kind ("K" or "G") in column 20.
std::string flowDskRiverLine(const std::string& riverName, const std::string& sectionKind);
// The river's section count in columns 1-5.
eng::Formatted flowDskSectionCountLine(int sectionCount);
eng::Formatted flowDskSectionLine(const FlowDskSection& s);

// The whole file: case line, counts, then each river's block. `sectionCount` is the count of
// line 2 (the section count of the run's section list).
void writeFlowDsk(eng::LineWriter& out, const std::string& caseLine, const std::string& sectionKind,
                  int sectionCount, const std::vector<FlowDskRiver>& rivers);

} // namespace flowfiles
