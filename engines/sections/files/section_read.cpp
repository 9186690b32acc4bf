#include "engines/sections/files/section_read.h"

#include "engines/sections/files/messages.h"

#include <cmath>
#include <optional>

namespace sect {

namespace {

float pileDistanceSquared(const std::array<float, 2>& x, const std::array<float, 2>& y)
{
    float dx = x[0] - x[1];
    float dy = y[0] - y[1];
    return dx * dx + dy * dy;
}

// Piles whose squared plan distance overflows would give an infinite channel width: the
// largest coordinate is named.
void checkPiles(const eng::FixedRecord& line1, const Section& s)
{
    if (std::isfinite(pileDistanceSquared(s.PileX, s.PileY)))
        return;
    const float values[] = {s.PileX[0], s.PileY[0], s.PileX[1], s.PileY[1]};
    int largest = 0;
    for (int k = 1; k < 4; ++k)
        if (std::fabs(values[k]) > std::fabs(values[largest]))
            largest = k;
    const int col = 41 + 10 * largest;
    throw eng::InputError(msg::pileOverflow(line1.where(col, 10), line1.text(col, 10)));
}

} // namespace

float kmOf(const std::string& kmLabel)
{
    return eng::FixedRecord(kmLabel).real(1, 10, 3);
}

bool readSectionRecord(eng::FixedFile& file, SectionRecord& rec)
{
    if (file.atEnd())
        return false;
    const eng::FixedRecord& l1 = file.next();
    rec = SectionRecord{};
    rec.lineNo = l1.lineNo();
    Section& s = rec.section;
    s.RecordLine = l1.lineNo();
    rec.RiverName = l1.text(2, 19);
    s.KmLabel = l1.text(21, 10);
    l1.real(21, 10, 3); // the mark is kept as text and read later: a bad one is reported here, with its line
    s.IntervalDistance = l1.real(31, 10);
    s.PileX[0] = l1.real(41, 10);
    s.PileY[0] = l1.real(51, 10);
    s.PileX[1] = l1.real(61, 10);
    s.PileY[1] = l1.real(71, 10);
    checkPiles(l1, s);

    const eng::FixedRecord& l2 = file.next();
    s.HighWaterLevel = l2.real(11, 10);
    s.Freeboard = l2.real(21, 10);
    s.CrownHeight[0] = l2.real(31, 10);
    s.CrownHeight[1] = l2.real(41, 10);

    const eng::FixedRecord& l3 = file.next();
    s.ChannelWidth = l3.real(1, 10);
    s.LowWaterChannelWidth = l3.real(11, 10);
    s.BedHeight = l3.real(21, 10);
    // The case files write the class left-aligned in columns 41-50, so its first four columns
    // hold it; both engines take it from there.
    s.SegmentClass = l3.text(41, 4);
    rec.SegmentField = l3.text(41, 10);

    const eng::FixedRecord& l4 = file.next();
    rec.FlowArea = l4.real(41, 10);
    int n = l4.integer(61, 10);
    s.DeadWaterSetting[0] = l4.integer(71, 1);
    s.DeadWaterSetting[1] = l4.integer(72, 1);
    s.InterpolatedFlag = l4.integer(75, 1);
    if (n > kMaxRawPoints || n < 0)
        throw LimitError(l4.where(61, 10) + ": 河川 " + rec.RiverName + " 距離標 " + s.KmLabel + " の横断座標数 " +
                         std::to_string(n) + " (0 から " + std::to_string(kMaxRawPoints) + " まで)");

    int lines = (n + 3) / 4; // a section without points has no point line, as the case files write it
    s.PointCode.reserve(static_cast<std::size_t>(n));
    s.PointDistance.reserve(static_cast<std::size_t>(n));
    s.PointHeight.reserve(static_cast<std::size_t>(n));
    s.PointRoughness.reserve(static_cast<std::size_t>(n));
    int read = 0;
    for (int l = 0; l < lines; ++l) {
        const eng::FixedRecord& pl = file.next();
        for (int k = 0; k < 4 && read < n; ++k, ++read) {
            int col = 1 + 32 * k;
            s.PointCode.push_back(pl.integer(col, 2));
            s.PointDistance.push_back(pl.real(col + 2, 10, 3));
            s.PointHeight.push_back(pl.real8(col + 12, 10, 3));
            s.PointRoughness.push_back(pl.real(col + 22, 10, 3));
        }
    }
    return true;
}

void noteRiver(SectionData& data, const std::string& riverName, int index, const SectionRecord& rec)
{
    if (!data.rivers.empty() && data.rivers.back().RiverName == riverName) {
        data.rivers.back().RiverLastSection = index;
        return;
    }
    if (data.RiverCount() >= kMaxRivers)
        throw LimitError("断面ファイル " + std::to_string(rec.lineNo) + " 行目: 河川 " + riverName + " は " +
                         std::to_string(kMaxRivers + 1) + " 番目の河川です (河川数は " + std::to_string(kMaxRivers) + " まで)");
    data.rivers.push_back(River{riverName, index, index});
}

int XYCOMP(Section& s)
{
    const float tol = 0.001f; // CompressionTolerance
    int n = s.SectionPointCount();
    if (n == 0)
        return 0;
    std::size_t k = 0;
    for (std::size_t j = 1; j < static_cast<std::size_t>(n); ++j) {
        float dx = std::fabs(s.PointDistance[j] - s.PointDistance[k]);
        double dy = std::fabs(s.PointHeight[j] - s.PointHeight[k]);
        if (dx < tol && dy < tol)
            continue;
        ++k;
        s.PointCode[k] = s.PointCode[j];
        s.PointDistance[k] = s.PointDistance[j];
        s.PointHeight[k] = s.PointHeight[j];
        s.PointRoughness[k] = s.PointRoughness[j];
    }
    std::size_t kept = k + 1;
    s.PointCode.resize(kept);
    s.PointDistance.resize(kept);
    s.PointHeight.resize(kept);
    s.PointRoughness.resize(kept);
    return n;
}

namespace {

// A box that does not stop: the log gets each line one column further right.
void writeBox(eng::RunFrame& frame, const msg::Lines& lines)
{
    for (const auto& l : lines)
        frame.WriteLog(" " + l);
    for (const auto& l : lines)
        frame.WriteConsole(l);
}

// Too many points after compression: the raw points up to the compressed count that carry a
// roughness, at most 301 of them.
void keepRoughPoints(Section& s, const Section& raw, int kept)
{
    Section out = s;
    out.PointCode.clear();
    out.PointDistance.clear();
    out.PointHeight.clear();
    out.PointRoughness.clear();
    for (int j = 0; j < kept && out.SectionPointCount() < kMaxKeptPoints; ++j) {
        if (raw.PointRoughness[j] <= 0.0f)
            continue;
        out.PointCode.push_back(raw.PointCode[j]);
        out.PointDistance.push_back(raw.PointDistance[j]);
        out.PointHeight.push_back(raw.PointHeight[j]);
        out.PointRoughness.push_back(raw.PointRoughness[j]);
    }
    s = std::move(out);
}

// What the builder computes with that no section has, named by its field: a negative
// interval, which would turn every slope and friction loss over it around (0 is filled in
// below). A point behind the one before it is a surveyed undercut bank or an editor's small
// step back, and the strips take it as it stands. Wendar only copies these values, and reads
// them as they stand.
void refuseImpossible(const eng::FixedFile& file, const SectionRecord& rec)
{
    const Section& s = rec.section;
    if (s.IntervalDistance < 0.0f)
        throw eng::InputError(file[static_cast<std::size_t>(rec.lineNo - 1)].where(31, 10) + ": 河川 " + rec.RiverName +
                              " 距離標 " + s.KmLabel + " の区間距離が負です");
    // Below 0 it would put the capacity's evaluation level above the crown.
    if (s.Freeboard < 0.0f)
        throw eng::InputError(file[static_cast<std::size_t>(rec.lineNo)].where(21, 10) + ": 河川 " + rec.RiverName + " 距離標 " +
                              s.KmLabel + " の余裕高が負です");
}

} // namespace

float pileUnitFactor(const Section& first)
{
    int k = first.SectionPointCount();
    float span = k > 0 ? first.PointDistance.back() - first.PointDistance.front() : 0.0f;
    float d2 = pileDistanceSquared(first.PileX, first.PileY);
    float d = d2 > 0.0f ? std::sqrt(d2) : 100.0f;
    return span / d > 10.0f ? 1.0f : 0.001f;
}

float widthOfPiles(const std::array<float, 2>& x, const std::array<float, 2>& y)
{
    float d2 = pileDistanceSquared(x, y);
    return d2 > 0.0f ? std::sqrt(d2) * 1000.0f : 0.0f;
}

void DREAD(eng::RunFrame& frame, SectionData& data, const std::string& path, char kind)
{
    eng::FixedFile file = eng::FixedFile::read(path);
    data = SectionData{};
    float factor = 1.0f;
    SectionRecord rec;
    while (readSectionRecord(file, rec)) {
        if (data.SectionCount() >= kMaxSections)
            frame.FatalBox(msg::sectionLimit());
        refuseImpossible(file, rec);
        Section s = std::move(rec.section);
        // The points as written are only needed when too many survive the compression.
        std::optional<Section> raw;
        if (s.SectionPointCount() >= kMaxKeptPoints)
            raw = s;
        int n = XYCOMP(s);
        int k = s.SectionPointCount();
        if (k != n)
            for (const auto& l : msg::compressionNote(s.KmLabel, n, k))
                frame.WriteLog(l);
        if (k >= kMaxKeptPoints) {
            writeBox(frame, msg::pointLimit(rec.RiverName, s.KmLabel, k));
            keepRoughPoints(s, *raw, k);
        }
        int i = data.SectionCount();
        if (i == 0)
            factor = pileUnitFactor(s);
        for (int b = 0; b < 2; ++b) {
            s.PileX[b] *= factor;
            s.PileY[b] *= factor;
        }
        if (s.ChannelWidth <= 0.0f && widthOfPiles(s.PileX, s.PileY) > 0.0f)
            s.ChannelWidth = widthOfPiles(s.PileX, s.PileY);
        if (kind == 'K')
            s.CrownHeight[1] = s.CrownHeight[0];
        noteRiver(data, rec.RiverName, i, rec);
        // Of two points at one distance the earlier moves 1 mm to the left.
        for (std::size_t j = 1; j < s.PointDistance.size(); ++j)
            if (s.PointDistance[j - 1] == s.PointDistance[j])
                s.PointDistance[j - 1] -= 0.001f;
        data.sections.push_back(std::move(s));
    }

    // Interval defaults: the file's first section never gets one, so the first river starts
    // at the second section.
    for (int r = 0; r < data.RiverCount(); ++r) {
        const River& river = data.rivers[static_cast<std::size_t>(r)];
        int first = r == 0 ? 1 : river.RiverFirstSection;
        for (int i = first; i <= river.RiverLastSection; ++i) {
            Section& s = data.sections[static_cast<std::size_t>(i)];
            if (s.IntervalDistance != 0.0f)
                continue;
            if (i == first) {
                s.IntervalDistance = 200.0f;
                continue;
            }
            s.IntervalDistance = (kmOf(s.KmLabel) - kmOf(data.sections[static_cast<std::size_t>(i - 1)].KmLabel)) * 1000.0f;
            frame.WriteLogAndConsole(msg::intervalNotice(river.RiverName, s.KmLabel, s.IntervalDistance),
                                     eng::Order::LogFirst);
        }
    }
}

} // namespace sect
