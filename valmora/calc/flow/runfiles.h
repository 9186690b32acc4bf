#pragma once
// The control files of the engines and the riverbed condition files, written before a
// flow or riverbed run. CP932, one record a line, CR LF; every path written is full.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <optional>
#include <string>

class clsKasyoCond;
class clsKasenMasterMdb;

namespace runfiles {

// What a flow run's control files name and carry.
struct FlowRun {
    std::string caseDir;     // <root>/河道データ/data_NN
    std::string simulateDir; // <root>/simulate
    std::string caseLine;    // the case line of the engine control files
    int adjustQuantity = 0;
    int plantDeadAreaEnabled = 0;
    // None for a case registered with neither kind.
    std::optional<SectionKind> sectionKind;
};

// Deletes the control files and every file the previous flow run of the case wrote (work
// files and results), so that whatever a list or plot finds after the run is the run's
// own and a run that did not end leaves no results; missing files are no error.
void DeletePreviousFlowFiles(const FlowRun& run);
void WriteSelmarInp(const FlowRun& run);
// The interval rows come from the work database, queried anew for each file.
void WriteRuvaneInp(const FlowRun& run, jet::Database& work);
void WritePavlekInp(const FlowRun& run, jet::Database& work);
// Deletes the previous run's files, then writes the three flow control files: 0, or 1
// after the warning box "clsKadoComm.FutouCalcReady".
[[nodiscard]] std::int16_t FutouCalcReady(const FlowRun& run, jet::Database& work);
// The three flow control files alone, the case's flow files left as they are (the flow
// capacity batch sets them aside and puts them back): 0, or 1 after the same box.
[[nodiscard]] std::int16_t WriteFlowControlFiles(const FlowRun& run, jet::Database& work);

// What a riverbed run's files name and carry.
struct RiverbedRun {
    std::string caseDir;
    std::string simulateDir;
    std::int16_t caseNo = 0;
    std::optional<SectionKind> sectionKind; // none leaves out DURNEL.INP line 5
};

// TOBRIN.INP, OSTRIN.INP, DURNEL.INP, Kasyojou01.Dat and Kasyojou02.Dat in that order;
// errors reach the caller.
void WriteRiverbedControlFiles(const RiverbedRun& run, clsKasyoCond& cond, const clsKasenMasterMdb& kasen);

// Kind 0 porosity into Dataku.Dat, kind 1 exchange-layer thickness into Datakok.Dat: one
// line per distinct distance mark of the main river's sections. 0, or -1 after the box.
[[nodiscard]] std::int16_t KasyoCalcReady_Layer(const RiverbedRun& run, clsKasyoCond& cond, clsKasenMasterMdb& kasen,
                                  jet::Database& work, int kind, const std::string& path);
// The main river's hydrograph into Datahy.Dat. 0, or -1 after the box.
[[nodiscard]] std::int16_t KasyoCalcReady_Hydro(const RiverbedRun& run, clsKasenMasterMdb& kasen, jet::Database& work);
// The three in order, each only after the previous one succeeded.
[[nodiscard]] std::int16_t KasyoCalcReady(const RiverbedRun& run, clsKasyoCond& cond, clsKasenMasterMdb& kasen, jet::Database& work);

} // namespace runfiles
