/*
 * Loads a whole run into the model and checks that its cases can be compared. DREAD takes the
 * control lines first, since they give the case count and the paths, then each case's section file
 * and river file in turn. Levels, discharges and distance marks are kept per case, while crown
 * heights, high-water levels, freeboards and rivers are replaced each time, so the last case's
 * remain. CheckCases has to pass before the fit, which indexes every case by the last one's
 * section count.
 */
#include "engines/hq/vistel.h"

#include <algorithm>

namespace vistel {

const eng::EngineTraits kTraits{"VISTEL.INP", "", "", true};

namespace {

// A list-directed integer: the first item on the line, ended by a blank, a comma or a slash.
int freeInt(const eng::FixedRecord& line)
{
    const std::string_view b = line.bytes();
    std::size_t start = b.find_first_not_of(" \t");
    // For "  3, x" start is 2 and end is 3, which leaves "3". Without a delimiter end is npos, and
    // the substr below runs to the end of the line.
    std::size_t end = start == std::string::npos ? start : b.find_first_of(" \t,/", start);
    std::string item = start == std::string::npos ? std::string() : std::string(b.substr(start, end - start));
    // Empty for a blank line, and also when the first item is missing before a comma or slash.
    if (item.empty())
        throw eng::InputError(line.source() + " " + std::to_string(line.lineNo()) + " 行目: 数値がありません");
    return eng::parseFixedInt32(item, line.source() + " " + std::to_string(line.lineNo()) + " 行目");
}

// INP_VISTEL: the control lines, each cut to 255 columns.
void INP_VISTEL(VistelModel& m, eng::RunFrame& frame)
{
    const eng::FixedFile control = frame.ReadControlFile();
    // Only the two leading lines are taken at first, because the second holds the case count that
    // tells how many more there are.
    m.ControlLine = frame.ControlLines(control, 2, 255);
    m.EvaluationKind = freeInt(m.ControlLine[0]);
    m.CaseCount = freeInt(m.ControlLine[1]);
    if (m.CaseCount < 1 || m.CaseCount > kMaxCases)
        frame.Abort(control.path() + " 2 行目: ケース数は 1 から " + std::to_string(kMaxCases) + " でなければなりません (" +
                    std::to_string(m.CaseCount) + ")");
    // The two lines after the cases name the outputs.
    const int outputs = 2 * m.CaseCount + 2;
    // With 3 cases outputs is 8, so 10 lines are taken: indexes 2 to 7 hold the case files, 8 the
    // hq.dsk path and 9 the ryuka.dat path. The braces give the last two as line numbers counted
    // from 1.
    m.ControlLine = frame.ControlLines(control, outputs + 2, 255, {outputs + 1, outputs + 2});
    m.HqPath = frame.PathOf(m.ControlLine[static_cast<std::size_t>(outputs)]);
    m.RyukaPath = frame.PathOf(m.ControlLine[static_cast<std::size_t>(outputs + 1)]);
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void readSections(VistelModel& m, eng::FixedFile& f, eng::RunFrame& frame)
{
    // One new entry per case, so the position in the outer vector is the case number that KEISAN
    // and CheckCases use.
    std::vector<std::string>& km = m.CaseKmLabel.emplace_back();
    std::vector<float>& level = m.CaseLevel.emplace_back();
    std::vector<float>& discharge = m.CaseDischarge.emplace_back();
    // These vectors are not kept per case; without the clearing, sections of successive cases
    // would pile up and no longer match SectionCount.
    m.KmLabel.clear();
    m.HighWaterLevel.clear();
    m.CrownHeight.clear();
    m.Freeboard.clear();
    std::vector<eng::FixedRecord>& records = m.CaseRecord.emplace_back();
    while (!f.atEnd()) {
        const eng::FixedRecord& r = f.next();
        // A record that cannot be read stops the run: the sections after it would be lost.
        const float hwl = r.real(15, 10);
        const float left = r.real(25, 10);
        const float right = r.real(35, 10);
        const float freeboard = r.real(45, 10);
        const float caseLevel = r.real(95, 10);
        const float caseDischarge = r.real(105, 10);
        // No curve of the level against the discharge's square root passes a negative one.
        if (caseDischarge < 0) {
            const std::string at = r.text(5, 10);
            frame.WriteConsole(kCasesUnsuitable);
            // DREAD stores the title before it calls this function, so the last title is that of
            // the case being read.
            frame.WriteConsole(" " + r.where(105, 10) + ": 流量が負で H-Q 曲線を求められません (ケース「" + trimmed(m.CaseTitle.back()) +
                               "」 距離標 " + trimmed(at) + ")");
            frame.StopAfterLines();
        }
        // Tested before the section is added: 1500 sections are accepted and the record after them
        // aborts the run.
        if (static_cast<int>(km.size()) == kMaxSections)
            frame.Abort(f.path() + " " + std::to_string(r.lineNo()) + " 行目: 断面数が " + std::to_string(kMaxSections) +
                        " を越えています");
        // All the vectors grow together, once the record has passed its checks, so one index j
        // means the same section in each of them.
        km.push_back(r.text(5, 10));
        m.KmLabel.push_back(km.back());
        m.HighWaterLevel.push_back(hwl);
        m.CrownHeight.push_back({left, right});
        m.Freeboard.push_back(freeboard);
        level.push_back(caseLevel);
        discharge.push_back(caseDischarge);
        records.push_back(r);
    }
    m.SectionCount = static_cast<int>(km.size());
}

void readRivers(VistelModel& m, eng::FixedFile& f, eng::RunFrame& frame)
{
    const eng::FixedRecord& head = f.next();
    m.SectionTotal = head.integer(1, 5);
    m.RiverCount = head.integer(6, 5);
    if (m.RiverCount < 0 || m.RiverCount > kMaxRivers)
        frame.Abort(head.where(6, 5) + ": 河川数は 0 から " + std::to_string(kMaxRivers) + " でなければなりません (" +
                    std::to_string(m.RiverCount) + ")");
    m.RiverName.clear();
    m.RiverFirstSection.clear();
    m.RiverLastSection.clear();
    for (int r = 0; r < m.RiverCount; ++r) {
        const eng::FixedRecord& rec = f.next();
        m.RiverName.push_back(rec.text(1, 19));
        // Section numbers count from 1 and both ends belong to the river; SectionName compares
        // them with j + 1.
        m.RiverFirstSection.push_back(rec.integer(20, 5));
        m.RiverLastSection.push_back(rec.integer(25, 5));
    }
}

} // namespace

void DREAD(VistelModel& m, eng::RunFrame& frame)
{
    INP_VISTEL(m, frame);
    for (int i = 0; i < m.CaseCount; ++i) {
        // Two header lines, then a pair per case: case i = 2 has its sections at index 6 and its
        // rivers at index 7.
        const std::size_t line = static_cast<std::size_t>(2 + 2 * i);
        eng::FixedFile sections = eng::FixedFile::read(frame.PathOf(m.ControlLine[line]));
        eng::FixedFile rivers = eng::FixedFile::read(frame.PathOf(m.ControlLine[line + 1]));
        std::string named = m.ControlLine[line].rest(1);
        // For a blank name find_first_not_of gives npos; min brings it down to the size, so substr
        // returns an empty string instead of throwing.
        m.CaseFile.push_back(named.substr(std::min(named.find_first_not_of(' '), named.size())));
        // The title is the first record and must be consumed here, because readSections takes
        // everything up to the end of the file as sections.
        m.CaseTitle.push_back(sections.next().text(1, 101));
        frame.WriteConsole(" " + m.CaseTitle.back());
        readSections(m, sections, frame);
        readRivers(m, rivers, frame);
    }
}

void CheckCases(const VistelModel& m, eng::RunFrame& frame)
{
    const std::vector<std::string>& last = m.CaseKmLabel.back();
    // The last case is the reference and is not compared with itself, so a run of one case passes.
    for (int i = 0; i + 1 < m.CaseCount; ++i) {
        const std::vector<std::string>& km = m.CaseKmLabel[static_cast<std::size_t>(i)];
        std::string problem;
        if (km.size() != last.size()) {
            problem = " " + m.CaseFile[static_cast<std::size_t>(i)] + ": 断面数 " + std::to_string(km.size()) +
                      " (最後のケース " + std::to_string(last.size()) + ")";
        } else {
            for (std::size_t j = 0; j < km.size() && problem.empty(); ++j)
                if (km[j] != last[j])
                    problem = " " + m.CaseFile[static_cast<std::size_t>(i)] + ": 断面 " + std::to_string(j + 1) +
                              " 距離標 " + km[j] + " (最後のケース " + last[j] + ")";
        }
        if (!problem.empty()) {
            frame.WriteConsole(kCasesUnsuitable);
            frame.WriteConsole(problem);
            frame.StopAfterLines();
        }
    }
}

} // namespace vistel
