/*
 * Runs the main window's menu commands by item id against a scripted window and checks what the
 * user would see. A fixture builds the shell state over a test folder tree and gives the commands
 * a fake host that logs the calls made on it, while scripted message boxes capture prompts and
 * supply answers. A test sets the state first (visible forms, open case, flags, files on disk),
 * runs the command, then compares messages and logged calls. The log tests also open real Qt
 * viewer windows, so they need the application object, and they swap the process launcher for a
 * recording one.
 */
#include "valmora/app/commands.h"
#include "shared/widgets/logviewer.h"
#include "platform/text/cp932.h"
#include "shared/testing/testroot.h"

#include "platform/files/files.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/process/process.h"
#include "shared/testing/testapp.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

// Stands in for the windows: calls that matter to the tests append a short text to `calls`, so
// both the choice and the order of calls can be compared. Methods with a default in CommandHost
// that are not overridden here keep it, so the position search, interpolated-section tool and
// similar answer false, as a window without them does.
struct FakeHost : CommandHost {
    std::set<std::string> visible;
    // -1 is the cancelled answer of the read choice; a test that wants the command to go on sets 0
    // or 1.
    int openSelect = -1;
    std::vector<std::string> calls;
    void PlaceAndShowMainWindow() override {}
    void ShowIndexMap() override {}
    void DisableIndexMap() override {}
    // The busy state and the index map calls are left out of the log, so exact comparisons of
    // `calls` don't depend on them.
    void SetBusy(bool) override {}
    void UnloadAllForms() override { calls.push_back("unload"); }
    bool IsVisible(const std::string& form) override { return visible.count(form) > 0; }
    void HardCopy() override { calls.push_back("hard copy"); }
    int OpenSelect() override
    {
        calls.push_back("open select");
        return openSelect;
    }
    void ShowTreeMenu() override { calls.push_back("tree menu"); }
    void ShowPitch() override { calls.push_back("pitch"); }
    void ShowAbout() override { calls.push_back("about"); }
    void EndProgram() override { calls.push_back("end"); }
    // No owner window exists in these tests, so whatever asks for one gets null.
    QWidget* Window() override { return nullptr; }
    void ReadMaster() override { calls.push_back("read master"); }
    void ReadCase() override { calls.push_back("read case"); }
    void SaveCase() override { calls.push_back("save case"); }
    // Answers as a cancelled picker and leaves the case number untouched, so a command that needs
    // a picked case gets no further than the logged call.
    bool PickCase(std::int16_t&) override
    {
        calls.push_back("pick case");
        return false;
    }
    void ShowArchives() override { calls.push_back("archives"); }
    // Null is the answer for a code with no registered form; the logged code still shows which
    // screen was asked for.
    QWidget* LoadScreen(std::int32_t code) override
    {
        calls.push_back("load " + std::to_string(code));
        return nullptr;
    }
    void ShowScreen(std::int32_t code) override { calls.push_back("screen " + std::to_string(code)); }
    // Takes over the form: its object name is logged first, because the form is deleted here in
    // place of the main window that would have owned it. Calls to ShowChildOnTop arrive here too,
    // through the base class default.
    void ShowChild(QWidget* form) override
    {
        calls.push_back("child " + form->objectName().toStdString());
        delete form;
    }
    void ShowFutouPlotPicker(FutouPlot kind) override { calls.push_back("plot picker " + std::to_string(int(kind))); }
    void DrawingSplash(int ms) override { calls.push_back("splash " + std::to_string(ms)); }
    void ShowStructureSelector(bool edit) override { calls.push_back(edit ? "structures edit" : "structures display"); }
    void ShowFeatureList(int listKind) override { calls.push_back("list " + std::to_string(listKind)); }
    void SetLevelEditMode(bool edit) override { calls.push_back(edit ? "levels edit" : "levels display"); }
};

// Member order matters: `commands` keeps references to `shell` and `host`, so it is declared after
// them and destroyed before them. It is also constructed before the constructor body runs, when
// the shell has no folders or clsApp yet; these are in place by the time a test runs its first
// command.
struct Fixture {
    explicit Fixture(const std::string& name) : root(name)
    {
        // The folders must be filled before the next line, since clsApp is built from them.
        shell.folders = apppaths::FillFolders(root.root.string());
        shell.gclsApp = std::make_unique<clsApp>(shell.folders);
    }
    TestRoot root;
    Shell shell;
    FakeHost host;
    MainCommands commands{shell, host};
};

} // namespace

// Each row opens exactly one form and runs the item that form blocks. An editor is refused while
// its display twin is open and the reverse, whereas Form18 and Form19 block both the edit and the
// display item of their subject.
TEST(Commands, EditorsAndViewsAreRefusedWhileTheirTwinIsOpen)
{
    struct Row {
        const char* item;
        const char* openForm;
        const char* message;
    } rows[] = {
        {"menuKeikaku", "fdlgDanmenKeikakuDisplay", "計画河道断面 表示画面を閉じてください"},
        {"menuGenkyo", "fdlgDanmenGenkyoDisplay", "現況河道断面 表示画面を閉じてください"},
        {"menuKasyo", "Form18", "河床材料画面を閉じて下さい"},
        {"menuSyoku", "Form19", "植生画面を閉じてください"},
        {"menuKeiDisp", "fdlgDanmenKeikakuEdit", "計画河道断面 編集画面を閉じてください"},
        {"menuGenDisp", "fdlgDanmenGenkyoEdit", "現況河道断面 編集画面を閉じてください"},
        {"menuKasyoDisp", "Form18", "河床材料画面を閉じて下さい"},
        {"menuSyokuDisp", "Form19", "植生画面を閉じてください"},
    };
    Fixture f("refusals");
    for (const auto& r : rows) {
        msg::ScriptedMessages messages;
        // Replaces the whole set, so the form of the previous row no longer counts as open.
        f.host.visible = {r.openForm};
        f.commands.Run(r.item);
        // Stops here if no box came up, because the checks below read the last message.
        ASSERT_EQ(messages.shown().size(), 1u) << r.item;
        EXPECT_EQ(messages.last().prompt, r.message);
        EXPECT_EQ(messages.last().title, "警告");
        EXPECT_EQ(messages.last().style, msg::Exclamation);
    }
    // The plan views have no check; like the editors without a twin open, their screens
    // are not built yet and say so.
    for (const char* item : {"menuHeimenK", "menuKeikaku"}) {
        msg::ScriptedMessages messages;
        // The planned section's own editor is visible here, not its display twin, so menuKeikaku
        // passes its check and reaches the "not available" box.
        f.host.visible = {"fdlgDanmenKeikakuEdit"};
        f.commands.Run(item);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().prompt, NotAvailableText(FindMenu(item)->caption));
    }
}

// The insertion flag is tested before the kind: with 0 the item is refused even though planned
// sections are loaded and item 1 asks for planned. With -1 the kinds are compared, so item 2
// (present) is refused on a planned reach and item 1 (planned) on a present one.
TEST(Commands, InsertionCheckNamesTheLoadedKind)
{
    struct Row {
        std::int16_t done;
        SectionKind kind;
        int item;
        std::string prompt;
    } rows[] = {
        {0, SectionKind::Planned, 1, "内挿断面の自動設定がされていません。\r\n\r\n「編集－死水域（植生）－区間入力」を行ってください。"},
        {-1, SectionKind::Planned, 2, "現在の断面種類は計画です。\r\n\r\n現況断面の確認はできません。"},
        {-1, SectionKind::Present, 1, "現在の断面種類は現況です。\r\n\r\n計画断面の確認はできません。"},
    };
    Fixture f("check");
    for (const auto& r : rows) {
        f.shell.state.DanmenInsertDone = r.done;
        // Sets the loaded section kind that the command compares with the item's index.
        f.shell.state.openCase.ReachRead(r.kind);
        msg::ScriptedMessages messages;
        f.commands.Run("mnuCheckDanmen(" + std::to_string(r.item) + ")");
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().prompt, r.prompt);
        EXPECT_EQ(messages.last().title, "エラー");
        EXPECT_EQ(messages.last().style, msg::Exclamation);
    }
}

TEST(Commands, LogViewerShowsAnExistingLogDecodedInTheProgramsOwnWindow)
{
    testapp::Application();
    Fixture f("logs");
    // Records any outside program the command would start, so the test can prove at its end that
    // none was; the previous launcher is put back afterwards.
    process::RecordingLauncher launcher;
    process::Launcher* previous = process::install(&launcher);
    // Spelled otherwise on disk; CP932, as the engines write it.
    std::ofstream(f.root.path("simulate/selmar.log"), std::ios::binary) << cp932::fromUtf8("河川数 2\r\n計算終了\r\n");
    // Counts visible viewers only, since a closed one may still be listed among the top-level
    // widgets.
    const auto viewers = [] {
        std::vector<LogViewer*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* viewer = dynamic_cast<LogViewer*>(w); viewer && viewer->isVisible())
                found.push_back(viewer);
        return found;
    };
    {
        msg::ScriptedMessages messages;
        f.commands.Run("mnuHelpLogSelmar");
        EXPECT_TRUE(messages.shown().empty());
    }
    ASSERT_EQ(viewers().size(), 1u);
    LogViewer* viewer = viewers().front();
    // The file's CRLF line ends come back as plain LF from the text widget, and the CP932 bytes as
    // the original text.
    EXPECT_EQ(viewer->Text->toPlainText().toStdString(), "河川数 2\n計算終了\n");
    EXPECT_TRUE(viewer->Text->isReadOnly());
    EXPECT_EQ(viewer->windowTitle().toStdString(), f.root.path("simulate/selmar.log"));
    viewer->close();
    {
        msg::ScriptedMessages messages;
        // No Durnel log was written into the folder, so this takes the missing-file path and names
        // the expected file.
        f.commands.Run("mnuHelpLogDurnel");
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().prompt, "Durnel のログ '" + f.root.path("simulate/Durnel.log") +
                                              "' がありません。Durnel は前回の計算で実行されていません (起動できなかったか、"
                                              "前のエンジンで止まったか、まだ実行中です)。コンソールの表示を確認してください。");
        EXPECT_EQ(messages.last().title, "警告");
    }
    process::install(previous);
    EXPECT_TRUE(launcher.started().empty()) << "no outside viewer";
}

// The simulate folder keeps the last run's logs, of whichever case it was: with a case open,
// a log its batch's control file does not tie to that case is named as another run's.
TEST(Commands, ALogOfAnotherCasesRunIsNamedAsSuch)
{
    testapp::Application();
    Fixture f("otherlog");
    process::RecordingLauncher launcher;
    process::Launcher* previous = process::install(&launcher);
    const std::string log = f.root.path("simulate/Tobrin.log");
    std::ofstream(log, std::ios::binary).flush(); // the empty log of a run that wrote nothing
    // The control file names a path in the folder of case 1, which ties the logs beside it to case
    // 1.
    std::ofstream(f.root.path("simulate/DURNEL.INP"), std::ios::binary)
        << cp932::fromUtf8(apppaths::GetCaseDir(f.root.root.string(), 1) + "/ZvC00001/KasyoRes01.dat\r\n");
    // Closes each viewer as it counts it, so the next count starts from zero.
    const auto viewers = [] {
        int found = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* viewer = dynamic_cast<LogViewer*>(w); viewer && viewer->isVisible()) {
                ++found;
                viewer->close();
            }
        return found;
    };
    // Case 2 is open while the control file points to case 1, so the log is refused and no viewer
    // opens.
    f.shell.state.openCase.Opened(2, SectionKind::Present);
    // The log named as the engine wrote it and the menu shows it, "Tobrin.log".
    const std::string named = std::filesystem::path(f.shell.gclsApp->Path_TobrinLog()).parent_path().string() + "/Tobrin.log";
    {
        msg::ScriptedMessages messages;
        f.commands.Run("mnuHelpLogTobrin");
        EXPECT_EQ(messages.prompts(), std::vector<std::string>{
                                          "Tobrin のログ '" + named + "' は、開いているケース 2 の計算のものではありません "
                                          "(最後の河床変動計算は別のケースで実行されたか、ケース 2 ではまだ実行されていません)。"
                                          "ケース 2 で河床変動計算を実行してから表示してください。"});
    }
    EXPECT_EQ(viewers(), 0);
    // With the matching case open, the same log is shown without a message, even though it is
    // empty.
    f.shell.state.openCase.Opened(1, SectionKind::Present);
    {
        msg::ScriptedMessages messages;
        f.commands.Run("mnuHelpLogTobrin");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    EXPECT_EQ(viewers(), 1);
    process::install(previous);
}

TEST(Commands, EveryItemDoesSomethingVisible)
{
    testapp::Application();
    Fixture f("every");
    process::RecordingLauncher launcher;
    process::Launcher* previous = process::install(&launcher);
    // Walks the menu tree itself, so an item added later is covered too. Separators and items with
    // children are skipped, as only leaves run a command.
    for (const auto& node : MenuTree()) {
        if (node.separator || !MenuChildren(node.id).empty())
            continue;
        // Its picker and dialog are modal over the work database; their own tests drive them.
        if (node.id == "mnuSodoChg")
            continue;
        msg::ScriptedMessages messages;
        // Quit asks a question; No keeps it from going on to unload the forms, and the question
        // itself counts as the visible effect.
        if (node.id == "menuQuit")
            messages.answer(msg::No);
        f.host.calls.clear();
        // Picks the river database, so the read command goes past its choice dialog.
        f.host.openSelect = 0;
        f.commands.Run(node.id);
        EXPECT_TRUE(!messages.shown().empty() || !f.host.calls.empty()) << node.id;
    }
    process::install(previous);
}

// The exact comparison shows that neither the master database nor the saved cases dialog is opened
// after a cancel.
TEST(Commands, ReadCancelledDoesNothingMore)
{
    Fixture f("read");
    msg::ScriptedMessages messages;
    f.host.openSelect = -1;
    f.commands.Run("menuRead");
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"open select"});
}

TEST(Commands, QuitAnsweredNoKeepsTheProgramRunning)
{
    Fixture f("quitcmd");
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::No);
        f.commands.Run("menuQuit");
    }
    EXPECT_TRUE(f.host.calls.empty());
    msg::ScriptedMessages messages;
    messages.answer(msg::Yes);
    f.commands.Run("menuQuit");
    // The forms are unloaded before the event loop is ended.
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"unload", "end"}));
}

// Bit 0x1 stands for an open planned editor and 0x2 for a present one. The tool opens only if the
// bit of the last activated editor is set: with 0x3 and present active it takes the present
// section, but with 0x2 and planned active nothing happens.
TEST(Commands, InterpolatedSectionToolFollowsTheActiveEditor)
{
    struct Row {
        std::int32_t flags;
        std::optional<SectionKind> active;
        std::string caption; // "" : nothing happens
    } rows[] = {
        {0x1, SectionKind::Planned, "内挿断面－計画河道"}, {0x2, SectionKind::Present, "内挿断面－現況河道"},
        {0x3, SectionKind::Present, "内挿断面－現況河道"}, {0x2, SectionKind::Planned, ""},
        {0x1, SectionKind::Present, ""},                   {0, std::nullopt, ""},
    };
    Fixture f("naiso");
    for (const auto& r : rows) {
        f.shell.state.OpenViewFlags = r.flags;
        f.shell.state.ActiveSectionEditor = r.active;
        // Starts from -1 so that the 0 checked below proves the command resets the mode, also in
        // the rows where no tool opens.
        f.shell.state.SectionEditMode = -1;
        msg::ScriptedMessages messages;
        f.commands.menuNaiso_Make();
        EXPECT_EQ(f.shell.state.SectionEditMode, 0);
        if (r.caption.empty())
            EXPECT_TRUE(messages.shown().empty())
                << r.flags << " " << (r.active ? sectionkind::ToText(*r.active) : "none");
        else
            EXPECT_EQ(messages.last().prompt, NotAvailableText(r.caption));
    }
    // The last row left no flags and no active editor, so there is no source.
    EXPECT_EQ(NaisoSourceOf(f.shell.state), std::nullopt);
    f.shell.state.OpenViewFlags = 0x1;
    f.shell.state.ActiveSectionEditor = SectionKind::Planned;
    EXPECT_EQ(NaisoSourceOf(f.shell.state)->table, "計画河道断面テーブル");
    EXPECT_EQ(NaisoSourceOf(f.shell.state)->kind, SectionKind::Planned);
}

// The fake logs the object name of each form it receives, so this checks that each item makes its
// own calculator and hands it to the main window.
TEST(Commands, TheRoughnessCalculatorsOpenAsChildrenOfTheMainWindow)
{
    testapp::Application();
    Fixture f("calculators");
    f.commands.Run("menuKouSodoCalc");
    f.commands.Run("menuSodoCalc");
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"child FormSodoKouSuijiki", "child FormSodoTeiSuiro"}));
}
