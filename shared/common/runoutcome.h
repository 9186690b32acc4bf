#pragma once
// Did a run end, and if not, where did it stop: the one answer every list, chart, plot and
// case screen of the main program asks before it shows a run's results. A batch runs its
// engines in the simulate folder; each leaves its log there and keeps its error marker
// until it ends normally. The main program removes the run's earlier results and the
// engines' logs and markers before it starts a batch, so that a result found afterwards is
// the run's own, a marker names the engine that stopped and a missing log one that never ran.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runoutcome {

enum class Batch { Flow, Capacity, Riverbed };

// The word that a run ended, which only the procedures below hand out: every reader of a
// run's results takes one, so that nothing shows a result without asking here. It vouches
// for the results in one folder (a case's, a set's, a condition set's).
class Ended {
public:
    const std::string& Folder() const { return folder_; }
    // The file lies in that folder (names without regard to case).
    bool Covers(const std::string& path) const;

private:
    friend struct Owner;
    explicit Ended(std::string folder) : folder_(std::move(folder)) {}
    std::string folder_;
};

// The flow run's main result in a case folder or a flow-capacity sample's folder.
std::string Data7311Dat(const std::string& folder);
// The simulate folder of the data root a case folder (<root>/河道データ/data_NN) lies in.
std::string SimulateOfCase(const std::string& caseDir);

// The engines of a batch that keep a log and a marker, in the order the batch runs them
// (the flow capacity's sample runs are flow runs).
const std::vector<std::string>& Engines(Batch batch);
// The batch's engines' logs and markers that go before the batch starts (the capacity
// batch's own: its samples' and the H-Q engine's; it sets the flow run's aside). One that
// stayed would be taken for this run's.
std::vector<std::string> EngineFiles(const std::string& simulateDir, Batch batch);
// Where the capacity batch keeps the marker of a sample's flow engine that stopped, once
// the sample's folder is gone, and the H-Q engine's own marker (kept by the batch around
// the engine, which keeps none).
std::string SampleMarker(const std::string& simulateDir, const std::string& sampleDir, const std::string& engine);
std::string VistelMarker(const std::string& simulateDir);
// What refuses a run whose clean-up cannot remove an earlier result or engine file: the
// file and the cause (an errno).
std::string NotRemovedText(const std::string& path, int err);
// The clean-up before a run: removes the earlier run's files that are there, then takes the
// removals to the disk, each folder whose names changed flushed once, so that what the run
// writes next (its control files first) never lies beside an earlier result after a power
// cut. A file that stays, or a folder that cannot be flushed, throws the numbered error
// naming it (NotRemovedText, notWrittenText), which the run's handler shows before it gives up.
// A run passes all its removals at once, so that each folder is flushed once.
void RemoveEarlier(const std::vector<std::string>& paths);
// The same in steps, each on the disk before the next begins, under a record in `simulateDir`
// (EarlierRecord) that names every file from the data root before any goes, and goes in a
// step after the last: a record the next start finishes (shared/store/nextstart.h), so a
// clean-up that a kill cuts short is finished at the next start (SweepEarlier), wherever the
// root has been copied or moved meanwhile. A record that cannot be written throws as a folder
// that cannot be flushed does.
void RemoveEarlierInSteps(const std::string& simulateDir, const std::vector<std::vector<std::string>>& steps);
std::string EarlierRecord(const std::string& simulateDir);
// At the start: finishes the clean-up that a kill cut short, removing the files its record
// names in the simulate folder and the case folders beside it, then, once those removals are
// on the disk, the record; a file that stays keeps the record for the next start.
void SweepEarlier(const std::string& simulateDir);

// The record that the engineer closed a batch's console before the batch ended, in the
// simulate folder: every reader of the batch's results names that, not an engine. The batch's
// next start removes it with its engines' files (EngineFiles).
std::string ClosedRecord(const std::string& simulateDir, Batch batch);
// Records that the console running the batch file in its folder (the simulate folder) was
// closed before the batch ended, once everything the batch started has ended. A batch of no
// run (a plot's) is recorded nowhere. The record that could not be written (errno says why),
// else "".
[[nodiscard]] std::string RecordClosed(const std::string& folder, const std::string& batchFile);

// The run a batch file starts (Flowbat.bat, VistelM.bat, vistel.bat, Kasyo.Bat); none for a
// batch of no run (a plot's).
std::optional<Batch> RunOf(const std::string& batchFile);
// "不等流計算", "流下能力計算", "河床変動計算".
std::string RunName(Batch batch);
// The record that a console runs the batch, in the simulate folder: the process group that
// runs it, with the boot it runs in and its leader's start (process::Group). It tells only
// while that group runs, so one a crash or a power cut left behind tells nothing, also once
// the group's number is taken again.
std::string RunningRecord(const std::string& simulateDir, Batch batch);
// Records that the console runs the batch file in its folder as the process group `group`
// (a batch of no run is recorded nowhere): the record that could not be written, else "".
[[nodiscard]] std::string RecordRunning(const std::string& folder, const std::string& batchFile, std::int64_t group);
// The batch has ended, of itself or by its console's close: its running record goes.
void RecordEnded(const std::string& folder, const std::string& batchFile);
// The run whose batch a console still runs in the simulate folder (RunningRecord), if any.
std::optional<Batch> Going(const std::string& simulateDir);
// What refuses a run started while another runs in the simulate folder, naming the run going
// and its case where its control file tells it: the second would write over the first's
// control files and results, and the first's end would take the second's record. "" when
// none runs.
std::string GoingRefusal(const std::string& simulateDir);
// What refuses a change of a case's folder (a save over it, a delete, an import) while the
// run going reads or writes it: its own run, or a capacity run over a set that takes its
// results. The engines read the case folder itself, not a copy. Names the run as
// GoingRefusal does, ending with `then` ("保存してください。"); "" when no run going reads the case.
std::string CaseInUseRefusal(const std::string& simulateDir, std::int16_t caseNo, const std::string& then);

struct Outcome {
    // The owner's word, when the run ended.
    std::optional<Ended> ended;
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
    // The engineer closed the batch's console before it ended (ClosedRecord).
    bool closed = false;
    // The batch is still going (RunningRecord): what its engines left so far is no result yet.
    bool running = false;
};

// The flow run of a case.
Outcome Flow(const std::string& simulateDir, const std::string& caseDir);
// The flow-capacity run whose results are in the folder (a case's or a set's).
Outcome Capacity(const std::string& simulateDir, const std::string& resultDir);
// The riverbed run of a condition set, whose five result files are given in order.
Outcome Riverbed(const std::string& simulateDir, const std::vector<std::string>& results);

// What a list, chart or plot says instead of the results of a run that has not ended;
// "" when it has. `whose` names the run's case where there is one (OfCase), so that a box
// opened from another case's list says which run it speaks of.
std::string Refusal(Batch batch, const Outcome& outcome, const std::string& whose = {});
// What a list says of a run that ended and whose results a later save of its case removed;
// OfCase goes before it.
std::string RemovedBySaveText(Batch batch);
// "ケース 2 の", which a box puts before the run it speaks of.
std::string OfCase(std::int16_t caseNo);
// What the log view says for an engine without a log in the simulate folder: it did not run
// in the last batch.
std::string NoLogText(const std::string& simulateDir, const std::string& engine);

} // namespace runoutcome
