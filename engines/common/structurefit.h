#pragma once
// What a structure's heights and widths require of the section it stands on. The riverbed and
// the flow engines stop on a structure that does not fit, and the main program's check before
// the riverbed run names the same structures, so all take the rule from here.
#include <array>
#include <string>

namespace eng {

// The lowest and the highest point of a section.
struct SectionHeights {
    float lowest = 0, highest = 0;
};

// How far a structure, or a level an engine computes, may reach above the highest point of its
// section (m). No flood rises a hundred metres over the banks of its section; a crest of some
// thousand kilometres, read as it stands, turns the bed change at the weir into metres of
// rounding, and a weir a millimetre wide lifts the flow by kilometres.
inline constexpr float kRiseOverSection = 100.0f;

// How far (km) a structure's distance mark may lie from a section's for the structure to stand
// on it: the engines put it on every section within this reach, and on none beyond.
inline constexpr float kStructureReach = 0.01f;

// A structure's fault on its section: the parameter PSTR(1) .. PSTR(7) at fault (0 when it
// fits) and "<parameter>=<value>" with the limit it passes.
struct StructureFault {
    int parameter = 0;
    std::string text;
};

// The fault of a structure of kind 1 to 4 with parameters PSTR(1) .. PSTR(7) on a section of
// the heights given, as "<parameter>=<value>" and the limit it passes: a negative height or
// width, a weir or drop structure of width 0 (the overflow divides by it), a weir crest below
// the section, a weir crest, or a step or girder standing on the section's lowest point, that
// reaches more than kRiseOverSection above its highest point. Empty when it fits or the kind
// is another.
StructureFault StructureFaultOf(int kind, const std::array<float, 7>& PSTR, SectionHeights section);
// The fault's text alone.
std::string StructureMisfit(int kind, const std::array<float, 7>& PSTR, SectionHeights section);

} // namespace eng
