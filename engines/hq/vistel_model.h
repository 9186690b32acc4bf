#pragma once
// State of one Vistel run: the cases read, the fitted H-Q curves and the flow capacities.
#include "engines/common/fixed.h"
#include "engines/hq/sectionfit.h"

#include <array>
#include <string>
#include <vector>

namespace vistel {

constexpr int kMaxCases = 10;
constexpr int kMaxSections = 1500;
constexpr int kMaxRivers = 20;

// No curve fitted at a section.
constexpr float kNoFit = -99999.0f;
constexpr float kNoCorrelation = 999.0f;
// No capacity to report for a bank.
constexpr float kNoCapacity = -999.0f;
constexpr float kCapacityLimit = 1.0e8f;
// How many times the largest discharge of a section's cases its capacity may be. Further out a
// capacity is the curve's, not the river's: levels that barely move over the cases (a section
// the level downstream holds) give a slope of their rounding and capacities fifty times the
// flood's.
constexpr float kFurthestExtrapolation = 10.0f;

// The stop texts of the engine.
inline const char* const kCasesUnsuitable = " 選択ケースが不適切です。";
// The value read at `where` makes the curve of the section at `km` overflow.
inline std::string fitOverflow(const std::string& where, const std::string& field, const std::string& km)
{
    return " " + where + ": \"" + field + "\" で距離標 " + km + " の H-Q 曲線が桁あふれします。";
}
// Why a section has no curve, as the console and the report say it.
inline const char* noCurveReason(SectionFit fit)
{
    switch (fit) {
    case SectionFit::LevelUnreal:
        return "河川にない水位 (-1000 m 未満か 10000 m 超)";
    case SectionFit::LevelsEqual:
        return "水位の差が 0.01 m 未満";
    case SectionFit::DischargesEqual:
        return "どのケースでも流量が同じ";
    case SectionFit::LevelFalls:
        return "流量が増えると水位が下がる";
    case SectionFit::NotComputable:
        return "水位と流量の直線・相関が求められない";
    case SectionFit::Fits:
        break;
    }
    return "";
}

// Why a section with a curve has no capacity for a bank, as a set of flags: the inputs of the
// evaluation level it lacks (the case save writes a levee height or H.W.L. never entered as
// 0.000, which is how Vistel tells one), or a capacity the cases do not carry.
enum LevelMissing : unsigned {
    LeftCrownMissing = 1,
    RightCrownMissing = 2,
    HighWaterLevelMissing = 4,
    BeyondTheCases = 8,
};
// Why a section with a curve has no capacity for a bank, as the console and the report say it.
std::string noCapacityReason(unsigned missing);

struct VistelModel {
    // Control file
    std::vector<eng::FixedRecord> ControlLine;
    int EvaluationKind = 0; // 0 crown less freeboard, 1 crown, 2 high-water level
    int CaseCount = 0;
    std::vector<std::string> CaseTitle;  // 101 characters each
    std::vector<std::string> CaseFile;   // data7311.dat of each case, for messages
    std::string HqPath, RyukaPath;

    // Sections of the last case read
    int SectionCount = 0;
    std::vector<std::string> KmLabel; // 10 characters each
    std::vector<float> HighWaterLevel;
    std::vector<std::array<float, 2>> CrownHeight; // left, right
    std::vector<float> Freeboard;
    // Per case: its distance marks (to check that the cases agree), levels and discharges.
    std::vector<std::vector<std::string>> CaseKmLabel;
    std::vector<std::vector<float>> CaseLevel;
    std::vector<std::vector<float>> CaseDischarge;
    // Per case: the section lines as read, to name a value in a message.
    std::vector<std::vector<eng::FixedRecord>> CaseRecord;

    // River list of the last case's riv.jkn
    int SectionTotal = 0;
    int RiverCount = 0;
    std::vector<std::string> RiverName;
    std::vector<int> RiverFirstSection, RiverLastSection;

    // H-Q curves, per section
    std::vector<float> CurveSlope, CurveIntercept, CurveA, CurveB, CurveR;
    // Whether each section got its curve, and why not.
    std::vector<SectionFit> CurveFit;
    // Flow capacity, per section, and why a section with a curve has none for a bank.
    std::vector<float> CapacityLeft, CapacityRight;
    std::vector<unsigned> LevelsMissing;
};

} // namespace vistel
