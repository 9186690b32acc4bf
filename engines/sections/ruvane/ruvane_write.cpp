/*
 * Writes the results of a finished model as fixed-width text. AROUT produces three outputs: a
 * Pavlek file with one block per section, an Oudan file through a shared writer, and a list of
 * rivers. TBLOUT writes the table of calculation sections on its own. Nothing here changes the
 * model, and the strip tables that DANSET fills must exist before AROUT runs, because section i is
 * paired with table i by index.
 */
#include "engines/sections/files/oudan_write.h"
#include "engines/sections/ruvane/ruvane.h"
#include "engines/common/workfields.h"

#include <cmath>

namespace ruvane {

namespace {

using eng::fmtA;
using eng::fmtI;
using eng::write;
using namespace eng::fields;

// A row of values of one field after its label, each written from its own type: a level held
// in double is rounded once, from the double.
template <typename Range>
eng::Formatted row(const std::string& label, const Range& values, const eng::WorkField& field)
{
    eng::Formatted s = label;
    for (double v : values)
        s += eng::write(field, v);
    return s;
}

// Writes one section's block as positional records, so the order of the calls is the format. The
// strip count S and kLevels go out in the first record because they fix how many lines and values
// follow.
void writePavlekSection(eng::LineWriter& out, const sect::Section& s, const SectionTable& t)
{
    int S = t.StripCount();
    out.line(fmtA(s.KmLabel, 10) + fmtA(s.SegmentClass, 4) + write(PavlekInterval, s.IntervalDistance) + fmtI(kLevels, 5) +
             fmtI(S, 5) + fmtI(s.InterpolatedFlag, 5));
    out.line(write(PavlekPile, s.PileX[0]) + write(PavlekPile, s.PileY[0]) + write(PavlekPile, s.PileX[1]) +
             write(PavlekPile, s.PileY[1]));
    // A bank whose zone is cut off the active range.
    auto flag = [](float w) { return std::fabs(w) > 0.01f ? 1 : 0; };
    // The two flags use the same 0.01 threshold as X_AREA, so a bank is flagged under the same
    // test that makes X_AREA look for a cut. Change both together.
    out.line(write(PavlekHeaderLevel, s.HighWaterLevel) + write(PavlekHeaderLevel, s.CrownHeight[0]) +
             write(PavlekHeaderLevel, s.CrownHeight[1]) + write(PavlekHeaderLevel, s.Freeboard) +
             write(PavlekHeaderLevel, s.LowWaterChannelWidth) + fmtI(flag(s.DeadWaterWidth[0]), 10) +
             fmtI(flag(s.DeadWaterWidth[1]), 10) + write(PavlekLevel, s.BedHeight));
    eng::Formatted attr = "属性";
    for (int c : t.StripIndexOfCode)
        attr += fmtI(c, 5);
    out.line(attr);
    out.line(row("水位", t.StageLevel, PavlekStage));
    // Four separate loops keep the records grouped by quantity: with three strips, three area
    // lines come first, then three hydraulic radius lines, and so on.
    for (const StripTable& st : t.strips)
        out.line(row("河積", st.StripArea, PavlekArea));
    for (const StripTable& st : t.strips)
        out.line(row("径深", st.StripHydraulicRadius, PavlekLength));
    for (const StripTable& st : t.strips)
        out.line(row("潤辺", st.StripWettedPerimeter, PavlekLength));
    for (const StripTable& st : t.strips)
        out.line(row("川幅", st.StripWidth, PavlekLength));
    // Unlike the tables above, these take one entry per strip on a single line, so they are built
    // up side by side and written after the loop.
    eng::Formatted left = "左潤", right = "右潤", tree = "樹高", rough = "粗度";
    for (const StripTable& st : t.strips) {
        left += write(PavlekLevel, st.StripLeftEdgeHeight);
        right += write(PavlekLevel, st.StripRightEdgeHeight);
        tree += fmtI(st.StripGrowthType, 1) + write(PavlekLevel, st.StripTreeLevel);
        rough += write(PavlekRoughness, st.StripRoughness);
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
        // The braced list needs the five members to share one type. Its order is the column order:
        // with the two integers before it, a row opens with twelve integers.
        for (const auto& pair : {c.FromSectionRef, c.ToSectionRef, c.DownstreamLink, c.JunctionLink, c.UpstreamEndRef})
            s += fmtI(pair[0], 4) + fmtI(pair[1], 4);
        s += write(TableDischarge, c.Discharge) + write(TableLevel, c.StartLevel) + write(TableWidth, c.OwnWidthBefore) +
             write(TableWidth, c.OtherWidthBefore) + write(TableWidth, c.WidthAfter) + write(TableAngle, c.OwnAngle) +
             write(TableAngle, c.OtherAngle) +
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
    pav.line(row("", m.coefficients.values, PavlekCoefficient));
    // The callback writes the block from sections[i] and tables[i], so both vectors must have the
    // same length and order.
    for (std::size_t i = 0; i < d.sections.size(); ++i)
        sect::writeNamingInput(d, i, m.SectionPath, [&] { writePavlekSection(pav, d.sections[i], m.tables[i]); });
    pav.close();

    sect::writeOudan(m.OudanPath, d, m.SectionPath);

    eng::LineWriter riv(m.RivJknPath);
    // The counts go out with sections first here, the reverse of the Pavlek header above.
    riv.line(fmtI(d.SectionCount(), 5) + fmtI(d.RiverCount(), 5));
    sect::writeRiverList(riv, d);
    riv.close();
}

} // namespace ruvane
