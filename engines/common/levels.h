#pragma once
// The levels a river can have, below its deepest channel and above its highest source: every
// height a section, a level or a structure can be given lies between them. A file that holds
// another was written by no program of the system.
namespace eng {

constexpr float kLowestLevel = -1000.0f;
constexpr float kHighestLevel = 10000.0f;

inline bool RiverLevel(float v) { return v >= kLowestLevel && v <= kHighestLevel; }

} // namespace eng
