#pragma once
// Reading the case's section file (data712.dat planned, data713.dat current).
#include "engines/common/fixed.h"
#include "engines/common/runframe.h"
#include "engines/sections/files/section_model.h"

namespace sect {

// A limit of the section tables that the input passes; the message names the object.
class LimitError : public eng::InputError {
public:
    using eng::InputError::InputError;
};

// One section record as written: four header lines and its point lines.
struct SectionRecord {
    int lineNo = 0;              // line 1 of the record in the file
    std::string RiverName;       // columns 2-20 of line 1, 19 bytes
    Section section;             // header values, SegmentClass from columns 41-44 of line 3,
                                 // and the points as written
    std::string SegmentField;    // columns 41-50 of line 3 as written (10 characters)
    float FlowArea = 0.0f;       // columns 41-50 of line 4
};

// Reads the next record. Returns false when the file ends where a record would begin; a
// record cut short, a bad field or piles too far apart to measure throws eng::InputError, more
// than 500 points LimitError.
bool readSectionRecord(eng::FixedFile& file, SectionRecord& rec);

// Puts section `index` (0-based, the next one) into the river list: a name that differs from
// the previous section's starts a new river. More than 20 rivers throws LimitError.
void noteRiver(SectionData& data, const std::string& riverName, int index, const SectionRecord& rec);

// The unit of the piles of a section file, chosen on its first section (after compression):
// 1.0 when they are in km (the section spans more than ten times their plan distance;
// piles at one place count as 100 apart), 0.001 when they are in metres.
float pileUnitFactor(const Section& first);
// The channel width (m) that piles in km stand for: their plan distance × 1000, 0 when they
// stand at one place.
float widthOfPiles(const std::array<float, 2>& x, const std::array<float, 2>& y);

// Keeps the first point and every point more than 1 mm away (in distance or height) from the
// last point kept; returns the number of points the raw list had.
int XYCOMP(Section& s);

// The section table builder's reading: records, point compression, pile unit, missing channel
// widths, river list, equal distances and interval defaults, with their notes and limit box.
// `kind` is 'K' (planned) or 'G' (current).
void DREAD(eng::RunFrame& frame, SectionData& data, const std::string& path, char kind);

} // namespace sect
