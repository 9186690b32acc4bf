#pragma once
// What the riverbed run requires of a structure's heights and widths, and of the section it
// stands on. The run stops on a structure that does not fit; the main program's check before
// the run names the same structures, so both take the rules from here.
#include <array>
#include <string>
#include <vector>

namespace durnel {

// A point of a section as the section file gives it.
struct SectionPointYZ {
    int code = 0;
    float y = 0, z = 0;
};

// Whether a point is dropped from its section as lying within a metre of the raw point before
// it in both directions without a code of its own (the first section of the file keeps all).
bool CloseToThePointBefore(const SectionPointYZ& before, const SectionPointYZ& point);
// The lowest and the highest point of a section.
struct SectionHeights {
    float lowest = 0, highest = 0;
};
// Those of the points the run keeps of a section (both 0 for none).
SectionHeights KeptHeights(const std::vector<SectionPointYZ>& points, bool keepAll);

// How far a structure may reach above the highest point of its section (m). No flood rises
// a hundred metres over the banks of its section, and within that the run's single-precision
// levels keep their millimetres; a crest of some thousand kilometres, read as it stands,
// turns the bed change at the weir into metres of rounding.
inline constexpr float kRiseOverSection = 100.0f;

// The fault of a structure of kind 1 to 4 with parameters PSTR(1) .. PSTR(7) on a section of
// the heights given, as "<parameter>=<value>" and the limit it passes: a negative height or
// width, a weir or drop structure of width 0 (the overflow divides by it), a weir crest below
// the section, a weir crest, or a step or girder standing on the section's lowest point, that
// reaches more than kRiseOverSection above its highest point. Empty when it fits or the kind
// is another.
std::string StructureMisfit(int kind, const std::array<float, 7>& PSTR, SectionHeights section);

} // namespace durnel
