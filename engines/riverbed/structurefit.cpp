#include "engines/riverbed/structurefit.h"

#include <algorithm>
#include <cmath>

namespace durnel {

bool CloseToThePointBefore(const SectionPointYZ& before, const SectionPointYZ& point)
{
    return std::fabs(point.y - before.y) < 1.0f && std::fabs(point.z - before.z) < 1.0f && point.code == 0;
}

eng::SectionHeights KeptHeights(const std::vector<SectionPointYZ>& points, bool keepAll)
{
    if (points.empty())
        return {};
    eng::SectionHeights heights{points[0].z, points[0].z};
    for (std::size_t j = 1; j < points.size(); ++j)
        if (keepAll || !CloseToThePointBefore(points[j - 1], points[j])) {
            heights.lowest = std::min(heights.lowest, points[j].z);
            heights.highest = std::max(heights.highest, points[j].z);
        }
    return heights;
}

} // namespace durnel
