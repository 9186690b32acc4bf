#pragma once
// Whether the H-Q run can fit a curve at a section from its cases' levels and discharges. The
// run marks the sections it cannot fit as without a curve; the main program's check before a
// run over several saved cases takes the same rule.
#include <span>

namespace vistel {

enum class SectionFit {
    Fits,
    // The levels lie within a millimetre of one another: the curve would stand flat.
    LevelsEqual,
    // One discharge in every case: the line of level against discharge would stand upright
    // (a zero pivot of the least squares, a zero variance of the discharges).
    DischargesEqual,
    // Three cases or more give only two different discharges: two points cannot show a curve,
    // only a straight line through two levels.
    FewDischarges,
    // The least-squares level falls as the discharge rises (a negative slope): Q = A (H + B)^2
    // squares the slope's sign away and would draw a curve that rises.
    LevelFalls,
    // The least-squares line has no slope, or no correlation can be computed (a zero pivot,
    // slope or variance product of the cases' points).
    NotComputable,
};

SectionFit FitOf(std::span<const float> levels, std::span<const float> discharges);

} // namespace vistel
