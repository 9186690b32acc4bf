// The control file and the four inputs: table.wrk, pavlek.wrk, data716.dat, data71.dat.
#include "engines/flow/pavlek/messages.h"
#include "engines/flow/pavlek/pavlek.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pavlek {

using eng::FixedFile;
using eng::FixedRecord;

void say(PavlekModel& m, const std::vector<std::string>& lines)
{
    m.frame->WriteLogAndConsole(lines, eng::Order::ConsoleFirst);
}

void logLine(PavlekModel& m, const eng::Formatted& line)
{
    m.frame->WriteLog(line);
}

// Callers rely on control not coming back from here: readSection, for one, sizes its tables
// straight after its limit checks, with no return of its own.
void stopAfter(PavlekModel& m, const std::vector<std::string>& lines)
{
    say(m, lines);
    m.frame->StopAfterLines();
}

std::string freeReal(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.5f", v);
    return buf;
}

// Stops at the first NaN or infinity in `values`. Q and H are not tested themselves; they only
// appear in the message, beside the distance label of section i.
void stopUnlessFinite(PavlekModel& m, int i, double Q, double H, std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) {
            // The inputs may be past the fixed forms: named in full all the same.
            char inputs[64];
            std::snprintf(inputs, sizeof inputs, " 流量=%.6G 水位=%.6G", Q, H);
            stopAfter(m, {text::kNotFinite + m.sec(i).KmLabel + "(km)" + inputs});
        }
}

// One block holds all rows, each levels + 1 wide so that levels count from 1: 3 strips and 9
// levels take 30 values. There is no spare row for a strip 0, unlike the vectors in resizeStrips,
// which have a spare element.
void StageRows::assign(int strips, int levels)
{
    width_ = static_cast<std::size_t>(levels + 1);
    values_.assign(static_cast<std::size_t>(strips) * width_, 0.0);
}

// LevelCount must be set before the call, because it sizes the stage tables; they get at least
// kLevels columns even when the section has fewer levels. The per-strip vectors have strips + 1
// elements, so strip j sits at index j. Whatever these members held is replaced by zeros.
void Section::resizeStrips(int strips)
{
    const auto n = static_cast<std::size_t>(strips + 1);
    StripCount = strips;
    for (auto* rows : {&StripArea, &StripHydraulicRadius, &StripWettedPerimeter, &StripWidth})
        rows->assign(strips, std::max(LevelCount, kLevels));
    for (auto* row : {&StripLeftEdgeHeight, &StripRightEdgeHeight, &StripTreeLevel, &StripRoughness})
        row->assign(n, 0.0);
    StripGrowthType.assign(n, 0);
}

namespace {

// Used for counts below 0 as well as above the limit, so the printed value can be smaller than the
// MAX beside it.
void overLimit(PavlekModel& m, const std::string& what, int value, int limit)
{
    stopAfter(m, {std::string(text::kLimitExceeded) + what + " " + std::to_string(value) + " (MAX=" +
                  std::to_string(limit) + ")"});
}

// A value no river has: the field is named by its file, line and columns.
void refuseField(PavlekModel& m, const FixedRecord& l, int col, int width, const std::string& what)
{
    stopAfter(m, {" " + l.where(col, width) + ": " + what});
}

} // namespace

// The order of the lines is the only thing that tells the files apart. The list 4 to 7 counts
// lines from 1 and covers the four files the run writes, which are lines[3] to lines[6] below.
void FILSET(PavlekModel& m)
{
    std::vector<FixedRecord> lines = m.frame->ReadControlLines(9, 255, {4, 5, 6, 7});
    ControlPaths& p = m.paths;
    p.table = m.frame->PathOf(lines[0]);
    p.structures = m.frame->PathOf(lines[1]);
    p.sections = m.frame->PathOf(lines[2]);
    p.results = m.frame->PathOf(lines[3]);
    p.flowDsk = m.frame->PathOf(lines[4]);
    p.bends = m.frame->PathOf(lines[5]);
    p.bankVelocities = m.frame->PathOf(lines[6]);
    p.supercritical = m.frame->PathOf(lines[7]);
    eng::RunFrame::ReadFixedInt(lines[8], 10); // the dead-water switch: read, not used
}

void REDTBL(PavlekModel& m, FixedFile& in)
{
    m.DistributionSwitch = in.next().integer(1, 5);
    m.ReachCount = in.next().integer(1, 5);
    if (m.ReachCount > kMaxReaches || m.ReachCount < 0)
        overLimit(m, in.path() + " 計算区間数", m.ReachCount, kMaxReaches);
    // Sized only after the limit check, since a negative count would turn into a huge unsigned
    // size. Element 0 is spare, so the reach numbers in the file serve directly as indices.
    m.ReachTable.assign(static_cast<std::size_t>(m.ReachCount + 1), Reach{});
    for (int r = 1; r <= m.ReachCount; ++r) {
        const FixedRecord& l = in.next();
        Reach& x = m.reach(r);
        x.ComputationRank = l.integer(1, 4);
        x.UpstreamLinkFlag = l.integer(5, 4);
        x.ReachRiver = l.integer(9, 4);
        x.ReachFirstSection = l.integer(13, 4);
        l.integer(17, 4); // end river: read, not used
        x.ReachLastSection = l.integer(21, 4);
        x.DownstreamReach = l.integer(25, 4);
        x.JunctionSection = l.integer(29, 4);
        x.PartnerReach = l.integer(33, 4);
        l.integer(37, 4); // partner's first section: read, not used
        x.UpstreamLinkRiver = l.integer(41, 4);
        x.UpstreamLinkSection = l.integer(45, 4);
        x.ReachDischarge = l.real8(49, 8, 1);
        x.StartLevel = l.real8(57, 8, 3);
        // The repeated fields lie end to end: widths start at columns 65, 72 and 79, angles at 86
        // and 92, switches at 98, 100 and 102, and the bend switch follows at 104. Changing one
        // width moves all that come after it.
        for (int k = 1; k <= 3; ++k) {
            x.JunctionWidth[static_cast<std::size_t>(k)] = l.real8(65 + 7 * (k - 1), 7, 1);
            // A width of 0 leaves the confluence without its rise; below 0 it has no meaning.
            if (x.JunctionWidth[static_cast<std::size_t>(k)] < 0.0)
                refuseField(m, l, 65 + 7 * (k - 1), 7, text::kNegativeJunctionWidth);
        }
        for (int k = 1; k <= 2; ++k)
            x.JunctionAngle[static_cast<std::size_t>(k)] = l.real8(86 + 6 * (k - 1), 6, 1);
        for (int k = 1; k <= 3; ++k)
            x.StructureSwitch[static_cast<std::size_t>(k)] = l.integer(98 + 2 * (k - 1), 2);
        x.BendSwitch = l.integer(104, 2);
    }
}

namespace {

// A labelled row: `count` values of `width` columns from column 5.
void readRow(const FixedRecord& l, double* to, int count, int width, int decimals)
{
    // With a width of 8, the third value starts at column 5 + 8 * 2 = 21. Values go to to[1]
    // onwards; to[0] is left as it was.
    for (int k = 1; k <= count; ++k)
        to[k] = l.real8(5 + width * (k - 1), width, decimals);
}

// A row of areas, radii, perimeters or widths of a strip: none of them is below 0.
void refuseNegative(PavlekModel& m, const FixedRecord& l, const double* row, int count, int width)
{
    // The column is worked out as in readRow, so the message points at the very field that was
    // read. The strip's row label, columns 1 to 4, goes in front of the text.
    for (int k = 1; k <= count; ++k)
        if (row[k] < 0.0)
            refuseField(m, l, 5 + width * (k - 1), width, l.text(1, 4) + text::kNegativeStripValue);
}

// Each in.next() takes one record, so the order of the reads is the file format. The strip count
// decides how many records belong to the section: five, then four tables of one record per strip,
// then four more, which is 21 records for 3 strips. A wrong count would make the next section
// start on the wrong record.
void readSection(PavlekModel& m, FixedFile& in, Section& s)
{
    const FixedRecord& head = in.next();
    s.KmLabel = head.text(1, 10);
    s.SegmentClass = head.text(11, 4);
    s.IntervalDistance = head.real8(15, 10, 3);
    // The reach length of the energy equation: 0 has its guard, below 0 a loss would be a gain.
    if (s.IntervalDistance < 0.0)
        refuseField(m, head, 15, 10, text::kNegativeInterval);
    // Stored before the strips are sized, because resizeStrips takes the table width from it.
    s.LevelCount = head.integer(25, 5);
    const int strips = head.integer(30, 5);
    s.InterpolatedFlag = head.integer(35, 5);
    const std::string where = in.path() + " 距離標 " + s.KmLabel + "(km)";
    if (s.LevelCount > kLevelSlots || s.LevelCount < 0)
        overLimit(m, where + " 水位数", s.LevelCount, kLevelSlots);
    if (strips > kMaxStrips || strips < 0)
        overLimit(m, where + " 分割数", strips, kMaxStrips);
    // Only after both limit checks, as the two counts set the size of the tables.
    s.resizeStrips(strips);

    const FixedRecord& piles = in.next();
    // Pile coordinates are scaled by 1000 on reading: 12.345 in the file is held as 12345.
    s.PileX[1] = piles.real8(1, 10, 3) * 1000.0;
    s.PileY[1] = piles.real8(11, 10, 3) * 1000.0;
    s.PileX[2] = piles.real8(21, 10, 3) * 1000.0;
    s.PileY[2] = piles.real8(31, 10, 3) * 1000.0;

    const FixedRecord& levels = in.next();
    s.HighWaterLevel = levels.real8(1, 7, 2);
    s.CrownHeight[1] = levels.real8(8, 7, 2);
    s.CrownHeight[2] = levels.real8(15, 7, 2);
    s.Freeboard = levels.real8(22, 7, 2);
    levels.real8(29, 7, 2); // low-water channel width: read, not used
    s.DeadWaterFlag[1] = levels.integer(36, 10);
    s.DeadWaterFlag[2] = levels.integer(46, 10);
    s.BedHeight = levels.real8(56, 8, 3);

    const FixedRecord& codes = in.next();
    for (int k = 1; k <= 4; ++k) {
        // 0 is accepted and counts as no strip in codeNote. PRINT3 later uses the code as an index
        // into the strip velocities, so it must not be negative or beyond the strip limit.
        int c = codes.integer(5 + 5 * (k - 1), 5);
        if (c < 0 || c > kMaxStrips)
            overLimit(m, where + " 属性", c, kMaxStrips);
        s.StripIndexOfCode[static_cast<std::size_t>(k)] = c;
    }
    const FixedRecord& stages = in.next();
    readRow(stages, s.StageLevel.data(), s.LevelCount, 8, 3);
    // The stage tables are interpolated between successive levels.
    for (int k = 2; k <= s.LevelCount; ++k)
        if (s.StageLevel[static_cast<std::size_t>(k)] < s.StageLevel[static_cast<std::size_t>(k - 1)])
            refuseField(m, stages, 5 + 8 * (k - 1), 8, text::kFallingLevel);
    // The file gives all strips of one table before the next table starts, in exactly this order.
    // Areas are read with 2 decimals, the other three tables with 3.
    for (auto* rows : {&s.StripArea, &s.StripHydraulicRadius, &s.StripWettedPerimeter, &s.StripWidth}) {
        const int decimals = rows == &s.StripArea ? 2 : 3;
        for (int j = 1; j <= strips; ++j) {
            const FixedRecord& l = in.next();
            double* row = (*rows)[static_cast<std::size_t>(j)];
            readRow(l, row, s.LevelCount, 8, decimals);
            refuseNegative(m, l, row, s.LevelCount, 8);
        }
    }
    readRow(in.next(), s.StripLeftEdgeHeight.data(), strips, 8, 3);
    readRow(in.next(), s.StripRightEdgeHeight.data(), strips, 8, 3);
    const FixedRecord& trees = in.next();
    // Each strip takes 9 columns, one for the growth type and eight for the level: strip 2 has its
    // type in column 14 and its level in columns 15 to 22.
    for (int j = 1; j <= strips; ++j) {
        s.StripGrowthType[static_cast<std::size_t>(j)] = trees.integer(5 + 9 * (j - 1), 1);
        s.StripTreeLevel[static_cast<std::size_t>(j)] = trees.real8(6 + 9 * (j - 1), 8, 3);
    }
    readRow(in.next(), s.StripRoughness.data(), strips, 6, 3);
}

} // namespace

// The counts come first because everything after them depends on them: the river table is sized by
// one, and the section ranges of the rivers are checked against the other. The sections are read
// last, one after another, up to SectionCount.
void DREAD(PavlekModel& m, FixedFile& in)
{
    m.CaseLine = in.next().text(1, 101);
    m.SectionKind = in.next().text(1, 1);
    const FixedRecord& counts = in.next();
    m.RiverCount = counts.integer(1, 5);
    m.SectionCount = counts.integer(6, 5);
    if (m.RiverCount > kMaxRivers || m.RiverCount < 0)
        overLimit(m, in.path() + " 河川数", m.RiverCount, kMaxRivers);
    if (m.SectionCount > kMaxSections || m.SectionCount < 0)
        overLimit(m, in.path() + " 断面数", m.SectionCount, kMaxSections);
    m.rivers.assign(static_cast<std::size_t>(m.RiverCount + 1), River{});
    for (int r = 1; r <= m.RiverCount; ++r) {
        const FixedRecord& l = in.next();
        River& river = m.rivers[static_cast<std::size_t>(r)];
        river.RiverName = l.text(1, 19);
        river.RiverFirstSection = l.integer(20, 5);
        river.RiverLastSection = l.integer(25, 5);
        // A river of a single section, such as 5-5, passes. With 30 sections, a range of 10-31
        // stops the run, since later loops over a river index the sections without checking again.
        if (river.RiverFirstSection < 1 || river.RiverLastSection > m.SectionCount ||
            river.RiverFirstSection > river.RiverLastSection)
            stopAfter(m, {std::string(text::kReachBadSection) + " " + river.RiverName + " " +
                          std::to_string(river.RiverFirstSection) + "-" + std::to_string(river.RiverLastSection)});
    }
    const FixedRecord& c = in.next();
    Coefficients& k = m.coefficients;
    k.SubmergedTopRoughness = c.real8(1, 8, 3);
    // Columns run on without gaps in steps of 8: the mixing coefficients start at 9, 17, 25 and
    // 33, the tree coefficients at 41, and the discount rates at 65 and 73.
    for (int j = 1; j <= 4; ++j)
        k.MixingCoefficient[static_cast<std::size_t>(j)] = c.real8(1 + 8 * j, 8, 3);
    for (int j = 1; j <= 3; ++j)
        k.TreeBoundaryCoefficient[static_cast<std::size_t>(j)] = c.real8(41 + 8 * (j - 1), 8, 3);
    for (int j = 1; j <= 2; ++j)
        k.DiscountRate[static_cast<std::size_t>(j)] = c.real8(65 + 8 * (j - 1), 8, 3);
    // Rates must be 0 or negative. Both are printed even when only one of them is positive.
    if (k.DiscountRate[1] > 0.0 || k.DiscountRate[2] > 0.0)
        stopAfter(m, {text::kDiscountPositive, std::string(text::kDiscountBetween) + freeReal(k.DiscountRate[1]),
                      std::string(text::kDiscountSubmerged) + freeReal(k.DiscountRate[2])});
    m.sections.assign(static_cast<std::size_t>(m.SectionCount + 1), Section{});
    for (int i = 1; i <= m.SectionCount; ++i)
        readSection(m, in, m.sec(i));
}

void REDSTR(PavlekModel& m, FixedFile& in)
{
    m.structures.clear();
    while (!in.atEnd()) {
        // Tested before the next record is read, so a full list is fine as long as the file ends
        // there; one more record of any kind, even an unreadable one, brings the limit message.
        if (static_cast<int>(m.structures.size()) == kMaxStructures)
            m.frame->FatalBox({text::kStructureLimitRule, (text::kStructureLimit + eng::fmtI(kMaxStructures, 5)).text(),
                               text::kStructureLimitRule});
        const FixedRecord& l = in.next();
        Structure s;
        // Only the position and the kind decide whether the list has ended. The fields below are
        // read outside the try, so a bad value there leaves REDSTR as an error instead of quietly
        // cutting the list short.
        try {
            s.km = l.real8(41, 10, 0);
            s.kind = l.integer(51, 10);
        } catch (const eng::InputError&) {
            break; // a record that cannot be read ends the list
        }
        s.river = l.text(2, 19);
        s.structureName = l.text(21, 20);
        // The kind sets how many reals follow column 61, and the pier count comes right after
        // them: at column 101 for kind 2 and 121 for kind 3. Any other kind gets no parameters but
        // is still stored.
        const int reals = s.kind == 1 || s.kind == 4 ? 5 : s.kind == 2 ? 4 : s.kind == 3 ? 6 : 0;
        for (int k = 1; k <= reals; ++k)
            s.p[static_cast<std::size_t>(k)] = l.real8(61 + 10 * (k - 1), 10, 0);
        if (s.kind == 2 || s.kind == 3)
            s.pierCount = l.integer(61 + 10 * reals, 10);
        // Widths, lengths, the number of piers and a drop's step that no structure has below 0.
        struct Measure {
            int kind, parameter;
            const char* name;
        };
        // `parameter` is both the index into s.p and the place in the record: kind 2, parameter 4
        // is the field at column 91. A further check needs only another row here.
        static const Measure kMeasures[] = {{2, 2, "ピアの上流側の水路幅"}, {2, 4, "ピア１基の幅"}, {3, 1, "橋脚１基の投影幅"},
                                            {3, 3, "橋脚の長さ"},           {3, 4, "桁の厚さ"},      {4, 1, "段差"}};
        for (const Measure& k : kMeasures)
            if (k.kind == s.kind && s.p[static_cast<std::size_t>(k.parameter)] < 0.0)
                refuseField(m, l, 61 + 10 * (k.parameter - 1), 10, s.structureName + " の" + k.name + "が負です");
        if ((s.kind == 2 || s.kind == 3) && s.pierCount < 0)
            refuseField(m, l, 61 + 10 * reals, 10, s.structureName + " のピア本数が負です");
        m.structures.push_back(s);
    }
}

// Line k belongs to section k by position alone, so DREAD must have built the sections first.
// Lines past SectionCount are read and dropped, up to kMaxSections; sections past the end of the
// file keep the flag they have.
void RSHARYU(PavlekModel& m, FixedFile& in)
{
    for (int k = 1; !in.atEnd(); ++k) {
        const FixedRecord& l = in.next();
        int flag = 0;
        try {
            flag = l.integer(31, 10);
        } catch (const eng::InputError&) {
            break;
        }
        if (k > kMaxSections)
            overLimit(m, in.path() + " 行数", k, kMaxSections);
        if (k <= m.SectionCount)
            m.sec(k).SupercriticalFlag = flag;
    }
}

// Needs the reach table, the rivers and the sections all read, because it checks the references
// between them.
void checkReachTable(PavlekModel& m)
{
    auto inSections = [&](int i) { return i >= 1 && i <= m.SectionCount; };
    for (int r = 1; r <= m.ReachCount; ++r) {
        const Reach& x = m.reach(r);
        const std::string reach = std::to_string(r);
        // A PartnerReach of 0 passes, while the river and both end sections must exist.
        bool sound = x.ReachRiver >= 1 && x.ReachRiver <= m.RiverCount && inSections(x.ReachFirstSection) &&
                     inSections(x.ReachLastSection) && x.PartnerReach >= 0 && x.PartnerReach <= m.ReachCount;
        // The junction must lie below the last section, so that the section numbered one higher
        // exists too: with 30 sections, 29 is the highest allowed.
        if (sound && !x.StartsFromItsLevel())
            sound = x.DownstreamReach >= 1 && x.DownstreamReach <= m.ReachCount && inSections(x.JunctionSection) &&
                    x.JunctionSection < m.SectionCount;
        // At least 2, so that a section numbered one lower exists. Tested only where the link is
        // switched on, and not for the first reach.
        if (sound && m.DistributionSwitch == 1 && x.UpstreamLinkFlag == 1 && r > 1)
            sound = x.UpstreamLinkSection >= 2 && inSections(x.UpstreamLinkSection);
        if (!sound)
            stopAfter(m, {std::string(text::kReachBadSection) + " " + reach});
        // Looked up only after the stop above, since an unsound reach could index outside the
        // rivers or sections.
        const std::string& river = m.rivers[static_cast<std::size_t>(x.ReachRiver)].RiverName;
        if (x.ReachFirstSection > x.ReachLastSection)
            stopAfter(m, {std::string(text::kReachReversed) + " " + reach + " " + river + " " +
                          m.sec(x.ReachFirstSection).KmLabel + "(km) > " + m.sec(x.ReachLastSection).KmLabel +
                          "(km)"});
        // Never rounded up to the least the computation takes: the stored discharge is refused
        // with its river and distances.
        if (!(x.ReachDischarge >= 0.1)) {
            // The negated comparison above lets a NaN in here as well. %g shows a value such as
            // 0.0999 as it is, where one decimal would print 0.1.
            char discharge[32];
            std::snprintf(discharge, sizeof discharge, "%g", x.ReachDischarge);
            stopAfter(m, {text::kDischargeTooSmall + river + " " + m.sec(x.ReachFirstSection).KmLabel + "(km) - " +
                          m.sec(x.ReachLastSection).KmLabel + "(km) 流量=" + discharge});
        }
    }
}

} // namespace pavlek
