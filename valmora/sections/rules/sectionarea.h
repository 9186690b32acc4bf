#pragma once
// The flow area of a section below a water level: the 河積計算 button of the editors.
#include "valmora/sections/rules/sectionstate.h"

#include <optional>
#include <string>

namespace sections {
// The area between the segment (x1, y1)-(x2, y2) and the level, where the segment lies
// below it; independent of the segment's direction.
float WetArea(double x1, double y1, double x2, double y2, double level);
} // namespace sections

namespace sections {

// Sum over the segments that start at a point with a roughness: parts of the section
// without roughness carry no flow.
double SectionArea(const std::vector<SectionPoint>& points, double level);
// The result box's text for the level field's text; nothing when the level is no number.
std::optional<std::string> AreaText(const std::vector<SectionPoint>& points, const std::string& levelText);

} // namespace sections
