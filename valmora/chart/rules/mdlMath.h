#pragma once
// Small numeric helpers of the chart layout.
namespace mdlMath {
// The common logarithm, as ln x / ln 10.
double Log10(double x);
// x rounded to n decimals the way the number format "0.00…" rounds (halves away from zero).
double ToDigits(double x, int n);
} // namespace mdlMath
