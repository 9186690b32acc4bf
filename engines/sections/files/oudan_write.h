#pragma once
// The cross-section work file oudan.wrk, read by the section plot programs.
#include "engines/common/fixed.h"
#include "engines/sections/files/section_model.h"

namespace sect {

// One line per river: name (19 bytes), first and last section (1-based, 5 columns each).
void writeRiverList(eng::LineWriter& out, const SectionData& data);

// The section block: mark, segment class and point count; the five header values; the two
// dead-water widths and the channel width; the points, 6 pairs a line.
void writeOudanSection(eng::LineWriter& out, const Section& s);

// The whole file: the counts (sections first), the river list, a block per section.
void writeOudan(const std::string& path, const SectionData& data);

} // namespace sect
