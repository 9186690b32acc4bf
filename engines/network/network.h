#pragma once
// The network engine shared by Selmar (flow run) and Tobrin (riverbed run): tributary
// conditions in, river sections in computation order out.
#include "engines/common/fixed.h"
#include "engines/common/runframe.h"

#include <functional>
#include <string>
#include <vector>

namespace network {

enum class Build { Selmar, Tobrin };

constexpr int kMaxRivers = 20;
constexpr int kMaxRows = 50;
constexpr int kMaxSections = 100;
constexpr int kNameBytes = 19;

constexpr int kUnranked = -999;
constexpr int kSideChannel = -888;

struct DistributionRow {
    float FromKm = 0;
    float ToKm = 0;
    float Discharge = 0;
    float WaterLevel = 0; // 0: no level given for the stretch
};

// One river block of the tributary conditions. Names are kept as their 19 CP932 bytes,
// since every comparison is byte for byte.
struct TributaryCondition {
    std::string Name = std::string(kNameBytes, ' ');
    float AngleMain = 0;
    float AngleTributary = 0;
    int WeirSwitch = 0;
    int PierSwitch = 0;
    int SubmergedBridgeSwitch = 0;
    int BendSwitch = 0;
    int RowCount = 0;
    float WidthMainBefore = 0;
    float WidthTributaryBefore = 0;
    float WidthMainAfter = 0;
    std::string DownstreamRiver = std::string(kNameBytes, ' ');
    float DownstreamKm = 0;
    std::string UpstreamRiver = std::string(kNameBytes, ' ');
    float UpstreamKm = 0;
    std::vector<DistributionRow> Rows;
};

struct RiverSection {
    int Rank = kUnranked;
    int UpstreamLinked = 0;
    float Discharge = 0;
    float StartLevel = 0;
    std::string River = std::string(kNameBytes, ' ');
    float FromKm = 0;
    float ToKm = 0;
    std::string DownstreamRiver = std::string(kNameBytes, ' ');
    float DownstreamKm = 0;
    std::string UpstreamRiver = std::string(kNameBytes, ' ');
    float UpstreamKm = 0;
    float OwnWidthBefore = 0;
    float OtherWidthBefore = 0;
    float WidthAfter = 0;
    float OwnAngle = 0;
    float OtherAngle = 0;
    int WeirSwitch = 0;
    int PierSwitch = 0;
    int SubmergedBridgeSwitch = 0;
    int BendSwitch = 0;
};

// The whole state of one run.
struct NetworkModel {
    int ConditionCount = 0; // rivers that reach the checks; 0 after a limit error
    std::vector<TributaryCondition> Conditions;

    int RiverSectionCount = 0;
    std::vector<RiverSection> Sections; // table order
    int TopRank = 0;
    std::vector<int> ComputationOrder; // 0-based section numbers, lowest rank first

    // Receives every line meant for the check file (Selmar mirrors it to its log).
    std::function<void(const eng::Formatted&)> report;
};

bool isBlankName(const std::string& name);
// The 19-byte name as UTF-8 text of 19 CP932 bytes.
std::string nameText(const std::string& name);

// Reads the tributary conditions, echoing them; returns the input flag.
// Unreadable input throws eng::InputError naming the file line.
int RED721(NetworkModel& m, eng::FixedFile& in);
// Checks the river table; returns the check flag.
int CHK721(NetworkModel& m);
// Builds the river sections, ranks and orders them; returns the network flag.
int NETSET(NetworkModel& m);
// The rank of the first section of `river` ending at `km`; a warning when there is none.
void RNKGET(NetworkModel& m, const std::string& river, float km, int& rank);
// Numbers the sections of `river` from `base`: mode 1 a branch of the trunk and 3 a side
// channel (downward, the last level with `base`), mode 2 a tributary (upward from base + 1).
void RNKSET(NetworkModel& m, int mode, const std::string& river, const std::string& connecting, int base, int n,
            float downstreamKm, float upstreamKm);
// Sorts `keys` ascending by the exchange rule, carrying `index` along.
void RSORT(std::vector<int>& keys, std::vector<int>& index);

// File lines (UTF-8, written as CP932 by the line writers).
eng::Formatted rowLine(const DistributionRow& r);
std::vector<eng::Formatted> echoHead(const TributaryCondition& c, int riverNumber);
eng::Formatted sectionRecord(const RiverSection& s);
// The work file: count line and one record per position of the computation order.
std::vector<eng::Formatted> NETOUT(const NetworkModel& m);

// The whole run of one build on the frame.
void RunNetwork(eng::RunFrame& frame, Build build);
eng::EngineTraits traitsOf(Build build);

} // namespace network
