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
// The lowest of the points the run keeps of a section (0 for none).
float LowestKeptPoint(const std::vector<SectionPointYZ>& points, bool keepAll);

// The fault of a structure of kind 1 to 4 with parameters PSTR(1) .. PSTR(7) on a section whose
// lowest kept point is `lowest`, as "<parameter>=<value>": a negative height or width, a weir or
// drop structure of width 0 (the overflow divides by it), a weir crest below the section.
// Empty when it fits or the kind is another.
std::string StructureMisfit(int kind, const std::array<float, 7>& PSTR, float lowest);

} // namespace durnel
