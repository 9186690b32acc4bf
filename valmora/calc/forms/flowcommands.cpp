#include "flowcommands.h"

#include "errors.h"
#include "FormKekkaFutou.h"
#include "fdlgFutouParam.h"
#include "kasen.h"
#include "msg.h"
#include "shell.h"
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

ShellKadoCommHost::ShellKadoCommHost(Shell& shell, QWidget* owner,
                                     std::function<void(bool, const CaptionFacts&)> caption,
                                     std::function<void()> refreshMenus)
    : shell_(shell), owner_(owner), caption_(std::move(caption)), refreshMenus_(std::move(refreshMenus))
{
}

MenuItems& ShellKadoCommHost::Menus() { return shell_.menus; }

void ShellKadoCommHost::CaptionSet(bool master, std::int16_t caseNo)
{
    CaptionFacts facts;
    facts.caseNo = caseNo;
    float start = 0, end = 0;
    std::int16_t year = 0;
    clsDoc::Honryu(*shell_.dbIndex, facts.mainRiver, start, end, year);
    facts.begin = start;
    facts.end = end;
    facts.year = std::to_string(year);
    facts.danmenKindText = AppDanmenKind() == 1 ? "計画" : AppDanmenKind() == 2 ? "現況" : "";
    if (caption_)
        caption_(master, facts);
    if (refreshMenus_)
        refreshMenus_();
}

jet::Database& ShellKadoCommHost::Index() { return *shell_.dbIndex; }
jet::Database& ShellKadoCommHost::Work()
{
    if (!shell_.gdbWork)
        throw msg::error(msg::ErrObjectNotSet);
    return *shell_.gdbWork;
}
const std::string& ShellKadoCommHost::RootDir() const { return shell_.gstrRootDir(); }
std::int16_t ShellKadoCommHost::AppDanmenKind() const { return shell_.GetDanmenKind(); }

std::shared_ptr<clsKasenMasterMdb> ShellKadoCommHost::NewKasenMaster()
{
    Shell& shell = shell_;
    return std::make_shared<clsKasenMasterMdb>(
        ProgramEnv{shell.folders, *shell.gclsApp, [&shell]() -> jet::Database& { return *shell.gdbWork; }});
}

void ShellKadoCommHost::ShowFutouList(int list, clsDoc& doc)
{
    if (list == 3) {
        FormKekkaFutou3 form(owner_);
        form.ShowModal2(owner_, FutouResultPathsOf(doc.Result));
    } else {
        FormKekkaFutou2 form(owner_);
        form.ShowModal2(owner_, FutouResultPathsOf(doc.Result));
    }
}
