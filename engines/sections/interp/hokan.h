#pragma once
// Linear interpolation and the exchange sort shared by the section table builder and the
// plot engines (their results must be identical in both).
#include <span>

namespace sect {

// The ordinate at `x` of the polyline through (X[k], Y[k]); the first segment in point order
// that holds x wins. Returns false and leaves `y` untouched when no segment holds x (the
// routine's flag 1); the abscissae need not be sorted. Inside the table only: the flow
// engine's stage tables use HOKANExtended, which answers beyond them too.
bool HOKAN(std::span<const float> X, std::span<const float> Y, float x, float& y);
// The same over heights held in double.
bool HOKAN(std::span<const float> X, std::span<const double> Y, float x, double& y);

// Sorts ascending in place with the exchange sort of N(N+1)/2 comparisons; equal values
// are never exchanged.
void BSORT(std::span<float> A);

} // namespace sect
