#include "flowcommands.h"

#include "fdlgFutouParam.h"
#include "msg.h"
#include "workmdb.h"

namespace FlowCommands {

namespace {

bool refused(const std::string& text)
{
    if (text.empty())
        return false;
    msg::box(text, msg::Exclamation);
    return true;
}

} // namespace

bool menuCalcFlow(clsKadoComm& comm, const std::function<bool(clsDoc&)>& askOptions)
{
    if (refused(comm.Valid_CurCaseNo()) || !comm.gclsDoc)
        return false;
    if (!askOptions(*comm.gclsDoc))
        return false;
    return comm.FutouCalc(comm.gintCurCaseNo, *comm.gclsDoc) == 0;
}

void menuKekaFutou(clsKadoComm& comm, int list)
{
    if (refused(comm.Valid_FutoCaseNo()))
        return;
    if (list == 3)
        comm.DispFutouDanmenRyusokuList(comm.gintFutoCaseNo);
    else
        comm.DispFutouList(comm.gintFutoCaseNo);
}

bool AskFlowOptions(QWidget* owner, clsDoc& doc, jet::Database& work)
{
    return fdlgFutouParam::ShowModal(owner, doc.Result, mdlWorkMdb::ExistsPlantZero(work));
}

bool Run(const std::string& itemId, clsKadoComm& comm, QWidget* owner)
{
    if (itemId == "menuCalcFlow")
        menuCalcFlow(comm, [owner, &comm](clsDoc& doc) { return AskFlowOptions(owner, doc, comm.Database(doc)); });
    else if (itemId == "menuKekaFutou")
        menuKekaFutou(comm, 2);
    else if (itemId == "menuKekaFutouDanmenRyusoku")
        menuKekaFutou(comm, 3);
    else
        return false;
    return true;
}

} // namespace FlowCommands
