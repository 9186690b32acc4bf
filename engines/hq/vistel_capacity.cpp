#include "engines/hq/vistel.h"

#include <cmath>

namespace vistel {

float CapacityAt(float level, float a, float b)
{
    if (!(level > 0.0f) || level >= 999.0f)
        return kNoCapacity;
    // Below the curve's zero level the river carries nothing; the square would turn it positive.
    if (level + b < 0.0f)
        return 0.0f;
    float q = std::min(a * (level + b) * (level + b), kCapacityLimit);
    return static_cast<float>(static_cast<int>(q * 0.1f)) * 10.0f;
}

void QSET(VistelModel& m)
{
    const std::size_t sections = static_cast<std::size_t>(m.SectionCount);
    m.CapacityLeft.assign(sections, kNoCapacity);
    m.CapacityRight.assign(sections, kNoCapacity);
    for (std::size_t j = 0; j < sections; ++j) {
        float left = m.HighWaterLevel[j], right = m.HighWaterLevel[j];
        if (m.EvaluationKind == 0) {
            left = std::min(m.CrownHeight[j][0] - m.Freeboard[j], m.HighWaterLevel[j]);
            right = std::min(m.CrownHeight[j][1] - m.Freeboard[j], m.HighWaterLevel[j]);
        } else if (m.EvaluationKind == 1) {
            left = m.CrownHeight[j][0];
            right = m.CrownHeight[j][1];
        }
        if (m.CurveR[j] > 900.0f)
            continue;
        m.CapacityLeft[j] = CapacityAt(left, m.CurveA[j], m.CurveB[j]);
        m.CapacityRight[j] = CapacityAt(right, m.CurveA[j], m.CurveB[j]);
    }
}

} // namespace vistel
