// Level difference at a confluence from the momentum balance of the three branches.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/pavlek.h"

#include <cmath>

namespace pavlek {

float FX(float a, float b, float c, float x)
{
    return a * x * x * x + b * x + c;
}

float DFX(float a, float b, float /*c*/, float x)
{
    return 3.0f * a * x * x + b;
}

float CALFR(float h, float B, float Q)
{
    return Q * Q / (9.8f * B * B * h * h * h);
}

float CALMIX(PavlekModel& m, const std::array<float, 3>& angle, const std::array<float, 4>& width, float Q1, float Q2,
             float Q3, float h)
{
    const float B1 = width[1], B2 = width[2], B3 = width[3];
    if (B1 * B2 * B3 <= 0.0f || Q1 * Q2 * Q3 <= 0.0f || !(h > 0.0f))
        return 0.0f;
    const float c1 = std::cos(angle[1] * 0.0174533f), c2 = std::cos(angle[2] * 0.0174533f);
    const float a = (c1 * B1 / B3 + c2 * B2 / B3) / (h * h * h);
    const float F2 = CALFR(h, B3, Q3);
    const float b = -(1.0f + 2.0f * 1.1f * F2) / h;
    const float r2 = Q2 / Q3, r1 = Q1 / Q3;
    const float c = (c1 * (B3 / B2) * r2 * r2 + c2 * r1 * r1 * (B3 / B1)) * F2 * 1.1f * 2.0f;
    float x = h;
    // Newton converges in a handful of steps from the downstream depth; a root it cannot reach
    // leaves the level unchanged.
    for (int step = 1; step <= 100; ++step) {
        const float f = FX(a, b, c, x), d = DFX(a, b, c, x);
        if (d == 0.0f)
            return 0.0f;
        const float next = x - f / d;
        if (std::fabs(next - x) <= 0.0001f)
            return x - h;
        x = next;
    }
    logLine(m, text::kGuardConfluence);
    return 0.0f;
}

} // namespace pavlek
