#include "ryukacommands.h"

#include "FormKekkaRyuka.h"
#include "messages.h"
#include "msg.h"
#include "ryukaforms.h"
#include "workmdb.h"
#include "zvcommon.h"

namespace {

bool refused(const std::string& text)
{
    if (text.empty())
        return false;
    msg::box(text, msg::Exclamation);
    return true;
}

} // namespace

bool RyukaCommands::menuCalcRKUnit(clsKadoComm& comm, const std::function<bool(clsDoc&)>& askOptions)
{
    if (refused(comm.Valid_CurCaseNo()) || !comm.gclsDoc)
        return false;
    if (!askOptions(*comm.gclsDoc))
        return false;
    if (comm.RyukaCalcUnit(*comm.gclsDoc, comm.gintCurCaseNo) == 0)
        return true;
    msg::box("流下能力計算に失敗しました。", msg::Exclamation);
    return false;
}

FormKekkaRyuka* RyukaCommands::List() const { return list_; }

FormKekkaRyuka* RyukaCommands::DispRyukaList(QWidget* owner, const std::string& root, const std::string& path)
{
    if (!mdlZvCommon::FileExists(path)) {
        mdlMsgBox::MsgWarning("ファイル " + path + " がありません。", 0, {});
        return nullptr;
    }
    if (!list_) {
        list_ = new FormKekkaRyuka(owner, root);
        list_->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (!list_->Show(path))
        return nullptr;
    return list_;
}

FormKekkaRyuka* RyukaCommands::menuKekaRyuka(QWidget* owner, clsKadoComm& comm, const std::string& root)
{
    if (refused(comm.Valid_RyukaCaseNo()))
        return nullptr;
    return DispRyukaList(owner, root, comm.RyukaDatOfLastRun());
}

bool RyukaCommands::Run(const std::string& itemId, clsKadoComm& comm, QWidget* owner, jet::Database& index,
                        const std::string& root, const PickCase& pickCase)
{
    if (itemId == "mnuCondCalcRyuka") {
        fdlgRyukaRyuryo::Show(owner, comm.RR());
    } else if (itemId == "menuCalcRKUnit") {
        menuCalcRKUnit(comm, [&](clsDoc& doc) {
            return fdlgRyukaUnitParam::ShowModal(owner, doc.Result, mdlWorkMdb::ExistsPlantZero(comm.Database(doc)));
        });
    } else if (itemId == "menuCalcRKMulti") {
        if (!picker_) {
            picker_ = new FormBkupSelRyuka(owner, index, root, comm);
            picker_->setAttribute(Qt::WA_DeleteOnClose);
        }
        picker_->FormInit();
        picker_->DataKind = 0;
        picker_->FormSetOperation(0);
        picker_->show();
        picker_->raise();
    } else if (itemId == "menuKekaRyuka") {
        menuKekaRyuka(owner, comm, root);
    } else if (itemId == "mnuRyukaList") {
        std::int16_t caseNo = 0;
        if (pickCase(caseNo))
            DispRyukaList(owner, root, mdlZvCommon::Path_RyukaDat(root, caseNo));
    } else if (itemId == "mnuRyukaListMulti") {
        clsRyukaMulti set(root);
        if (fdlgRyukaResultSel::ShowModal(owner, root, index, set))
            DispRyukaList(owner, root, set.RyukaDatFileName());
    } else {
        return false;
    }
    return true;
}
