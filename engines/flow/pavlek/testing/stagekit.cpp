/*
 * Builds simple channels in memory for tests, writes them as fixed-width text files and provides a
 * run frame whose console and log can be read back. makeChannel calls makeSection for each section
 * of a sloping channel and joins them into one reach. The two writers print such a model through
 * Out, one file for the sections and one for the reaches, and change nothing in it. Arrays are
 * filled from index 1, with slot 0 left unused, and the writers read them the same way.
 */
#include "engines/flow/pavlek/testing/stagekit.h"

#include "platform/text/cp932.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace pavlek::kit {

// Derives the hydraulic tables of a section from flat-bedded strips. At least one strip is needed,
// because the lowest bed is first taken from the front one. All strips share the same levels, so a
// strip with a higher bed stays dry in the first slots.
Section makeSection(const std::string& km, double interval, const std::vector<StripSpec>& strips)
{
    Section s;
    s.KmLabel = eng::fmtAR(km, 10);
    s.SegmentClass = "1   ";
    s.IntervalDistance = interval;
    s.resizeStrips(static_cast<int>(strips.size()));
    double lowest = strips.front().bed;
    for (const auto& st : strips)
        lowest = std::min(lowest, st.bed);
    // Levels climb in steps of 0.5 from the lowest bed: with a bed at 10, slot 1 is 10.0 and slot
    // 3 is 11.0.
    for (int m = 1; m <= kLevelSlots; ++m)
        s.StageLevel[static_cast<std::size_t>(m)] = lowest + 0.5 * static_cast<double>(m - 1);
    for (std::size_t j = 1; j <= strips.size(); ++j) {
        const StripSpec& st = strips[j - 1];
        for (int m = 1; m <= s.LevelCount; ++m) {
            const auto x = static_cast<std::size_t>(m);
            const double h = std::max(0.0, s.StageLevel[x] - st.bed);
            const double A = st.width * h;
            // Each wall adds the depth once. A strip 50 wide with both walls and 1 m of water has
            // an area of 50, a perimeter of 52 and a radius of 0.96. A dry strip gets a perimeter
            // of 0, which the radius line tests before dividing.
            const double P = h > 0 ? st.width + h * (double(st.leftWall) + double(st.rightWall)) : 0.0;
            s.StripArea[j][x] = A;
            s.StripWettedPerimeter[j][x] = P;
            s.StripHydraulicRadius[j][x] = P > 0 ? A / P : 0.0;
            s.StripWidth[j][x] = h > 0 ? st.width : 0.0;
        }
        s.StripLeftEdgeHeight[j] = st.bed;
        s.StripRightEdgeHeight[j] = st.bed;
        s.StripRoughness[j] = st.roughness;
        s.StripGrowthType[j] = st.growthType;
        s.StripTreeLevel[j] = st.treeLevel;
    }
    double x = 0;
    for (const auto& st : strips)
        x += st.width;
    s.PileX[1] = 0;
    s.PileX[2] = 0;
    s.PileY[1] = 0;
    s.PileY[2] = x;
    // Codes 1 and 2 point to the first strip, 3 and 4 to the last; three strips give 1, 1, 3, 3.
    s.StripIndexOfCode = {0, 1, 1, static_cast<int>(strips.size()), static_cast<int>(strips.size())};
    s.BedHeight = lowest;
    return s;
}

// Section 1 has the lowest bed when the slope is positive, and beds rise with the index. With dx
// 100 and slope 0.001, section 3 lies 0.2 higher and is labelled 0.200.
PavlekModel makeChannel(int sections, double dx, double slope, const std::vector<StripSpec>& strips, double Q,
                        double startLevel)
{
    PavlekModel m;
    m.CaseLine = "試験水路";
    m.SectionKind = "K";
    m.RiverCount = 1;
    m.SectionCount = sections;
    m.rivers.resize(2);
    m.rivers[1] = {eng::fmtA("試験川", 19), 1, sections};
    m.coefficients = noExchange();
    m.sections.resize(static_cast<std::size_t>(sections + 1));
    for (int i = 1; i <= sections; ++i) {
        std::vector<StripSpec> raised = strips;
        for (auto& st : raised) {
            st.bed += slope * dx * static_cast<double>(i - 1);
            // Tree levels of -900 or lower are not shifted with the bed, so a marker value stays
            // the same in every section.
            if (st.treeLevel > -900)
                st.treeLevel += slope * dx * static_cast<double>(i - 1);
        }
        char km[16];
        std::snprintf(km, sizeof km, "%.3f", dx * static_cast<double>(i - 1) / 1000.0);
        // The first section has no neighbour before it, hence an interval of 0.
        m.sec(i) = makeSection(km, i == 1 ? 0.0 : dx, raised);
        // Piles on a straight line across the flow, marching along x.
        m.sec(i).PileX[1] = m.sec(i).PileX[2] = dx * static_cast<double>(i - 1);
    }
    m.ReachCount = 1;
    m.ReachTable.resize(2);
    Reach& r = m.ReachTable[1];
    r.ComputationRank = 1;
    r.ReachRiver = 1;
    r.ReachFirstSection = 1;
    r.ReachLastSection = sections;
    r.ReachDischarge = Q;
    r.StartLevel = startLevel;
    return m;
}

// Sets only the submerged top roughness; the other coefficients keep the defaults of their type.
Coefficients noExchange()
{
    Coefficients c;
    c.SubmergedTopRoughness = 0.04;
    return c;
}

namespace {

class Out {
public:
    explicit Out(const std::string& path) : w_(path) {}
    void line(const eng::Formatted& s) { w_.line(s); }
    // Both bounds are inclusive and index the container directly, so values needs at least to + 1
    // elements. When to is below from, only the label is written.
    template <class T>
    void row(const std::string& label, const T& values, int from, int to, int width, int decimals)
    {
        eng::Formatted s = label;
        for (int k = from; k <= to; ++k)
            s += eng::fmtF(values[static_cast<std::size_t>(k)], width, decimals);
        line(s);
    }

private:
    eng::LineWriter w_;
};

} // namespace

// The order of lines and the column widths are the file format, so a change here must match
// whatever reads the file. The model must already hold the rivers, sections and strips that its
// counts announce.
void writePavlekWrk(const PavlekModel& m, const std::string& path)
{
    using eng::fmtF;
    using eng::fmtI;
    Out out(path);
    out.line(eng::fmtA(m.CaseLine, 101));
    out.line(m.SectionKind);
    out.line(fmtI(m.RiverCount, 5) + fmtI(m.SectionCount, 5));
    for (int r = 1; r <= m.RiverCount; ++r) {
        const River& v = m.rivers[static_cast<std::size_t>(r)];
        out.line(eng::fmtA(v.RiverName, 19) + fmtI(v.RiverFirstSection, 5) + fmtI(v.RiverLastSection, 5));
    }
    const Coefficients& c = m.coefficients;
    // Ten fields of 8 columns: one roughness, four mixing, three tree boundary and two discount
    // values.
    eng::Formatted k = fmtF(c.SubmergedTopRoughness, 8, 3);
    for (int j = 1; j <= 4; ++j)
        k += fmtF(c.MixingCoefficient[static_cast<std::size_t>(j)], 8, 3);
    for (int j = 1; j <= 3; ++j)
        k += fmtF(c.TreeBoundaryCoefficient[static_cast<std::size_t>(j)], 8, 3);
    for (int j = 1; j <= 2; ++j)
        k += fmtF(c.DiscountRate[static_cast<std::size_t>(j)], 8, 3);
    out.line(k);
    for (int i = 1; i <= m.SectionCount; ++i) {
        const Section& s = m.sec(i);
        const int S = s.StripCount;
        // The level count is written as a fixed 60, matching the rows below, whatever LevelCount
        // says; the level tables must therefore reach index 60.
        out.line(eng::fmtA(s.KmLabel, 10) + eng::fmtA(s.SegmentClass, 4) + fmtF(s.IntervalDistance, 10, 3) +
                 fmtI(60, 5) + fmtI(S, 5) + fmtI(s.InterpolatedFlag, 5));
        // Pile positions go out in thousandths with three decimals, so 50 becomes 0.050 and
        // fractions of a unit are lost.
        out.line(fmtF(s.PileX[1] / 1000, 10, 3) + fmtF(s.PileY[1] / 1000, 10, 3) + fmtF(s.PileX[2] / 1000, 10, 3) +
                 fmtF(s.PileY[2] / 1000, 10, 3));
        out.line(fmtF(s.HighWaterLevel, 7, 2) + fmtF(s.CrownHeight[1], 7, 2) + fmtF(s.CrownHeight[2], 7, 2) +
                 fmtF(s.Freeboard, 7, 2) + fmtF(0, 7, 2) + fmtI(s.DeadWaterFlag[1], 10) +
                 fmtI(s.DeadWaterFlag[2], 10) + fmtF(s.BedHeight, 8, 3));
        eng::Formatted codes = "属性";
        for (int j = 1; j <= 4; ++j)
            codes += fmtI(s.StripIndexOfCode[static_cast<std::size_t>(j)], 5);
        out.line(codes);
        out.row("水位", s.StageLevel, 1, 60, 8, 3);
        // Separate loops keep the rows grouped by quantity: the areas of all strips come before
        // the first radius. Merging the loops would interleave them.
        for (int j = 1; j <= S; ++j)
            out.row("河積", s.StripArea[static_cast<std::size_t>(j)], 1, 60, 8, 2);
        for (int j = 1; j <= S; ++j)
            out.row("径深", s.StripHydraulicRadius[static_cast<std::size_t>(j)], 1, 60, 8, 3);
        for (int j = 1; j <= S; ++j)
            out.row("潤辺", s.StripWettedPerimeter[static_cast<std::size_t>(j)], 1, 60, 8, 3);
        for (int j = 1; j <= S; ++j)
            out.row("川幅", s.StripWidth[static_cast<std::size_t>(j)], 1, 60, 8, 3);
        out.row("左潤", s.StripLeftEdgeHeight, 1, S, 8, 3);
        out.row("右潤", s.StripRightEdgeHeight, 1, S, 8, 3);
        eng::Formatted trees = "樹高";
        // Type and level sit side by side in 9 columns per strip; type 1 with level 2.5 gives "1
        // 2.500".
        for (int j = 1; j <= S; ++j)
            trees += fmtI(s.StripGrowthType[static_cast<std::size_t>(j)], 1) +
                     fmtF(s.StripTreeLevel[static_cast<std::size_t>(j)], 8, 3);
        out.line(trees);
        out.row("粗度", s.StripRoughness, 1, S, 6, 3);
    }
}

void writeTableWrk(const PavlekModel& m, const std::string& path)
{
    using eng::fmtF;
    using eng::fmtI;
    Out out(path);
    out.line(fmtI(m.DistributionSwitch, 5));
    out.line(fmtI(m.ReachCount, 5));
    for (int r = 1; r <= m.ReachCount; ++r) {
        const Reach& x = m.ReachTable[static_cast<std::size_t>(r)];
        // The first twelve fields take 4 columns each, so the discharge starts in column 49. The
        // river is written twice, once before each end section, and the discharge keeps only one
        // decimal.
        out.line(fmtI(x.ComputationRank, 4) + fmtI(x.UpstreamLinkFlag, 4) + fmtI(x.ReachRiver, 4) +
                 fmtI(x.ReachFirstSection, 4) + fmtI(x.ReachRiver, 4) + fmtI(x.ReachLastSection, 4) +
                 fmtI(x.DownstreamReach, 4) + fmtI(x.JunctionSection, 4) + fmtI(x.PartnerReach, 4) + fmtI(0, 4) +
                 fmtI(x.UpstreamLinkRiver, 4) + fmtI(x.UpstreamLinkSection, 4) + fmtF(x.ReachDischarge, 8, 1) +
                 fmtF(x.StartLevel, 8, 3) + fmtF(x.JunctionWidth[1], 7, 1) + fmtF(x.JunctionWidth[2], 7, 1) +
                 fmtF(x.JunctionWidth[3], 7, 1) + fmtF(x.JunctionAngle[1], 6, 1) + fmtF(x.JunctionAngle[2], 6, 1) +
                 fmtI(x.StructureSwitch[1], 2) + fmtI(x.StructureSwitch[2], 2) + fmtI(x.StructureSwitch[3], 2) +
                 fmtI(x.BendSwitch, 2));
    }
}

// Members are initialised in the order of their declaration, so scratch must be declared before
// dir, and dir before frame. The run files are opened here, ready for logging as soon as the
// object exists.
Frame::Frame(const std::string& name)
    : scratch("pavlek_" + name), dir(scratch.str()),
      frame({"PAVLEK.INP", "Pavlek.err", "Pavlek.log", true}, console, input, dir)
{
    frame.OpenRunFiles();
}

// Ends the run through StopAfterLines before reading the file, and swallows the RunEnd this may
// throw, so call it once the code under test has finished logging. The text is converted from
// CP932 to UTF-8 to compare with the tests' literals.
std::string Frame::log()
{
    try {
        frame.StopAfterLines();
    } catch (const eng::RunEnd&) {
    }
    std::ifstream in(std::filesystem::path(dir) / "Pavlek.log", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return cp932::toUtf8(s.str());
}

} // namespace pavlek::kit
