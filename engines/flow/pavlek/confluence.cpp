// Level difference at a confluence from the momentum balance of the three branches.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/pavlek.h"

#include <cmath>

namespace pavlek {

double FX(double a, double b, double c, double x)
{
    return a * x * x * x + b * x + c;
}

double DFX(double a, double b, double /*c*/, double x)
{
    return 3.0 * a * x * x + b;
}

double CALFR(double h, double B, double Q)
{
    return Q * Q / (9.8 * B * B * h * h * h);
}

double CALMIX(PavlekModel& m, const std::array<double, 3>& angle, const std::array<double, 4>& width, double Q1, double Q2,
             double Q3, double h)
{
    const double B1 = width[1], B2 = width[2], B3 = width[3];
    if (B1 * B2 * B3 <= 0.0 || Q1 * Q2 * Q3 <= 0.0 || !(h > 0.0))
        return 0.0;
    const double c1 = std::cos(angle[1] * 0.0174533), c2 = std::cos(angle[2] * 0.0174533);
    const double a = (c1 * B1 / B3 + c2 * B2 / B3) / (h * h * h);
    const double F2 = CALFR(h, B3, Q3);
    const double b = -(1.0 + 2.0 * 1.1 * F2) / h;
    const double r2 = Q2 / Q3, r1 = Q1 / Q3;
    const double c = (c1 * (B3 / B2) * r2 * r2 + c2 * r1 * r1 * (B3 / B1)) * F2 * 1.1 * 2.0;
    double x = h;
    // Newton converges in a handful of steps from the downstream depth; a root it cannot reach
    // leaves the level unchanged.
    for (int step = 1; step <= 100; ++step) {
        const double f = FX(a, b, c, x), d = DFX(a, b, c, x);
        if (d == 0.0)
            return 0.0;
        const double next = x - f / d;
        if (std::fabs(next - x) <= 0.0001)
            return x - h;
        x = next;
    }
    logLine(m, text::kGuardConfluence);
    return 0.0;
}

} // namespace pavlek
