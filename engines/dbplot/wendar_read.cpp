/*
 * Fills one WendarModel from the control file and the section file, and words the two limit boxes.
 * FILSET has to run first: the section kind it stores chooses the section path, and DREAD uses the
 * same kind to settle the right crown height. DREAD keeps sections and flow areas in step, one
 * entry of each per record, and ends the run with a box on the first record over a limit.
 */
#include "engines/dbplot/wendar.h"

#include "engines/sections/files/messages.h"
#include "engines/sections/files/section_read.h"

#include <array>

namespace wendar {

const eng::EngineTraits kTraits{"WENDAR.INP", "", "", true};

namespace msg {

std::vector<std::string> sectionLimit(int reading)
{
    const std::string stars(35, '*');
    return {"  " + stars, std::string(" ") + sect::msg::kHeader,
            ("  断面数の制限は" + eng::fmtI(kMaxSections, 5) + "です。").text(),
            ("  読み込み断面数" + eng::fmtI(reading, 5)).text(), "  " + stars};
}

std::vector<std::string> pointLimit(const std::string& river, const std::string& km, int points)
{
    return sect::msg::limitBox((" 横断座標数が制限を越えています。MAX=" + eng::fmtI(kMaxPoints, 4) + " " +
                                eng::fmtA(river, 19) + km + eng::fmtI(points, 5))
                                   .text());
}

} // namespace msg

void FILSET(WendarModel& m, eng::RunFrame& frame)
{
    std::vector<eng::FixedRecord> lines = frame.ReadControlLines(7, 255, {5, 6, 7});
    m.OudanPath = frame.PathOf(lines[4]);
    m.FlowPath = frame.PathOf(lines[5]);
    m.ListPath = frame.PathOf(lines[6]);
    m.CaseLine = lines[0].text(1, 101);
    // 0 gives 'K' and the path on the third line; another number gives 'G' and the path on the
    // fourth.
    m.SectionKind = eng::RunFrame::ReadFixedInt(lines[1], 1) == 0 ? 'K' : 'G';
    m.SectionPath = frame.PathOf(lines[m.SectionKind == 'K' ? 2 : 3]);
}

void DREAD(WendarModel& m, eng::FixedFile& sections, eng::RunFrame& frame)
{
    m.data = sect::SectionData{};
    m.FlowArea.clear();
    sect::SectionRecord rec;
    float factor = 1.0f;
    while (sect::readSectionRecord(sections, rec)) {
        const int i = m.data.SectionCount();
        // i counts the sections already held, so number 1500 is still stored and the next one is
        // reported as 1501.
        if (i >= kMaxSections)
            frame.FatalBox(msg::sectionLimit(i + 1));
        sect::Section& s = rec.section;
        if (s.SectionPointCount() > kMaxPoints)
            frame.FatalBox(msg::pointLimit(rec.RiverName, s.KmLabel, s.SectionPointCount()));
        // The piles stay as read; a missing width comes from them in the unit the section
        // table builder finds for the file, so that both give one width.
        if (i == 0)
            factor = sect::pileUnitFactor(s);
        // If the piles give no positive width either, the value read is left as it is.
        if (s.ChannelWidth <= 0.0f) {
            std::array<float, 2> x{s.PileX[0] * factor, s.PileX[1] * factor};
            std::array<float, 2> y{s.PileY[0] * factor, s.PileY[1] * factor};
            if (sect::widthOfPiles(x, y) > 0.0f)
                s.ChannelWidth = sect::widthOfPiles(x, y);
        }
        if (m.SectionKind == 'K')
            s.CrownHeight[1] = s.CrownHeight[0];
        sect::noteRiver(m.data, rec.RiverName, i, rec);
        // s refers into rec, so the move comes after the last use of rec.section; noteRiver above
        // still needs the whole record.
        m.data.sections.push_back(std::move(s));
        m.FlowArea.push_back(rec.FlowArea);
    }
}

} // namespace wendar
