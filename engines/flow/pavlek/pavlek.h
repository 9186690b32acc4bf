#pragma once
// Pavlek: steady non-uniform quasi two-dimensional flow over strips of the cross-sections.
// One model state holds the whole run; every routine takes it first. Sections, strips, stage
// levels, reaches and rivers are numbered from 1 as in the work files (slot 0 unused), and so
// are the small per-item arrays (banks, junction widths, coefficients).
#include "engines/common/runframe.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

namespace pavlek {

constexpr int kMaxSections = 1501;
constexpr int kMaxStrips = 30;
constexpr int kLevelSlots = 70;
constexpr int kLevels = 60;      // stage levels the lookups search
constexpr int kMaxRivers = 100;
constexpr int kMaxReaches = 100;
constexpr int kMaxStructures = 500;
constexpr float kGravity = 9.8f;

using LevelRow = std::array<float, kLevelSlots + 1>;
using StripRow = std::array<float, kMaxStrips + 1>;

struct Reach {
    int ComputationRank = 0;
    int UpstreamLinkFlag = 0;
    int ReachRiver = 0;
    int ReachFirstSection = 0;
    int ReachLastSection = 0;
    int DownstreamReach = 0;
    int JunctionSection = 0;
    int PartnerReach = 0;
    int UpstreamLinkRiver = 0;
    int UpstreamLinkSection = 0;
    float ReachDischarge = 0;
    float StartLevel = 0;
    std::array<float, 4> JunctionWidth{};
    std::array<float, 3> JunctionAngle{};
    std::array<int, 4> StructureSwitch{};
    int BendSwitch = 0;
    float DischargeCorrection = 0;
};

struct River {
    std::string RiverName; // 19 bytes as read, UTF-8
    int RiverFirstSection = 0;
    int RiverLastSection = 0;
};

struct Coefficients {
    float SubmergedTopRoughness = 0;
    std::array<float, 5> MixingCoefficient{};
    std::array<float, 4> TreeBoundaryCoefficient{};
    std::array<float, 3> DiscountRate{};
};

struct Section {
    std::string KmLabel;      // 10 characters
    std::string SegmentClass; // 4 characters
    float IntervalDistance = 0;
    int LevelCount = kLevels;
    int StripCount = 0;
    int InterpolatedFlag = 0;
    std::array<float, 3> PileX{}, PileY{}; // m
    float HighWaterLevel = 0;
    std::array<float, 3> CrownHeight{};
    float Freeboard = 0;
    std::array<int, 3> DeadWaterFlag{};
    float BedHeight = 0;
    std::array<int, 5> StripIndexOfCode{};
    LevelRow StageLevel{};
    std::vector<LevelRow> StripArea, StripHydraulicRadius, StripWettedPerimeter, StripWidth; // strips 1..S
    std::vector<float> StripLeftEdgeHeight, StripRightEdgeHeight, StripTreeLevel, StripRoughness;
    std::vector<int> StripGrowthType;
    int SupercriticalFlag = 0;

    // Results of the flow computation and of the bend routine.
    float SectionLevel = 0, SectionDepth = 0, SectionDischarge = 0, SectionArea = 0, SectionVelocity = 0,
          SectionFroude = 0;
    StripRow StripVelocity{};
    float bendRise = 0, bendWidth = 0, bendRadius = 0;

    // Sizes the strip arrays for `strips` strips, all zero.
    void resizeStrips(int strips);
};

struct Structure {
    std::string river;         // 19 bytes
    std::string structureName; // 20 bytes
    float km = 0;
    int kind = 0;
    std::array<float, 7> p{};  // p1..p6
    int pierCount = 0;
};

// Per-strip faces and coefficients at one level (the solver's and the loss terms' tables).
struct StripTable {
    StripRow LeftTreeFaceHeight{}, LeftOpenFaceHeight{}, RightTreeFaceHeight{}, RightOpenFaceHeight{};
    StripRow WettedPerimeter{};
    StripRow LeftTreeFaceCoefficient{}, LeftMixingCoefficient{}, RightTreeFaceCoefficient{}, RightMixingCoefficient{};
    StripRow BedFrictionFactor{}, Area{}, HydraulicRadius{}, Width{};
    float TotalArea = 0;
    float TotalHydraulicRadius = 0;
};

struct BoundaryTable {
    StripRow BoundaryBedLevel{}, BoundaryTreeLevelLeft{}, BoundaryTreeLevelRight{};
    std::array<int, kMaxStrips + 1> StripTreeKind{};
};

struct StripValues {
    float A = 0, R = 0, P = 0, B = 0, n = 0;
};

struct FroudeValues {
    float Fr = 0, V = 0, A = 0, D = 0;
};

struct LossTerms {
    float velocityHead = 0, frictionSlope = 0, treeSlope = 0;
};

struct ControlPaths {
    std::string table, structures, sections, results, flowDsk, bends, bankVelocities, supercritical;
};

struct PavlekModel {
    eng::RunFrame* frame = nullptr; // console, log and stops

    ControlPaths paths;

    int DistributionSwitch = 0;
    int ReachCount = 0;
    std::vector<Reach> ReachTable; // 1..ReachCount

    std::string CaseLine;
    std::string SectionKind;
    int RiverCount = 0;
    int SectionCount = 0;
    std::vector<River> rivers;     // 1..RiverCount
    Coefficients coefficients;
    std::vector<Section> sections; // 1..SectionCount

    std::vector<Structure> structures; // 0-based, in file order

    // Shared between the flow loop and the section solution.
    float DownstreamDischarge = 0;
    float DrivingSlope = 0;
    StripTable SolverStripTable;
    StripTable LossStripTable;

    // State that the section solution keeps between calls.
    struct {
        int outerIteration = 0;
        float previousTrialLevel = 0;
        int phase = 0, direction = 0;
        float stepOrigin = 0, upper = 0, lower = 0;
    } danmen;
    // State of the head iteration's level update.
    struct {
        int phase = 0;
        float firstResidual = 0, lower = 0, upper = 0;
    } hchk;
    int AdjustmentPassCount = 0;

    Section& sec(int i) { return sections[static_cast<std::size_t>(i)]; }
    const Section& sec(int i) const { return sections[static_cast<std::size_t>(i)]; }
    Reach& reach(int r) { return ReachTable[static_cast<std::size_t>(r)]; }
    float dischargeOf(int r) const
    {
        const Reach& x = ReachTable[static_cast<std::size_t>(r)];
        return x.ReachDischarge + x.DischargeCorrection;
    }
};

// Messages: console first, then the log, as all of Pavlek's messages.
void say(PavlekModel& m, const std::vector<std::string>& lines);
void logLine(PavlekModel& m, const eng::Formatted& line);
// The lines on console and log, then the stop line; the marker stays.
[[noreturn]] void stopAfter(PavlekModel& m, const std::vector<std::string>& lines);
// A real among free-format items.
std::string freeReal(float v);
// Stops at a value of section i that is not finite, naming the section, its discharge and the
// level tried: a discharge or a table no river has would otherwise run on to a later symptom.
void stopUnlessFinite(PavlekModel& m, int i, float Q, float H, std::initializer_list<double> values);

// Driver and inputs.
void FILSET(PavlekModel& m);
void REDTBL(PavlekModel& m, eng::FixedFile& in);
void DREAD(PavlekModel& m, eng::FixedFile& in);
void REDSTR(PavlekModel& m, eng::FixedFile& in);
void RSHARYU(PavlekModel& m, eng::FixedFile& in);
// Stops on reach rows whose section numbers cannot be computed.
void checkReachTable(PavlekModel& m);
void RunPavlek(eng::RunFrame& frame);

// Stage tables and strips.
// The stage-table interpolation: unlike the section builder's HOKAN, which gives nothing
// outside its table, it answers outside too (flag 1): the lowest row below the table, the
// last segment extended above it with the top value as a floor.
float HOKANExtended(const float* X, const float* Y, int N, float x, int& flag);
StripValues GETARS(const PavlekModel& m, int i, int j, float H);
void SETU0(PavlekModel& m, int i, float Q, float H);
BoundaryTable GETPTN(const PavlekModel& m, int i, int N);
void PARAM(PavlekModel& m, int i, float H, int N);
void GETWET(PavlekModel& m, int i, float H, int N, std::array<int, kMaxStrips + 1>& treeKinds);

// Strip velocities of a section.
using NewtonMatrix = std::array<std::array<double, kMaxStrips + 1>, kMaxStrips + 1>;
using NewtonVector = std::array<double, kMaxStrips + 1>;
void JACOBI(const PavlekModel& m, int i, NewtonMatrix& matrix, NewtonVector& residual);
void SWEEP(int n, NewtonMatrix& matrix, NewtonVector& residual, StripRow& correction);
int UCHK(PavlekModel& m, int i, int n, const StripRow& X);
int QCHK111(PavlekModel& m, int i, int n, float Q, float& Ht, float Hlow, float& ratio);
void DANMEN(PavlekModel& m, int i, int d, float Q, float& H, float Hd);

// Section quantities.
FroudeValues FROUDE(PavlekModel& m, int i, int N, float H, float Q);
void FR2H(PavlekModel& m, int i, int N, float target, float Q, float& H);
LossTerms TERM(PavlekModel& m, int i, int N, float H);

// Flow computation.
void CALC(PavlekModel& m);
int HCHK(PavlekModel& m, int k, float Eref, float Ec, float& H, float Hlow);
int BUNCHK(PavlekModel& m, int r, float X);
void HAIBUN(PavlekModel& m, int IU, float HA, float HB, float& QA, float& QB);
float CALNEW(PavlekModel& m, int I, float Q, float H, float X, int IU, float QU);

// Bends.
void WANKYK(PavlekModel& m, int I, int first, int last, float V, int bendSwitch);
void GET_DN(const PavlekModel& m, int I, int first, int last, int& i1, int& i2, int& i3);
void RGET(const float x[3], const float y[3], float& cx, float& cy, float& r);
int GLU(double* A, int n, int lda, double* b, double eps, int* pivots);
void CALH03(PavlekModel& m);

// Confluences.
float FX(float a, float b, float c, float x);
float DFX(float a, float b, float c, float x);
float CALFR(float h, float B, float Q);
float CALMIX(PavlekModel& m, const std::array<float, 3>& angle, const std::array<float, 4>& width, float Q1, float Q2,
             float Q3, float h);

// Structures.
float STRACT(PavlekModel& m, int i, const std::string& river, const std::string& kmLabel, float H, float Q, float A,
             float D, float Fr, const std::array<int, 4>& switches);
// A weir's level above it; `width` above 0 (STRACT stops on a weir or drop structure without
// one, naming it).
float SEKI(float Q, float H, float crest, float width);
float PEAR(PavlekModel& m, float Q, float D, const Structure& s);
float BRIDGE(PavlekModel& m, float Q, float B, float D, float A, const Structure& s);

// Result files.
void OUTDSK(const PavlekModel& m, eng::LineWriter& out);
void PRINT1(const PavlekModel& m, eng::LineWriter& out);
void PRINT2(const PavlekModel& m, eng::LineWriter& out);
void PRINT3(const PavlekModel& m, eng::LineWriter& out);

} // namespace pavlek
