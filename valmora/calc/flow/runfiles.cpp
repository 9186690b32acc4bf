#include "valmora/calc/flow/runfiles.h"

#include "platform/files/files.h"
#include "platform/files/lines.h"
#include "platform/text/cp932.h"
#include "shared/common/messages.h"
#include "shared/common/runoutcome.h"
#include "shared/store/workmdb.h"
#include "valmora/calc/document/runfile.h"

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
    mdlWorkMdb::PutDanmenNaisoKukan(work, f.raw());
    f.close();
}

// What a flow run wrote of its case's: the plots drawn from its results go too, since the
// viewer, opened on one, would show the old levels.
void addFlowResults(std::vector<std::string>& paths, const FlowRun& run)
{
    for (const char* name : {"selmar.wrk", "pavlek.wrk", "table.wrk", "oudan.wrk", "riv.jkn", "flow.dsk", "data7312.dat",
                             "data7313.dat", "fig1.plt", "fig2.plt", "fig4.plt"})
        paths.push_back(inCase(run, name));
    paths.push_back(runoutcome::Data7311Dat(run.caseDir));
}

// The files of the last flow batch that go before the next (ForgetPreviousFlowRun).
std::vector<std::string> previousFlowRunFiles(const std::string& simulateDir)
{
    std::vector<std::string> paths;
    // SELMAR.INP names the case of the last flow batch; its engines' files are the only
    // trace of where that run stopped, so a run that did not end loses its outputs with them.
    std::ifstream control(files::resolve(simulateDir + "/SELMAR.INP"), std::ios::binary);
    std::string line;
    if (files::ReadLine(control, line)) {
        FlowRun previous;
        previous.caseDir = std::filesystem::path(cp932::toUtf8(line)).parent_path().string();
        previous.simulateDir = simulateDir;
        if (!runoutcome::Flow(simulateDir, previous.caseDir).ended)
            addFlowResults(paths, previous);
    }
    for (std::string& path : runoutcome::EngineFiles(simulateDir, runoutcome::Batch::Flow))
        paths.push_back(std::move(path));
    for (const char* name : {"SELMAR.INP", "RUVANE.INP", "PAVLEK.INP"})
        paths.push_back(simulateDir + "/" + name);
    return paths;
}

} // namespace

void ForgetPreviousFlowRun(const std::string& simulateDir)
{
    runoutcome::RemoveEarlier(previousFlowRunFiles(simulateDir));
}

void DeletePreviousFlowFiles(const FlowRun& run)
{
    // One clean-up, on the disk before the control files are written.
    std::vector<std::string> paths = previousFlowRunFiles(run.simulateDir);
    paths.push_back(inSimulate(run, "selmar.chk"));
    addFlowResults(paths, run);
    runoutcome::RemoveEarlier(paths);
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
        DeletePreviousFlowFiles(run);
    } catch (const std::exception&) {
        // An earlier result that stays would be listed as this run's: the run does not start.
        mdlMsgBox::MsgWarning("clsKadoComm.FutouCalcReady");
        return 1;
    }
    return WriteFlowControlFiles(run, work);
}

std::int16_t WriteFlowControlFiles(const FlowRun& run, jet::Database& work)
{
    try {
        runoutcome::RemoveEarlier({inSimulate(run, "SELMAR.INP"), inSimulate(run, "RUVANE.INP"), inSimulate(run, "PAVLEK.INP")});
        WriteSelmarInp(run);
        WriteRuvaneInp(run, work);
        WritePavlekInp(run, work);
        return 0;
    } catch (const std::exception&) {
        mdlMsgBox::MsgWarning("clsKadoComm.FutouCalcReady");
        return 1;
    }
}

} // namespace runfiles
