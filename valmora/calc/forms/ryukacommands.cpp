#include "valmora/calc/forms/ryukacommands.h"

#include "valmora/calc/forms/FormKekkaRyuka.h"
#include "valmora/calc/capacity/ryukalist.h"
#include "valmora/calc/forms/flowcommands.h"
#include "valmora/calc/flow/stoppedrun.h"
#include "shared/common/apppaths.h"
#include "shared/common/runoutcome.h"
#include "shared/common/messages.h"
#include "platform/files/discard.h"
#include "platform/msg/msg.h"
#include "valmora/calc/forms/ryukaforms.h"
#include "shared/store/workmdb.h"
#include "valmora/calc/document/zvcommon.h"
#include "valmora/calc/plots/zvquillot.h"

#include <filesystem>

bool RyukaCommands::menuCalcRKUnit(clsKadoComm& comm, const std::function<bool(clsDoc&)>& askOptions)
{
    // The run makes its own flow runs and its plot reads only what it writes: it needs no
    // flow run of the case (the list, which takes its levels from one, refuses without it).
    if (FlowCommands::Refused(comm.Valid_CurCaseNo()) || !comm.gclsDoc)
        return false;
    // A run that does not start has said why in its one box.
    return comm.RyukaCalcUnit(*comm.gclsDoc, comm.gintCurCaseNo, askOptions) == 0;
}

FormKekkaRyuka* RyukaCommands::List() const { return list_; }

void RyukaCommands::RunsChanged(const std::string& root)
{
    // The list has no rows to read again: with its results removed it would go on showing
    // capacities no run stands behind.
    if (list_ && list_->isVisible() &&
        !runoutcome::Capacity(apppaths::FillFolders(root).gstrSimulateDir, list_->List.ResultFolder()).ended)
        list_->close();
    if (picker_ && picker_->isVisible())
        picker_->Refill();
}

FormKekkaRyuka* RyukaCommands::DispRyukaList(QWidget* owner, clsKadoComm& comm, jet::Database& index,
                                             const std::string& root, const std::string& path)
{
    const std::optional<runoutcome::Ended> ended = comm.CapacityResult(std::filesystem::path(path).parent_path().string());
    if (!ended)
        return nullptr;
    if (!list_) {
        list_ = new FormKekkaRyuka(owner, root);
        list_->setAttribute(Qt::WA_DeleteOnClose);
        list_->StartPlot = [this, &comm, &index, root](const KekkaRyukaList& list, const std::string& hq2,
                                                       const runoutcome::Ended& listed) {
            // A case's result over the case's range; a set's over the listed range.
            if (const std::int16_t caseNo = list.ResultCase()) {
                PlotCase(comm, index, root, caseNo, hq2);
            } else if (list.IsSetFolder()) {
                clsZvQuillot plot(index, root);
                if (plot.Plot_Ryuka(listed, hq2, mdlZvCommon::Path_Data716Dat(root, list.intCaseNoTmp),
                                    list.ResultFolder() + "/fig3.plt", list.RangeBegin(), list.RangeEnd()) != 0 &&
                    DrawingSplash)
                    DrawingSplash(PlotSplashMs::Profile);
            }
        };
    }
    if (!list_->Show(*ended, path))
        return nullptr;
    return list_;
}

std::int16_t RyukaCommands::RyukaListCase(const clsKadoComm& comm)
{
    const std::int16_t caseNo = comm.gintCurCaseNo;
    if (comm.gintRyukaCaseNo != 0 || caseNo == 0 || !comm.gclsDoc)
        return comm.gintRyukaCaseNo;
    const std::string caseDir = std::filesystem::path(comm.Data721DatFileName(caseNo)).parent_path().string();
    const runoutcome::Outcome capacity = comm.CapacityOutcome(caseNo);
    const runoutcome::Outcome flow = comm.FlowOutcome(caseNo);
    if (capacity.ended || capacity.lastRun || (flow.lastRun && !flow.ended) || !stoppedrun::Text(caseDir).empty())
        return caseNo;
    return 0;
}

FormKekkaRyuka* RyukaCommands::menuKekaRyuka(QWidget* owner, clsKadoComm& comm, jet::Database& index,
                                             const std::string& root)
{
    const std::int16_t caseNo = RyukaListCase(comm);
    if (caseNo != comm.gintRyukaCaseNo)
        return DispRyukaList(owner, comm, index, root, mdlZvCommon::Path_RyukaDat(root, caseNo));
    // Unlike the other result commands, this one refuses in the box titled "警告".
    if (const std::string refusal = comm.Valid_RyukaCaseNo(); !refusal.empty()) {
        mdlMsgBox::MsgWarning(refusal, 0, {});
        return nullptr;
    }
    return DispRyukaList(owner, comm, index, root, comm.RyukaDatOfLastRun());
}

std::int64_t RyukaCommands::PlotCase(clsKadoComm& comm, jet::Database& index, const std::string& root,
                                     std::int16_t caseNo, const std::string& hqDsk)
{
    // The plot asks what the list asks: a run that did not end has no capacities to draw.
    const std::optional<runoutcome::Ended> ended = comm.CapacityResult(std::filesystem::path(hqDsk).parent_path().string());
    if (!ended)
        return 0;
    const std::optional<clsKadoComm::Range> range = comm.CaseRange(index, caseNo);
    if (!range)
        return 0;
    clsZvQuillot plot(index, root);
    const std::int64_t started =
        plot.Plot_Ryuka(*ended, hqDsk, mdlZvCommon::Path_Data716Dat(root, caseNo), mdlZvCommon::Path_Fig3Plt(root, caseNo),
                        range->begin, range->end);
    if (started != 0 && DrawingSplash)
        DrawingSplash(PlotSplashMs::Profile);
    return started;
}

std::int64_t RyukaCommands::PlotSet(clsKadoComm& comm, jet::Database& index, const std::string& root,
                                    const clsRyukaMulti& set)
{
    const std::optional<runoutcome::Ended> ended = comm.CapacityResult(set.gstrDir);
    if (!ended)
        return 0;
    clsZvQuillot plot(index, root);
    const std::int64_t started =
        plot.Plot_Ryuka(*ended, set.HqDskFileName(), set.Path_Data716Dat(), set.Path_Fig3Plt(), set.gsngDistBegin, set.gsngDistEnd);
    if (started != 0 && DrawingSplash)
        DrawingSplash(PlotSplashMs::Profile);
    return started;
}

bool RyukaCommands::Run(const std::string& itemId, clsKadoComm& comm, QWidget* owner, jet::Database& index,
                        const std::string& root, const PickCase& pickCase)
{
    if (itemId == "mnuCondCalcRyuka") {
        fdlgRyukaRyuryo::Show(owner, comm.RR());
    } else if (itemId == "menuCalcRKUnit") {
        // The run reads the case's saved files: it asks first for a changed case to be saved.
        // One refused or not started has said why; the menu has nothing to add.
        if (comm.SavedForRun())
            discard(menuCalcRKUnit(comm, [&](clsDoc& doc) {
                return fdlgRyukaUnitParam::ShowModal(owner, doc.Result, mdlWorkMdb::ExistsPlantZero(comm.Database(doc)));
            }), DiscardReason::AlreadyReported);
    } else if (itemId == "menuCalcRKMulti") {
        const bool made = !picker_;
        if (made)
            picker_ = new FormBkupSelRyuka(index, root, comm);
        picker_->FormInit();
        picker_->DataKind = 0;
        picker_->FormSetOperation(0);
        if (made) {
            ShowChild(picker_);
        } else {
            // Still open, or hidden by Escape: its frame comes back to the front.
            picker_->show();
            picker_->parentWidget()->show();
            picker_->parentWidget()->raise();
        }
    } else if (itemId == "menuKekaRyuka") {
        menuKekaRyuka(owner, comm, index, root);
    } else if (itemId == "mnuRyukaList") {
        std::int16_t caseNo = 0;
        if (pickCase(caseNo))
            DispRyukaList(owner, comm, index, root, mdlZvCommon::Path_RyukaDat(root, caseNo));
    } else if (itemId == "mnuRyukaListMulti") {
        clsRyukaMulti set(root);
        if (fdlgRyukaResultSel::ShowModal(owner, root, index, set))
            DispRyukaList(owner, comm, index, root, set.RyukaDatFileName());
    } else if (itemId == "menuZumenRyuka") {
        if (const std::int16_t caseNo = RyukaListCase(comm); caseNo != comm.gintRyukaCaseNo) {
            PlotCase(comm, index, root, caseNo, mdlZvCommon::Path_HqDsk(root, caseNo));
            return true;
        }
        if (FlowCommands::Refused(comm.Valid_RyukaCaseNo()))
            return true;
        if (comm.gintRyukaCaseNo == -1) {
            if (comm.gclsRMCur)
                PlotSet(comm, index, root, *comm.gclsRMCur);
        } else {
            PlotCase(comm, index, root, comm.gintRyukaCaseNo, mdlZvCommon::Path_HqDsk(root, comm.gintRyukaCaseNo));
        }
    } else if (itemId == "menuPlotRyuka") {
        std::int16_t caseNo = 0;
        if (pickCase(caseNo))
            PlotCase(comm, index, root, caseNo, mdlZvCommon::Path_HqDsk(root, caseNo));
    } else if (itemId == "menuPlotRyukaMulti") {
        clsRyukaMulti set(root);
        if (fdlgRyukaResultSel::ShowModal(owner, root, index, set) && set.SerializeIn() == 0)
            PlotSet(comm, index, root, set);
    } else {
        return false;
    }
    return true;
}
