#pragma once
// What a structure's heights and widths require, of themselves and of the section they stand
// on: one rule for the main program's boxes and run checks, the data program's imports and
// editors, and the engines, which all take it from here.
#include <array>
#include <string>
#include <vector>

namespace eng {

// The lowest and the highest point of a section.
struct SectionHeights {
    float lowest = 0, highest = 0;
};

// How far a level an engine computes may reach above the highest point of its section (m).
// No flood rises a hundred metres over the banks of its section.
inline constexpr float kRiseOverSection = 100.0f;

// How far a weir's crest, a drop structure's step or a submerged bridge's girder may reach
// above its section's lowest point (m). No weir stands a hundred metres over its bed; a crest
// of some thousand kilometres, read as it stands, turns the bed change at the weir into metres
// of rounding.
inline constexpr float kStructureRise = 100.0f;

// How far (km) a structure's distance mark may lie from a section's for the structure to stand
// on it: the engines put it on every section within this reach, and on none beyond.
inline constexpr float kStructureReach = 0.01f;

// The point of a section a structure is measured from: the lowest of its first point and of
// the points with a roughness above 0, those the flow crosses (0 for no point). The flow
// engines' stage tables start at the same point.
double StructureBase(const std::vector<double>& heights, const std::vector<float>& roughness);

// A structure's fault: the parameter PSTR(1) .. PSTR(7) at fault (0 when it fits) and
// "<parameter>=<value>" with the limit it passes.
struct StructureFault {
    int parameter = 0;
    std::string text;
};

// The fault of a structure of kind 1 to 4 with parameters PSTR(1) .. PSTR(7) on a section whose
// StructureBase is `base`: a negative height or width, a weir or drop structure of width 0 (the
// overflow divides by it), a weir crest, a step or a girder reaching more than kStructureRise
// above the base. A crest below the base is a weir the bed has buried, which the flow computes.
// Empty when it fits or the kind is another.
StructureFault StructureFaultOf(int kind, const std::array<float, 7>& PSTR, float base);
// The fault's text alone.
std::string StructureMisfit(int kind, const std::array<float, 7>& PSTR, float base);

} // namespace eng
