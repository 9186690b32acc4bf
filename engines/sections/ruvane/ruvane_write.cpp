#include "engines/sections/files/oudan_write.h"
#include "engines/sections/ruvane/ruvane.h"

#include <algorithm>
#include <cmath>

namespace ruvane {

namespace {

using eng::fmtA;
using eng::fmtF;
using eng::fmtI;

// A value the flow engine computes with, as the programs store it: up to `most` decimals (the
// three of the section file, the five of a roughness) where its field has room for them, and
// where the field has no room for `d`, as many as it has (10000 m as 10000.00 in eight columns).
eng::Formatted carried(float value, int w, int d, int most = 3)
{
    return eng::fmtFFitted(value, w, d, std::max(d, most));
}

// A row of values carried as the values of a line are: up to `d` decimals, fewer where a value
// is too wide for them (a strip of a section 10 km wide is 10000.00 m wide in eight columns).
template <typename Range>
eng::Formatted row(const std::string& label, const Range& values, int w, int d)
{
    eng::Formatted s = label;
    for (float v : values)
        s += carried(v, w, d, d);
    return s;
}

void writePavlekSection(eng::LineWriter& out, const sect::Section& s, const SectionTable& t)
{
    int S = t.StripCount();
    out.line(fmtA(s.KmLabel, 10) + fmtA(s.SegmentClass, 4) + carried(s.IntervalDistance, 10, 3) + fmtI(kLevels, 5) +
             fmtI(S, 5) + fmtI(s.InterpolatedFlag, 5));
    out.line(carried(s.PileX[0], 10, 3) + carried(s.PileY[0], 10, 3) + carried(s.PileX[1], 10, 3) +
             carried(s.PileY[1], 10, 3));
    // A bank whose zone is cut off the active range.
    auto flag = [](float w) { return std::fabs(w) > 0.01f ? 1 : 0; };
    out.line(carried(s.HighWaterLevel, 7, 2) + carried(s.CrownHeight[0], 7, 2) + carried(s.CrownHeight[1], 7, 2) +
             carried(s.Freeboard, 7, 2) + carried(s.LowWaterChannelWidth, 7, 2) + fmtI(flag(s.DeadWaterWidth[0]), 10) +
             fmtI(flag(s.DeadWaterWidth[1]), 10) + carried(s.BedHeight, 8, 3));
    eng::Formatted attr = "属性";
    for (int c : t.StripIndexOfCode)
        attr += fmtI(c, 5);
    out.line(attr);
    out.line(row("水位", t.StageLevel, 8, 3));
    for (const StripTable& st : t.strips)
        out.line(row("河積", st.StripArea, 8, 2));
    for (const StripTable& st : t.strips)
        out.line(row("径深", st.StripHydraulicRadius, 8, 3));
    for (const StripTable& st : t.strips)
        out.line(row("潤辺", st.StripWettedPerimeter, 8, 3));
    for (const StripTable& st : t.strips)
        out.line(row("川幅", st.StripWidth, 8, 3));
    eng::Formatted left = "左潤", right = "右潤", tree = "樹高", rough = "粗度";
    for (const StripTable& st : t.strips) {
        left += carried(st.StripLeftEdgeHeight, 8, 3);
        right += carried(st.StripRightEdgeHeight, 8, 3);
        tree += fmtI(st.StripGrowthType, 1) + carried(st.StripTreeLevel, 8, 3);
        rough += carried(st.StripRoughness, 6, 3, 5);
    }
    out.line(left);
    out.line(right);
    out.line(tree);
    out.line(rough);
}

} // namespace

void TBLOUT(const Model& m)
{
    eng::LineWriter out(m.TablePath);
    out.line(fmtI(m.AdjustQuantity, 5));
    out.line(fmtI(static_cast<long long>(m.calc.size()), 5));
    for (const CalcSection& c : m.calc) {
        eng::Formatted s = fmtI(c.Rank, 4) + fmtI(c.UpstreamLinked, 4);
        for (const auto& pair : {c.FromSectionRef, c.ToSectionRef, c.DownstreamLink, c.JunctionLink, c.UpstreamEndRef})
            s += fmtI(pair[0], 4) + fmtI(pair[1], 4);
        s += carried(c.Discharge, 8, 1, 3) + carried(c.StartLevel, 8, 3) + carried(c.OwnWidthBefore, 7, 1, 3) +
             carried(c.OtherWidthBefore, 7, 1, 3) + carried(c.WidthAfter, 7, 1, 3) + carried(c.OwnAngle, 6, 1, 3) +
             carried(c.OtherAngle, 6, 1, 3) +
             fmtI(c.WeirSwitch, 2) + fmtI(c.PierSwitch, 2) + fmtI(c.SubmergedBridgeSwitch, 2) + fmtI(c.BendSwitch, 2);
        out.line(s);
    }
    out.close();
}

void AROUT(const Model& m)
{
    const sect::SectionData& d = m.data;
    eng::LineWriter pav(m.PavlekPath);
    pav.line(fmtA(m.CaseLine, 101));
    pav.line(std::string(1, m.SectionKind));
    pav.line(fmtI(d.RiverCount(), 5) + fmtI(d.SectionCount(), 5));
    sect::writeRiverList(pav, d);
    pav.line(row("", m.coefficients.values, 8, 3));
    for (std::size_t i = 0; i < d.sections.size(); ++i)
        sect::writeNamingInput(d, i, m.SectionPath, [&] { writePavlekSection(pav, d.sections[i], m.tables[i]); });
    pav.close();

    sect::writeOudan(m.OudanPath, d, m.SectionPath);

    eng::LineWriter riv(m.RivJknPath);
    riv.line(fmtI(d.SectionCount(), 5) + fmtI(d.RiverCount(), 5));
    sect::writeRiverList(riv, d);
    riv.close();
}

} // namespace ruvane
