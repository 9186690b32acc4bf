#include "valmora/calc/forms/flowcommands.h"

#include "valmora/calc/forms/fdlgFutouParam.h"
#include "valmora/calc/flow/stoppedrun.h"
#include "platform/files/discard.h"
#include "platform/msg/msg.h"
#include "shared/store/workmdb.h"

#include <filesystem>

namespace FlowCommands {

bool Refused(const std::string& text)
{
    if (text.empty())
        return false;
    msg::box(text, msg::Exclamation);
    return true;
}

bool menuCalcFlow(clsKadoComm& comm, const std::function<bool(clsDoc&)>& askOptions)
{
    if (Refused(comm.Valid_CurCaseNo()) || !comm.gclsDoc)
        return false;
    return comm.FutouCalc(comm.gintCurCaseNo, *comm.gclsDoc, askOptions) == 0;
}

std::int16_t FutouListCase(const clsKadoComm& comm)
{
    // Opening a case forgets the last run; the case's own run stands in for it, whether it
    // ended or the list is to say where it stopped (told by the engines, or recorded in the
    // case once other runs replaced their files).
    if (comm.gintFutoCaseNo == 0 && comm.gintCurCaseNo != 0 && comm.gclsDoc) {
        const runoutcome::Outcome own = comm.FlowOutcome(comm.gintCurCaseNo);
        const std::string caseDir = std::filesystem::path(comm.Data721DatFileName(comm.gintCurCaseNo)).parent_path().string();
        if (own.ended || own.lastRun || !stoppedrun::Text(caseDir).empty())
            return comm.gintCurCaseNo;
    }
    return comm.gintFutoCaseNo;
}

std::int16_t FutouResultCase(const clsKadoComm& comm)
{
    const std::int16_t caseNo = FutouListCase(comm);
    if (caseNo == comm.gintFutoCaseNo && Refused(comm.Valid_FutoCaseNo()))
        return 0;
    return caseNo;
}

void menuKekaFutou(clsKadoComm& comm, int list)
{
    const std::int16_t caseNo = FutouResultCase(comm);
    if (caseNo == 0)
        return;
    // A list that cannot be shown has said why; the command has nothing to add.
    if (list == 3)
        discard(comm.DispFutouDanmenRyusokuList(caseNo), DiscardReason::AlreadyReported);
    else
        discard(comm.DispFutouList(caseNo), DiscardReason::AlreadyReported);
}

bool AskFlowOptions(QWidget* owner, clsDoc& doc, jet::Database& work)
{
    return fdlgFutouParam::ShowModal(owner, doc.Result, mdlWorkMdb::ExistsPlantZero(work));
}

bool Run(const std::string& itemId, clsKadoComm& comm, QWidget* owner)
{
    // The run reads the case's saved files: it asks first for a changed case to be saved. One
    // refused or not started has said why; the menu has nothing to add.
    if (itemId == "menuCalcFlow") {
        if (comm.SavedForRun())
            discard(menuCalcFlow(
                comm, [owner, &comm](clsDoc& doc) { return AskFlowOptions(owner, doc, comm.Database(doc)); }), DiscardReason::AlreadyReported);
    } else if (itemId == "menuKekaFutou")
        menuKekaFutou(comm, 2);
    else if (itemId == "menuKekaFutouDanmenRyusoku")
        menuKekaFutou(comm, 3);
    else
        return false;
    return true;
}

} // namespace FlowCommands
