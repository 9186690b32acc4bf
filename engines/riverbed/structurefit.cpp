#include "engines/riverbed/structurefit.h"

#include "engines/riverbed/messages.h"

#include <algorithm>
#include <cmath>

namespace durnel {

bool CloseToThePointBefore(const SectionPointYZ& before, const SectionPointYZ& point)
{
    return std::fabs(point.y - before.y) < 1.0f && std::fabs(point.z - before.z) < 1.0f && point.code == 0;
}

float LowestKeptPoint(const std::vector<SectionPointYZ>& points, bool keepAll)
{
    if (points.empty())
        return 0;
    float lowest = points[0].z;
    for (std::size_t j = 1; j < points.size(); ++j)
        if (keepAll || !CloseToThePointBefore(points[j - 1], points[j]))
            lowest = std::min(lowest, points[j].z);
    return lowest;
}

std::string StructureMisfit(int kind, const std::array<float, 7>& PSTR, float lowest)
{
    struct Parameter {
        int index;
        const char* name;
    };
    static const std::vector<Parameter> kNonNegative[] = {
        {},
        {{5, "堰幅"}},
        {{2, "ピアの上流側の水路幅"}, {4, "ピア１基の幅"}, {5, "ピア本数"}},
        {{1, "橋脚１基の投影幅"}, {3, "橋脚の長さ"}, {4, "桁の厚さ"}, {5, "桁の長さ"}, {7, "橋脚本数"}},
        {{1, "段差"}, {2, "幅"}},
    };
    if (kind < 1 || kind > 4)
        return {};
    const auto P = [&](int index) { return PSTR[static_cast<std::size_t>(index - 1)]; };
    for (const Parameter& p : kNonNegative[kind])
        if (P(p.index) < 0)
            return std::string(p.name) + "=" + Num(P(p.index));
    if (kind == 1 && P(5) == 0)
        return "堰幅=" + Num(P(5));
    if (kind == 4 && P(2) == 0)
        return "幅=" + Num(P(2));
    if (kind == 1 && P(1) < lowest)
        return "堰天端高=" + Num(P(1)) + " 最深河床高=" + Num(lowest);
    return {};
}

} // namespace durnel
