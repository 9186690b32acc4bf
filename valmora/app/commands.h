#pragma once
// The main window's menu commands: each command's checks and messages, then the screen or
// procedure it starts; the flow calculation's commands go to the calculation controller.
// Screens of subsystems not built yet answer with a "not available yet" box instead of
// doing nothing.
#include "valmora/calc/forms/condforms.h"
#include "valmora/calc/riverbed/kasen.h"
#include "valmora/chart/rules/mdlQdChartMain.h"
#include "valmora/calc/controller/plotpicker.h"
#include "valmora/shell/rules/shell.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <utility>

class QWidget;
class RyukaCommands;

// What the interpolated-section tool is opened on: the section of the editor that was
// activated last, when that editor is open.
struct NaisoSource {
    std::string editorForm;
    std::string table;
    std::string caption;
    SectionKind kind = SectionKind::Planned;
};

// What the commands ask of the windows.
class CommandHost : public StartupHost {
public:
    // The Visible state of a form by name ("fdlgDanmenKeikakuDisplay", "Form18", ...).
    virtual bool IsVisible(const std::string& form) = 0;
    virtual void HardCopy() = 0;
    // fdlgOpenSelect, modal: -1 cancelled, else the choice (0 river database, 1 saved case).
    virtual int OpenSelect() = 0;
    virtual void ShowTreeMenu() = 0;
    // frmPitch, modal; on OK the index map is redrawn.
    virtual void ShowPitch() = 0;
    virtual void ShowAbout() = 0;
    // Ends the event loop after ConfirmQuit said yes.
    virtual void EndProgram() = 0;
    // The owner of the controller's dialogs and lists.
    virtual QWidget* Window() = 0;
    // The reach dialog over the master database; after a read the open document follows.
    virtual void ReadMaster() = 0;
    // The saved cases dialog; the chosen case becomes the open document.
    virtual void ReadCase() = 0;
    // The save dialog, filled, as its screen.
    virtual void SaveCase() = 0;
    // The case picker, modal: false when cancelled or no case is saved.
    [[nodiscard]] virtual bool PickCase(std::int16_t& caseNo) = 0;
    // The case archive screen over the index database, refilled and shown modeless.
    virtual void ShowArchives() = 0;
    // The screen switcher: a screen's form, made (hidden) when it is not loaded yet, null
    // when no form is registered for the code; and showing a screen by its code.
    virtual QWidget* LoadScreen(std::int32_t code) = 0;
    virtual void ShowScreen(std::int32_t code) = 0;
    // A modeless form as a child of the main window, shown.
    virtual void ShowChild(QWidget* form) = 0;
    // The same for a small screen that no other screen may cover (a calculator).
    virtual void ShowChildOnTop(QWidget* form) { ShowChild(form); }
    // The flow result case picker for that plot, refilled and shown modeless.
    virtual void ShowFutouPlotPicker(FutouPlot kind) = 0;
    // The drawing splash over the window for `ms` after a plot start.
    virtual void DrawingSplash(int ms) = 0;
    // The position search "位置検索" for a display kind; false when that kind's window is
    // not built yet.
    [[nodiscard]] virtual bool ShowPositionSearch(int /*kind*/) { return false; }
    // 編集 → 死水域（河道）: the expansion and contraction point search and its list; false
    // when no reach is open.
    [[nodiscard]] virtual bool ShowShisuiList() { return false; }
    // 表示/編集 › 河川構造物: the structure kind selector "構造物選択", the structure record
    // forms not on screen locked (display) or unlocked (edit).
    virtual void ShowStructureSelector(bool edit) = 0;
    // The structure and water-level list "一覧表表示" of a list kind, rebuilt and shown.
    virtual void ShowFeatureList(int listKind) = 0;
    // 表示/編集 › その他: the water-level records not on screen locked or unlocked.
    virtual void SetLevelEditMode(bool edit) = 0;
    // The interpolated-section tool on the section of the editor the source names, shown
    // only when that section is found; false when the window has no tool.
    [[nodiscard]] virtual bool OpenNaisoTool(const NaisoSource& /*source*/) { return false; }
    // The insertion check views' selection form, modeless; false when the window has none.
    [[nodiscard]] virtual bool ShowSelectSyokusei() { return false; }
};

std::optional<NaisoSource> NaisoSourceOf(const ShellState& state);

class FormDanmenList;

class MainCommands {
public:
    MainCommands(Shell& shell, CommandHost& host);
    ~MainCommands();

    // Runs the command of a menu item ("menuRead", "mnuCheckDanmen(2)", ...), as a click does.
    void Run(const std::string& itemId);

    // The end of the program (ファイル › 終了, the main window's close): the forms holding typed
    // values ask first, then the program's own question; true when it ends.
    bool ConfirmQuit();
    void ShowLog(const std::string& path);
    // The section editors' button that opens the interpolated-section tool.
    void menuNaiso_Make();
    // The flow condition screens, which the main window registers with its switcher.
    ConditionScreens& Conditions() { return conditions_; }
    // A run's batch started or ended, or a save removed a case's results: the flow-capacity
    // list and case picker follow (RyukaCommands::RunsChanged).
    void RunsChanged();

private:
    void PositionSearch(const std::string& itemId);
    void CheckDanmen(SectionKind item);
    // A reach or case is open in the databases of the program with its controller.
    bool HasOpenReach() const;
    // 区間入力: the automatic insertion dialog in interval mode.
    void InsertDanmen();
    // 編集 → 射流: the supercritical-flow interpolation dialog on the open document.
    void EditSyaryu();
    // A result list (2 flow, 3 section velocity) of a case chosen in the picker.
    void PickedFutouList(int list);
    // The plot commands, which need the controller and the index database; false for
    // another item.
    [[nodiscard]] bool PlotCommand(const std::string& itemId);
    // A plot of the last flow run's case (or the opened case's results).
    void FutouPlotCommand(FutouPlot kind);
    // The profile or cross-sections of a picked case's sections, without a flow run.
    void RiverDataPlot(bool crossSections);
    // A riverbed profile chart (index 0, 1, 2) of the open document's condition set, or of
    // a set picked by title.
    void KasyoChart(int menuIndex, bool pickSet);
    ProgramEnv programEnv();
    void NotAvailable(const std::string& itemId);
    // その他 › 河道断面一括変更: a river of the main river, then the batch change on it.
    void SodoChg();
    // 表示/編集 › 河川構造物.
    void StructureSelector(bool edit);

    Shell& shell_;
    CommandHost& host_;
    ConditionScreens conditions_;
    // The riverbed charts' state for the run: their line patterns go on from chart to chart.
    mdlQdChartMain::State kasyoChart_;
    // The flow-capacity commands with their open list and case picker.
    std::unique_ptr<RyukaCommands> ryuka_;
    // 情報リスト表示: the section list of a picked case, one window refilled at each choice.
    void DanmenList();
    QPointer<FormDanmenList> danmenList_;
};

// "「<caption>」はまだ使用できません。": the box of a command whose screen is not built yet.
std::string NotAvailableText(const std::string& caption);
