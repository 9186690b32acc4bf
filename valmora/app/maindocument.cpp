#include "valmora/app/maindocument.h"

#include "valmora/calc/document/doc.h"
#include "valmora/calc/forms/condforms.h"
#include "valmora/reach/forms/fdlgOpenMaster.h"
#include "shared/common/apppaths.h"
#include "shared/common/messages.h"
#include "shared/widgets/typedwork.h"
#include "platform/files/files.h"
#include "valmora/app/kadocommhost.h"
#include "valmora/app/sectionscreens.h"
#include "valmora/app/windowhost.h"
#include "shared/store/keisankukan.h"

namespace {

// The controller and the host it works through, in one allocation: whoever holds the
// controller keeps its host alive. While it lives, every change of the work database marks
// the open case changed, and the caption shows it.
struct Controller {
    Controller(Shell& shell, WindowHost& window, MainDocument& document, ConditionScreens& conditions)
        : shell(shell),
          host(
              shell, window.Window(), [&window](bool master, const CaptionFacts& facts) { window.CaptionSet(master, facts); },
              [&window] { window.RefreshMenus(); }, [&document] { return document.SaveOpenCase(); },
              [&conditions] { return conditions.RefusedForUnsavedChanges(); }),
          comm(host)
    {
        TrackWorkChanges(shell, [&window] { window.ShowCaption(); });
    }
    ~Controller() { StopTrackingWorkChanges(shell); }
    Shell& shell;
    ShellKadoCommHost host;
    clsKadoComm comm;
};

} // namespace

ShellCaseDocument::ShellCaseDocument(Shell& shell, WindowHost& window, SectionScreens& sections)
    : DocumentCase([&shell]() -> clsDoc* { return shell.gclsKadoComm ? shell.gclsKadoComm->gclsDoc.get() : nullptr; }),
      shell_(shell), window_(window), sections_(sections)
{
}

void ShellCaseDocument::CaseSave()
{
    if (shell_.gclsKadoComm)
        shell_.gclsKadoComm->CaseSave();
    // The case's commands came on whole: those the section kind rules out go off again.
    SetMenuState();
    // The save removed the case's results: no list open keeps marking them.
    window_.RunsChanged();
}

void ShellCaseDocument::CaseOpen()
{
    if (shell_.gclsKadoComm)
        shell_.gclsKadoComm->CaseOpen();
    sections_.ShowNewDocument();
}

void ShellCaseDocument::RedrawIndexMap()
{
    // A new reach or case: a position search still open lists the rivers of the one before.
    window_.unloadScreen(525);
    window_.RedrawIndexMap();
}

void ShellCaseDocument::SetMenuState()
{
    shell_.SetMenuState();
    window_.RefreshMenus();
}

void ShellCaseDocument::SetBusy(bool busy) { window_.SetBusy(busy); }

MainDocument::MainDocument(Shell& shell, WindowHost& window, SectionScreens& sections, ConditionScreens& conditions)
    : shell_(shell), window_(window), sections_(sections), conditions_(conditions), doc_(shell, window, sections)
{
}

MainDocument::~MainDocument() = default;

std::shared_ptr<clsKadoComm> MainDocument::MakeKadoComm(Shell& shell)
{
    auto controller = std::make_shared<Controller>(shell, window_, *this, conditions_);
    return std::shared_ptr<clsKadoComm>(controller, &controller->comm);
}

void MainDocument::InitReadDialogs()
{
    shell_.state.reachBegin = shell_.state.reachEnd = 0;
    if (!shell_.gdbMaster || !shell_.gdbWork || !shell_.dbIndex)
        return;
    reach::OpenMaster rules({*shell_.gdbMaster, *shell_.gdbWork, *shell_.dbIndex}, shell_.state,
                            shell_.state.gintCurrentYear);
    rules.Fm1_Init();
    reach_ = {rules.yearText, rules.year, rules.kindOption};
}

void MainDocument::ReadMaster()
{
    if (!shell_.gdbMaster || !shell_.gdbWork || !shell_.dbIndex)
        return;
    reach::OpenMaster rules({*shell_.gdbMaster, *shell_.gdbWork, *shell_.dbIndex}, shell_.state,
                            shell_.state.gintCurrentYear);
    clsKeisanKukan ranges({shell_.gdbMaster.get(), shell_.dbIndex.get(), shell_.dbResult.get()});
    rules.yearText = reach_.yearText;
    rules.year = reach_.year;
    rules.kindOption = reach_.kindOption;
    // The dialog reads the master as it is made: a wait for another program that ends
    // (キャンセル, the limit) is a dialog never shown, and nothing is read.
    bool read = false;
    // Another reach replaces the work database: what it holds unsaved is saved or let go first.
    if (MayReplaceOpen())
        mdlMsgBox::Trapped("fdlgOpenMaster.Form_Load", "エラー", [&] {
            fdlgOpenMaster dialog(window_.Window(), rules, ranges, *shell_.gdbMaster);
            read = dialog.ShowModal();
        });
    reach_ = {rules.yearText, rules.year, rules.kindOption};
    if (!read) {
        shell_.menus.SetAllEnabled({"menuKeiDisp", "menuGenDisp", "menuHeimenK", "menuHeimanG"}, true);
        return;
    }
    doc_.RedrawIndexMap();
    if (shell_.gclsKadoComm)
        shell_.gclsKadoComm->MasterOpen();
    sections_.ShowNewDocument();
    // After the controller, which enables the master's commands whatever was read.
    doc_.SetMenuState();
}

CaseDatabases MainDocument::Databases()
{
    return {shell_.gwsMain, shell_.gdbWork, *shell_.dbIndex, shell_.gstrRootDir()};
}

Form6Rules& MainDocument::SaveRules()
{
    if (!saveRules_) {
        Shell& shell = shell_;
        writers_ = std::make_unique<WorkCaseWriters>(
            [&shell]() -> jet::Database& { return *shell.gdbWork; }, shell.gstrRootDir(),
            [&shell] { return shell.GetDanmenKind(); },
            [&shell] {
                return shell.gclsKadoComm && shell.gclsKadoComm->gclsDoc ? shell.gclsKadoComm->gclsDoc->DanmenKind
                                                                          : std::nullopt;
            });
        saveRules_ = std::make_unique<Form6Rules>(Databases(), shell.state, *writers_, doc_);
    }
    return *saveRules_;
}

fdlgOpenBkupRules& MainDocument::OpenRules()
{
    if (!openRules_)
    {
        openRules_ = std::make_unique<fdlgOpenBkupRules>(Databases(), shell_.state, doc_);
        openRules_->endEdits = [] { return typedwork::MayLeaveAll(); };
        openRules_->saveOpenCase = [this] { return SaveBeforeReplace(); };
    }
    return *openRules_;
}

QWidget* MainDocument::MakeSaveForm() { return new Form6(SaveRules()); }

void MainDocument::SaveCase()
{
    if (!shell_.dbIndex)
        return;
    auto* form = static_cast<Form6*>(window_.LoadScreen(512));
    // Nothing loaded: the form said so and stays hidden.
    if (form->Fm6_Disp())
        window_.ShowScreen(512);
}

bool MainDocument::SaveOpenCase()
{
    if (!shell_.dbIndex || !shell_.gdbWork)
        return false;
    const bool saved = SaveRules().SaveOpenCase();
    // A save form left open shows the fields of its own filling no more.
    window_.hideScreen(512);
    return saved;
}

bool MainDocument::MayReplaceOpen()
{
    return typedwork::MayLeaveAll() &&
           fmdiMainRules::MayReplaceOpenCase(shell_.state.openCase, [this] { return SaveBeforeReplace(); });
}

bool MainDocument::SaveBeforeReplace()
{
    if (shell_.state.openCase.CurCaseNo() > 0)
        return SaveOpenCase();
    // The case picker asking gives way to the save screen.
    if (openDialog_)
        openDialog_->hide();
    SaveCase();
    return false;
}

void MainDocument::ReadCase()
{
    if (!shell_.dbIndex)
        return;
    if (!openDialog_)
        openDialog_ = new fdlgOpenBkup(OpenRules(), window_.Window());
    openDialog_->Fm5_GDisp();
    openDialog_->exec();
}

bool MainDocument::PickCase(std::int16_t& caseNo)
{
    if (!shell_.dbIndex)
        return false;
    fdlgBkupSelRules rules(*shell_.dbIndex, shell_.gstrRootDir());
    return fdlgBkupSel::ShowModal(window_.Window(), rules, caseNo) == -1;
}
