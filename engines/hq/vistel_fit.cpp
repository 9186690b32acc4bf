#include "engines/hq/vistel.h"
#include "engines/hq/sectionfit.h"
#include "platform/files/discard.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace vistel {

namespace {

// A curve that overflows the reals would be written as asterisks: the run stops and names
// the value of the section that drives it, the one of largest magnitude.
void stopUnlessFinite(const VistelModel& m, std::size_t j, std::initializer_list<float> values, eng::RunFrame& frame)
{
    if (std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
        return;
    std::size_t worstCase = 0;
    int worstColumn = 95;
    float worst = -1.0f;
    for (std::size_t i = 0; i < m.CaseLevel.size(); ++i)
        for (auto [value, column] : {std::pair{m.CaseLevel[i][j], 95}, std::pair{m.CaseDischarge[i][j], 105}})
            if (std::fabs(value) > worst) {
                worst = std::fabs(value);
                worstCase = i;
                worstColumn = column;
            }
    const eng::FixedRecord& record = m.CaseRecord[worstCase][j];
    const std::string& km = m.KmLabel[j];
    frame.WriteConsole(kCasesUnsuitable);
    frame.WriteConsole(fitOverflow(record.where(worstColumn, 10), record.text(worstColumn, 10),
                                   km.substr(std::min(km.find_first_not_of(' '), km.size()))));
    frame.StopAfterLines();
}

// Means of level and discharge and the sums of squares and products about them: the
// correlation of a section's cases.
struct Spread {
    float hm, qm, shh, sqq, shq;
};

Spread SpreadOf(std::span<const float> levels, std::span<const float> discharges)
{
    const std::size_t cases = levels.size();
    float hsum = 0.0f, qsum = 0.0f;
    for (std::size_t i = 0; i < cases; ++i) {
        hsum += levels[i];
        qsum += discharges[i];
    }
    Spread s{hsum / static_cast<float>(cases), qsum / static_cast<float>(cases), 0.0f, 0.0f, 0.0f};
    for (std::size_t i = 0; i < cases; ++i) {
        const float dh = levels[i] - s.hm;
        const float dq = discharges[i] - s.qm;
        s.shh += dh * dh;
        s.sqq += dq * dq;
        s.shq += dh * dq;
    }
    return s;
}

// c0 and c1 of the line of level against the square root of the discharge; false when the
// elimination meets a zero pivot. The levels are fitted as heights above the section's lowest,
// so that a river far above or below the datum keeps the digits of its slope.
bool LineOf(std::span<const float> levels, std::span<const float> discharges, float (&c)[2])
{
    std::vector<float> x(discharges.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sqrt(discharges[i]);
    const float lowest = *std::min_element(levels.begin(), levels.end());
    std::vector<float> heights(levels.size());
    for (std::size_t i = 0; i < heights.size(); ++i)
        heights[i] = levels[i] - lowest;
    if (LSTSQ(x, heights, 2, c) == kLstsqZeroPivot)
        return false;
    c[0] += lowest;
    return true;
}

} // namespace

// Every river starts again from its own distances, so the river of riv.jkn (sections numbered
// from 1) that holds the section tells it apart.
std::string SectionName(const VistelModel& m, std::size_t j)
{
    const std::string& km = m.KmLabel[j];
    const std::string distance = "距離標 " + km.substr(std::min(km.find_first_not_of(' '), km.size()));
    const int number = static_cast<int>(j) + 1;
    for (std::size_t r = 0; r < m.RiverName.size(); ++r)
        if (m.RiverFirstSection[r] <= number && number <= m.RiverLastSection[r]) {
            const std::string& name = m.RiverName[r];
            const std::size_t end = name.find_last_not_of(' ');
            return end == std::string::npos ? distance : name.substr(0, end + 1) + " " + distance;
        }
    return distance;
}

SectionFit FitOf(std::span<const float> levels, std::span<const float> discharges)
{
    if (std::any_of(levels.begin(), levels.end(), [](float h) { return !(h >= kLowestLevel && h <= kHighestLevel); }))
        return SectionFit::LevelUnreal;
    float hmax = -9.0e13f, hmin = 9.0e13f;
    for (float h : levels) {
        hmax = std::max(hmax, h);
        hmin = std::min(hmin, h);
    }
    // Half a millimetre under the bound, so that written levels 10 mm apart count whatever the
    // singles make of them.
    if (hmax - hmin < kLeastLevelSpread - 0.0005f)
        return SectionFit::LevelsEqual;
    if (std::all_of(discharges.begin(), discharges.end(), [&](float q) { return q == discharges.front(); }))
        return SectionFit::DischargesEqual;
    float c[2] = {0.0f, 0.0f};
    if (!LineOf(levels, discharges, c) || c[1] == 0.0f)
        return SectionFit::NotComputable;
    if (c[1] < 0.0f)
        return SectionFit::LevelFalls;
    const Spread s = SpreadOf(levels, discharges);
    if (s.sqq * s.shh == 0.0f)
        return SectionFit::NotComputable;
    return SectionFit::Fits;
}

int LSTSQ(std::span<const float> x, std::span<const float> y, int m, std::span<float> c)
{
    const int n = static_cast<int>(x.size());
    if (n < m || m < 2 || m > 20)
        return 999;
    std::vector<float> power(static_cast<std::size_t>(2 * (m - 1) + 1), 0.0f);
    power[0] = static_cast<float>(n);
    for (int k = 1; k <= 2 * (m - 1); ++k)
        for (int i = 0; i < n; ++i)
            power[static_cast<std::size_t>(k)] += std::pow(x[static_cast<std::size_t>(i)], static_cast<float>(k));
    // Normal equations with the right-hand side as column m.
    std::vector<std::vector<float>> a(static_cast<std::size_t>(m), std::vector<float>(static_cast<std::size_t>(m + 1)));
    for (int r = 0; r < m; ++r) {
        for (int s = 0; s < m; ++s)
            a[r][s] = power[static_cast<std::size_t>(r + s)];
        float rhs = 0.0f;
        for (int i = 0; i < n; ++i)
            rhs += y[static_cast<std::size_t>(i)] * std::pow(x[static_cast<std::size_t>(i)], static_cast<float>(r));
        a[r][static_cast<std::size_t>(m)] = rhs;
    }
    // Gauss-Jordan without pivoting.
    for (int k = 0; k < m; ++k) {
        float pivot = a[k][k];
        if (pivot == 0.0f)
            return kLstsqZeroPivot;
        for (int s = k; s <= m; ++s)
            a[k][s] /= pivot;
        for (int r = 0; r < m; ++r) {
            if (r == k)
                continue;
            float factor = a[r][k];
            for (int s = k; s <= m; ++s)
                a[r][s] -= factor * a[k][s];
        }
    }
    for (int r = 0; r < m; ++r)
        c[static_cast<std::size_t>(r)] = a[r][static_cast<std::size_t>(m)];
    return 0;
}

void KEISAN(VistelModel& m, eng::RunFrame& frame)
{
    const std::size_t sections = static_cast<std::size_t>(m.SectionCount);
    const std::size_t cases = static_cast<std::size_t>(m.CaseCount);
    m.CurveSlope.assign(sections, kNoFit);
    m.CurveIntercept.assign(sections, kNoFit);
    m.CurveA.assign(sections, kNoFit);
    m.CurveB.assign(sections, kNoFit);
    m.CurveR.assign(sections, kNoCorrelation);
    m.CurveFit.assign(sections, SectionFit::Fits);

    std::vector<float> y(cases), q(cases);
    const auto sectionValues = [&](std::size_t j) {
        for (std::size_t i = 0; i < cases; ++i) {
            y[i] = m.CaseLevel[i][j];
            q[i] = m.CaseDischarge[i][j];
        }
    };
    for (std::size_t j = 0; j < sections; ++j) {
        sectionValues(j);
        const SectionFit fit = m.CurveFit[j] = FitOf(y, q);
        // A section the fit cannot be computed for (cases that agree on a tributary's
        // discharge, say) is left without a curve, not the whole run.
        if (fit != SectionFit::Fits)
            continue;
        float c[2] = {0.0f, 0.0f};
        discard(LineOf(y, q, c), DiscardReason::CannotFailHere);
        m.CurveSlope[j] = c[1];
        m.CurveIntercept[j] = c[0];
        m.CurveA[j] = 1.0f / (c[1] * c[1]);
        m.CurveB[j] = -c[0];
        // A slope whose square is past the reals would give a curve of a = 0.
        stopUnlessFinite(m, j, {c[0], c[1], c[1] * c[1], m.CurveA[j]}, frame);
    }

    for (std::size_t j = 0; j < sections; ++j) {
        if (!(m.CurveSlope[j] > -9000.0f))
            continue;
        sectionValues(j);
        const Spread s = SpreadOf(y, q);
        // Squares past the reals would give a coefficient of 0 or none.
        stopUnlessFinite(m, j, {s.hm, s.qm, s.shh, s.sqq, s.shq * s.shq, s.sqq * s.shh}, frame);
        m.CurveR[j] = std::sqrt(s.shq * s.shq / (s.sqq * s.shh));
        stopUnlessFinite(m, j, {m.CurveR[j]}, frame);
    }
    // A section without a curve gets no capacity: the engineer reads which and why.
    for (std::size_t j = 0; j < sections; ++j)
        if (m.CurveFit[j] != SectionFit::Fits)
            frame.WriteConsole(" " + SectionName(m, j) + ": H-Q 曲線なし (" + noCurveReason(m.CurveFit[j]) + ")");
}

} // namespace vistel
