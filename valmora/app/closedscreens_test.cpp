// Every screen whose form hands a callback to rules the main window keeps, closed each way
// the program offers, and then every action that reaches those rules: nothing calls into the
// form that went (the sanitizer build reports any such call as a use after free).
#include "valmora/app/fmdiMain.h"
#include "valmora/app/featurescreens.h"
#include "valmora/app/sectionscreens.h"
#include "valmora/app/testing/mainreach.h"
#include "valmora/archive/forms/FormBkupDb.h"
#include "valmora/calc/forms/FormBkupSelFutou.h"
#include "valmora/calc/forms/ryukaforms.h"
#include "valmora/calc/forms/condforms.h"
#include "valmora/calc/forms/fdlgFutouParam.h"
#include "valmora/cases/forms/caseforms.h"
#include "valmora/interp/forms/form12.h"
#include "valmora/interp/forms/planviewform.h"
#include "valmora/interp/forms/shisuiforms.h"
#include "shared/widgets/logviewer.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/testing/modalscript.h"
#include "shared/testing/testapp.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using testapp::ModalScript;
using testapp::StartedWithReach;

enum class Closing { OwnButton, Escape, CloseBox, CtrlF4, Replaced };

const char* NameOf(Closing closing)
{
    switch (closing) {
    case Closing::OwnButton:
        return "its button";
    case Closing::Escape:
        return "Esc";
    case Closing::CloseBox:
        return "its close box";
    case Closing::CtrlF4:
        return "ctrl+F4";
    case Closing::Replaced:
        return "another screen";
    }
    return "";
}

void settle()
{
    // The frames a close deletes go at the next turn of the event loop.
    for (int i = 0; i < 5; ++i) {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// The frame of a screen inside the main window.
QMdiSubWindow* frameOf(QWidget* form) { return qobject_cast<QMdiSubWindow*>(form->parentWidget()); }

// ctrl+F4 on the screen with the keyboard: the main window's shortcut, activated as the key
// does (which handler of the frame's own takes the key is the keyboard's matter, not this
// test's; each closes the frame).
void pressCtrlF4(fmdiMain& window, QWidget* form)
{
    QMdiSubWindow* frame = frameOf(form);
    window.activateWindow();
    window.mdiArea()->setActiveSubWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_EQ(window.ScreenWithKeyboard(), frame) << "the screen does not have the keyboard";
    for (QShortcut* shortcut : window.findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_F4)) {
            emit shortcut->activated();
            return;
        }
    FAIL() << "the main window has no ctrl+F4";
}

// A screen, how it is opened, the ways the program offers to close it, and the actions that
// reach its rules after it went.
struct Screen {
    const char* name;
    bool planned; // the reach read with its planned sections, else its present ones
    std::function<QWidget*(StartedWithReach&)> open;
    std::vector<Closing> closings;
    std::function<void(StartedWithReach&, QWidget*)> pressOwnButton;
    std::function<void(StartedWithReach&)> replace;
    std::function<void(StartedWithReach&)> reachRules;
};

// 河川条件 › 本川: a discharge stored with ＯＫ (保存), so that the work database holds a change
// the saved case does not.
void changeConditions(fmdiMain& window, int round)
{
    msg::ScriptedMessages messages;
    frmCondHonsen* honsen = testapp::SetMainRiverDischarge(window, QString::number(700 + round) + ".5");
    ASSERT_TRUE(honsen);
    honsen->Command1->click();
    EXPECT_TRUE(messages.prompts().empty()) << messages.last().prompt;
    ASSERT_TRUE(window.windowTitle().endsWith(" *")) << "nothing changed";
}

// A flow run on the changed case, its save-first question answered OK, its options dialog
// cancelled: the save under the open case's number, without the save form.
void runAfterSaveFirst(fmdiMain& window)
{
    msg::ScriptedMessages messages;
    messages.answer(msg::Ok);
    ModalScript script;
    script.on<fdlgFutouParam>([](fdlgFutouParam& d) { d.cmdClose->click(); });
    window.RunCommand("menuCalcFlow");
    settle();
    ASSERT_FALSE(messages.shown().empty());
    EXPECT_EQ(messages.shown()[0].title, "選択");
    EXPECT_FALSE(window.windowTitle().endsWith(" *")) << "the case was not saved";
}

// What reaches the rules the main window keeps for its screens: the repaints after a
// structure and a vegetation edit, another document under the open windows, and a run's save
// of the changed case.
void reachEverything(StartedWithReach& p)
{
    {
        msg::ScriptedMessages messages;
        p.window.Sections().HeiReDraw();
        p.window.Features().vegetation.SyoReDraw();
        p.window.Sections().NaisoReDraw();
        p.window.Sections().ShowNewDocument();
        settle();
    }
    static int round = 0;
    ASSERT_NO_FATAL_FAILURE(changeConditions(p.window, ++round));
    ASSERT_NO_FATAL_FAILURE(runAfterSaveFirst(p.window));
}

QWidget* byCommand(StartedWithReach& p, const char* command, const char* form)
{
    msg::ScriptedMessages messages;
    p.window.RunCommand(command);
    return p.window.mdiArea()->findChild<QWidget*>(form);
}

const std::vector<Closing> kScreenClosings{Closing::CloseBox, Closing::CtrlF4};
const std::vector<Closing> kDialogClosings{Closing::Escape, Closing::CloseBox, Closing::CtrlF4};

// A plan view opened through the position search at 5.0 km.
Screen planView(const char* name, bool planned, const char* item, const char* form)
{
    const auto open = [item, form](StartedWithReach& p) { return testapp::OpenThroughSearch(p, item, form); };
    return {name, planned, open, {Closing::OwnButton, Closing::CloseBox, Closing::CtrlF4},
            [](StartedWithReach&, QWidget* view) { static_cast<PlanViewForm*>(view)->Command2->click(); }, {},
            [open](StartedWithReach& p) {
                // What reaches the view, and the view again.
                ASSERT_NO_FATAL_FAILURE(reachEverything(p));
                QWidget* view = open(p);
                ASSERT_TRUE(view && view->isVisible());
                static_cast<PlanViewForm*>(view)->Command2->click();
            }};
}

// 編集 › 死水域（河道）, the first point chosen, and the menu again: the point list and the
// setting view both open, each calling the other. The reach is bent at 5.0 km, so that it has
// points.
ShisuiScreens& openDeadWaterPair(StartedWithReach& p)
{
    p.shell.gdbWork->execute("UPDATE 計画河道断面テーブル SET [左岸杭座標(X)] = 0.15, [右岸杭座標(X)] = 0.05 "
                             "WHERE レコード情報 IN (SELECT レコード情報 FROM 河川マスターテーブル "
                             "WHERE 支流名 = ? AND 情報管理フラグ = 2 AND 距離標 BETWEEN 4.999 AND 5.001)",
                             {fixture::kMainRiver});
    msg::ScriptedMessages messages;
    p.window.RunCommand("menuShisui");
    ShisuiScreens& pair = *p.window.Shisui();
    pair.List()->List1->setCurrentRow(0);
    pair.List()->Command1->click();
    p.window.RunCommand("menuShisui");
    return pair;
}

// The list again, in front, with the points of the search; the view hidden.
void expectListShown(ShisuiScreens& pair)
{
    ASSERT_TRUE(pair.List() && pair.List()->isVisible()) << "the list is not shown";
    EXPECT_TRUE(pair.List()->parentWidget()->isVisible());
    EXPECT_FALSE(pair.listRules.lines.empty());
    EXPECT_EQ(pair.List()->List1->count(), int(pair.listRules.lines.size()));
    EXPECT_FALSE(pair.Set() && pair.Set()->isVisible());
}

// The view of the point chosen, with its frame.
void expectViewShown(ShisuiScreens& pair)
{
    ASSERT_TRUE(pair.Set() && pair.Set()->isVisible()) << "the view is not shown";
    EXPECT_TRUE(pair.Set()->parentWidget()->isVisible());
    EXPECT_EQ(pair.Set()->Text1->text().toStdString(), fixture::kMainRiver);
}

// The list's rows: its own button, and 選択, which leaves it for the view of the point.
Screen deadWaterList(const char* name, std::function<void(StartedWithReach&, ShisuiScreens&)> pressViewButton)
{
    return {name, true, [](StartedWithReach& p) -> QWidget* { return openDeadWaterPair(p).List(); },
            {Closing::OwnButton, Closing::CloseBox, Closing::CtrlF4, Closing::Replaced},
            [](StartedWithReach&, QWidget* list) { static_cast<FormShisuiList*>(list)->Command2->click(); },
            [](StartedWithReach& p) {
                msg::ScriptedMessages messages;
                FormShisuiList& list = *p.window.Shisui()->List();
                list.List1->setCurrentRow(0);
                list.Command1->click();
            },
            [pressViewButton](StartedWithReach& p) {
                ShisuiScreens& pair = *p.window.Shisui();
                ASSERT_NO_FATAL_FAILURE(expectViewShown(pair));
                msg::ScriptedMessages messages;
                pressViewButton(p, pair);
                settle();
                EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
                ASSERT_NO_FATAL_FAILURE(expectListShown(pair));
            }};
}

const std::vector<Screen>& Screens()
{
    static const std::vector<Screen> screens{
        {"保存", false,
         [](StartedWithReach& p) -> QWidget* {
             msg::ScriptedMessages messages;
             p.window.RunCommand("menuWrite");
             return p.window.Screen(512);
         },
         {Closing::OwnButton, Closing::Escape, Closing::CloseBox, Closing::CtrlF4, Closing::Replaced},
         [](StartedWithReach&, QWidget* form) { static_cast<Form6*>(form)->Command2->click(); },
         [](StartedWithReach& p) {
             msg::ScriptedMessages messages;
             p.window.RunCommand("mnuCondKasen");
         },
         [](StartedWithReach& p) {
             ASSERT_NO_FATAL_FAILURE(reachEverything(p));
             // ファイル › 保存 again: the form shows what the save just wrote.
             msg::ScriptedMessages messages;
             p.window.RunCommand("menuWrite");
             auto* save = dynamic_cast<Form6*>(p.window.Screen(512));
             ASSERT_TRUE(save && save->isVisible());
             EXPECT_EQ(save->Text1->text(), "1");
             save->Command2->click();
         }},
        {"内挿断面", false,
         [](StartedWithReach& p) { return testapp::OpenNaiso(p); },
         {Closing::OwnButton, Closing::CloseBox, Closing::CtrlF4},
         [](StartedWithReach&, QWidget* form) { static_cast<Form12*>(form)->Command2->click(); },
         {},
         [](StartedWithReach& p) {
             // What reaches the tool, and the editor's button again.
             ASSERT_NO_FATAL_FAILURE(reachEverything(p));
             auto* editor = dynamic_cast<SectionEditorForm*>(p.window.Screen(5262));
             ASSERT_TRUE(editor);
             p.shell.state.ActiveSectionEditor = SectionKind::Present;
             editor->Naiso->click();
             settle();
             auto* tool = dynamic_cast<Form12*>(p.window.Screen(531));
             ASSERT_TRUE(tool && tool->isVisible());
             EXPECT_EQ(tool->Text3->text().toStdString(), editor->Label4->text().toStdString());
             tool->Command2->click();
         }},
        planView("計画河道平面図", true, "menuHeimenK", "Form9"),
        planView("現況河道平面図", false, "menuHeimanG", "Form30"),
        {"現況河道断面", false, [](StartedWithReach& p) -> QWidget* { return p.openPresent("5.0"); }, kScreenClosings, {}, {},
         reachEverything},
        {"計画河道断面", true,
         [](StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuKeikaku", "fdlgDanmenKeikakuEdit"); },
         kScreenClosings, {}, {}, reachEverything},
        {"現況断面表示", false,
         [](StartedWithReach& p) { return testapp::OpenThroughSearch(p, "menuGenDisp", "fdlgDanmenGenkyoDisplay"); },
         kScreenClosings, {}, {}, reachEverything},
        {"位置検索", false, [](StartedWithReach& p) { return byCommand(p, "menuGenkyo", "Form7"); },
         {Closing::Escape, Closing::CloseBox, Closing::CtrlF4, Closing::Replaced}, {},
         [](StartedWithReach& p) {
             msg::ScriptedMessages messages;
             p.window.RunCommand("menuWrite");
         },
         reachEverything},
        {"河川条件", false, [](StartedWithReach& p) { return byCommand(p, "mnuCondKasen", "frmCondSelect"); },
         kDialogClosings, {}, {}, reachEverything},
        {"係数設定", false, [](StartedWithReach& p) { return byCommand(p, "mnuKeisuSettei", "Form29"); }, kScreenClosings, {},
         {}, reachEverything},
        {"その他", false, [](StartedWithReach& p) { return byCommand(p, "menuSonotaDisp", "fdlgSonota"); }, kScreenClosings,
         {}, {}, reachEverything},
        deadWaterList("死水域: 一覧, 設定", [](StartedWithReach&, ShisuiScreens& pair) {
            FormShisuiSet& view = *pair.Set();
            // Unchanged, 設定 keeps the view; a change stores it and shows the list again.
            view.Command1->click();
            ASSERT_TRUE(view.isVisible());
            const QString before = QString::fromStdString(pair.listRules.lines.at(0));
            const bool upstream = view.Frame1->isEnabled();
            QRadioButton* on = upstream ? view.Option1 : view.Option3;
            QRadioButton* off = upstream ? view.Option2 : view.Option4;
            (on->isChecked() ? off : on)->click();
            view.Command1->click();
            ASSERT_TRUE(pair.List());
            EXPECT_NE(pair.List()->List1->item(0)->text().right(1), before.right(1)) << "the list was not refreshed";
        }),
        deadWaterList("死水域: 一覧, キャンセル", [](StartedWithReach&, ShisuiScreens& pair) { pair.Set()->Command2->click(); }),
        {"死水域: 設定, 選択", true, [](StartedWithReach& p) -> QWidget* { return openDeadWaterPair(p).Set(); },
         {Closing::OwnButton, Closing::CloseBox, Closing::CtrlF4},
         [](StartedWithReach&, QWidget* view) { static_cast<FormShisuiSet*>(view)->Command2->click(); }, {},
         [](StartedWithReach& p) {
             ShisuiScreens& pair = *p.window.Shisui();
             ASSERT_NO_FATAL_FAILURE(expectListShown(pair));
             FormShisuiList& list = *pair.List();
             {
                 msg::ScriptedMessages messages;
                 list.List1->clearSelection();
                 list.Command1->click();
                 EXPECT_EQ(messages.last().prompt, kShisuiNotChosenText);
                 list.List1->setCurrentRow(0);
                 list.Command1->click();
                 settle();
             }
             ASSERT_NO_FATAL_FAILURE(expectViewShown(pair));
             EXPECT_FALSE(list.isVisible());
             // 閉じる of the list, shown again by the menu, leaves the view as it is.
             msg::ScriptedMessages messages;
             p.window.RunCommand("menuShisui");
             pair.List()->Command2->click();
             settle();
             EXPECT_FALSE(pair.List()->isVisible());
             ASSERT_NO_FATAL_FAILURE(expectViewShown(pair));
         }},
        {"計算結果データ選択", false, [](StartedWithReach& p) { return byCommand(p, "menuPlotJudan", "FormBkupSelFutou"); },
         kDialogClosings, {}, {}, reachEverything},
    };
    return screens;
}

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

class ClosedScreen : public ::testing::TestWithParam<Screen> {};

TEST_P(ClosedScreen, LeavesNoCallIntoItBehindHoweverItCloses)
{
    testapp::Application();
    const Screen& screen = GetParam();
    StartedWithReach program("closedscreen");
    program.start(screen.planned);
    testapp::SaveCase(program.window, 1);
    ASSERT_FALSE(program.window.windowTitle().endsWith(" *")) << "case 1 was not saved";
    program.window.show();
    for (Closing closing : screen.closings) {
        SCOPED_TRACE(std::string(screen.name) + " closed by " + NameOf(closing));
        QPointer<QWidget> form = screen.open(program);
        ASSERT_TRUE(form && form->isVisible());
        switch (closing) {
        case Closing::OwnButton:
            screen.pressOwnButton(program, form);
            break;
        case Closing::Escape:
            QTest::keyClick(form->focusWidget() ? form->focusWidget() : form.data(), Qt::Key_Escape);
            break;
        case Closing::CloseBox:
            frameOf(form)->close();
            break;
        case Closing::CtrlF4:
            ASSERT_NO_FATAL_FAILURE(pressCtrlF4(program.window, form));
            break;
        case Closing::Replaced:
            screen.replace(program);
            break;
        }
        settle();
        ASSERT_TRUE(!form || !form->isVisible()) << "still shown";
        ASSERT_NO_FATAL_FAILURE(screen.reachRules(program));
        settle();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ClosedScreen, ::testing::ValuesIn(Screens()),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::to_string(info.index); });

// 終了 frees the index database and the controller after it unloads the screens: no screen or
// window of its own, nor the rules the window keeps for one, is left holding them, and the
// index map is gone with the rest rather than left dangling.
TEST(Quit, LeavesNoScreenHoldingWhatItFrees)
{
    testapp::Application();
    StartedWithReach program("quitscreens");
    program.start();
    program.window.show();
    QPointer<FormBkupDb> archives = dynamic_cast<FormBkupDb*>(byCommand(program, "menuDataSyori", "FormBkupDb"));
    QPointer<FormBkupSelFutou> plotCases = dynamic_cast<FormBkupSelFutou*>(byCommand(program, "menuPlotJudan", "FormBkupSelFutou"));
    program.window.RunCommand("menuCalcRKMulti");
    QPointer<FormBkupSelRyuka> capacityCases;
    for (QDialog* dialog : program.window.mdiArea()->findChildren<QDialog*>())
        if (auto* picker = dynamic_cast<FormBkupSelRyuka*>(dialog))
            capacityCases = picker;
    // A window of its own: an engine's log.
    std::ofstream(program.shell.gstrRootDir() + "/simulate/selmar.log", std::ios::binary) << "end\r\n";
    {
        msg::ScriptedMessages messages;
        program.window.RunCommand("mnuHelpLogSelmar");
    }
    QPointer<LogViewer> log;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* viewer = dynamic_cast<LogViewer*>(window))
            log = viewer;
    ASSERT_TRUE(archives && plotCases && capacityCases && log);
    ASSERT_TRUE(program.window.IndexMap());
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::Yes);
        ASSERT_TRUE(program.window.close());
    }
    EXPECT_FALSE(archives) << "the archive screen outlived the index database";
    EXPECT_FALSE(plotCases) << "the flow result case picker outlived the controller";
    EXPECT_FALSE(capacityCases) << "the capacity case picker outlived the controller";
    EXPECT_FALSE(log) << "a window of its own closed and stayed";
    // What would reach them, and the map, after the quit.
    msg::ScriptedMessages messages;
    if (archives)
        archives->FormInit();
    if (plotCases)
        plotCases->Open(FutouPlot::Profile);
    if (capacityCases)
        capacityCases->FormInit();
    settle();
    EXPECT_FALSE(program.window.IndexMap());
    program.window.RedrawIndexMap();
    program.window.DisableIndexMap();
}

} // namespace
