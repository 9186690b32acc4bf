#pragma once
// Did a run end, and if not, where did it stop: the one answer every list, chart, plot and
// case screen of the main program asks before it shows a run's results. A batch runs its
// engines in the simulate folder; each leaves its log there and keeps its error marker
// until it ends normally. The main program removes the run's earlier results and the
// engines' logs and markers before it starts a batch, so that a result found afterwards is
// the run's own, a marker names the engine that stopped and a missing log one that never ran.
#include <string>
#include <vector>

namespace runoutcome {

enum class Batch { Flow, Capacity, Riverbed };

// The flow run's main result in a case folder or a flow-capacity sample's folder.
std::string Data7311Dat(const std::string& folder);
// The simulate folder of the data root a case folder (<root>/河道データ/data_NN) lies in.
std::string SimulateOfCase(const std::string& caseDir);

// The engines of a batch that keep a log and a marker, in the order the batch runs them
// (the flow capacity's sample runs are flow runs).
const std::vector<std::string>& Engines(Batch batch);
// Removes the batch's engines' logs and markers before the batch starts.
void ForgetEngineFiles(const std::string& simulateDir, Batch batch);

struct Outcome {
    bool ended = false;
    // The simulate folder's engine files are of the last batch for these results.
    bool lastRun = false;
    // The engine that stopped (its marker stayed), or with `started` false the first one
    // that left no log: it did not run, or it has not yet.
    std::string engine;
    bool started = true;
    // Where in the batch: the flow-capacity input whose flow run stopped.
    std::string input;
    // The first result that is missing, or empty.
    std::string missing;
    bool empty = false;
};

// The flow run of a case.
Outcome Flow(const std::string& simulateDir, const std::string& caseDir);
// The flow-capacity run whose results are in the folder (a case's or a set's).
Outcome Capacity(const std::string& simulateDir, const std::string& resultDir);
// The riverbed run of a condition set, whose five result files are given in order.
Outcome Riverbed(const std::string& simulateDir, const std::vector<std::string>& results);

// What a list, chart or plot says instead of the results of a run that has not ended;
// "" when it has.
std::string Refusal(Batch batch, const Outcome& outcome);

} // namespace runoutcome
