#pragma once
// Pavlek: steady non-uniform quasi two-dimensional flow over strips of the cross-sections.
// One model state holds the whole run; every routine takes it first. Sections, strips, stage
// levels, reaches and rivers are numbered from 1 as in the work files (slot 0 unused), and so
// are the small per-item arrays (banks, junction widths, coefficients). Reals are doubles: a
// single holds a level of some thousand metres to half a millimetre, and the head iteration's
// millimetre would then hang on where the river sits.
#include "engines/common/runframe.h"
#include "engines/common/structurefit.h"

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
constexpr double kGravity = 9.8;

using LevelRow = std::array<double, kLevelSlots + 1>;
using StripRow = std::array<double, kMaxStrips + 1>;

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
    double ReachDischarge = 0;
    double StartLevel = 0;
    std::array<double, 4> JunctionWidth{};
    std::array<double, 3> JunctionAngle{};
    std::array<int, 4> StructureSwitch{};
    int BendSwitch = 0;
    double DischargeCorrection = 0;

    // A reach starts from its own level where one is given, and always at the mouth, where no
    // reach lies below it: 0.000 there is sea level.
    bool StartsFromItsLevel() const { return StartLevel != 0.0 || DownstreamReach == 0; }
};

struct River {
    std::string RiverName; // 19 bytes as read, UTF-8
    int RiverFirstSection = 0;
    int RiverLastSection = 0;
};

struct Coefficients {
    double SubmergedTopRoughness = 0;
    std::array<double, 5> MixingCoefficient{};
    std::array<double, 4> TreeBoundaryCoefficient{};
    std::array<double, 3> DiscountRate{};
};

// One quantity of a section's stage tables: a row per strip (strips 1..S), its values in slots
// 1..L. The rows lie side by side, each only as wide as the section's levels: in doubles the
// tables are most of a run's memory, and a run's time goes with the pages it touches.
class StageRows {
public:
    // `strips` rows of `levels` slots, all zero.
    void assign(int strips, int levels);
    double* operator[](std::size_t strip) { return values_.data() + (strip - 1) * width_; }
    const double* operator[](std::size_t strip) const { return values_.data() + (strip - 1) * width_; }

private:
    std::vector<double> values_;
    std::size_t width_ = 0;
};

struct Section {
    std::string KmLabel;      // 10 characters
    std::string SegmentClass; // 4 characters
    double IntervalDistance = 0;
    int LevelCount = kLevels;
    int StripCount = 0;
    int InterpolatedFlag = 0;
    std::array<double, 3> PileX{}, PileY{}; // m
    double HighWaterLevel = 0;
    std::array<double, 3> CrownHeight{};
    double Freeboard = 0;
    std::array<int, 3> DeadWaterFlag{};
    double BedHeight = 0;
    std::array<int, 5> StripIndexOfCode{};
    LevelRow StageLevel{};
    StageRows StripArea, StripHydraulicRadius, StripWettedPerimeter, StripWidth;
    std::vector<double> StripLeftEdgeHeight, StripRightEdgeHeight, StripTreeLevel, StripRoughness;
    std::vector<int> StripGrowthType;
    int SupercriticalFlag = 0;

    // Results of the flow computation and of the bend routine.
    double SectionLevel = 0, SectionDepth = 0, SectionDischarge = 0, SectionArea = 0, SectionVelocity = 0,
          SectionFroude = 0;
    StripRow StripVelocity{};
    double bendRise = 0, bendWidth = 0, bendRadius = 0;

    // Sizes the strip arrays for `strips` strips, all zero; a stage row holds the section's
    // `LevelCount` values, and at least the levels the lookups read.
    void resizeStrips(int strips);
};

struct Structure {
    std::string river;         // 19 bytes
    std::string structureName; // 20 bytes
    double km = 0;
    int kind = 0;
    std::array<double, 7> p{};  // p1..p6
    int pierCount = 0;
};

// Per-strip faces and coefficients at one level (the solver's and the loss terms' tables).
struct StripTable {
    StripRow LeftTreeFaceHeight{}, LeftOpenFaceHeight{}, RightTreeFaceHeight{}, RightOpenFaceHeight{};
    StripRow WettedPerimeter{};
    StripRow LeftTreeFaceCoefficient{}, LeftMixingCoefficient{}, RightTreeFaceCoefficient{}, RightMixingCoefficient{};
    StripRow BedFrictionFactor{}, Area{}, HydraulicRadius{}, Width{};
    double TotalArea = 0;
    double TotalHydraulicRadius = 0;
};

struct BoundaryTable {
    StripRow BoundaryBedLevel{}, BoundaryTreeLevelLeft{}, BoundaryTreeLevelRight{};
    std::array<int, kMaxStrips + 1> StripTreeKind{};
};

struct StripValues {
    double A = 0, R = 0, P = 0, B = 0, n = 0;
};

struct FroudeValues {
    double Fr = 0, V = 0, A = 0, D = 0;
};

struct LossTerms {
    double velocityHead = 0, frictionSlope = 0, treeSlope = 0;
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
    double DownstreamDischarge = 0;
    double DrivingSlope = 0;
    StripTable SolverStripTable;
    StripTable LossStripTable;

    // State that the section solution keeps between calls.
    struct {
        int outerIteration = 0;
        double previousTrialLevel = 0;
        int phase = 0, direction = 0;
        double stepOrigin = 0, upper = 0, lower = 0;
    } danmen;
    // State of the head iteration's level update.
    struct {
        int phase = 0;
        double firstResidual = 0, lower = 0, upper = 0;
    } hchk;
    int AdjustmentPassCount = 0;

    Section& sec(int i) { return sections[static_cast<std::size_t>(i)]; }
    const Section& sec(int i) const { return sections[static_cast<std::size_t>(i)]; }
    Reach& reach(int r) { return ReachTable[static_cast<std::size_t>(r)]; }
    double dischargeOf(int r) const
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
std::string freeReal(double v);
// Stops at a value of section i that is not finite, naming the section, its discharge and the
// level tried: a discharge or a table no river has would otherwise run on to a later symptom.
void stopUnlessFinite(PavlekModel& m, int i, double Q, double H, std::initializer_list<double> values);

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
// last segment extended above it with the top value as a floor. It is the two steps below:
// the interval k of X holding x (levels k-1 and k; 0 outside, the first of several), found by
// halves over X(1..rising), which never falls, and the value of Y there.
double HOKANExtended(const double* X, const double* Y, int N, double x, int& flag);
int stageInterval(const double* X, int N, double x, int rising);
double stageValue(const double* X, const double* Y, int N, double x, int k);
StripValues GETARS(const PavlekModel& m, int i, int j, double H);
void SETU0(PavlekModel& m, int i, double Q, double H);
BoundaryTable GETPTN(const PavlekModel& m, int i, int N);
void PARAM(PavlekModel& m, int i, double H, int N);
void GETWET(PavlekModel& m, int i, double H, int N, std::array<int, kMaxStrips + 1>& treeKinds);

// Strip velocities of a section.
using NewtonMatrix = std::array<std::array<double, kMaxStrips + 1>, kMaxStrips + 1>;
using NewtonVector = std::array<double, kMaxStrips + 1>;
void JACOBI(const PavlekModel& m, int i, NewtonMatrix& matrix, NewtonVector& residual);
void SWEEP(int n, NewtonMatrix& matrix, NewtonVector& residual, StripRow& correction);
int UCHK(PavlekModel& m, int i, int n, const StripRow& X);
int QCHK111(PavlekModel& m, int i, int n, double Q, double& Ht, double Hlow, double& ratio);
void DANMEN(PavlekModel& m, int i, int d, double Q, double& H, double Hd);

// Section quantities.
FroudeValues FROUDE(PavlekModel& m, int i, int N, double H, double Q);
void FR2H(PavlekModel& m, int i, int N, double target, double Q, double& H);
LossTerms TERM(PavlekModel& m, int i, int N, double H);

// Flow computation.
void CALC(PavlekModel& m);
int HCHK(PavlekModel& m, int k, double Eref, double Ec, double& H, double Hlow);
int BUNCHK(PavlekModel& m, int r, double X);
void HAIBUN(PavlekModel& m, int IU, double HA, double HB, double& QA, double& QB);
double CALNEW(PavlekModel& m, int I, double Q, double H, double X, int IU, double QU);

// Bends.
void WANKYK(PavlekModel& m, int I, int first, int last, double V, int bendSwitch);
void GET_DN(const PavlekModel& m, int I, int first, int last, int& i1, int& i2, int& i3);
void RGET(const double x[3], const double y[3], double& cx, double& cy, double& r);
int GLU(double* A, int n, int lda, double* b, double eps, int* pivots);
void CALH03(PavlekModel& m);

// Confluences.
double FX(double a, double b, double c, double x);
double DFX(double a, double b, double c, double x);
double CALFR(double h, double B, double Q);
double CALMIX(PavlekModel& m, const std::array<double, 3>& angle, const std::array<double, 4>& width, double Q1, double Q2,
             double Q3, double h);

// Structures.
// The heights a computed level is held to: the deepest bed (`StageLevel`(1)) and the highest
// edge of the section's strips. A structure is held to `StageLevel`(1), the point every program
// measures it from (`eng::StructureBase`).
eng::SectionHeights SectionHeightsOf(const Section& s);
double STRACT(PavlekModel& m, int i, const std::string& river, const std::string& kmLabel, double H, double Q, double A,
             double D, double Fr, const std::array<int, 4>& switches);
// A weir's level above it; `width` above 0 (STRACT stops on a weir or drop structure without
// one, naming it).
double SEKI(double Q, double H, double crest, double width);
double PEAR(PavlekModel& m, double Q, double D, const Structure& s);
double BRIDGE(PavlekModel& m, double Q, double B, double D, double A, const Structure& s);

// Result files.
void OUTDSK(const PavlekModel& m, eng::LineWriter& out);
void PRINT1(const PavlekModel& m, eng::LineWriter& out);
void PRINT2(const PavlekModel& m, eng::LineWriter& out);
void PRINT3(const PavlekModel& m, eng::LineWriter& out);

} // namespace pavlek
