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
    double level = 0;         // non-uniform flow level
    double highWaterLevel = 0;
    double crownLeft = 0;
    double crownRight = 0;
    double freeboard = 0;
    double computedLevel = 0; // level plus bend rise
    double bedHeight = 0;
    double energyLevel = 0;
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
