/*
 * Turns the id of a chosen menu item into the action behind it. Run offers the id to one group of
 * commands after another, and the first group that claims it ends the search; an id left over at
 * the end is answered with a "not yet available" box. Groups that need the controller or the index
 * database are passed over while these are absent, so their ids fall through to the later steps.
 * The methods here check what must be open, ask for a case where one is needed and set the shared
 * state, then hand over to a dialog, the controller or the host window. Because later code reads
 * shell_.state, the order of checks, state changes and openings matters.
 */
#include "valmora/app/commands.h"
#include "shared/widgets/logviewer.h"

#include "shared/common/apppaths.h"
#include "valmora/chart/forms/chartcommands.h"
#include "valmora/calc/document/doc.h"
#include "valmora/calc/forms/fdlgSisenSel.h"
#include "valmora/interp/forms/fdlgSyaryu.h"
#include "platform/files/discard.h"
#include "platform/files/files.h"
#include "valmora/calc/forms/flowcommands.h"
#include "valmora/interp/forms/frmInsertDanmen.h"
#include "shared/widgets/hourglass.h"
#include "shared/widgets/typedwork.h"
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/calc/forms/kasyocommands.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "valmora/calc/riverbed/kasyoresult.h"
#include "valmora/calc/riverbed/riverbedrun.h"
#include "shared/common/messages.h"
#include "shared/common/runoutcome.h"
#include "platform/process/process.h"
#include "valmora/sodo/forms/sodoforms.h"
#include "valmora/calc/forms/ryukacommands.h"
#include "valmora/sections/forms/sectiontoolforms.h"
#include "valmora/calc/document/zvcommon.h"
#include "valmora/calc/plots/zvquillot.h"


#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

const char* const CrLf = "\r\n";

// One menu item that opens the position search: the form that must not be visible at that moment,
// the warning shown if it is, and the number the host gets to tell the searches apart.
struct PositionSearchCommand {
    std::string refusedWhileVisible; // "" : no check
    std::string message;
    int kind;
};

// The editing and the display item of the same sections each name the other's window: menuKeikaku
// is refused while fdlgDanmenKeikakuDisplay is visible, and menuKeiDisp while
// fdlgDanmenKeikakuEdit is. A new pair needs both entries, or the check works in one direction
// only. The kinds are not consecutive, so they cannot be derived from the position in the table.
const std::map<std::string, PositionSearchCommand>& positionSearchCommands()
{
    static const std::map<std::string, PositionSearchCommand> table = {
        {"menuKeikaku", {"fdlgDanmenKeikakuDisplay", "計画河道断面 表示画面を閉じてください", 0}},
        {"menuGenkyo", {"fdlgDanmenGenkyoDisplay", "現況河道断面 表示画面を閉じてください", 1}},
        {"menuKasyo", {"Form18", "河床材料画面を閉じて下さい", 2}},
        {"menuSyoku", {"Form19", "植生画面を閉じてください", 3}},
        {"menuHeimenK", {"", "", 6}},
        {"menuHeimanG", {"", "", 7}},
        {"menuKeiDisp", {"fdlgDanmenKeikakuEdit", "計画河道断面 編集画面を閉じてください", 8}},
        {"menuGenDisp", {"fdlgDanmenGenkyoEdit", "現況河道断面 編集画面を閉じてください", 9}},
        {"menuKasyoDisp", {"Form18", "河床材料画面を閉じて下さい", 10}},
        {"menuSyokuDisp", {"Form19", "植生画面を閉じてください", 11}},
    };
    return table;
}

// Opens the file for reading instead of asking whether it exists, so a log that is there but
// cannot be read counts as missing too. The stream closes again on return.
bool canBeOpened(const std::string& path)
{
    std::ifstream in(files::resolve(path));
    return in.good();
}

} // namespace

// Shared by NotAvailable and menuNaiso_Make, so that both give the same wording whether the
// caption comes from the menu or from a NaisoSource.
std::string NotAvailableText(const std::string& caption) { return "「" + caption + "」はまだ使用できません。"; }

// The callbacks hold this and reach the host through it, so they are good only while this object
// lives at the same address.
MainCommands::MainCommands(Shell& shell, CommandHost& host)
    : shell_(shell), host_(host),
      conditions_(shell, {[this](std::int32_t code) { host_.ShowScreen(code); },
                          [this](std::int32_t code) { return host_.LoadScreen(code); },
                          [this](const std::string& form) { return host_.IsVisible(form); },
                          [this](int listKind) { host_.ShowFeatureList(listKind); },
                          [this](bool edit) { host_.SetLevelEditMode(edit); }}),
      ryuka_(std::make_unique<RyukaCommands>())
{
    ryuka_->DrawingSplash = [this](int ms) { host_.DrawingSplash(ms); };
    ryuka_->ShowChild = [this](QWidget* form) { host_.ShowChild(form); };
}

// Defined here, where RyukaCommands is a complete type, because the unique_ptr needs that to
// delete it.
MainCommands::~MainCommands() = default;

void MainCommands::RunsChanged() { ryuka_->RunsChanged(shell_.gstrRootDir()); }

// The caption comes from the menu tree; an id the tree does not know is shown as it stands, so the
// box still names something.
void MainCommands::NotAvailable(const std::string& itemId)
{
    const MenuNode* node = FindMenu(itemId);
    msg::box(NotAvailableText(node ? node->caption : itemId), msg::Information);
}

// The order of the steps decides who gets an id that two groups would accept: the earlier one
// wins, and an entry in the table at the end is reached only if no step above it claimed the id.
void MainCommands::Run(const std::string& itemId)
{
    if (shell_.gclsKadoComm && FlowCommands::Run(itemId, *shell_.gclsKadoComm, host_.Window()))
        return;
    if (conditions_.Run(itemId))
        return;
    if (shell_.gclsKadoComm && shell_.dbIndex &&
        ryuka_->Run(itemId, *shell_.gclsKadoComm, host_.Window(), *shell_.dbIndex, shell_.gstrRootDir(),
                    [this](std::int16_t& caseNo) { return host_.PickCase(caseNo); }))
        return;
    // Both pointers are tested here because the plot methods behind PlotCommand dereference them
    // without a check of their own.
    if (shell_.gclsKadoComm && shell_.dbIndex && PlotCommand(itemId))
        return;
    if (positionSearchCommands().count(itemId)) {
        PositionSearch(itemId);
        return;
    }
    // These ids are put together from the menu name and the index in brackets: an entry with menu
    // "m" and index 3 answers to "m(3)". Both lists lead to the same chart; an item of
    // menuPlotKasyodaka first asks which condition set to draw.
    for (const auto* menu : {&mdlQdChartMain::mnuZumenKasyoudaka, &mdlQdChartMain::menuPlotKasyodaka})
        for (const auto& item : *menu)
            if (itemId == std::string(item.menu) + "(" + std::to_string(item.index) + ")") {
                KasyoChart(item.index, menu == &mdlQdChartMain::menuPlotKasyodaka);
                return;
            }
    if (shell_.gclsKadoComm) {
        KasyoForms forms(host_.Window());
        if (KasyoCommands(*shell_.gclsKadoComm, programEnv(), forms).Run(itemId))
            return;
    }
    const clsApp& app = *shell_.gclsApp;
    // The entries capture locals of this call by reference, so the table is built anew each time
    // and must not be made static.
    const std::map<std::string, std::function<void()>> commands = {
        {"menuRead",
         [&] {
             // Reset before the question is asked, so the mode is -1 even when the answer is
             // neither 0 nor 1 and nothing is read.
             shell_.state.SectionEditMode = -1;
             const int choice = host_.OpenSelect();
             if (choice == 0) {
                 // The reach limits are cleared before the master is read; reading a case, choice
                 // 1, leaves them to ReadCase.
                 shell_.state.reachBegin = 0;
                 shell_.state.reachEnd = 0;
                 host_.ReadMaster();
             } else if (choice == 1) {
                 host_.ReadCase();
             }
         }},
        {"menuWrite", [&] { host_.SaveCase(); }},
        {"menuEditEnd", [&] { host_.SaveCase(); }},
        {"mnuFutoList", [&] { PickedFutouList(2); }},
        {"mnuFutoListOnly", [&] { DanmenList(); }},
        {"menuDataSyori", [&] { host_.ShowArchives(); }},
        {"mnuFutoDanmenRyusokuList", [&] { PickedFutouList(3); }},
        {"menuQuit", [&] { ConfirmQuit(); }},
        {"mnuSodoChg", [&] { SodoChg(); }},
        {"menuKasenDisp", [&] { StructureSelector(false); }},
        {"menuKasen", [&] { StructureSelector(true); }},
        {"menuKouSodoCalc", [&] { host_.ShowChildOnTop(new FormSodoKouSuijiki); }},
        {"menuSodoCalc", [&] { host_.ShowChildOnTop(new FormSodoTeiSuiro); }},
        {"mnuCheckDanmen(1)", [&] { CheckDanmen(SectionKind::Planned); }},
        {"mnuCheckDanmen(2)", [&] { CheckDanmen(SectionKind::Present); }},
        {"mnuAutoDanmen(3)", [&] { InsertDanmen(); }},
        {"menuEditSyaryu", [&] { EditSyaryu(); }},
        {"menuShisui",
         [&] {
             if (!host_.ShowShisuiList())
                 NotAvailable("menuShisui");
         }},
        {"MenuHardCopy", [&] { host_.HardCopy(); }},
        {"menuKyoriPitch", [&] { host_.ShowPitch(); }},
        {"mnuNewMenu", [&] { host_.ShowTreeMenu(); }},
        {"mnuHelpLogSelmar", [&] { ShowLog(app.Path_SelmarLog()); }},
        {"mnuHelpLogRuvane", [&] { ShowLog(app.Path_RuvaneLog()); }},
        {"mnuHelpLogPavlek", [&] { ShowLog(app.Path_PavlekLog()); }},
        {"mnuHelpLogTobrin", [&] { ShowLog(app.Path_TobrinLog()); }},
        {"mnuHelpLogOstrin", [&] { ShowLog(app.Path_OstrinLog()); }},
        {"mnuHelpLogDurnel", [&] { ShowLog(app.Path_DurnelLog()); }},
        {"mnuHelpAbout", [&] { host_.ShowAbout(); }},
    };
    auto it = commands.find(itemId);
    if (it != commands.end())
        it->second();
    else
        NotAvailable(itemId);
}

// The id must be a key of the table, since at() throws for another one; Run looks it up before
// calling.
void MainCommands::PositionSearch(const std::string& itemId)
{
    const PositionSearchCommand& command = positionSearchCommands().at(itemId);
    // The refusal comes before the state is touched, so a refused command leaves SectionEditMode
    // as the open window had it.
    if (!command.refusedWhileVisible.empty() && host_.IsVisible(command.refusedWhileVisible)) {
        mdlMsgBox::MsgWarning(command.message, 0, {});
        return;
    }
    shell_.state.SectionEditMode = -1;
    // Kinds whose window is not built yet answer that they are not available.
    if (!host_.ShowPositionSearch(command.kind))
        NotAvailable(itemId);
}

// Two dialogs in a row: the first picks a river belonging to the main river, and the second opens
// only if the first ended with blnOK. With no databases, no section kind or no main river (Honryu
// returns other than 0) the command ends without a message of its own.
void MainCommands::SodoChg()
{
    const auto kind = shell_.GetDanmenKind();
    if (!shell_.dbIndex || !shell_.gdbWork || !kind)
        return;
    std::string mainRiver;
    float start = 0, end = 0;
    std::int16_t year = 0;
    if (clsDoc::Honryu(*shell_.dbIndex, mainRiver, start, end, year) != 0)
        return;
    fdlgSisenSel picker(host_.Window());
    picker.ShowModal(mainRiver, *shell_.gdbWork);
    if (picker.blnOK)
        fdlgSodo::ShowModal(host_.Window(), *shell_.gdbWork, mainRiver, picker.gSelected, *shell_.dbIndex, *kind);
}

void MainCommands::StructureSelector(bool edit)
{
    shell_.state.SectionEditMode = -1;
    host_.ShowStructureSelector(edit);
}

// The checks run from the general to the particular, and only the first that fails is reported.
// With the present sections open, mnuCheckDanmen(1) passes the first check if the insertion is
// done, then stops at the second because Present is not Planned. When no kind is known, the second
// check is skipped and the host decides.
void MainCommands::CheckDanmen(SectionKind item)
{
    auto error = [](const std::string& first, const std::string& second) {
        // Two line ends in a row leave an empty line between what is wrong and the advice.
        msg::box(first + CrLf + CrLf + second, msg::Exclamation, std::string("エラー"));
    };
    const auto kind = shell_.GetDanmenKind();
    if (shell_.state.DanmenInsertDone == 0)
        error("内挿断面の自動設定がされていません。", "「編集－死水域（植生）－区間入力」を行ってください。");
    else if (kind && kind != item)
        error(std::string("現在の断面種類は") + sectionkind::ToText(*kind) + "です。",
              std::string(sectionkind::ToText(item)) + "断面の確認はできません。");
    else if (!host_.ShowSelectSyokusei())
        NotAvailable(item == SectionKind::Planned ? "mnuCheckDanmen(1)" : "mnuCheckDanmen(2)");
}

// True is what allows InsertDanmen and EditSyaryu to dereference the databases, the controller and
// the section kind without further tests. A dialog that needs another of the shell's objects needs
// it added here.
bool MainCommands::HasOpenReach() const
{
    return shell_.gclsKadoComm && shell_.gdbWork && shell_.dbResult && shell_.dbIndex && shell_.GetDanmenKind();
}

void MainCommands::InsertDanmen()
{
    // The dialog works on the open reach or case, which only the program with its
    // controller holds.
    if (!HasOpenReach()) {
        NotAvailable("mnuAutoDanmen(3)");
        return;
    }
    shell_.state.DanmenInsertMode = 3;
    frmInsertDanmen::Show2(host_.Window(), {*shell_.gdbWork, *shell_.dbResult}, *shell_.dbIndex, *shell_.GetDanmenKind(),
                           shell_.state.DanmenInsertMode, shell_.state.DanmenInsertDone);
}

void MainCommands::EditSyaryu()
{
    if (!HasOpenReach()) {
        NotAvailable("menuEditSyaryu");
        return;
    }
    // Without a document there is no flow result: the dialog says so.
    const clsDoc* doc = shell_.gclsKadoComm->gclsDoc.get();
    fdlgSyaryu::ShowModal2(host_.Window(), *shell_.gdbWork, *shell_.dbResult, *shell_.GetDanmenKind(),
                           doc ? doc->Result.PathData7312Dat() : std::string());
}

// One list window is kept and filled again for the next case. A new one is shown only after it has
// been filled, and is deleted if that fails; one that already exists is neither shown nor deleted
// after a failure.
void MainCommands::DanmenList()
{
    std::int16_t caseNo = 0;
    if (!host_.PickCase(caseNo) || !shell_.dbIndex)
        return;
    const bool fresh = !danmenList_;
    if (fresh)
        danmenList_ = new FormDanmenList(shell_.gstrRootDir());
    bool filled = false;
    {
        // The block ends the hourglass before the window is shown or deleted.
        const Hourglass hourglass;
        filled = danmenList_->Grid_Setting(*shell_.dbIndex, apppaths::GetCaseMdbPath(shell_.gstrRootDir(), caseNo), caseNo);
    }
    if (filled && fresh)
        host_.ShowChild(danmenList_);
    else if (filled)
        danmenList_->show();
    else if (fresh)
        delete danmenList_;
}

// Only 3 selects the list with section velocities; other values, such as the 2 that Run passes,
// give the plain list.
void MainCommands::PickedFutouList(int list)
{
    std::int16_t caseNo = 0;
    if (!host_.PickCase(caseNo) || !shell_.gclsKadoComm)
        return;
    // A list that cannot be shown has said why; the command has nothing to add.
    if (list == 3)
        discard(shell_.gclsKadoComm->DispFutouDanmenRyusokuList(caseNo), DiscardReason::AlreadyReported);
    else
        discard(shell_.gclsKadoComm->DispFutouList(caseNo), DiscardReason::AlreadyReported);
}

// The result tells whether the id belongs to a plot, not whether one was drawn: a cancelled case
// choice still returns true, which keeps Run from going on to the "not available" box.
bool MainCommands::PlotCommand(const std::string& itemId)
{
    const std::map<std::string, std::function<void()>> plots = {
        {"menuZumenJudan", [&] { FutouPlotCommand(FutouPlot::Profile); }},
        {"menuZumenOudan", [&] { FutouPlotCommand(FutouPlot::CrossSections); }},
        {"menuZumenTokusei", [&] { FutouPlotCommand(FutouPlot::Characteristics); }},
        {"menuPlotJudan", [&] { host_.ShowFutouPlotPicker(FutouPlot::Profile); }},
        {"menuPlotOudan", [&] { host_.ShowFutouPlotPicker(FutouPlot::CrossSections); }},
        {"menuPlotTokusei", [&] { host_.ShowFutouPlotPicker(FutouPlot::Characteristics); }},
        {"menuPlotJudanOnly", [&] { RiverDataPlot(false); }},
        {"menuPlotOudanOnly", [&] { RiverDataPlot(true); }},
    };
    const auto it = plots.find(itemId);
    if (it == plots.end())
        return false;
    it->second();
    return true;
}

void MainCommands::FutouPlotCommand(FutouPlot kind)
{
    // Case 0 means there is no result to draw, and the command ends here. Otherwise StartFutouPlot
    // returns the time the splash is to stay, which goes straight to the host.
    const std::int16_t caseNo = FlowCommands::FutouResultCase(*shell_.gclsKadoComm);
    if (caseNo == 0)
        return;
    host_.DrawingSplash(StartFutouPlot(*shell_.gclsKadoComm, *shell_.dbIndex, shell_.gstrRootDir(), kind, caseNo));
}

void MainCommands::RiverDataPlot(bool crossSections)
{
    std::int16_t caseNo = 0;
    if (!host_.PickCase(caseNo))
        return;
    jet::Database& index = *shell_.dbIndex;
    // The plot covers the stretch stored for the picked case, not the one now open; without a
    // range there are no limits to draw between, so nothing starts.
    const std::optional<clsKadoComm::Range> range = shell_.gclsKadoComm->CaseRange(index, caseNo);
    if (!range)
        return;
    clsZvQuillot plot(index, shell_.gstrRootDir());
    // A start that failed has shown its own box; the splash follows either way.
    if (crossSections) {
        discard(plot.Plot_WendarOudan(caseNo, range->begin, range->end), DiscardReason::AlreadyReported);
        host_.DrawingSplash(PlotSplashMs::Sections);
    } else {
        discard(plot.Plot_WendarJyudan(caseNo, range->begin, range->end), DiscardReason::AlreadyReported);
        host_.DrawingSplash(PlotSplashMs::Profile);
    }
}

ProgramEnv MainCommands::programEnv()
{
    Shell& shell = shell_;
    // The work database is looked up when the function is called, not when the environment is
    // built. A database opened in between is therefore the one used, and building the environment
    // needs none, but calling the function does.
    return ProgramEnv{shell.folders, *shell.gclsApp, [&shell]() -> jet::Database& { return *shell.gdbWork; }};
}

// The condition set comes from the picker when pickSet is true, otherwise from the open document.
// Its run must have an ending on record before the result path and title are taken, so an empty
// ended further down means that no set was found.
void MainCommands::KasyoChart(int menuIndex, bool pickSet)
{
    std::string results, title, mainRiver;
    std::optional<runoutcome::Ended> ended;
    std::int16_t caseNo = 0;
    if (shell_.gclsKadoComm) {
        caseNo = shell_.gclsKadoComm->gintCurCaseNo;
        std::shared_ptr<clsKasyoCond> set;
        clsDoc* doc = shell_.gclsKadoComm->gclsDoc.get();
        // The picker takes precedence over the document's own set; leaving it without a choice
        // ends the command quietly, with no fallback to that set.
        if (pickSet) {
            KasyoForms forms(host_.Window());
            set = KasyoCommands(*shell_.gclsKadoComm, programEnv(), forms).PickSet();
            if (!set)
                return;
        } else if (doc) {
            set = doc->KasyoCond;
        }
        if (set) {
            // The chart of a run that did not end would show an earlier run's bed, or a part.
            ended = riverbedrun::Word(shell_.folders.gstrSimulateDir, *set);
            if (!ended)
                return;
            results = files::resolve(set->Path_Kasyores01Dat());
            title = set->Title();
        }
        if (doc && doc->KasenMaster())
            mainRiver = doc->KasenMaster()->HonryuName;
    }
    // Without a condition set there is no result file: the chart command says so.
    if (!ended) {
        mdlMsgBox::MsgWarning(KasyoResultList::ResultFileAbsence(results));
        return;
    }
    const std::string data716 = files::resolve(mdlZvCommon::Path_Data716Dat(shell_.gstrRootDir(), caseNo));
    mdlQdChartMain::ShowKasyoChart(kasyoChart_, host_.Window(), *ended, results, data716, title, mainRiver, menuIndex);
}

// Returns true only after EndProgram has been called. The typed values are asked about first, and
// a refusal there skips the second question; a caller must treat false as "the program goes on".
bool MainCommands::ConfirmQuit()
{
    // Each form holding typed values asks first, on every road to the end: its キャンセル calls
    // the quit off.
    if (!typedwork::MayLeaveAll() || !fmdiMainRules::ConfirmQuit(shell_, host_))
        return false;
    host_.EndProgram();
    return true;
}

void MainCommands::ShowLog(const std::string& path)
{
    if (!canBeOpened(path)) {
        // The message is built from the folder and the name without its extension:
        // "/simulate/selmar.log" under the root gives the folder ending in "/simulate" and the
        // name "selmar".
        const std::filesystem::path log(path);
        mdlMsgBox::MsgWarning(runoutcome::NoLogText(log.parent_path().string(), log.stem().string()), 0, {});
        return;
    }
    // A text that is not empty says the log belongs to another run than the open case's, and the
    // log is then not shown, so that its lines are not taken for this case's.
    if (const std::string other = LogOfAnotherRun(shell_.gstrRootDir(), shell_.state.openCase.CurCaseNo(), path); !other.empty()) {
        mdlMsgBox::MsgWarning(other, 0, {});
        return;
    }
    // The engines write CP932: the program's own window shows it decoded, in the IPA font.
    auto* viewer = new LogViewer(files::resolve(path), host_.Window());
    viewer->show();
}

// An editor counts only if it is both open and the active one. With both open, ActiveSectionEditor
// decides; with only the present editor open but Planned active, the result is empty. The caller
// must therefore have the active kind set before it asks.
std::optional<NaisoSource> NaisoSourceOf(const ShellState& state)
{
    if ((state.OpenViewFlags & OpenView::PlannedEditor) && state.ActiveSectionEditor == SectionKind::Planned)
        return NaisoSource{"fdlgDanmenKeikakuEdit", "計画河道断面テーブル", "内挿断面－計画河道", SectionKind::Planned};
    if ((state.OpenViewFlags & OpenView::PresentEditor) && state.ActiveSectionEditor == SectionKind::Present)
        return NaisoSource{"fdlgDanmenGenkyoEdit", "現況河道断面テーブル", "内挿断面－現況河道", SectionKind::Present};
    return std::nullopt;
}

void MainCommands::menuNaiso_Make()
{
    // Set before the source is known, so the mode becomes 0 even when no editor qualifies and no
    // tool opens.
    shell_.state.SectionEditMode = 0;
    const auto source = NaisoSourceOf(shell_.state);
    if (!source)
        return;
    if (!host_.OpenNaisoTool(*source))
        msg::box(NotAvailableText(source->caption), msg::Information);
}
