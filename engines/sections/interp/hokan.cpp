/*
 * Finds heights on a polyline by linear interpolation and sorts floats in place; both HOKAN
 * overloads share one template, so they pick the same segment.
 */
#include "engines/sections/interp/hokan.h"

#include <utility>

namespace sect {

namespace {

template <typename Real>
bool interpolate(std::span<const float> X, std::span<const Real> Y, float x, Real& y)
{
    std::size_t n = X.size() < Y.size() ? X.size() : Y.size();
    for (std::size_t k = 1; k < n; ++k) {
        // Not negative when x lies between the ends in either order: for X 10, 0 and x 2.5 it is
        // -7.5 * -2.5 = 18.75.
        float t = (x - X[k - 1]) * (X[k] - x);
        if (t >= 0.0f) {
            float dx = X[k] - X[k - 1];
            // Equal ends would divide by zero, so the first point's height answers.
            if (dx == 0.0f) {
                y = Y[k - 1];
            } else {
                float r = (x - X[k - 1]) / dx;
                y = Y[k - 1] + (Y[k] - Y[k - 1]) * r;
            }
            return true;
        }
    }
    return false;
}

} // namespace

bool HOKAN(std::span<const float> X, std::span<const float> Y, float x, float& y)
{
    return interpolate(X, Y, x, y);
}

bool HOKAN(std::span<const float> X, std::span<const double> Y, float x, double& y)
{
    return interpolate(X, Y, x, y);
}

void BSORT(std::span<float> A)
{
    for (std::size_t i = 0; i < A.size(); ++i)
        for (std::size_t j = i; j < A.size(); ++j)
            if (A[j] < A[i])
                std::swap(A[i], A[j]);
}

} // namespace sect
