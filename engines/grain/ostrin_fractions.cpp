#include "engines/grain/ostrin.h"

#include <algorithm>

namespace ostrin {

namespace {

// Passing fraction of the sample's grading curve at grain size d; `cum` when d falls in
// none of the curve's ranges (a curve that is not ascending).
float passingAt(const OstrinModel& m, const std::array<float, kCurvePoints>& g, float d, float cum)
{
    if (d <= g[0])
        return g[0] > 0.0f ? d * 0.1f / g[0] : 0.0f; // straight from zero size to d10
    for (std::size_t k = 0; k + 1 < kCurvePoints; ++k)
        if (g[k] < d && d <= g[k + 1])
            return m.PassingFraction[k] +
                   (m.PassingFraction[k + 1] - m.PassingFraction[k]) * (d - g[k]) / (g[k + 1] - g[k]);
    if (g[kCurvePoints - 1] < d)
        return 1.0f;
    return cum;
}

} // namespace

std::vector<int> KZAIRYO(OstrinModel& m)
{
    for (int k = 0; k < kCurvePoints; ++k)
        m.PassingFraction[static_cast<std::size_t>(k)] = static_cast<float>(k + 1) / 10.0f;

    const std::size_t classes = static_cast<std::size_t>(m.GrainClassCount);
    std::vector<int> empty;
    m.ClassFraction.assign(static_cast<std::size_t>(m.SampleCount), std::vector<float>(classes, 0.0f));
    for (std::size_t s = 0; s < static_cast<std::size_t>(m.SampleCount); ++s) {
        std::vector<float> increment(classes + 1);
        float cum = 0.0f;
        for (std::size_t j = 0; j <= classes; ++j) {
            increment[j] = passingAt(m, m.GradingCurve[s], m.ClassBoundary[j], cum) - cum;
            cum += increment[j];
        }
        // Material finer than the first boundary and coarser than the last is dropped.
        float sum = 0.0f;
        for (std::size_t n = 0; n < classes; ++n) {
            m.ClassFraction[s][n] = std::max(increment[n + 1], 0.0f);
            sum += m.ClassFraction[s][n];
        }
        if (sum == 0.0f) {
            empty.push_back(static_cast<int>(s));
            continue;
        }
        const float scale = 1.0f / sum;
        for (float& f : m.ClassFraction[s])
            f *= scale;
    }

    m.ClassDiameter.clear();
    for (std::size_t n = 0; n < classes; ++n)
        m.ClassDiameter.push_back((m.ClassBoundary[n + 1] + m.ClassBoundary[n]) / 2.0f);
    return empty;
}

} // namespace ostrin
