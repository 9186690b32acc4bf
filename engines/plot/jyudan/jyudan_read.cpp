/*
 * Fills the model from the control file and the fixed-column files it names. INP_JYU has to run
 * first, because the other readers take their file names from m.paths. readProfile builds the
 * rivers and sections that readResults then walks, and readPrintArea must precede
 * readStructuresAndTraces, which asks m.area what is to be shown. Columns are counted from 1.
 */
#include "engines/plot/jyudan/jyudan.h"

#include "platform/files/files.h"
#include "engines/plot/engine/plotengine.h"

namespace jyudan {

void INP_JYU(JyudanModel& m, eng::RunFrame& frame)
{
    const eng::FixedFile control = frame.ReadControlFile();
    const std::vector<eng::FixedRecord> lines = frame.ControlLines(control, int(m.paths.size()), 255, {3});
    for (std::size_t i = 0; i < m.paths.size(); ++i)
        m.paths[i] = frame.PathOf(lines[i]);
    // The line after the paths is optional, so the size is tested before it is indexed. Without a
    // "0" in its first column m.levees keeps the value it had.
    if (control.size() > m.paths.size() && control[m.paths.size()].text(1, 1) == "0")
        m.levees = "計画";
}

namespace {

// A level of the profile or trace file: 0.000 is what their writers write for one the section
// has none of.
float levelOf(const eng::FixedRecord& line, int col)
{
    // Only an exact zero turns into kNone; 0.001 or -0.5 stays a level.
    const float level = line.real(col, 10);
    return level == 0.0f ? kNone : level;
}

} // namespace

void readProfile(JyudanModel& m)
{
    const std::string& path = m.paths[0];
    eng::FixedFile file = eng::FixedFile::read(path);
    m.title = file.next().text(1, 101);
    const int riverCount = plot::readCount(file.next(), 1, 5, kMaxRivers, "河川");
    m.rivers.clear();
    for (int r = 0; r < riverCount; ++r) {
        River river;
        river.name = file.next().text(1, 19);
        const int count = plot::readCount(file.next(), 1, 5, kMaxSections, "河川 " + river.name + " の断面");
        for (int i = 0; i < count; ++i) {
            const eng::FixedRecord& l = file.next();
            Section s;
            s.distanceText = l.text(1, 10);
            s.distance = l.real(1, 10);
            s.calculatedLevel = levelOf(l, 11);
            s.highWaterLevel = levelOf(l, 21);
            s.leftCrown = levelOf(l, 31);
            s.rightCrown = levelOf(l, 41);
            // Read without levelOf, so a freeboard of 0 stays 0 and does not become kNone.
            s.freeboard = l.real(51, 10);
            s.bedHeight = levelOf(l, 71);
            s.energyLevel = levelOf(l, 81);
            river.sections.push_back(s);
        }
        m.rivers.push_back(std::move(river));
    }
}

void readResults(JyudanModel& m)
{
    if (!files::exists(m.paths[1]))
        return; // no flow run: the levels of the profile file are plotted
    eng::FixedFile file = eng::FixedFile::read(m.paths[1]);
    // With a flow run its title replaces the one from the profile file.
    m.title = file.next().text(1, 101);
    // The results carry one record per section, matched by order alone: with rivers of 3 and 2
    // sections, the fourth record belongs to the second river's first section. readProfile must
    // therefore have filled m.rivers.
    for (River& river : m.rivers)
        for (Section& s : river.sections)
            s.calculatedLevel = plot::riverLevel(file.next(), 95, 10, 0, "計算水位", plot::kComputedLevelMargin);
}

void readPrintArea(JyudanModel& m)
{
    eng::FixedFile file = eng::FixedFile::read(m.paths[5]);
    const eng::FixedRecord& range = file.next();
    m.area.distanceBegin = range.real(1, 10);
    m.area.distanceEnd = range.real(11, 10);
    const eng::FixedRecord& levels = file.next();
    m.area.upperLevel = levels.real(1, 10);
    m.area.lowerLevel = levels.real(11, 10);
    const eng::FixedRecord& items = file.next();
    // Ten one-digit flags stand side by side, item 0 in column 1 and item 9 in column 10.
    for (int k = 0; k < 10; ++k)
        m.area.items[static_cast<std::size_t>(k)] = items.integer(k + 1, 1);
    m.area.scaleFlag = file.next().integer(1, 1);
}

void readStructuresAndTraces(JyudanModel& m)
{
    // Cleared before the tests, so an item switched off leaves an empty list and its file is not
    // opened.
    m.structures.clear();
    m.traces.clear();
    if (m.area.show(StructureNames)) {
        for (const plot::StructureRecord& r : plot::readStructures(m.paths[4]))
            m.structures.push_back({r.river, r.name, r.line.real(41, 10)});
    }
    if (m.area.show(TraceLevels)) {
        eng::FixedFile file = eng::FixedFile::read(m.paths[3]);
        plot::checkLimit(file.size(), kMaxTraces, m.paths[3], "行 (痕跡水位)");
        for (const eng::FixedRecord& l : file.records())
            m.traces.push_back({l.text(2, 19), l.real(21, 10), levelOf(l, 31), levelOf(l, 41)});
    }
}

} // namespace jyudan
