/*
 * Carries out the main window's menu items by id. Run offers an id to the flow commands, the
 * position searches, the river bed charts and a table of closures, in that order, and the first
 * match ends the search. What matches nowhere gets a message that it is not available yet. Windows
 * are reached through host_, while modes and the current case live in shell_, whose gclsKadoComm
 * may be null.
 */
#include "commands.h"

#include "chartcommands.h"
#include "doc.h"
#include "files.h"
#include "flowcommands.h"
#include "kadocomm.h"
#include "kasyocond.h"
#include "messages.h"
#include "process.h"
#include "zvcommon.h"

#include <fstream>
#include <functional>
#include <map>

namespace {

const char* const CrLf = "\r\n";

struct PositionSearchCommand {
    std::string refusedWhileVisible; // "" : no check
    std::string message;
    int kind;
};

// The section entries exclude their counterpart: menuKeikaku is refused while
// fdlgDanmenKeikakuDisplay is visible, and menuKeiDisp while fdlgDanmenKeikakuEdit is. The two
// entries with an empty window name are never refused.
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

// Tests by opening for reading, so a file that exists but cannot be read counts as missing too.
bool canBeOpened(const std::string& path)
{
    std::ifstream in(files::resolve(path));
    return in.good();
}

} // namespace

std::string NotAvailableText(const std::string& caption) { return "「" + caption + "」はまだ使用できません。"; }

void MainCommands::NotAvailable(const std::string& itemId)
{
    const MenuNode* node = FindMenu(itemId);
    // An id without a menu node is shown as it is, in place of a caption.
    msg::box(NotAvailableText(node ? node->caption : itemId), msg::Information);
}

void MainCommands::Run(const std::string& itemId)
{
    // Without gclsKadoComm the flow commands are not asked, and their ids fall through to the
    // steps below.
    if (shell_.gclsKadoComm && FlowCommands::Run(itemId, *shell_.gclsKadoComm, host_.Window()))
        return;
    if (positionSearchCommands().count(itemId)) {
        PositionSearch(itemId);
        return;
    }
    // Both menus are searched for an id built as name plus index, such as mnuZumenKasyoudaka(1).
    // Only the index is passed on, so entries with the same index open the same chart.
    for (const auto* menu : {&mdlQdChartMain::mnuZumenKasyoudaka, &mdlQdChartMain::menuPlotKasyodaka})
        for (const auto& item : *menu)
            if (itemId == std::string(item.menu) + "(" + std::to_string(item.index) + ")") {
                KasyoChart(item.index);
                return;
            }
    // Needed before the table is built, so gclsApp must be set for every id that gets this far,
    // not just for the logs.
    const clsApp& app = *shell_.gclsApp;
    // Built anew on each call, because the closures refer to this object and to the local app.
    // They run before Run returns and so do not outlive either.
    const std::map<std::string, std::function<void()>> commands = {
        {"menuRead",
         [&] {
             // Reset before the selection opens, so the mode is -1 even when the choice is neither
             // 0 nor 1 and nothing is read.
             shell_.state.SectionEditMode = -1;
             const int choice = host_.OpenSelect();
             if (choice == 0) {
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
        {"menuDataSyori", [&] { host_.ShowArchives(); }},
        {"mnuFutoDanmenRyusokuList", [&] { PickedFutouList(3); }},
        {"menuQuit", [&] { ConfirmQuit(); }},
        {"mnuCheckDanmen(1)", [&] { CheckDanmen(1); }},
        {"mnuCheckDanmen(2)", [&] { CheckDanmen(2); }},
        {"MenuHardCopy",
         [&] {
             if (!host_.HasPrinter())
                 mdlMsgBox::MsgWarning("ﾌﾟﾘﾝﾀが存在しません。", 0, {});
             else
                 host_.HardCopy();
         }},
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

void MainCommands::PositionSearch(const std::string& itemId)
{
    // at() throws for an id outside the table; Run checks with count() before it calls this.
    const PositionSearchCommand& command = positionSearchCommands().at(itemId);
    if (!command.refusedWhileVisible.empty() && host_.IsVisible(command.refusedWhileVisible)) {
        mdlMsgBox::MsgWarning(command.message, 0, {});
        return;
    }
    // Comes after the refusal, so a refused command leaves the mode as it was.
    shell_.state.SectionEditMode = -1;
    // Kinds whose window is not built yet answer that they are not available.
    if (!host_.ShowPositionSearch(command.kind))
        NotAvailable(itemId);
}

// The missing automatic setting is reported before a mismatch of kinds. Kind 1 is planned and 2 is
// present, so kind 1 with item 2 is an error, while kind 1 with item 1 reaches the last branch.
void MainCommands::CheckDanmen(int item)
{
    auto error = [](const std::string& first, const std::string& second) {
        msg::box(first + CrLf + CrLf + second, msg::Exclamation, std::string("エラー"));
    };
    const int kind = shell_.GetDanmenKind();
    if (shell_.state.DanmenInsertDone == 0)
        error("内挿断面の自動設定がされていません。", "内挿断面自動設定を行ってください。");
    else if (kind == 1 && item == 2)
        error("現在の断面種類は計画です。", "現況断面の確認はできません。");
    else if (kind == 2 && item == 1)
        error("現在の断面種類は現況です。", "計画断面の確認はできません。");
    else
        NotAvailable("mnuCheckDanmen(" + std::to_string(item) + ")");
}

void MainCommands::PickedFutouList(int list)
{
    std::int16_t caseNo = 0;
    // The picker comes first in the condition, so it is shown even when gclsKadoComm is null; the
    // chosen case is then dropped.
    if (!host_.PickCase(caseNo) || !shell_.gclsKadoComm)
        return;
    if (list == 3)
        shell_.gclsKadoComm->DispFutouDanmenRyusokuList(caseNo);
    else
        shell_.gclsKadoComm->DispFutouList(caseNo);
}

void MainCommands::KasyoChart(int menuIndex)
{
    // Without a condition set there is no result file: the chart command says so.
    std::string results, title, mainRiver;
    // Stays 0 without gclsKadoComm, and the path below is then built for case 0.
    std::int16_t caseNo = 0;
    if (shell_.gclsKadoComm) {
        caseNo = shell_.gclsKadoComm->gintCurCaseNo;
        if (clsDoc* doc = shell_.gclsKadoComm->gclsDoc.get()) {
            // The condition set and the river master are tested separately, so a chart can have a
            // river name without results, or results without a river name.
            if (doc->KasyoCond) {
                results = files::resolve(doc->KasyoCond->Path_Kasyores01Dat());
                title = doc->KasyoCond->Title();
            }
            if (doc->KasenMaster())
                mainRiver = doc->KasenMaster()->HonryuName;
        }
    }
    const std::string data716 = files::resolve(mdlZvCommon::Path_Data716Dat(shell_.gstrRootDir(), caseNo));
    mdlQdChartMain::ShowKasyoChart(kasyoChart_, host_.Window(), results, data716, title, mainRiver, menuIndex);
}

// Returns false when the rules decline, and the program keeps running. EndProgram is called only
// after they agree.
bool MainCommands::ConfirmQuit()
{
    if (!fmdiMainRules::ConfirmQuit(shell_, host_))
        return false;
    host_.EndProgram();
    return true;
}

void MainCommands::ShowLog(const std::string& path)
{
    // Checked before the viewer starts, so that a missing log gets its own message; the zero
    // tested below means that the start itself failed.
    if (!canBeOpened(path)) {
        mdlMsgBox::MsgWarning("ﾌｧｲﾙ : '" + path + "' が存在しません。", 0, {});
        return;
    }
    process::Command viewer;
    viewer.program = "xdg-open";
    // The viewer gets the resolved path, while both messages show the path as it was passed in.
    viewer.arguments = {files::resolve(path)};
    viewer.workingDir = files::resolve(shell_.folders.gstrSimulateDir);
    if (process::launcher().start(viewer) == 0)
        mdlMsgBox::MsgWarning("ﾌｧｲﾙ : '" + path + "' を表示できません。", 0, {});
}

// The open flag and the active editor must agree. With both editors open, ActiveSectionEditor
// decides: 1 gives the planned table and 2 the present one. An active number whose flag is not set
// gives nullopt.
std::optional<NaisoSource> NaisoSourceOf(const ShellState& state)
{
    if ((state.OpenViewFlags & OpenView::PlannedEditor) && state.ActiveSectionEditor == 1)
        return NaisoSource{"fdlgDanmenKeikakuEdit", "計画河道断面テーブル", "内挿断面－計画河道", 2};
    if ((state.OpenViewFlags & OpenView::PresentEditor) && state.ActiveSectionEditor == 2)
        return NaisoSource{"fdlgDanmenGenkyoEdit", "現況河道断面テーブル", "内挿断面－現況河道", 3};
    return std::nullopt;
}

void MainCommands::menuNaiso_Make()
{
    // Set before the source is looked up, so the mode becomes 0 even when no editor qualifies and
    // the method returns without a message.
    shell_.state.SectionEditMode = 0;
    const auto source = NaisoSourceOf(shell_.state);
    if (!source)
        return;
    // The tool reads the section at the editor's river and distance once it exists.
    msg::box(NotAvailableText(source->caption), msg::Information);
}
