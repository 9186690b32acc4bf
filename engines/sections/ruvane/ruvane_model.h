#pragma once
// State of one run of the cross-section table builder.
#include "engines/sections/files/section_model.h"

#include <array>
#include <string>
#include <vector>

namespace ruvane {

constexpr int kMaxRangeRows = 17;        // range rows the control file can carry
constexpr int kMaxTreeGroups = 1000;
constexpr int kMaxSectionTrees = 50;     // tree groups on one section
constexpr int kMaxStrips = 30;           // strips the work file and its readers hold
constexpr int kLevels = 60;
constexpr int kMaxCalcSections = 100;
constexpr int kMaxInsertPositions = 100; // entries of one interval's position list
constexpr float kNoTree = -999.0f;

struct InterpolationRange {
    std::string RangeRiver;              // 19 bytes
    float RangeStartKm = 0.0f;
    float RangeEndKm = 0.0f;
    float RangeInterval = 0.0f;          // m
    int RangeDeadWaterSwitch = 0;
};

struct TreeGroup {
    std::string TreeRiver;               // 19 bytes
    std::string TreeKmLabel;             // 10 characters
    int TreeSide = 0;                    // 1 when measured back from the right bank pile
    float TreePosition = 0.0f;
    float TreeWidth = 0.0f;
    float TreeLength = 0.0f;
    float TreeHeight = 0.0f;
    int TreeGrowthType = 0;
};

// The ten coefficients in file order.
struct Coefficients {
    std::array<float, 10> values{};
    float SubmergedTopRoughness() const { return values[0]; }
    float DiscountRate1() const { return values[8]; }
};

// One strip's stage rows and edge values.
struct StripTable {
    std::array<float, kLevels> StripArea{}, StripHydraulicRadius{}, StripWettedPerimeter{}, StripWidth{};
    double StripLeftEdgeHeight = 0.0;
    double StripRightEdgeHeight = 0.0;
    double StripTreeLevel = kNoTree;
    int StripGrowthType = 0;
    float StripRoughness = 0.0f;
};

// What the set-up leaves for a section.
struct SectionTable {
    std::array<int, 4> StripIndexOfCode{};   // 1-based strip numbers, 0 when none
    std::array<double, kLevels> StageLevel{};
    std::vector<StripTable> strips;          // StripCount = strips.size()
    std::vector<int> SectionTreeGrowthType;  // per tree group of the section, in TSET order

    int StripCount() const { return static_cast<int>(strips.size()); }
};

struct CalcSection {
    int Rank = 0;
    int UpstreamLinked = 0;
    std::array<int, 2> FromSectionRef{}, ToSectionRef{}, DownstreamLink{}, JunctionLink{}, UpstreamEndRef{};
    float Discharge = 0.0f;
    float StartLevel = 0.0f;
    float OwnWidthBefore = 0.0f, OtherWidthBefore = 0.0f, WidthAfter = 0.0f;
    float OwnAngle = 0.0f, OtherAngle = 0.0f;
    int WeirSwitch = 0, PierSwitch = 0, SubmergedBridgeSwitch = 0, BendSwitch = 0;
    // Names of the network file, kept while the table is built.
    std::string River, DownstreamRiver, UpstreamRiver;
    float FromKm = 0.0f, ToKm = 0.0f, DownstreamKm = 0.0f, UpstreamKm = 0.0f;
};

struct Model {
    // Control file.
    std::string CaseLine;
    std::string SelmarPath, SectionPath, TreePath, CoefficientPath;
    std::string PavlekPath, TablePath, OudanPath, RivJknPath;
    int AdjustQuantity = 0;
    char SectionKind = 'K';
    int PlantDeadAreaEnabled = 0;
    std::vector<InterpolationRange> ranges;

    sect::SectionData data;
    std::vector<TreeGroup> trees;
    Coefficients coefficients;

    std::vector<SectionTable> tables;        // per section, after the set-up
    std::vector<CalcSection> calc;
};

} // namespace ruvane
