#pragma once
// Whether the H-Q run can fit a curve at a section from its cases' levels and discharges. The
// run marks the sections it cannot fit as without a curve; the main program's check before a
// run over several saved cases takes the same rule.
#include "engines/common/levels.h"

#include <span>

namespace vistel {

enum class SectionFit {
    Fits,
    // A level no river has (below -1000 m or above 10000 m, past every height a section can be
    // given): a run that went wrong, or a file written by hand.
    LevelUnreal,
    // The levels lie within 0.01 m of one another. Levels are written with three decimals, so
    // each may be off by half a millimetre and their spread by one: below 10 mm the spread, and
    // with it the slope, is not sure to one digit, and the curve is the rounding's.
    LevelsEqual,
    // One discharge in every case: the line of level against discharge would stand upright
    // (a zero pivot of the least squares, a zero variance of the discharges).
    DischargesEqual,
    // The least-squares level falls as the discharge rises (a negative slope): Q = A (H + B)^2
    // squares the slope's sign away and would draw a curve that rises.
    LevelFalls,
    // The least-squares line has no slope, or no correlation can be computed (a zero pivot,
    // slope or variance product of the cases' points).
    NotComputable,
};

// The levels a river can have, and the least spread of a section's levels that carries a slope.
using eng::kHighestLevel;
using eng::kLowestLevel;
constexpr float kLeastLevelSpread = 0.01f;

// The fit of a section's cases; the discharges are 0 or more (the reader refuses a negative one).
SectionFit FitOf(std::span<const float> levels, std::span<const float> discharges);

} // namespace vistel
