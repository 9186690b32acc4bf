/*
 * Fills the model from text files, throwing eng::InputError for a table or level it cannot accept.
 * INP_YARLOW has to run first, since the other readers open their files through m.paths. REDHAR
 * then builds the section list with levels and strip areas, and REDXY adds outlines and high-water
 * levels to those same sections by index, so the reverse order would wipe the outlines. Both set
 * the rivers and distance texts, and the later reader's values stay. checkSections looks at the
 * merged result.
 */
#include "engines/plot/yarlow/yarlow.h"

#include "engines/plot/engine/plotengine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace yarlow {

namespace {

// A name or distance text without its padding blanks, as a message quotes it.
std::string trimmed(const std::string& text)
{
    // A text of blanks only gives an empty string; otherwise a last non-blank exists too, so the
    // length is valid: "  2.400 " has first 2 and last 6, giving 5 characters.
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// `n` values of `width` columns from column 5, after the row's 4-byte label.
std::vector<float> labelledRow(const eng::FixedRecord& l, int n, int width, int implied)
{
    // With width 8, value 0 starts at column 5, value 1 at 13 and value 2 at 21.
    std::vector<float> v;
    for (int k = 0; k < n; ++k)
        v.push_back(l.real(5 + k * width, width, implied));
    return v;
}

} // namespace

void INP_YARLOW(YarlowModel& m, eng::RunFrame& frame)
{
    plot::readControlPaths(frame, m.paths, 2);
}

void readPrintArea(YarlowModel& m)
{
    eng::FixedFile file = eng::FixedFile::read(m.paths[3]);
    const eng::FixedRecord& range = file.next();
    m.area.distanceBegin = range.real(1, 10, 3);
    m.area.distanceEnd = range.real(11, 10, 3);
    m.area.scaleFlag = file.next().integer(1, 1);
}

void REDHAR(YarlowModel& m, const std::string& path)
{
    eng::FixedFile file = eng::FixedFile::read(path);
    file.next(); // title
    file.next(); // section kind
    const eng::FixedRecord& counts = file.next();
    const int riverCount = plot::readCount(counts, 1, 5, kMaxRivers, "河川");
    const int sectionCount = plot::readCount(counts, 6, 5, kMaxSections, "断面");
    m.rivers = plot::readRiverList(file, riverCount, sectionCount);
    file.next(); // coefficients
    // Starts every section afresh, so nothing from an earlier read remains, coordinates included.
    m.sections.assign(static_cast<std::size_t>(sectionCount), Section{});
    for (Section& s : m.sections) {
        const eng::FixedRecord& header = file.next();
        s.distanceText = header.text(1, 10);
        const int levels = plot::readCount(header, 25, 5, kMaxLevels, "水位");
        const int strips = plot::readCount(header, 30, 5, kMaxStrips, "分割");
        for (int k = 0; k < 3; ++k)
            file.next(); // piles, section values, strip codes
        // The area curve interpolates between successive levels over the sum of the strips' areas.
        const eng::FixedRecord& levelRow = file.next();
        s.levels = labelledRow(levelRow, levels, 8, 3);
        // Equal neighbours pass, as in 5.0, 5.0, 6.0; only a drop is refused. For a drop at k = 1
        // the message points to column 13.
        for (std::size_t k = 1; k < s.levels.size(); ++k)
            if (s.levels[k] < s.levels[k - 1])
                throw eng::InputError(levelRow.where(5 + 8 * int(k), 8) + ": 断面 " + trimmed(s.distanceText) +
                                      " の水位が前の水位より低くなっています");
        s.stripAreas.clear();
        for (int k = 0; k < strips; ++k) {
            const eng::FixedRecord& areaRow = file.next();
            s.stripAreas.push_back(labelledRow(areaRow, levels, 8, 2));
            for (std::size_t j = 0; j < s.stripAreas.back().size(); ++j)
                if (s.stripAreas.back()[j] < 0.0f)
                    throw eng::InputError(areaRow.where(5 + 8 * int(j), 8) + ": 断面 " + trimmed(s.distanceText) +
                                          " の河積が負です");
        }
        // These records are unused but must be consumed, or the next section's header would be
        // read from the wrong row. Two strips mean 3 * 2 + 4 = 10 records.
        for (int k = 0; k < 3 * strips + 4; ++k)
            file.next(); // radii, perimeters, widths, edge heights, tree heights, roughness
    }
}

void REDXY(YarlowModel& m, const std::string& path)
{
    plot::SectionCoordinates c = plot::readSectionCoordinates(path, kMaxRivers, kMaxSections, kMaxPoints);
    m.rivers = std::move(c.rivers);
    // Resizing keeps the tables already read for the sections that remain; when the coordinate
    // file has fewer sections, the surplus ones at the end are dropped.
    m.sections.resize(c.sections.size()); // a section beyond the stage tables has none
    for (std::size_t i = 0; i < c.sections.size(); ++i) {
        Section& s = m.sections[i];
        s.distanceText = c.sections[i].distanceText;
        s.highWaterLevel = c.sections[i].highWaterLevel;
        s.x = std::move(c.sections[i].x);
        s.z = std::move(c.sections[i].z);
    }
}

void checkSections(const YarlowModel& m)
{
    for (std::size_t i = 0; i < m.sections.size(); ++i) {
        const Section& s = m.sections[i];
        const int number = int(i) + 1;
        std::string river;
        // Section numbers count from 1 across all rivers. If no river's range holds the number,
        // the name stays empty and the message simply omits it.
        for (const River& r : m.rivers)
            if (r.firstSection <= number && number <= r.lastSection)
                river = "河川 " + trimmed(r.name) + " の";
        auto check = [&](const std::string& file, float v, const char* what) {
            // Written as "within the limit" so that a NaN, which fails every comparison, is
            // rejected along with values too large in either direction.
            if (std::fabs(v) <= kMaxMagnitude)
                return;
            char value[32];
            std::snprintf(value, sizeof value, "%.6G", double(v));
            throw eng::InputError(file + ": " + river + "断面 " + trimmed(s.distanceText) + " (" + std::to_string(number) +
                                  " 番目) の" + what + " " + value + " が描ける範囲 (絶対値 " +
                                  std::to_string(long(kMaxMagnitude)) + " まで) を越えています");
        };
        // The path passed is the file the value came from: coordinates here, stage tables for the
        // levels and areas below.
        check(m.paths[1], s.highWaterLevel, "計画高水位");
        for (float level : s.levels)
            check(m.paths[0], level, "水位");
        for (const std::vector<float>& strip : s.stripAreas)
            for (float area : strip)
                check(m.paths[0], area, "河積");
    }
}

} // namespace yarlow
