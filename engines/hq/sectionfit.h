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
    // Fewer different discharges than the fit needs (FitDischargesNeeded).
    DischargesRepeat,
};

// Different discharges a fit of this many cases needs. Through two the line runs exactly and
// its correlation tests nothing, so three or more cases must give three; a run of two cases,
// which can give no more, is fitted through its two.
int FitDischargesNeeded(int cases);

SectionFit FitOf(std::span<const float> levels, std::span<const float> discharges);

} // namespace vistel
