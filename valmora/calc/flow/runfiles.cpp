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

void removeFlowResults(const FlowRun& run)
{
    // The plots drawn from them go too: the viewer, opened on one, would show the old levels.
    for (const char* name : {"selmar.wrk", "pavlek.wrk", "table.wrk", "oudan.wrk", "riv.jkn", "flow.dsk", "data7312.dat",
                             "data7313.dat", "fig1.plt", "fig2.plt", "fig4.plt"})
        runoutcome::RemoveEarlier(inCase(run, name));
    runoutcome::RemoveEarlier(runoutcome::Data7311Dat(run.caseDir));
}

} // namespace

void ForgetPreviousFlowRun(const std::string& simulateDir)
{
    // SELMAR.INP names the case of the last flow batch; its engines' files are the only
    // trace of where that run stopped, so a run that did not end loses its outputs with them.
    std::ifstream control(files::resolve(simulateDir + "/SELMAR.INP"), std::ios::binary);
    std::string line;
    if (files::ReadLine(control, line)) {
        FlowRun previous;
        previous.caseDir = std::filesystem::path(cp932::toUtf8(line)).parent_path().string();
        previous.simulateDir = simulateDir;
        if (!runoutcome::Flow(simulateDir, previous.caseDir).ended)
            removeFlowResults(previous);
    }
    control.close();
    runoutcome::ForgetEngineFiles(simulateDir, runoutcome::Batch::Flow);
    for (const char* name : {"SELMAR.INP", "RUVANE.INP", "PAVLEK.INP"})
        runoutcome::RemoveEarlier(simulateDir + "/" + name);
}

void DeletePreviousFlowFiles(const FlowRun& run)
{
    ForgetPreviousFlowRun(run.simulateDir);
    runoutcome::RemoveEarlier(inSimulate(run, "selmar.chk"));
    removeFlowResults(run);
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
        for (const char* name : {"SELMAR.INP", "RUVANE.INP", "PAVLEK.INP"})
            runoutcome::RemoveEarlier(inSimulate(run, name));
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
