#pragma once
// The main window's menu commands: each command's checks and messages, then the screen or
// procedure it starts; the flow calculation's commands go to the calculation controller.
// Screens of subsystems not built yet answer with a "not available yet" box instead of
// doing nothing.
#include "mdlQdChartMain.h"
#include "shell.h"

#include <optional>
#include <string>
#include <utility>

class QWidget;

// What the commands ask of the windows.
class CommandHost : public StartupHost {
public:
    // The Visible state of a form by name ("fdlgDanmenKeikakuDisplay", "Form18", ...).
    virtual bool IsVisible(const std::string& form) = 0;
    virtual bool HasPrinter() = 0;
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
    virtual bool PickCase(std::int16_t& caseNo) = 0;
    // The case archive screen over the index database, refilled and shown modeless.
    virtual void ShowArchives() = 0;
    // The position search "位置検索" for a display kind; false when that kind's window is
    // not built yet.
    virtual bool ShowPositionSearch(int /*kind*/) { return false; }
};

// What the interpolated-section tool is opened on: the section of the editor that was
// activated last, when that editor is open.
struct NaisoSource {
    std::string editorForm;
    std::string table;
    std::string caption;
    std::int16_t flag = 0;
};
std::optional<NaisoSource> NaisoSourceOf(const ShellState& state);

class MainCommands {
public:
    MainCommands(Shell& shell, CommandHost& host) : shell_(shell), host_(host) {}

    // Runs the command of a menu item ("menuRead", "mnuCheckDanmen(2)", ...), as a click does.
    void Run(const std::string& itemId);

    bool ConfirmQuit();
    void ShowLog(const std::string& path);
    // The section editors' button that opens the interpolated-section tool.
    void menuNaiso_Make();

private:
    void PositionSearch(const std::string& itemId);
    void CheckDanmen(int item);
    // A result list (2 flow, 3 section velocity) of a case chosen in the picker.
    void PickedFutouList(int list);
    // A riverbed profile chart (index 0, 1, 2) of the open document's condition set.
    void KasyoChart(int menuIndex);
    void NotAvailable(const std::string& itemId);

    Shell& shell_;
    CommandHost& host_;
    // The riverbed charts' state for the run: their line patterns go on from chart to chart.
    mdlQdChartMain::State kasyoChart_;
};

// "「<caption>」はまだ使用できません。": the box of a command whose screen is not built yet.
std::string NotAvailableText(const std::string& caption);
