#pragma once
// The cross-section work file oudan.wrk, read by the section plot programs.
#include "engines/common/fixed.h"
#include "engines/sections/files/section_model.h"

#include <functional>

namespace sect {

// One line per river: name (19 bytes), first and last section (1-based, 5 columns each).
void writeRiverList(eng::LineWriter& out, const SectionData& data);

// The section block: mark, segment class and point count; the five header values; the two
// dead-water widths and the channel width; the points, 6 pairs a line.
void writeOudanSection(eng::LineWriter& out, const Section& s);

// The counts (sections first) that begin the file, before its river list.
eng::Formatted oudanCounts(const SectionData& data);

// Runs `write`, which writes section i's lines of a work file: a value of the section too wide
// for its field stops the run naming the section's input (its river, distance mark and line of
// `inputPath`, the section file) beside the work file, so that the engineer mends the section.
void writeNamingInput(const SectionData& data, std::size_t i, const std::string& inputPath,
                      const std::function<void()>& write);

// The whole file: the counts, the river list, a block per section (read from `inputPath`).
void writeOudan(const std::string& path, const SectionData& data, const std::string& inputPath);

} // namespace sect
