#pragma once
// The points of a section the riverbed run keeps, and what it requires of a structure beyond
// the common rule (`eng::StructureFaultOf`); the main program's check before the run holds the
// structures to the same.
#include "engines/common/structurefit.h"

#include <array>

namespace durnel {

// A point of a section as the section file gives it.
struct SectionPointYZ {
    int code = 0;
    float y = 0, z = 0;
};

// Whether a point is dropped from its section as lying within a metre of the raw point before
// it in both directions without a code of its own (the first section of the file keeps all).
bool CloseToThePointBefore(const SectionPointYZ& before, const SectionPointYZ& point);

// How far above the crest of a weir or drop structure the run holds the channel of its section
// full (m): the mean bed there is measured below this level.
inline constexpr float kWeirChannelFull = 10.0f;

// A structure's fault in the riverbed run on a section whose `eng::StructureBase` is `base`:
// the common rule's, and a weir whose crest lies kWeirChannelFull or more below the base, whose
// channel holds no water at that level, so that the run cannot measure its bed. A weir buried
// less deep is computed.
eng::StructureFault RiverbedStructureFault(int kind, const std::array<float, 7>& PSTR, float base);

} // namespace durnel
