/*
 * Turns the fitted curve of each section into the discharge each bank can carry, and records why a
 * bank gets none. QSET fills the capacities and the reason flags, LeaveOutFarExtrapolations
 * withdraws those too far beyond the cases, and ReportNoCapacity prints the flagged sections. QSET
 * resets the flags, so it must come first, and a report made before the withdrawal would miss its
 * reasons.
 */
#include "engines/hq/vistel.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vistel {

namespace {

// A level never entered: the case save writes a Null as 0.000, and a blank field reads 0.
bool missing(float level) { return level == 0.0f; }

} // namespace

std::string noCapacityReason(unsigned missingLevels)
{
    std::string reason;
    for (auto [flag, text] : {std::pair{LeftCrownMissing, "左岸堤防高が未入力"}, std::pair{RightCrownMissing, "右岸堤防高が未入力"},
                              std::pair{HighWaterLevelMissing, "計画高水位が未入力"},
                              std::pair{BeyondTheCases, "計算ケースの最大流量の 10 倍を越える H-Q 曲線の外挿"}})
        if (missingLevels & flag)
            reason += (reason.empty() ? "" : "、") + std::string(text);
    return reason;
}

float CapacityAt(float level, float a, float b)
{
    // Below the curve's zero level the river carries nothing; the square would turn it positive.
    if (level + b < 0.0f)
        return 0.0f;
    float q = std::min(a * (level + b) * (level + b), kCapacityLimit);
    // Cuts down to whole tens: a = 20 and level + b = 2.5 give q = 125, then 12, then 120. The
    // limit applied above keeps the value within the range of int.
    return static_cast<float>(static_cast<int>(q * 0.1f)) * 10.0f;
}

void QSET(VistelModel& m)
{
    const std::size_t sections = static_cast<std::size_t>(m.SectionCount);
    m.CapacityLeft.assign(sections, kNoCapacity);
    m.CapacityRight.assign(sections, kNoCapacity);
    m.LevelsMissing.assign(sections, 0);
    constexpr unsigned kCrownMissing[2] = {LeftCrownMissing, RightCrownMissing};
    for (std::size_t j = 0; j < sections; ++j) {
        // KEISAN leaves 999 where no curve was fitted. Such a section keeps its flags at 0, so
        // ReportNoCapacity passes over it.
        if (m.CurveR[j] > 900.0f)
            continue;
        // Every level a river can have is evaluated; only an input never entered leaves a bank
        // without a capacity.
        const float hwl = m.HighWaterLevel[j];
        std::array<float, 2> level{hwl, hwl};
        std::array<unsigned, 2> lacks{};
        for (std::size_t bank = 0; bank < 2; ++bank) {
            const float crown = m.CrownHeight[j][bank];
            if (m.EvaluationKind == 0) {
                // The lower level governs: crown 12.0 less freeboard 1.5 against a high-water
                // level of 11.0 gives 10.5.
                level[bank] = std::min(crown - m.Freeboard[j], hwl);
                lacks[bank] = (missing(crown) ? kCrownMissing[bank] : 0u) | (missing(hwl) ? HighWaterLevelMissing : 0u);
            } else if (m.EvaluationKind == 1) {
                level[bank] = crown;
                lacks[bank] = missing(crown) ? kCrownMissing[bank] : 0u;
            } else {
                lacks[bank] = missing(hwl) ? HighWaterLevelMissing : 0u;
            }
        }
        m.LevelsMissing[j] = lacks[0] | lacks[1];
        if (!lacks[0])
            m.CapacityLeft[j] = CapacityAt(level[0], m.CurveA[j], m.CurveB[j]);
        if (!lacks[1])
            m.CapacityRight[j] = CapacityAt(level[1], m.CurveA[j], m.CurveB[j]);
    }
}

void ReportNoCapacity(const VistelModel& m, eng::RunFrame& frame)
{
    for (std::size_t j = 0; j < m.LevelsMissing.size(); ++j)
        if (m.LevelsMissing[j])
            frame.WriteConsole(" " + SectionName(m, j) + ": 流下能力なし (" + noCapacityReason(m.LevelsMissing[j]) + ")");
}

void LeaveOutFarExtrapolations(VistelModel& m)
{
    for (std::size_t j = 0; j < m.CapacityLeft.size(); ++j) {
        float largest = 0.0f;
        for (const std::vector<float>& run : m.CaseDischarge)
            largest = std::max(largest, run[j]);
        // With a largest discharge of 500, a capacity above 5000 is withdrawn. A bank already at
        // kNoCapacity is negative and never passes the test, so it gains no second reason.
        for (float* capacity : {&m.CapacityLeft[j], &m.CapacityRight[j]})
            if (*capacity > kFurthestExtrapolation * largest) {
                *capacity = kNoCapacity;
                m.LevelsMissing[j] |= BeyondTheCases;
            }
    }
}

} // namespace vistel
