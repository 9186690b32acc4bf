#pragma once
// A record the next start finishes: a file an action writes before the steps that a kill or a
// power cut may cut short, naming those steps, so that the next start on the data root
// finishes the action or undoes it and nothing stays half done. It goes once the action is
// whole; one the start cannot act on stays, with the reason shown, for the start after. Each
// kind keeps its own code and the file names earlier versions stored:
//
// - The commit marks: `<database>.commit` and `<database>-journal.held` beside each database
//   of a commit over several (jet::Workspace's commit, platform/jet/committogether.cpp). Any
//   program finishes them as it opens or reads one of the databases; the start finishes those
//   of the root's databases first, before the kinds below read any of them.
// - The case records: `data_NN.saving` beside the case folders, of a case save, an archive
//   import or a delete (casejournal::sweepLeftovers, shared/store/casejournal.h).
// - The earlier results' record: `simulate/earlier.removing`, of a flow run's clean-up of the
//   earlier run (runoutcome::SweepEarlier, shared/common/runoutcome.h).
// - A folder being made in a case folder, `<name>.making-XXXXXX`: a new riverbed condition
//   set before it took its name (mdlZvCommon::MakeTmpDir, files::sweepTreesBeingMade).
#include <functional>
#include <string>
#include <vector>

namespace jet {
class Database;
}

namespace nextstart {

// The data root the start finishes records on; `index` hands over its index database, open;
// `databases` are the files a commit over several may span.
struct Root {
    std::string dir;
    std::string simulateDir;
    std::function<jet::Database&()> index;
    std::vector<std::string> databases;
};

// Finishes or undoes every record of one kind; a text for each that stays, naming the action,
// the file and the cause, and for each finished whose change was stored but not made durable:
// the start shows each as a warning.
using Finish = std::vector<std::string> (*)(const Root&);

// Every kind the start finishes, in the order it finishes them.
const std::vector<Finish>& Kinds();

} // namespace nextstart
