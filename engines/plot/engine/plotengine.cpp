/*
 * Turns the plots' input files into checked tables and holds a few drawing and rounding helpers.
 * The readers walk a file line by line with next(), so the order of the calls is the order of the
 * file: counts come first, since they size the loops and bound the section numbers that follow. An
 * impossible count, range, level or distance throws eng::InputError naming the place, so a table
 * is returned whole or not at all.
 */
#include "engines/plot/engine/plotengine.h"

#include "engines/common/levels.h"
#include "engines/common/runframe.h"

#include <algorithm>
#include <cmath>

namespace plot {

std::vector<StructureRecord> readStructures(const std::string& path)
{
    eng::FixedFile file = eng::FixedFile::read(path);
    checkLimit(file.size(), kMaxStructures, path, "行 (構造物)");
    std::vector<StructureRecord> out;
    for (const eng::FixedRecord& r : file.records())
        out.push_back({r.text(2, 19), r.text(21, 20), r.raw(41, 10), r});
    return out;
}

std::vector<RiverRange> readRiverList(eng::FixedFile& file, int riverCount, int sectionCount)
{
    std::vector<RiverRange> rivers;
    for (int r = 0; r < riverCount; ++r) {
        const eng::FixedRecord& l = file.next();
        RiverRange river{l.text(1, 19), l.integer(20, 5), l.integer(25, 5)};
        // A river whose first section is above its last, such as 1-0, has no sections and passes
        // whatever its numbers are. With 11 sections, 7-12 stops the run. Code using the range
        // must therefore loop from first to last and not index with either end unasked.
        if (river.firstSection <= river.lastSection && (river.firstSection < 1 || river.lastSection > sectionCount))
            throw eng::InputError(l.where(20, 10) + ": 河川 " + river.name + " の断面 " +
                                  std::to_string(river.firstSection) + "-" + std::to_string(river.lastSection) +
                                  " が 1-" + std::to_string(sectionCount) + " の外にあります");
        rivers.push_back(river);
    }
    return rivers;
}

namespace {

// A real of a plot's input within lowest .. highest, else a stop naming the file, the line,
// `what`, the value and the range, and `kind` (高さ, 距離) of what no river has.
float riverReal(const eng::FixedRecord& r, int col, int width, int decimals, const std::string& what, float lowest,
                float highest, const char* kind)
{
    const float v = r.real(col, width, decimals);
    // A NaN fails both comparisons and so ends in the stop below as well.
    if (v >= lowest && v <= highest)
        return v;
    const std::string field = r.text(col, width);
    // The value is quoted as the file spells it, without leading blanks. For an all-blank field
    // find_first_not_of gives npos, which min turns into the field's size, so substr yields an
    // empty string instead of throwing.
    throw eng::InputError(r.where(col, width) + ": " + what + " " +
                          field.substr(std::min(field.find_first_not_of(' '), field.size())) + " m は河川にない" + kind +
                          "です (" + std::to_string(int(lowest)) + " m から " + std::to_string(int(highest)) + " m まで)");
}

} // namespace

float riverLevel(const eng::FixedRecord& r, int col, int width, int decimals, const std::string& what, float margin)
{
    // The margin widens both ends: 100 m accepts -1100 to 10100.
    return riverReal(r, col, width, decimals, what, eng::kLowestLevel - margin, eng::kHighestLevel + margin, "高さ");
}

SectionCoordinates readSectionCoordinates(const std::string& path, std::size_t maxRivers, std::size_t maxSections,
                                          std::size_t maxPoints)
{
    eng::FixedFile file = eng::FixedFile::read(path);
    const eng::FixedRecord& counts = file.next();
    const int sectionCount = readCount(counts, 1, 5, maxSections, "断面");
    const int riverCount = readCount(counts, 6, 5, maxRivers, "河川");
    SectionCoordinates c;
    c.rivers = readRiverList(file, riverCount, sectionCount);
    for (int i = 0; i < sectionCount; ++i) {
        SectionShape s;
        const eng::FixedRecord& header = file.next();
        s.distanceText = header.text(1, 10);
        const int n = readCount(header, 15, 5, maxPoints, "点");
        s.highWaterLevel = file.next().real(1, 8, 3);
        file.next(); // dead-water widths, channel width
        // Six points fill one line and seven need two; for n = 0, -1 / 6 truncates to 0, which
        // leaves the one line.
        int lines = (n - 1) / 6 + 1; // a section without points still has its (empty) line
        int j = 0;
        for (int l = 0; l < lines; ++l) {
            const eng::FixedRecord& r = file.next();
            for (int k = 0; k < 6 && j < n; ++k, ++j) {
                // Pair k starts at column 1 + 14k: the third pair (k = 2) has its distance in
                // columns 29-35 and its height in 36-42.
                s.x.push_back(riverReal(r, 1 + 14 * k, 7, 2, "点の距離", -kFarthestPoint, kFarthestPoint, "距離"));
                s.z.push_back(riverLevel(r, 8 + 14 * k, 7, 2, "点の高さ"));
            }
        }
        c.sections.push_back(std::move(s));
    }
    return c;
}

void readControlPaths(eng::RunFrame& frame, std::span<std::string> paths, std::size_t plotLine)
{
    const auto lines = frame.ReadControlLines(static_cast<int>(paths.size()), 255, {static_cast<int>(plotLine) + 1});
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = frame.PathOf(lines[i]);
}

void checkLimit(std::size_t count, std::size_t limit, const std::string& file, const std::string& what)
{
    if (count > limit)
        throw eng::InputError(file + ": " + what + "の数が " + std::to_string(limit) + " を越えています (" +
                              std::to_string(count) + ")");
}

int readCount(const eng::FixedRecord& r, int col, int width, std::size_t limit, const std::string& what)
{
    const int count = r.integer(col, width);
    const std::string field = r.source() + ": " + what + " (" + r.where(col, width) + ")";
    // This test must precede the cast below, where -1 would become a huge unsigned number and be
    // reported as beyond the limit.
    if (count < 0)
        throw eng::InputError(field + "の数 " + std::to_string(count) + " が負です");
    if (static_cast<std::size_t>(count) > limit)
        throw eng::InputError(field + "の数が " + std::to_string(limit) + " を越えています (" + std::to_string(count) + ")");
    return count;
}

void redAndBluePens(PlotWriterState& s, int width)
{
    RGB(s, 2, 255, 0, 0);
    PWIDTH(s, 2, width);
    RGB(s, 3, 0, 0, 255);
    PWIDTH(s, 3, width);
}

void SYMBOLEndingAsLaidOut(PlotWriterState& s, float x, float y, float height, const eng::Formatted& label, int count)
{
    // A character is taken to be one height wide. With count 8, height 0.5 and a label of 10
    // characters, x moves left by 2 * 0.5 = 1.0; a label of 8 or fewer leaves x alone.
    const int chars = std::max(count, static_cast<int>(label.size()));
    SYMBOL(s, x - static_cast<float>(chars - count) * height, y, height, label, 0.0f, chars);
}

int truncInt(double v)
{
    // NaN would slip past both range tests, and converting it or an out-of-range double to int is
    // undefined.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(v);
}

} // namespace plot
