#pragma once
// The reach's cross-sections as the section table builder and the plot work file engine hold
// them: header values per section, the points, and which sections belong to which river.
#include <array>
#include <string>
#include <vector>

namespace sect {

constexpr int kMaxSections = 1501;     // sections of a run, interpolated ones included
constexpr int kMaxRawPoints = 500;     // points of one section record as written
constexpr int kMaxKeptPoints = 301;    // points of a section after compression
constexpr int kMaxRivers = 20;

// Banks are index 0 (left) and 1 (right).
struct Section {
    std::string KmLabel;                  // 10 characters as written
    float IntervalDistance = 0.0f;        // m, to the section with the next smaller mark
    std::array<float, 2> PileX{}, PileY{};
    float HighWaterLevel = 0.0f;
    float Freeboard = 0.0f;
    std::array<float, 2> CrownHeight{};
    float ChannelWidth = 0.0f;            // the right bank pile lies at this distance
    float LowWaterChannelWidth = 0.0f;
    float BedHeight = 0.0f;
    std::string SegmentClass;             // 4 characters
    std::array<int, 2> DeadWaterSetting{};
    int InterpolatedFlag = 0;
    int RecordLine = 0;                   // line 1 of its record in the section file; 0 when the
                                          // section table builder interpolated it
    std::array<float, 2> DeadWaterWidth{}; // m from the bank pile inward; 0 when no dead water

    // Points, ascending in distance. Heights in double: a river high above the datum keeps
    // its millimetres.
    std::vector<int> PointCode;
    std::vector<float> PointDistance;
    std::vector<double> PointHeight;
    std::vector<float> PointRoughness;

    int SectionPointCount() const { return static_cast<int>(PointDistance.size()); }
};

// A river's sections are RiverFirstSection .. RiverLastSection (0-based, inclusive).
struct River {
    std::string RiverName;                // 19 bytes, blank-padded
    int RiverFirstSection = 0;
    int RiverLastSection = -1;
};

struct SectionData {
    std::vector<Section> sections;
    std::vector<River> rivers;

    int SectionCount() const { return static_cast<int>(sections.size()); }
    int RiverCount() const { return static_cast<int>(rivers.size()); }
};

// The distance mark of a label (a label without a decimal point has three implied decimals).
float kmOf(const std::string& kmLabel);

} // namespace sect
