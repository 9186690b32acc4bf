#pragma once
// What the three plot engines share beyond the drawing routines: the structure file, the
// limits of their tables and whole-number truncation that never overflows.
#include "engines/common/fixed.h"
#include "engines/common/structurefit.h"
#include "engines/plot/commands/plotcmd.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace eng {
class RunFrame;
}

namespace plot {

// The control file's first lines, one a path, as many as `paths` holds; line `plotLine`
// (0-based) names the plot file, an output.
void readControlPaths(eng::RunFrame& frame, std::span<std::string> paths, std::size_t plotLine);

// One line of the structure file: every line counts, also the parameter line after each
// structure's header, whose river field never matches a river name.
struct StructureRecord {
    std::string river;        // columns 2-20, blank-padded
    std::string name;         // columns 21-40
    std::string distanceText; // columns 41-50
    eng::FixedRecord line;    // for the distance's error position
};

constexpr std::size_t kMaxStructures = 500;

std::vector<StructureRecord> readStructures(const std::string& path);

// A river of a river list: name in columns 1-19, its first and last section (1-based) in
// columns 20-24 and 25-29.
struct RiverRange {
    std::string name;
    int firstSection = 0;
    int lastSection = 0;
};

// Reads `riverCount` river lines (a count readCount took); a river whose sections lie outside
// 1..sectionCount stops the run.
std::vector<RiverRange> readRiverList(eng::FixedFile& file, int riverCount, int sectionCount);

// One section of the section coordinate file (oudan.wrk).
struct SectionShape {
    std::string distanceText;    // 10 characters
    float highWaterLevel = 0.0f; // 0: none
    std::vector<float> x;        // across the section, m
    std::vector<float> z;        // elevation, m
};

struct SectionCoordinates {
    std::vector<RiverRange> rivers;
    std::vector<SectionShape> sections;
};

// Reads the section coordinate file: counts (sections, then rivers), the river list, and per
// section its header, its H.W.L. line, an unused line and its points, six pairs to a line,
// seven columns a value. A point height or distance no river has stops the run naming its line
// and columns.
// A level of a plot's input file: one no program writes (a level no river has, `margin` m
// beyond the -1000 to 10000 m of the sections) would be drawn off its panel with its label as
// asterisks, so it stops the plot naming the file, the line, `what` and the value.
float riverLevel(const eng::FixedRecord& r, int col, int width, int decimals, const std::string& what,
                 float margin = 0.0f);
// How far a computed level may lie beyond the sections' levels: the flow engine stops on one
// further above its section.
inline constexpr float kComputedLevelMargin = eng::kRiseOverSection;

// How far a section's point may lie from its pile (m), as the boxes take it: a distance beyond
// would be labelled in asterisks and squeeze the section into a line.
inline constexpr float kFarthestPoint = 100000.0f;

SectionCoordinates readSectionCoordinates(const std::string& path, std::size_t maxRivers, std::size_t maxSections,
                                          std::size_t maxPoints);

// Stops the run naming the file when a table would pass its limit.
void checkLimit(std::size_t count, std::size_t limit, const std::string& file, const std::string& what);
// The count of `what` in a field: below 0 it counts nothing, above `limit` more than the
// tables hold; either stops the run naming the file, the line and the columns.
int readCount(const eng::FixedRecord& r, int col, int width, std::size_t limit, const std::string& what);

// Pen 2 red and pen 3 blue, both of the given width (Ryuka and Yarlow).
void redAndBluePens(PlotWriterState& s, int width);

// A horizontal label laid out for `count` characters from x: one that a wide value made longer
// (a number too wide for its field is written whole, never as asterisks) starts further left
// by its extra characters, so that it still ends where its column ends.
void SYMBOLEndingAsLaidOut(PlotWriterState& s, float x, float y, float height, const eng::Formatted& label, int count);

// Truncation toward zero, held to the range of int so that absurd input cannot overflow it.
int truncInt(double v);

} // namespace plot
