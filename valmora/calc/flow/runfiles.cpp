#include "valmora/calc/flow/runfiles.h"

#include "platform/files/files.h"
#include "platform/files/lines.h"
#include "platform/text/cp932.h"
#include "shared/common/messages.h"
#include "shared/common/runoutcome.h"
#include "shared/casefields/casefields.h"
#include "valmora/calc/document/runfile.h"
#include "valmora/calc/flow/stoppedrun.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

namespace runfiles {

namespace {

std::string inCase(const FlowRun& run, const char* name) { return run.caseDir + "/" + name; }
std::string inSimulate(const FlowRun& run, const char* name) { return run.simulateDir + "/" + name; }

// RUVANE.INP and PAVLEK.INP end alike: files of the case, the dead-water switch and the
// interval rows, queried anew for each file.
void endFlowControlFile(runfile::TextFile& f, const FlowRun& run, std::initializer_list<const char*> caseFiles,
                        jet::Database& work)
{
    for (const char* name : caseFiles)
        f.line(inCase(run, name));
    f.line(std::to_string(run.plantDeadAreaEnabled));
    casefiles::PutDanmenNaisoKukan(work, f.raw());
    f.close();
}

// What a clean-up removes: first, and on the disk before the rest, the results whose
// presence says a flow run ended (data7311.dat), so that a clean-up cut anywhere leaves no
// case whose earlier result reads as whole to any list; one that a kill cuts short is
// finished at the next start.
struct Earlier {
    std::vector<std::string> marks;
    std::vector<std::string> rest;
};

void removeEarlier(const std::string& simulateDir, const Earlier& earlier)
{
    runoutcome::RemoveEarlierInSteps(simulateDir, {earlier.marks, earlier.rest});
}

// What a flow run wrote of its case's: the plots drawn from its results go too, since the
// viewer, opened on one, would show the old levels.
void addFlowResults(Earlier& earlier, const FlowRun& run)
{
    earlier.marks.push_back(runoutcome::Data7311Dat(run.caseDir));
    earlier.rest.push_back(stoppedrun::Path(run.caseDir));
    for (const char* name : {"selmar.wrk", "pavlek.wrk", "table.wrk", "oudan.wrk", "riv.jkn", "flow.dsk", "data7312.dat",
                             "data7313.dat", "fig1.plt", "fig2.plt", "fig4.plt"})
        earlier.rest.push_back(inCase(run, name));
}

std::vector<std::string> controlFiles(const std::string& simulateDir)
{
    return {simulateDir + "/SELMAR.INP", simulateDir + "/RUVANE.INP", simulateDir + "/PAVLEK.INP"};
}

// The last flow batch: SELMAR.INP names its case, and its engines' files are the only trace
// of where it stopped.
struct Previous {
    std::string caseDir;
    runoutcome::Outcome outcome;
};

// The files of the last flow batch that go before the next (ForgetPreviousFlowRun): a run
// that did not end loses its outputs with its engines' files.
Earlier previousFlowRunFiles(const std::string& simulateDir, std::optional<Previous>& previous)
{
    Earlier earlier;
    std::ifstream control(files::resolve(simulateDir + "/SELMAR.INP"), std::ios::binary);
    std::string line;
    if (files::ReadLine(control, line)) {
        FlowRun run;
        run.caseDir = std::filesystem::path(cp932::toUtf8(line)).parent_path().string();
        run.simulateDir = simulateDir;
        previous = Previous{run.caseDir, runoutcome::Flow(simulateDir, run.caseDir)};
        if (!previous->outcome.ended)
            addFlowResults(earlier, run);
    }
    for (std::string& path : runoutcome::EngineFiles(simulateDir, runoutcome::Batch::Flow))
        earlier.rest.push_back(std::move(path));
    for (std::string& path : controlFiles(simulateDir))
        earlier.rest.push_back(std::move(path));
    return earlier;
}

// Once its engines' files are gone, a last run that did not end is named by its case's own
// record, unless the case runs again now.
void keepStop(const std::optional<Previous>& previous, const std::string& nextCaseDir)
{
    if (previous && previous->outcome.lastRun && !previous->outcome.ended &&
        !files::sameIgnoringCase(files::resolve(previous->caseDir), files::resolve(nextCaseDir)))
        stoppedrun::Keep(previous->caseDir, previous->outcome);
}

void forgetPreviousFlowRun(const std::string& simulateDir, const std::string& nextCaseDir, Earlier more = {})
{
    std::optional<Previous> previous;
    Earlier earlier = previousFlowRunFiles(simulateDir, previous);
    earlier.marks.insert(earlier.marks.end(), more.marks.begin(), more.marks.end());
    earlier.rest.insert(earlier.rest.end(), more.rest.begin(), more.rest.end());
    removeEarlier(simulateDir, earlier);
    keepStop(previous, nextCaseDir);
}

// The three control files, written anew.
void writeControlFiles(const FlowRun& run, jet::Database& work)
{
    WriteSelmarInp(run);
    WriteRuvaneInp(run, work);
    WritePavlekInp(run, work);
}

} // namespace

void ForgetPreviousFlowRun(const std::string& simulateDir) { forgetPreviousFlowRun(simulateDir, {}); }

void DeletePreviousFlowFiles(const FlowRun& run)
{
    // One clean-up, on the disk before the control files are written.
    Earlier own;
    own.rest.push_back(inSimulate(run, "selmar.chk"));
    addFlowResults(own, run);
    forgetPreviousFlowRun(run.simulateDir, run.caseDir, std::move(own));
}

void WriteSelmarInp(const FlowRun& run)
{
    runfile::TextFile f(inSimulate(run, "SELMAR.INP"));
    f.line(inCase(run, "data721.dat")).line(inCase(run, "selmar.wrk")).line(inSimulate(run, "selmar.chk"));
    f.close();
}

void WriteRuvaneInp(const FlowRun& run, jet::Database& work)
{
    runfile::TextFile f(inSimulate(run, "RUVANE.INP"));
    f.line(run.caseLine).line(inCase(run, "selmar.wrk"));
    // The engines read a register code of neither kind as present.
    f.line(std::to_string(run.adjustQuantity))
        .line(std::to_string(sectionkind::ToCaseCode(run.sectionKind.value_or(SectionKind::Present))));
    endFlowControlFile(f, run, {"data712.dat", "data713.dat", "data715.dat", "data722.dat", "pavlek.wrk", "table.wrk",
                                "oudan.wrk", "riv.jkn"},
                       work);
}

void WritePavlekInp(const FlowRun& run, jet::Database& work)
{
    runfile::TextFile f(inSimulate(run, "PAVLEK.INP"));
    endFlowControlFile(f, run, {"table.wrk", "data716.dat", "pavlek.wrk", "data7311.dat", "flow.dsk", "data7312.dat",
                                "data7313.dat", "data71.dat"},
                       work);
}

std::int16_t FutouCalcReady(const FlowRun& run, jet::Database& work)
{
    try {
        // The clean-up removes the control files with the rest.
        DeletePreviousFlowFiles(run);
        writeControlFiles(run, work);
        return 0;
    } catch (const std::exception&) {
        // An earlier result that stays would be listed as this run's: the run does not start.
        mdlMsgBox::MsgWarning("clsKadoComm.FutouCalcReady");
        return 1;
    }
}

std::int16_t WriteFlowControlFiles(const FlowRun& run, jet::Database& work, const std::string& procedure)
{
    try {
        // The samples' runs replace the last flow batch's engine files.
        forgetPreviousFlowRun(run.simulateDir, run.caseDir);
        writeControlFiles(run, work);
        return 0;
    } catch (const std::exception&) {
        mdlMsgBox::MsgWarning(procedure);
        return 1;
    }
}

} // namespace runfiles
