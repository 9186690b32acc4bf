// Superelevation of the surface in bends.
#include "engines/flow/pavlek/pavlek.h"

#include <cmath>

namespace pavlek {

void GET_DN(const PavlekModel& m, int I, int first, int last, int& i1, int& i2, int& i3)
{
    auto interpolated = [&](int i) { return m.sec(i).InterpolatedFlag == 1; };
    i2 = I;
    if (m.sec(I).InterpolatedFlag != 0)
        while (i2 < last && (i2 == I || interpolated(i2)))
            ++i2;
    i1 = i2;
    while (i1 > first && (i1 == i2 || interpolated(i1)))
        --i1;
    i3 = i2;
    while (i3 < last && (i3 == i2 || interpolated(i3)))
        ++i3;
}

// Solves A x = b by elimination with row pivoting. A is stored by columns and is overwritten, and
// b returns the solution. Returns 0 on success, 1 for a pivot too small, 2 for a row too small and
// 3 for bad dimensions.
int GLU(double* A, int n, int lda, double* b, double eps, int* pivots)
{
    // Only a negative eps selects the default. With 0.0, as RGET passes, the row test can't fire
    // and only a pivot of exactly zero is rejected.
    if (eps < 0.0)
        eps = 3.52e-15;
    if (n < 1 || n > lda)
        return 3;
    auto a = [&](int i, int j) -> double& { return A[(j - 1) * lda + (i - 1)]; };
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        for (int j = 1; j <= n; ++j)
            big = std::max(big, std::fabs(a(i, j)));
        if (big < eps)
            return 2;
    }
    for (int k = 1; k <= n; ++k) {
        int p = k;
        for (int i = k + 1; i <= n; ++i)
            if (std::fabs(a(i, k)) > std::fabs(a(p, k)))
                p = i;
        pivots[k - 1] = p;
        if (std::fabs(a(p, k)) <= eps)
            return 1;
        if (p != k)
            for (int j = k; j <= n; ++j)
                std::swap(a(p, j), a(k, j));
        for (int i = k + 1; i <= n; ++i) {
            // The multiplier is stored negated, so the updates here and on b are additions.
            a(i, k) = -a(i, k) / a(k, k);
            for (int j = k + 1; j <= n; ++j)
                a(i, j) += a(i, k) * a(k, j);
        }
    }
    for (int k = 1; k <= n; ++k) {
        // Row swaps left the earlier multipliers in place, so b must take swap k and then the
        // multipliers of column k, in turn; doing all swaps first would pair them wrongly.
        std::swap(b[k - 1], b[pivots[k - 1] - 1]);
        for (int i = k + 1; i <= n; ++i)
            b[i - 1] += a(i, k) * b[k - 1];
    }
    for (int k = n; k >= 1; --k) {
        for (int j = k + 1; j <= n; ++j)
            b[k - 1] -= a(k, j) * b[j - 1];
        b[k - 1] /= a(k, k);
    }
    return 0;
}

// Fits the circle x² + y² + 2Dx + 2Ey + F = 0 through three points, with D, E and F returned in b.
// The centre is (-D, -E) and r² = D² + E² - F. Points (1, 0), (0, 1) and (-1, 0) give D = E = 0, F
// = -1 and r = 1.
void RGET(const double x[3], const double y[3], double& cx, double& cy, double& r)
{
    double A[9];
    double b[3];
    int pivots[3];
    for (int k = 0; k < 3; ++k) {
        A[0 * 3 + k] = 2.0 * x[k];
        A[1 * 3 + k] = 2.0 * y[k];
        A[2 * 3 + k] = 1.0;
        b[k] = -(double(x[k]) * x[k] + double(y[k]) * y[k]);
    }
    int error = GLU(A, 3, 3, b, 0.0, pivots);
    const double r2 = b[0] * b[0] + b[1] * b[1] - b[2];
    if (error != 0 || r2 <= 0.0) {
        // Points on a straight line have no circle; 9999 lies above the 9000 that WANKYK accepts,
        // so they count as no bend.
        cx = cy = r = 9999.0;
        return;
    }
    cx = -b[0];
    cy = -b[1];
    r = std::sqrt(r2);
}

void WANKYK(PavlekModel& m, int I, int first, int last, double V, int bendSwitch)
{
    Section& s = m.sec(I);
    // Cleared before the early returns, so a section without a bend keeps no rise from an earlier
    // call.
    s.bendRise = 0.0;
    if (bendSwitch == 1 || I == first || I == last)
        return;
    int i1 = 0, i2 = 0, i3 = 0;
    GET_DN(m, I, first, last, i1, i2, i3);
    if (i2 == i1 || i3 == i2)
        return;
    const int idx[3] = {i1, i2, i3};
    double x[3], y[3], width[3];
    for (int k = 0; k < 3; ++k) {
        const Section& c = m.sec(idx[k]);
        x[k] = (c.PileX[1] + c.PileX[2]) / 2.0;
        y[k] = (c.PileY[1] + c.PileY[2]) / 2.0;
        const double dx = c.PileX[2] - c.PileX[1], dy = c.PileY[2] - c.PileY[1];
        width[k] = std::sqrt(dx * dx + dy * dy);
    }
    double cx = 0, cy = 0, r = 0;
    RGET(x, y, cx, cy, r);
    // Written as a negated range so that a NaN radius is rejected too.
    if (!(r > 100.0 && r <= 9000.0))
        return;
    const double Bm = (width[0] + width[1] + width[2]) * 0.33333;
    // Width and radius are stored before the next test, so they can be set while the rise stays 0.
    s.bendWidth = Bm;
    s.bendRadius = r;
    // For an interpolated I, i2 is another section; its rise is left to CALH03.
    if (I != i2 || Bm == 0.0 || r / Bm >= 10.0)
        return;
    // V = 3, Bm = 100 and r = 500 give 9 * 100 * 0.5 / 4900, about 0.092.
    s.bendRise = V * V * Bm * 0.5 / (9.8 * r);
}

// Interpolates the rise between surveyed sections, so WANKYK must have set theirs first.
void CALH03(PavlekModel& m)
{
    for (int rv = 1; rv <= m.RiverCount; ++rv) {
        const River& river = m.rivers[static_cast<std::size_t>(rv)];
        for (int I = river.RiverFirstSection; I <= river.RiverLastSection; ++I) {
            if (m.sec(I).InterpolatedFlag == 0)
                continue;
            int i1 = 0, i2 = 0, i3 = 0;
            GET_DN(m, I, river.RiverFirstSection, river.RiverLastSection, i1, i2, i3);
            // Also keeps the division below from having a zero divisor.
            if (i2 == i1)
                continue;
            // I = 5 between i1 = 4 and i2 = 8 gives t = 0.25, so a quarter of the rise comes from
            // i2 and three quarters from i1.
            const double t = static_cast<double>(I - i1) / static_cast<double>(i2 - i1);
            m.sec(I).bendRise = m.sec(i2).bendRise * t + (1.0 - t) * m.sec(i1).bendRise;
        }
    }
}

} // namespace pavlek
