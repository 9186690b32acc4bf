#pragma once
// The flow engines' control files, written before a flow run. CP932, one record a line,
// CR LF; every path written is full.
#include "platform/jet/jet.h"
#include "shared/store/sectionkind.h"

#include <cstdint>
#include <optional>
#include <string>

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

// Before a batch of the flow engines: the outputs of the last flow batch go when it did not
// end (its case's lists could no longer tell), then the engines' logs and markers and their
// control files, so that no case is taken for the last run's until the new ones are written.
void ForgetPreviousFlowRun(const std::string& simulateDir);
// ForgetPreviousFlowRun, then the control files and every file the previous flow run of the
// case wrote (work files and results), so that whatever a list or plot finds after the run
// is the run's own and a run that did not end leaves no results; missing files are no error.
void DeletePreviousFlowFiles(const FlowRun& run);
void WriteSelmarInp(const FlowRun& run);
// The interval rows come from the work database, queried anew for each file.
void WriteRuvaneInp(const FlowRun& run, jet::Database& work);
void WritePavlekInp(const FlowRun& run, jet::Database& work);
// Deletes the previous run's files, then writes the three flow control files: 0, or 1
// after the warning box "clsKadoComm.FutouCalcReady".
[[nodiscard]] std::int16_t FutouCalcReady(const FlowRun& run, jet::Database& work);
// The three flow control files alone, the case's flow files left as they are (the flow
// capacity batch sets them aside and puts them back): 0, or 1 after the same box naming
// the caller's `procedure`.
[[nodiscard]] std::int16_t WriteFlowControlFiles(const FlowRun& run, jet::Database& work, const std::string& procedure);

} // namespace runfiles
