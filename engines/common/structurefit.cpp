/*
 * Tests a river structure's parameters against fixed limits and finds the level of the section
 * they are measured from. The checks run in two stages: first the faults the values have by
 * themselves, then the weir crest, which is a level and so needs the section's base. The first
 * fault found ends the check, and its parameter number, 0 for none, tells the stages apart.
 */
#include "engines/common/structurefit.h"

#include "engines/common/fixed.h"

#include <algorithm>

namespace eng {

double StructureBase(const std::vector<double>& heights, const std::vector<float>& roughness)
{
    // The first point counts whatever its roughness: heights 5, 3, 4 with roughness 0, 0, 0.03
    // give 4, since the second point is passed over. A point without a roughness entry is passed
    // over too.
    double lowest = heights.empty() ? 0.0 : heights[0];
    for (std::size_t j = 1; j < heights.size(); ++j)
        if (j < roughness.size() && roughness[j] > 0.0f)
            lowest = std::min(lowest, heights[j]);
    return lowest;
}

namespace {

// The fault of a structure's own values, whatever its section.
StructureFault OwnFault(int kind, const std::array<float, 7>& PSTR)
{
    struct Parameter {
        int index;
        const char* name;
    };
    // The row is the kind, with row 0 left empty; the numbers count PSTR from 1, as P does.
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
            return {p.index, std::string(p.name) + "=" + fmtPlain(P(p.index))};
    if (kind == 1 && P(5) == 0)
        return {5, "堰幅=" + fmtPlain(P(5))};
    if (kind == 4 && P(2) == 0)
        return {2, "幅=" + fmtPlain(P(2))};
    // A step or a girder stood on the lowest point reaches no higher than a crest may.
    if (kind == 3 || kind == 4) {
        const Parameter height = kind == 4 ? Parameter{1, "段差"} : Parameter{4, "桁の厚さ"};
        // Written as a negated comparison so that a NaN, which compares false with everything, is
        // a fault as well.
        if (!(P(height.index) <= kStructureRise))
            return {height.index,
                    std::string(height.name) + "=" + fmtPlain(P(height.index)) + " 上限=" + fmtPlain(kStructureRise)};
    }
    return {};
}

} // namespace

StructureFault StructureFaultOf(int kind, const std::array<float, 7>& PSTR, float base)
{
    StructureFault own = OwnFault(kind, PSTR);
    if (own.parameter != 0)
        return own;
    // With a base of 12.5 a crest up to 112.5 fits.
    if (const float top = base + kStructureRise; kind == 1 && !(PSTR[0] <= top))
        return {1, "堰天端高=" + fmtPlain(PSTR[0]) + " 上限=" + fmtPlain(top)};
    return {};
}

std::string StructureMisfit(int kind, const std::array<float, 7>& PSTR, float base)
{
    return StructureFaultOf(kind, PSTR, base).text;
}

} // namespace eng
