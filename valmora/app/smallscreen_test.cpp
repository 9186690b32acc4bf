// The main program on a screen of 1000 x 700 under a real window manager: every screen opens
// inside the client area with every button where a person can reach it, on the screen or by
// scrolling, and every screen and dialog its menus reach is walked by keys alone.
#include "valmora/app/testing/mainreach.h"
#include "platform/testing/scratch.h"
#include "shared/testing/manageddisplay.h"
#include "shared/testing/activemodal.h"
#include "shared/testing/screenfit.h"
#include "shared/testing/keywalk.h"

#include "valmora/calc/capacity/testing/ryukatestfiles.h"
#include "valmora/calc/forms/FormKekkaRyuka.h"
#include "valmora/calc/forms/condforms.h"
#include "valmora/calc/forms/ryukaforms.h"
#include "shared/common/runoutcome.h"
#include "valmora/interp/forms/form12.h"
#include "valmora/sodo/forms/sodoforms.h"
#include "valmora/calc/forms/fdlgSisenSel.h"
#include "valmora/sections/forms/sectiontoolforms.h"
#include "valmora/sections/forms/sectionvegetationform.h"
#include "shared/common/twips.h"
#include "shared/widgets/logviewer.h"
#include "valmora/app/consolewindow.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

// The buttons of the screen a person cannot reach: outside the client area or the screen, and
// not inside a scroll area whose view is inside both.
std::string unreachableButtons(const fmdiMain& window, const QWidget& form)
{
    // Only the part of the MDI viewport that also lies on the screen counts as reachable, so a
    // button in a strip of client area beyond the screen edge is still reported. The result is
    // text, and an empty string means every button can be reached.
    return testapp::UnreachableButtons(
        form, QGuiApplication::primaryScreen()->availableGeometry().intersected(testapp::OnScreen(*window.mdiArea()->viewport())));
}

QWidget* byCommand(testapp::StartedWithReach& program, const char* command, const char* form)
{
    program.window.RunCommand(command);
    return program.window.mdiArea()->findChild<QWidget*>(form);
}

// 計算条件 › 河川条件 and ＯＫ on the row of the river picked: its 条件入力 screen.
QWidget* riverConditions(testapp::StartedWithReach& program, int row, int screen)
{
    program.window.RunCommand("mnuCondKasen");
    auto* select = dynamic_cast<frmCondSelect*>(program.window.Screen(5411));
    if (!select)
        return nullptr;
    // The row has to be selected before Command1 is clicked, as the screen that follows depends on
    // it: in the table below, row 0 leads to screen 54112 and row 1 to 54111.
    select->Grid1->selectRow(row);
    select->Command1->click();
    return program.window.Screen(screen);
}

// Each row gives a name, the flag handed to start() and the way to open the screen. The name also
// becomes part of the gtest test name and of the picture file, so it must be unique and hold only
// letters, digits and underscores.
const testapp::MenuScreen kScreens[] = {
    {"PresentEditor", false, [](testapp::StartedWithReach& p) -> QWidget* { return p.openPresent("5.0"); }},
    {"PlannedEditor", true, [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuKeikaku", "fdlgDanmenKeikakuEdit"); }},
    {"PlannedPlan", true, [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuHeimenK", "Form9"); }},
    {"PresentPlan", false, [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuHeimanG", "Form30"); }},
    {"PlannedViewer", true, [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuKeiDisp", "fdlgDanmenKeikakuDisplay"); }},
    {"PresentViewer", false, [](testapp::StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuGenDisp", "fdlgDanmenGenkyoDisplay"); }},
    {"Naiso", false, testapp::OpenNaiso},
    {"PositionSearch", false, [](testapp::StartedWithReach& p) { return byCommand(p, "menuGenkyo", "Form7"); }},
    {"Save", false, [](testapp::StartedWithReach& p) { return byCommand(p, "menuWrite", "Form6"); }},
    {"Archives", false, [](testapp::StartedWithReach& p) { return byCommand(p, "menuDataSyori", "FormBkupDb"); }},
    {"FloodplainRoughness", false, [](testapp::StartedWithReach& p) { return byCommand(p, "menuKouSodoCalc", "FormSodoKouSuijiki"); }},
    {"ChannelRoughness", false, [](testapp::StartedWithReach& p) { return byCommand(p, "menuSodoCalc", "FormSodoTeiSuiro"); }},
    {"RiverConditions", false, [](testapp::StartedWithReach& p) { return byCommand(p, "mnuCondKasen", "frmCondSelect"); }},
    {"MainRiverConditions", false, [](testapp::StartedWithReach& p) { return riverConditions(p, 0, 54112); }},
    {"TributaryConditions", false,
     [](testapp::StartedWithReach& p) {
         {
             // The list of rivers gets its second row from this read, which takes in the
             // tributaries as well. The script has to exist before menuRead runs, to answer the
             // dialog that command opens, and the block ends it before the next screen is opened.
             testapp::ModalScript script;
             testapp::readMainRiver(script, "2010", false, true);
             p.window.RunCommand("menuRead");
         }
         return riverConditions(p, 1, 54111);
     }},
    {"DeadWaterList", true, [](testapp::StartedWithReach& p) { return byCommand(p, "menuShisui", "FormShisuiList"); }},
    {"Coefficients", false, [](testapp::StartedWithReach& p) { return byCommand(p, "mnuKeisuSettei", "Form29"); }},
    {"Others", false, [](testapp::StartedWithReach& p) { return byCommand(p, "menuSonotaDisp", "fdlgSonota"); }},
    {"PlotCases", false, [](testapp::StartedWithReach& p) { return byCommand(p, "menuPlotJudan", "FormBkupSelFutou"); }},
    {"CapacityCases", false,
     [](testapp::StartedWithReach& p) -> QWidget* {
         // The picker is recognised by its C++ class instead of an object name, so the dialogs
         // under the MDI area are tried in turn and the first match is taken. The written return
         // type is required, because the two returns, a form pointer and nullptr, would otherwise
         // deduce different types.
         p.window.RunCommand("menuCalcRKMulti");
         for (QDialog* dialog : p.window.mdiArea()->findChildren<QDialog*>())
             if (auto* picker = dynamic_cast<FormBkupSelRyuka*>(dialog))
                 return picker;
         return nullptr;
     }},
};

// Every table of windows below runs on a screen of 1000 x 700.
template <class Window>
class OnASmallScreen : public ::testing::TestWithParam<Window> {
protected:
    // gtest calls this once before the first test of each suite. The display comes first because
    // Qt connects to its display when the application object is built. Several suites in one run
    // share the process, so both calls must bear being repeated.
    static void SetUpTestSuite()
    {
        testapp::Display(1000, 700);
        testapp::Application();
    }
};

// The TEST_F cases further down borrow this fixture for its screen alone. They have no parameter,
// so GetParam() must not be called in them.
class SmallScreen : public OnASmallScreen<testapp::MenuScreen> {};

TEST_P(SmallScreen, EveryButtonOfTheScreenIsReachable)
{
    testapp::StartedWithReach program(GetParam().name);
    program.start(GetParam().planned);
    msg::ScriptedMessages messages;
    fmdiMain& window = program.window;
    // The frame's geometry means something only after the window manager has taken the window over
    // and decorated it, so the checks below wait for that.
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(window); }));
    ASSERT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(window.frameGeometry()));
    QWidget* form = GetParam().open(program);
    ASSERT_TRUE(form && form->isVisible()) << GetParam().name;
    auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    ASSERT_TRUE(frame);
    testapp::Settle();
    // The whole screen is grabbed, and before the expectations, so a picture is there to look at
    // when one of them fails.
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString(testsupport::PictureFile(std::string("small_") + GetParam().name + ".png")));
    // The frame's geometry is relative to the viewport, so the rectangle starts at 0,0. With a
    // viewport 980 wide, a frame 980 wide placed at x = 10 ends at 989, past the last column 979,
    // and fails.
    EXPECT_TRUE(QRect(QPoint(), window.mdiArea()->viewport()->size()).contains(frame->geometry()))
        << "the frame leaves the client area: " << frame->width() << "x" << frame->height();
    EXPECT_EQ(unreachableButtons(window, *form), "");
    // gtest evaluates the streamed text only when the check fails, so last() is not called while
    // the list is empty.
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// The screen opened as the table says, walked by keys alone; a dialog closes on Esc.
void expectWalkedByKeys(const testapp::MenuScreen& screen)
{
    testapp::StartedWithReach program(screen.name);
    program.start(screen.planned);
    msg::ScriptedMessages messages;
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(program.window); }));
    QWidget* form = screen.open(program);
    ASSERT_TRUE(form && form->isVisible()) << screen.name << (messages.shown().empty() ? "" : ": " + messages.last().prompt);
    // 条件入力 opens with the keys in its first entry box, below the list.
    const QWidget* first = nullptr;
    if (const auto* conditions = dynamic_cast<const CondDistributionForm*>(form))
        first = conditions->Text1[0];
    testapp::ExpectWalkedByKeys(*form, screen.name, first);
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// Each screen, opened by its menu.
TEST_P(SmallScreen, EveryScreenIsWalkedByKeys) { expectWalkedByKeys(GetParam()); }

// The record forms the position search opens, each found as the screen that has the keys.
QWidget* recordThroughSearch(testapp::StartedWithReach& p, const char* item, const char* distance = "5.0")
{
    // The form name is left empty and the result unused. What is active afterwards decides: the
    // search form Form7 still in front means that no record form opened, and gives null, as does
    // an MDI area with no active window.
    testapp::OpenThroughSearch(p, item, "", distance);
    QMdiSubWindow* frame = p.window.mdiArea()->activeSubWindow();
    return frame && frame->widget() && !dynamic_cast<Form7*>(frame->widget()) ? frame->widget() : nullptr;
}

const testapp::MenuScreen kRecordScreens[] = {
    {"RiverRecords", false, [](testapp::StartedWithReach& p) { return recordThroughSearch(p, "menuKasen"); }},
    {"VegetationRecords", false, [](testapp::StartedWithReach& p) { return recordThroughSearch(p, "menuSyoku"); }},
    {"OtherRecords", false, [](testapp::StartedWithReach& p) { return recordThroughSearch(p, "menuSonota"); }},
    {"RiverRecordsShown", false, [](testapp::StartedWithReach& p) { return recordThroughSearch(p, "menuKasenDisp"); }},
    {"VegetationRecordsShown", false, [](testapp::StartedWithReach& p) { return recordThroughSearch(p, "menuSyokuDisp"); }},
    // The river's bed material is sampled at 2.0 km.
    {"BedMaterialRecords", false, [](testapp::StartedWithReach& p) { return recordThroughSearch(p, "menuKasyo", "2.0"); }},
    {"BedMaterialRecordsShown", false, [](testapp::StartedWithReach& p) { return recordThroughSearch(p, "menuKasyoDisp", "2.0"); }},
};

// gtest ties a TEST_P to the suite it names, so deriving from SmallScreen brings the display
// set-up but not its tests: the record forms get the key walk below and not the button check.
class SmallScreenRecords : public SmallScreen {};

TEST_P(SmallScreenRecords, EveryRecordFormIsWalkedByKeys) { expectWalkedByKeys(GetParam()); }

// The last argument names each test after its row, as in
// Records/SmallScreenRecords.EveryRecordFormIsWalkedByKeys/RiverRecords. Without it gtest would
// number the rows, and a row inserted in the middle would rename those after it.
INSTANTIATE_TEST_SUITE_P(Records, SmallScreenRecords, ::testing::ValuesIn(kRecordScreens),
                         [](const ::testing::TestParamInfo<testapp::MenuScreen>& info) { return std::string(info.param.name); });

// The windows of their own that menus open (modal): each walked by keys and closed with Esc.
struct MenuDialog {
    const char* name;
    const char* command;
};

class SmallScreenDialogs : public OnASmallScreen<MenuDialog> {};

TEST_P(SmallScreenDialogs, EveryDialogOfTheMenuIsWalkedByKeys)
{
    testapp::StartedWithReach program(GetParam().name);
    program.start();
    msg::ScriptedMessages messages;
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(program.window); }));
    // Set from inside the callback. Without it a command that opened nothing would pass, because
    // the walk would simply not run.
    bool shown = false;
    // Registered before the command, since a modal dialog runs its own event loop and RunCommand
    // does not return until the dialog has closed.
    testapp::OnActiveModal([&](QWidget& dialog) {
        shown = true;
        testapp::ExpectWalkedByKeys(dialog, GetParam().name);
        // A dialog the walk did not close is rejected here, or RunCommand would go on waiting for
        // it. The cast relies on the windows these commands open modally being QDialogs.
        if (dialog.isVisible())
            static_cast<QDialog&>(dialog).reject();
    });
    program.window.RunCommand(GetParam().command);
    EXPECT_TRUE(shown) << GetParam().name << " did not open";
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

const MenuDialog kMenuDialogs[] = {
    {"Read", "menuRead"},
    {"DistancePitch", "menuKyoriPitch"},
    {"About", "mnuHelpAbout"},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, SmallScreenDialogs, ::testing::ValuesIn(kMenuDialogs),
                         [](const ::testing::TestParamInfo<MenuDialog>& info) { return std::string(info.param.name); });

// The present editor's own tools at the distance (km), each opened as a hand does: its window,
// or null when it did not open. A modal one is walked from inside its own loop, so `open` only
// starts it.
struct EditorTool {
    const char* name;
    const char* distance;
    bool modal;
    std::function<QWidget*(SectionEditorForm&)> open;
};

// The picture pixel of the editor's point `i` (from the end when negative).
QPointF pointAt(SectionEditorForm& editor, int i)
{
    // Example with 12 points: 0 gives the first, and -1 gives 12 - 1 = 11, the last. An index
    // beyond either end is passed on to at(), so the test data must have enough points.
    const auto& points = editor.Rules().Section().points;
    const auto& point = points.at(i < 0 ? points.size() + i : std::size_t(i));
    return {point.x / TwipsPerPixel, point.y / TwipsPerPixel};
}

// A modal tool returns nullptr because its window has already closed when click() comes back. The
// others return the window still open, and the test checks that it is visible.
const EditorTool kEditorTools[] = {
    {"CoordinateGrid", "5.0", false, [](SectionEditorForm& e) -> QWidget* { e.Command1->click(); return e.GridForm; }},
    {"DistancePicker", "5.0", true, [](SectionEditorForm& e) -> QWidget* { e.Command12->click(); return nullptr; }},
    {"RiverPicker", "5.0", true, [](SectionEditorForm& e) -> QWidget* { e.Command13->click(); return nullptr; }},
    {"Excavation", "5.0", false,
     [](SectionEditorForm& e) -> QWidget* {
         // The tool is switched on first, then its range is given from the section's first point
         // to its last.
         e.ExcavateButton->click();
         e.BedClick(Qt::LeftButton, pointAt(e, 0));
         e.BedClick(Qt::LeftButton, pointAt(e, -1));
         return e.KussakuDialog;
     }},
    {"Roughness", "5.0", false,
     [](SectionEditorForm& e) -> QWidget* {
         e.Command4->click();
         // A single click at the third point gives the run of the first two.
         QTest::mouseClick(e.Pic1, Qt::LeftButton, Qt::NoModifier, pointAt(e, 2).toPoint());
         (void)testapp::WaitUntil([&] { return e.SodoDialog->isVisible(); });
         // The wait's result is not needed: if the dialog does not appear, it is returned hidden
         // and the test's visibility check fails.
         return e.SodoDialog;
     }},
    // The river's vegetation patch is at 4.0 km.
    {"Vegetation", "4.0", false,
     [](SectionEditorForm& e) -> QWidget* {
         e.Syokusei->click();
         // The patch must be there and its outline must have at least six points. The aim is
         // halfway between points 0 and 1 across and between points 0 and 5 down: x of 3000 and
         // 4500 with y of 1500 and 2100 gives 3750 and 1800 twips, then divided into pixels.
         const auto& outline = e.Rules().Section().patches.at(0).outline;
         // A press inside the patch's crown.
         const QPointF at((outline[0].x + outline[1].x) / 2 / TwipsPerPixel, (outline[0].y + outline[5].y) / 2 / TwipsPerPixel);
         QTest::mouseClick(e.Pic1, Qt::LeftButton, Qt::NoModifier, at.toPoint());
         // The window is sought among the application's top-level ones. A Form10 that exists but
         // is hidden is passed over, so it is not mistaken for the one the press opened.
         for (QWidget* window : QApplication::topLevelWidgets())
             if (dynamic_cast<Form10*>(window) && window->isVisible())
                 return window;
         return nullptr;
     }},
};

class SmallScreenEditorTools : public OnASmallScreen<EditorTool> {};

TEST_P(SmallScreenEditorTools, EveryToolOfTheEditorIsWalkedByKeys)
{
    testapp::StartedWithReach program(GetParam().name);
    program.start();
    msg::ScriptedMessages messages;
    {
        // The tributaries read as well, so that 河川名 has rivers to pick from.
        testapp::ModalScript script;
        testapp::readMainRiver(script, "2010", false, true);
        program.window.RunCommand("menuRead");
    }
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(program.window); }));
    SectionEditorForm* editor = program.openPresent(GetParam().distance);
    ASSERT_TRUE(editor && editor->isVisible());
    program.shell.state.ActiveSectionEditor = SectionKind::Present;
    if (GetParam().modal) {
        bool shown = false;
        testapp::OnActiveModal([&](QWidget& dialog) {
            shown = true;
            testapp::ExpectWalkedByKeys(dialog, GetParam().name);
            if (dialog.isVisible())
                static_cast<QDialog&>(dialog).reject();
        });
        GetParam().open(*editor);
        EXPECT_TRUE(shown) << GetParam().name << " did not open";
    } else {
        QWidget* tool = GetParam().open(*editor);
        ASSERT_TRUE(tool && tool->isVisible()) << GetParam().name << " did not open";
        testapp::ExpectWalkedByKeys(*tool, GetParam().name);
    }
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

INSTANTIATE_TEST_SUITE_P(Tools, SmallScreenEditorTools, ::testing::ValuesIn(kEditorTools),
                         [](const ::testing::TestParamInfo<EditorTool>& info) { return std::string(info.param.name); });

// The windows of their own made over the main window: the run console, the log viewer and the
// shared dialogs no menu opens by itself, each made as its caller makes it and shown.
struct OwnWindow {
    const char* name;
    std::function<QWidget*(QWidget& owner, const std::string& folder)> make;
};

const OwnWindow kOwnWindows[] = {
    {"Console",
     [](QWidget& owner, const std::string&) -> QWidget* {
         process::Command command;
         command.program = "/nonexistent/engine";
         command.arguments = {"run.ctl"};
         ConsoleWindow::Show(command, nullptr, "見つかりません", &owner);
         const auto consoles = owner.findChildren<ConsoleWindow*>();
         return consoles.isEmpty() ? nullptr : consoles.front();
     }},
    {"Log",
     [](QWidget& owner, const std::string& folder) -> QWidget* {
         const std::string path = folder + "/ErrMsg.txt";
         // The temporary stream closes at the end of the statement, so the text is in the file
         // before the viewer opens it.
         std::ofstream(path) << "line 1\r\nline 2\r\n";
         auto* viewer = new LogViewer(path, &owner);
         viewer->show();
         return viewer;
     }},
    {"Number",
     [](QWidget& owner, const std::string&) -> QWidget* {
         auto* dialog = new fdlgDbl(&owner);
         dialog->Label1->setText("倍率:");
         dialog->Text1->setText("1.5");
         // Made modal by a property and then shown, not run with exec(), so make returns while the
         // dialog is open and the test can walk it.
         dialog->setWindowModality(Qt::ApplicationModal);
         dialog->show();
         return dialog;
     }},
    {"ListEdit",
     [](QWidget& owner, const std::string&) -> QWidget* {
         auto* dialog = new ListEditForm(&owner, [](int, int, const QString&) {});
         dialog->Grd_Txt = "0.030";
         dialog->Load();
         dialog->setWindowModality(Qt::ApplicationModal);
         dialog->show();
         return dialog;
     }},
};

class SmallScreenOwnWindows : public OnASmallScreen<OwnWindow> {};

TEST_P(SmallScreenOwnWindows, EveryWindowIsWalkedByKeys)
{
    msg::ScriptedMessages messages;
    TestRoot folder(GetParam().name);
    // A bare maximized widget takes the place of the main window. It is declared after folder, so
    // it and the windows it owns are destroyed before the scratch directory object.
    QWidget main;
    main.setWindowTitle("Valmora");
    main.showMaximized();
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(main); }));
    QWidget* window = GetParam().make(main, folder.root.string());
    ASSERT_TRUE(window && window->isVisible()) << GetParam().name << " did not open";
    testapp::ExpectWalkedByKeys(*window, GetParam().name);
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

INSTANTIATE_TEST_SUITE_P(Windows, SmallScreenOwnWindows, ::testing::ValuesIn(kOwnWindows),
                         [](const ::testing::TestParamInfo<OwnWindow>& info) { return std::string(info.param.name); });

// The capacity list, a window of its own as wide as its columns: the screen bounds it.
TEST_F(SmallScreen, TheCapacityListFitsTheScreen)
{
    testapp::StartedWithReach program("smallcapacitylist");
    program.start();
    msg::ScriptedMessages messages;
    const std::string root = program.root.root.string(), case1 = apppaths::GetCaseDir(root, 1);
    ryukatest::WriteCapacityCase(case1, 3);
    // The list is on the stack with program.window as its parent. Declared after program, it is
    // destroyed first and removes itself from its parent; in the other order Qt would try to
    // delete a stack object.
    FormKekkaRyuka list(&program.window, root);
    ASSERT_TRUE(list.Show(*runoutcome::Capacity(root + "/simulate", case1).ended, case1 + "/ryuka.dat"));
    testapp::ExpectFitsTheScreen(list, "CapacityList");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// 河道断面一括変更 on each of its tabs, the taller one included.
TEST_F(SmallScreen, TheBatchChangeFitsTheScreenOnEveryTab)
{
    testapp::StartedWithReach program("smallbatchchange");
    program.start();
    msg::ScriptedMessages messages;
    bool shown = false;
    const auto batchChange = [&](QWidget& modal) {
        auto* dialog = dynamic_cast<fdlgSodo*>(&modal);
        shown = dialog;
        if (!dialog) {
            static_cast<QDialog&>(modal).reject();
            return;
        }
        for (int tab = 0; tab < dialog->tbsOptions->count(); ++tab) {
            dialog->tbsOptions->setCurrentIndex(tab);
            testapp::ExpectFitsTheScreen(*dialog, "BatchChange" + std::to_string(tab));
        }
        dialog->reject();
    };
    // The main river picked first.
    testapp::OnActiveModal([&](QWidget& modal) {
        // With another dialog in front or an empty list there is no river to choose; the dialog is
        // closed and shown remains false, which fails the test.
        auto* picker = dynamic_cast<fdlgSisenSel*>(&modal);
        if (!picker || picker->List1->count() == 0) {
            static_cast<QDialog&>(modal).reject();
            return;
        }
        picker->List1->setCurrentRow(0);
        // The next callback goes in before cmdOK is clicked, as the batch change may open within
        // that click.
        testapp::OnActiveModal(batchChange);
        picker->cmdOK->click();
    });
    program.window.RunCommand("mnuSodoChg");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

// Each row runs twice, once for the button check and once for the key walk. The two TEST_F cases
// of this fixture are not multiplied by the rows.
INSTANTIATE_TEST_SUITE_P(Screens, SmallScreen, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<testapp::MenuScreen>& info) { return std::string(info.param.name); });

} // namespace
