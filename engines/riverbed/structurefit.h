#pragma once
// The points of a section the riverbed run keeps, and so the heights it holds a structure to
// (`eng::StructureMisfit`); the main program's check before the run finds them the same way.
#include "engines/common/structurefit.h"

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
// Those of the points the run keeps of a section (both 0 for none).
eng::SectionHeights KeptHeights(const std::vector<SectionPointYZ>& points, bool keepAll);

} // namespace durnel
