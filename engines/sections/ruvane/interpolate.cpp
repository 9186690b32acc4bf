// Interpolated sections where tree groups and their wakes lie between surveyed sections.
#include "engines/sections/interp/hokan.h"
#include "engines/sections/files/messages.h"
#include "engines/sections/ruvane/ruvane.h"

#include <cmath>

namespace ruvane {

namespace {

// One row's search for the range of an interval: the first row of the river that covers it whole.
const InterpolationRange* rangeOf(const Model& m, const std::string& river, float a, float b)
{
    // Both ends are inclusive. An interval that is only partly covered, or that two rows cover
    // between them, finds nothing.
    for (const InterpolationRange& row : m.ranges)
        if (row.RangeRiver == river && row.RangeStartKm <= a && b <= row.RangeEndKm)
            return &row;
    return nullptr;
}

} // namespace

// Collects candidate positions in km behind the two ends a and b, then sorts and thins them. The
// result holds only the positions strictly inside the list's ends, ascending; empty means nothing
// to insert.
std::vector<float> D_HKN(eng::RunFrame& frame, const Model& m, const std::string& river, const std::string& lowerKm,
                         const std::string& upperKm)
{
    // Cotangent of 5 degrees.
    const float cot5 = 11.43005f;
    float a = sect::kmOf(lowerKm), b = sect::kmOf(upperKm);
    float gap = (b - a) * 1000.0f;
    if (m.trees.empty())
        return {};
    // Without range rows but with the switch on, the search goes on with interval 0 and
    // rangeSwitch 0: no regular positions and no wake extension, only the ends of the tree groups.
    if (m.ranges.empty() && m.PlantDeadAreaEnabled == 0)
        return {};
    float interval = 0.0f;
    int rangeSwitch = 0;
    if (!m.ranges.empty()) {
        const InterpolationRange* row = rangeOf(m, river, a, b);
        if (!row)
            return {};
        interval = row->RangeInterval;
        rangeSwitch = row->RangeDeadWaterSwitch;
    }
    if (interval > gap)
        return {};

    std::vector<float> list{a, b};
    auto append = [&](float x) {
        // The list already holds a and b, which is why the message gives the limit less 2.
        if (static_cast<int>(list.size()) >= kMaxInsertPositions)
            frame.FatalBox(sect::msg::limitBox("内挿断面の数が制限を越えました。MAX=" + std::to_string(kMaxInsertPositions - 2) +
                                               " 河川 " + river + " 距離 " + lowerKm + " - " + upperKm));
        list.push_back(x);
    };
    for (const TreeGroup& g : m.trees) {
        if (g.TreeRiver != river)
            continue;
        float t = sect::kmOf(g.TreeKmLabel);
        // TreeLength is in metres and runs down from the group's km. The 0.0001 km on either side
        // keeps a position right at an end inside the strict test below.
        float lo = t - g.TreeLength * 0.001f - 0.0001f;
        float hi = t + 0.0001f;
        float d = lo;
        // The wake lengthens the reach downwards by half the width beyond 10 m times the
        // cotangent: a width of 30 m gives 20 * 11.43005 * 0.5, about 114 m.
        if (m.PlantDeadAreaEnabled == 1 && g.TreeWidth > 10.0f && rangeSwitch == 1)
            d = lo - (g.TreeWidth - 10.0f) * cot5 * 0.5f * 0.001f;
        if (interval > 0.0f) {
            // The 0.01 km lets a gap slightly short of a whole number of intervals still count as
            // whole. A gap of 0.2 km at 50 m gives 0.21 / 0.05 = 4.2, so 4 steps of 0.05 km.
            int steps = static_cast<int>((b - a + 0.01f) / (interval * 0.001f));
            if (steps != 0) {
                float step = (b - a) / static_cast<float>(steps);
                for (int i = 1; i <= steps - 1; ++i) {
                    float x = a + static_cast<float>(i) * step;
                    if ((x - d) * (hi - x) > 0.0f)
                        append(x);
                }
            }
        }
        if ((hi - a) * (b - hi) > 0.0f && list[list.size() - 2] - d >= 0.01f)
            append(hi);
        if ((b - d) * (d - a) > 0.0f && list.back() - d >= 0.01f)
            append(d);
    }
    if (list.size() == 2)
        return {};

    // Sort and drop positions closer than 10 m to the one below, at most five passes.
    std::size_t count = list.size(), keep = count;
    for (int pass = 0; pass < 5; ++pass) {
        sect::BSORT(std::span<float>(list.data(), count));
        count = keep;
        // The ends a and b are never marked. A position right after a marked one is compared with
        // 9999 and survives this pass, so 0, 0.004, 0.008, 0.2 needs a second pass to lose 0.008.
        // The next sort moves marked entries to the end, where count cuts them off.
        for (std::size_t i = 1; i + 1 < count; ++i)
            if (std::fabs(list[i - 1] - list[i]) < 0.01f)
                list[i] = 9999.0f;
        keep = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (list[i] <= 9990.0f)
                ++keep;
        if (keep == count)
            break;
    }
    // Entries still marked after the last pass never become sections.
    sect::BSORT(std::span<float>(list.data(), count));
    count = keep;
    if (count < 3)
        return {};
    return std::vector<float>(list.begin() + 1, list.begin() + static_cast<std::ptrdiff_t>(count) - 1);
}

RoughnessRun GET_ISE(std::span<const float> q)
{
    int n = static_cast<int>(q.size());
    RoughnessRun run{0, n - 1, 0};
    // The run starts at the first change from zero to non-zero and ends on the first zero after a
    // non-zero value: 0, 0, 0.03, 0.03, 0 gives first 2, end 4, count 3. Without such a change the
    // ends of the section stand.
    for (int j = 1; j < n; ++j)
        if (q[z(j - 1)] == 0.0f && q[z(j)] != 0.0f) {
            run.first = j;
            break;
        }
    for (int j = 1; j < n; ++j)
        if (q[z(j - 1)] != 0.0f && q[z(j)] == 0.0f) {
            run.end = j;
            break;
        }
    run.count = run.end - run.first + 1;
    return run;
}

void XY_HKN(sect::SectionData& data, int lower, float ratio, float position, int upper)
{
    const sect::Section& lo = data.sections[z(lower)];
    const sect::Section& up = data.sections[z(upper)];
    RoughnessRun rl = GET_ISE(lo.PointRoughness), ru = GET_ISE(up.PointRoughness);
    sect::Section ns;
    float upWidth = up.PointDistance[z(ru.end)] - up.PointDistance[z(ru.first)];
    float loFirst = lo.PointDistance[z(rl.first)];
    float loWidth = lo.PointDistance[z(rl.end)] - loFirst;
    for (int j = ru.first; j <= ru.end; ++j) {
        // Each point of the upper run is matched to the lower run by its share of the width. With
        // an upper run 0-100, a lower run 10-60 and a point at 50, f is 0.5 and y is 35; at ratio
        // 0.25 the new distance is 38.75.
        float f = upWidth != 0.0f ? (up.PointDistance[z(j)] - up.PointDistance[z(ru.first)]) / upWidth : 0.0f;
        float y = loFirst + f * loWidth;
        double zz = 0.0;
        sect::HOKAN(lo.PointDistance, lo.PointHeight, y, zz);
        ns.PointDistance.push_back((1.0f - ratio) * y + ratio * up.PointDistance[z(j)]);
        ns.PointHeight.push_back((1.0 - ratio) * zz + ratio * up.PointHeight[z(j)]);
        // Roughness and code belong to a point and are taken from the upper section, not mixed.
        ns.PointRoughness.push_back(up.PointRoughness[z(j)]);
        ns.PointCode.push_back(up.PointCode[z(j)]);
    }
    auto mix = [&](float l, float u) { return (1.0f - ratio) * l + ratio * u; };
    for (std::size_t b = 0; b < 2; ++b) {
        ns.PileX[b] = mix(lo.PileX[b], up.PileX[b]);
        ns.PileY[b] = mix(lo.PileY[b], up.PileY[b]);
        ns.CrownHeight[b] = mix(lo.CrownHeight[b], up.CrownHeight[b]);
        // Mixes widths already computed, so SISUI has to run before sections are inserted.
        ns.DeadWaterWidth[b] = mix(lo.DeadWaterWidth[b], up.DeadWaterWidth[b]);
    }
    ns.HighWaterLevel = mix(lo.HighWaterLevel, up.HighWaterLevel);
    ns.Freeboard = mix(lo.Freeboard, up.Freeboard);
    ns.LowWaterChannelWidth = mix(lo.LowWaterChannelWidth, up.LowWaterChannelWidth);
    ns.BedHeight = mix(lo.BedHeight, up.BedHeight);
    ns.ChannelWidth = mix(lo.ChannelWidth, up.ChannelWidth);
    ns.InterpolatedFlag = 1;
    ns.DeadWaterSetting = {0, 0};
    ns.SegmentClass = lo.SegmentClass;
    // The label goes into the work files as text: a distance too wide for it is no label.
    const eng::Formatted label = eng::fmtF(position, 10, 3);
    if (label.overflowed())
        throw eng::InputError(lo.KmLabel + " の上流に内挿する断面の距離標 " + label.overflows().front().value +
                              " が 10 桁の欄に収まりません");
    ns.KmLabel = label.text();

    // The insertion ends the validity of lo and up, so everything taken from them comes before it
    // and the lines below index again.
    data.sections.insert(data.sections.begin() + lower + 1, std::move(ns));
    float xu = sect::kmOf(data.sections[z(lower + 2)].KmLabel);
    float xl = sect::kmOf(data.sections[z(lower)].KmLabel);
    // IntervalDistance is the distance in metres to the next section below, so an insertion
    // changes it for the new section and the one above.
    data.sections[z(lower + 1)].IntervalDistance = (position - xl) * 1000.0f;
    data.sections[z(lower + 2)].IntervalDistance = (xu - position) * 1000.0f;
}

void T_DAN(eng::RunFrame& frame, Model& m)
{
    sect::SectionData& d = m.data;
    // Rivers and intervals are worked from the top down, so insertions move only sections already
    // handled and the indices still to come stay valid.
    for (int r = d.RiverCount() - 1; r >= 0; --r) {
        std::string river = d.rivers[z(r)].RiverName;
        int inserted = 0;
        for (int k = d.rivers[z(r)].RiverLastSection - 1; k >= d.rivers[z(r)].RiverFirstSection; --k) {
            std::vector<float> p = D_HKN(frame, m, river, d.sections[z(k)].KmLabel, d.sections[z(k + 1)].KmLabel);
            if (p.empty())
                continue;
            if (d.SectionCount() + static_cast<int>(p.size()) > sect::kMaxSections)
                frame.FatalBox(sect::msg::limitBox("内挿後の断面数が制限を越えました。MAX=" + std::to_string(sect::kMaxSections) +
                                                   " 河川 " + river + " 距離 " + d.sections[z(k)].KmLabel));
            float a = sect::kmOf(d.sections[z(k)].KmLabel), b = sect::kmOf(d.sections[z(k + 1)].KmLabel);
            int upper = k;
            // Each section goes in directly above k, so inserting from the highest position down
            // leaves them ascending. upper follows the original upper section as it is pushed up,
            // so the mix uses the original pair and never an inserted section.
            for (int j = static_cast<int>(p.size()) - 1; j >= 0; --j) {
                float ratio = (p[z(j)] - a) / (b - a);
                ++upper;
                XY_HKN(d, k, ratio, p[z(j)], upper);
            }
            inserted += static_cast<int>(p.size());
        }
        d.rivers[z(r)].RiverLastSection += inserted;
        // Rivers stored later have moved up by the number of sections inserted here.
        for (int q = r + 1; q < d.RiverCount(); ++q) {
            d.rivers[z(q)].RiverFirstSection += inserted;
            d.rivers[z(q)].RiverLastSection += inserted;
        }
    }
}

} // namespace ruvane
