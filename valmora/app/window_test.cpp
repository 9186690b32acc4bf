/*
 * Runs the real main window inside the test process and checks what the user would meet: menus,
 * message boxes, screens, printed files and the console of a started program. A main window case
 * builds a Started, which brings up the application, a root folder, the shell and the window in
 * that order, and then sends menu ids through RunCommand. Message boxes go to a ScriptedMessages
 * object, which supplies the answers and keeps what was shown; the innermost one alive takes the
 * box. Modal dialogs block the command that opens them, so they are closed from timers. Engine
 * runs go through the process launcher, and the cases poll windows and files while events are
 * processed.
 */
#include "valmora/app/fmdiMain.h"
#include "platform/testing/groupvisitor.h"
#include "platform/testing/scratch.h"
#include "shared/testing/testroot.h"

#include "valmora/archive/forms/FormBkupDb.h"
#include "valmora/app/consolewindow.h"
#include "platform/text/cp932.h"
#include "valmora/shell/forms/dialogs.h"
#include "valmora/calc/document/doc.h"
#include "platform/files/files.h"
#include "platform/process/process.h"
#include "shared/common/apppaths.h"
#include "shared/common/runoutcome.h"
#include "valmora/shell/forms/hardcopy.h"
#include "valmora/calc/controller/kadocomm.h"
#include "valmora/calc/riverbed/kasyocond.h"
#include "valmora/calc/forms/kasyoforms.h"
#include "valmora/chart/rules/mdlQdChartMain.h"
#include "valmora/calc/document/zvcommon.h"
#include "platform/msg/testing/msg_script.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Cuts the buffer to the count really read, so a file shorter than n gives what it has and a file
// that cannot be opened gives an empty string. A comparison with a signature then fails in the
// ordinary way.
std::string firstBytes(const std::string& path, std::size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    return bytes.substr(0, std::size_t(in.gcount()));
}

// Qt allows no widget before the application object. As a base class this runs ahead of the
// members of whatever derives from it, the window included.
struct AppFirst {
    AppFirst() { testapp::Application(); }
};

// The constructor leaves the outcome of the start in ok instead of failing itself, because a gtest
// ASSERT cannot end the calling test from here. A case therefore checks ok before it touches the
// window.
struct Started : AppFirst {
    explicit Started(const std::string& name) : root(name), window(shell)
    {
        // Takes the boxes of the start-up only. It ends with the constructor, so a case that
        // expects boxes needs a script of its own.
        msg::ScriptedMessages quiet;
        ok = mdlKadoMain::Main(shell, window) == mdlKadoMain::Started::Running;
        // Comes after Main, so that the actions show the menu state as the start left it.
        window.RefreshMenus();
    }
    // The order of these members matters: they are built downwards and destroyed upwards, so the
    // window goes while the shell it refers to still exists, and the shell goes before the root.
    TestRoot root;
    Shell shell;
    fmdiMain window;
    bool ok = false;
};

} // namespace

TEST(MainWindow, StartsWithEveryMenuAndTheNothingLoadedState)
{
    Started s("window");
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(s.window.isVisible());
    QStringList bar;
    for (QAction* a : s.window.menuBar()->actions())
        bar << a->text();
    // Joining the captions checks their text, their number and their order in one comparison.
    EXPECT_EQ(bar.join("|").toStdString(), "ファイル|表示|編集|シミュレーション|結果出力表示|その他|補助メニュー|ﾍﾙﾌﾟ");
    for (const auto& node : MenuTree()) {
        if (node.separator)
            continue;
        QAction* action = s.window.Item(node.id);
        // Stops here on an id the window does not know, since the lines below use the pointer.
        ASSERT_TRUE(action) << node.id;
        EXPECT_EQ(action->text().toStdString(), node.caption);
        // The expected value is the shell's own menu state, which shows that window and state
        // agree but not that either is right. The fixed checks after the loop pin down what may be
        // used with nothing loaded.
        EXPECT_EQ(action->isEnabled(), s.shell.menus.Enabled(node.id)) << node.id;
    }
    EXPECT_FALSE(s.window.Item("menuDisp")->isEnabled());
    EXPECT_FALSE(s.window.Item("menuWrite")->isEnabled());
    EXPECT_TRUE(s.window.Item("menuRead")->isEnabled());
    ASSERT_TRUE(s.window.IndexMap());
    EXPECT_FALSE(s.window.IndexMap()->isEnabled());

    // A picture of the window for a person to look at: the captions must be in a real font.
    s.window.RunCommand("mnuNewMenu");
    s.window.TreeMenu()->Node("ファイル")->setExpanded(true);
    s.window.TreeMenu()->Node("その他")->setExpanded(true);
    QApplication::processEvents();
    QPixmap shot;
    // Window 0 stands for the whole screen, which shows the window as the X server displays it. On
    // another platform, or without a screen, the pixmap stays null.
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && QGuiApplication::platformName() == "xcb")
        shot = screen->grabWindow(0);
    // The fallback lets the widget draw itself into a pixmap, which needs no screen access.
    if (shot.isNull())
        shot = s.window.grab();
    shot.save(QString::fromStdString(testsupport::PictureFile("shell_main_window.png")));
}

TEST(MainWindow, TheBackgroundIsPaintedAnewWhenADialogOverItCloses)
{
    Started s("background");
    ASSERT_TRUE(s.ok);
    QApplication::processEvents();
    // Returns false so that the paint still reaches the background; the filter just counts. It is
    // declared after the window and so goes first, and Qt drops a destroyed filter by itself.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QWidget* background = s.window.IndexMap()->Pic1;
    background->installEventFilter(&counter);
    // A child of the window, so it lies over the background and its closing uncovers that area.
    QDialog dialog(&s.window);
    dialog.resize(300, 200);
    dialog.show();
    QApplication::processEvents();
    // Showing the dialog may itself have caused paints. Counting from zero here leaves those that
    // follow the hiding.
    counter.paints = 0;
    dialog.hide();
    QElapsedTimer waited;
    waited.start();
    // The repaint may depend on the window system and arrive some time after hide() returns, so
    // events are pumped until the first paint or for two seconds at the most.
    while (counter.paints == 0 && waited.elapsed() < 2000) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_GT(counter.paints, 0);
}

TEST(MainWindow, EachKindOfBoxCarriesItsTitle)
{
    Started s("titles");
    ASSERT_TRUE(s.ok);
    s.shell.state.DanmenInsertDone = 0;
    // Nothing is loaded and nothing was run: each command refuses in its own box.
    const std::string plain = msg::programTitle();
    // One row per command: the menu id, the expected title and the expected icon and buttons.
    struct Row {
        const char* item;
        std::string title;
        std::int32_t style;
    } rows[] = {
        {"menuCalcFlow", plain, msg::Exclamation},     // the plain warning box
        {"menuKekaFutou", plain, msg::Exclamation},
        {"menuCalcRKUnit", plain, msg::Exclamation},
        {"menuZumenRyuka", plain, msg::Exclamation},
        {"menuKekaRyuka", "警告", msg::Exclamation},   // the warning box titled so
        {"mnuHelpLogSelmar", "警告", msg::Exclamation},
        {"mnuCheckDanmen(1)", "エラー", msg::Exclamation},
        {"menuQuit", "選択", msg::Question | msg::YesNo}, // a question
    };
    for (const auto& r : rows) {
        msg::ScriptedMessages messages;
        // The question alone needs an answer. No keeps the program running, as the check after the
        // loop confirms.
        if (r.style & msg::YesNo)
            messages.answer(msg::No);
        s.window.RunCommand(r.item);
        // More than one box would mean the command went on after refusing, and none would leave
        // last() without a box to give.
        ASSERT_EQ(messages.shown().size(), 1u) << r.item;
        EXPECT_EQ(messages.last().title, r.title) << r.item << ": " << messages.last().prompt;
        // The 0x300 bits tell which button is the default. They are masked out, so a question that
        // also carries DefaultButton2 still equals Question | YesNo.
        EXPECT_EQ(messages.last().style & ~0x300, r.style) << r.item;
    }
    EXPECT_TRUE(s.window.isVisible());
}

TEST(MainWindow, CloseBoxAsksAndNoKeepsEverythingOpen)
{
    Started s("closebox");
    ASSERT_TRUE(s.ok);
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::No);
        // QWidget::close() returns false when the close event was ignored, which is how the answer
        // No shows itself to the caller.
        EXPECT_FALSE(s.window.close());
        EXPECT_EQ(messages.last().prompt, "Valmoraを終了しますか ?");
    }
    EXPECT_TRUE(s.window.isVisible());
    // A refused close must not have begun the shutdown: the index database is still open here, and
    // it is gone after the Yes below.
    EXPECT_TRUE(s.shell.dbIndex && s.shell.dbIndex->isOpen());
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::Yes);
        EXPECT_TRUE(s.window.close());
    }
    QApplication::processEvents();
    EXPECT_FALSE(s.window.isVisible());
    EXPECT_FALSE(s.shell.dbIndex);
}

TEST(MainWindow, TreeMenuFollowsTheMenuState)
{
    Started s("tree");
    ASSERT_TRUE(s.ok);
    s.window.RunCommand("mnuNewMenu");
    frmTvwMenu* tree = s.window.TreeMenu();
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->width(), 4590 / TwipsPerPixel);
    tree->Node("表示")->setExpanded(true);
    // No events are processed between the two calls, so whatever keeps this branch shut has to act
    // within setExpanded itself. シミュレーション, tried the same way, stays open.
    EXPECT_FALSE(tree->Node("表示")->isExpanded());
    tree->Node("シミュレーション")->setExpanded(true);
    EXPECT_TRUE(tree->Node("シミュレーション")->isExpanded());
    tree->Node("不等流計算")->setExpanded(true);
    EXPECT_FALSE(tree->Node("不等流計算")->isExpanded());
    {
        msg::ScriptedMessages messages;
        tree->DoubleClick("計画断面挿入確認"); // its menu item is off: nothing happens
        EXPECT_TRUE(messages.shown().empty());
        tree->DoubleClick("河川条件"); // no calculation section yet: nothing to choose from
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_FALSE(s.window.IsVisible("frmCondSelect"));
        // One calculation section is enough to choose from. The tree is not refreshed in between,
        // so the second double click has to look at the database anew.
        s.shell.dbIndex->execute("INSERT INTO 計算区間測量年度テーブル (支流河川名, 区間始点, 区間終点) VALUES (?, 0, 1)", {"本川"});
        tree->DoubleClick("河川条件");
        EXPECT_TRUE(messages.shown().empty());
        EXPECT_TRUE(s.window.IsVisible("frmCondSelect"));
    }
}

TEST(MainWindow, HardCopyWritesCap2AndPrintsToThePdfTarget)
{
    Started s("hardcopy");
    ASSERT_TRUE(s.ok);
    const std::string pdf = s.root.path("print.pdf");
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    msg::ScriptedMessages messages;
    // The variable is set around this one command and cleared straight after, since the
    // environment belongs to the whole process and would send later prints to the same file.
    s.window.RunCommand("MenuHardCopy");
    ::unsetenv("VALMORA_PRINT_TO");
    EXPECT_TRUE(messages.shown().empty());
    const std::string bmp = files::resolve(s.root.path("Bin/Cap2.bmp"));
    // Both files are recognised by their opening bytes: BM begins a bitmap and %PDF- a PDF. An
    // absent file gives an empty string and fails here.
    EXPECT_EQ(firstBytes(bmp, 2), "BM");
    EXPECT_EQ(firstBytes(pdf, 5), "%PDF-");
    QImage picture(QString::fromStdString(bmp));
    // The whole window is expected in the picture, frame excluded, with one picture pixel for each
    // unit of the widget's size.
    EXPECT_EQ(picture.size(), s.window.size());
}

TEST(MainWindow, HardCopyWithoutABinFolderShowsItsErrorBox)
{
    Started s("hardcopyfail");
    ASSERT_TRUE(s.ok);
    // Cap2.bmp is written to this folder, so without it the capture has nowhere to go.
    std::filesystem::remove_all(s.root.root / "Bin");
    const std::string pdf = s.root.path("print.pdf");
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    msg::ScriptedMessages messages;
    s.window.RunCommand("MenuHardCopy");
    ::unsetenv("VALMORA_PRINT_TO");
    ASSERT_EQ(messages.shown().size(), 1u);
    // rfind with start position 0 can match at the very beginning only, which makes it a prefix
    // test. The text after the line break is left open.
    EXPECT_EQ(messages.last().prompt.rfind("実行中にエラー (No.5) が発生しました。ScrCapture Form_load\r\n", 0), 0u);
    // The failed capture must end the command before the print step; otherwise the target file
    // would be there.
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// Labels stand in for the real screens, so the switching rules are tested without the data those
// screens need. Showing 5261 hides 5411, but showing 5411 leaves 5261 open, and 525 is built anew
// at each showing.
TEST(MainWindow, SwitcherHidesOnlyTheScreensThatGiveWay)
{
    Started s("switcher");
    ASSERT_TRUE(s.ok);
    // Counts the calls of the factory for 525: two after the two showings, three after the close
    // box and one more showing.
    int made525 = 0;
    for (std::int32_t code : {5411, 5261})
        s.window.RegisterScreen(code, [] { return new QLabel("screen"); });
    s.window.RegisterScreen(525, [&made525] {
        ++made525;
        return new QLabel("position");
    });
    s.window.ShowScreen(5411);
    // The checks show which names the codes answer to: 5411 is frmCondSelect and 5261 is
    // fdlgDanmenKeikakuEdit.
    EXPECT_TRUE(s.window.IsVisible("frmCondSelect"));
    s.window.ShowScreen(5261);
    EXPECT_FALSE(s.window.IsVisible("frmCondSelect"));
    EXPECT_TRUE(s.window.IsVisible("fdlgDanmenKeikakuEdit"));
    s.window.ShowScreen(5411);
    EXPECT_TRUE(s.window.IsVisible("fdlgDanmenKeikakuEdit")); // an editor stays open
    EXPECT_TRUE(s.window.IsVisible("frmCondSelect"));
    s.window.ShowScreen(525);
    s.window.ShowScreen(525);
    EXPECT_EQ(made525, 2); // unloaded and made afresh
    EXPECT_EQ(s.shell.state.CurScreenCode, 525);
    // The parent of a screen is its MDI frame, so this closes it as the user would, without going
    // through the switcher.
    s.window.Screen(525)->parentWidget()->close(); // its own close box
    QApplication::processEvents();
    // processEvents does not deliver deferred deletions when no event loop is running, so they are
    // sent by hand. Without this the closed screen could still exist at the next check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s.window.Screen(525));
    s.window.ShowScreen(525);
    EXPECT_EQ(made525, 3);
    {
        msg::ScriptedMessages messages;
        // No factory was registered for 541, so a notice has to come up in place of a screen.
        s.window.ShowScreen(541); // not built yet
        EXPECT_EQ(messages.last().prompt, NotAvailableText("Form26"));
    }
}

namespace {

// Adds the index row alone, with n as the case number and fixed values elsewhere. No case folder
// or files are made, so a test that needs them creates them itself, and an archive list already on
// show is not told about the row.
void registerCase(Shell& shell, int n)
{
    shell.dbIndex->execute("INSERT INTO バックアップテーブル (ケース番号, 作成日付, 測量年度, 本流河川名, 区間始点, 区間終点, "
                           "断面種類, メモ) VALUES (?, '2024/05/01', 2010, '青葉川', 0.1, 12.3, 0, 'memo')",
                           {n});
}

// The MDI frame around a form, visible or not.
bool frameVisible(QWidget* form) { return form->parentWidget() && form->parentWidget()->isVisible(); }

} // namespace

// ctrl+F4 has one meaning whatever keys the platform gives a frame's own Close: it closes the
// screen that has the keyboard (a key two shortcuts claim would fire neither).
TEST(MainWindow, CtrlF4ClosesTheScreenWithTheKeyboard)
{
    Started s("ctrlf4");
    ASSERT_TRUE(s.ok);
    msg::ScriptedMessages messages;
    s.window.show();
    s.window.activateWindow();
    // Keyboard focus exists in an active window only; without this wait the key below could go
    // astray on a slow display.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&s.window));
    s.window.RunCommand("menuDataSyori");
    FormBkupDb* form = s.window.Archives();
    ASSERT_TRUE(form && form->isVisible());
    // Lets the focus change caused by opening the screen settle before the window is asked who has
    // the keyboard.
    QApplication::processEvents();
    // ScreenWithKeyboard gives the frame and not the form inside it, hence the comparison with the
    // parent.
    ASSERT_EQ(static_cast<QWidget*>(s.window.ScreenWithKeyboard()), form->parentWidget());
    // The key goes to the widget with the focus, as a typed one would, and to the form when no
    // widget has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : form, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(frameVisible(form));
    // gtest evaluates the streamed part only when the check fails, so last() is not asked for a
    // box when there was none.
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

TEST(MainWindow, SavedDataOpensTheArchiveScreenRefilledAtEachOpening)
{
    Started s("archives");
    ASSERT_TRUE(s.ok);
    // Registered before the screen is opened, so the first filling already finds one case.
    registerCase(s.shell, 3);
    msg::ScriptedMessages messages;
    s.window.RunCommand("menuDataSyori");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    FormBkupDb* form = s.window.Archives();
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(s.window.IsVisible("FormBkupDb"));
    EXPECT_EQ(form->windowTitle().toStdString(), "バックアップデータベース処理");
    EXPECT_EQ(form->List1->count(), 1);

    // 閉じる takes its frame with it; the next opening shows the same form with the new case.
    form->CloseButton->click();
    EXPECT_FALSE(frameVisible(form));
    registerCase(s.shell, 4);
    s.window.RunCommand("menuDataSyori");
    // The same pointer shows that 閉じる hides the form and keeps it. The count of 2 below shows that
    // the list is filled again at the opening, as case 4 came in while the form was hidden.
    EXPECT_EQ(s.window.Archives(), form);
    EXPECT_TRUE(frameVisible(form) && form->isVisible());
    EXPECT_EQ(form->List1->count(), 2);

    // Closed by its frame's close box: made afresh.
    form->parentWidget()->close();
    // Carries out the deletion that closing the frame posted. From here on form may point to a
    // deleted object, so the window is asked for its archive screen again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    s.window.RunCommand("menuDataSyori");
    ASSERT_TRUE(s.window.Archives());
    EXPECT_TRUE(s.window.Archives()->isVisible());
    EXPECT_EQ(s.window.Archives()->List1->count(), 2);
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

TEST(MainWindow, PitchAndReadDialogsAreEachTheirOwnInEitherOrder)
{
    // Each order gets a freshly started program, so that no dialog kept from the first order can
    // hide a mix-up in the second.
    for (bool pitchFirst : {true, false}) {
        Started s(pitchFirst ? "pitchfirst" : "readfirst");
        ASSERT_TRUE(s.ok);
        std::vector<std::string> seen;
        // Records the modal dialog each command brings up and closes it.
        auto next = [&seen] {
            // Must be queued before the command. RunCommand stays inside the dialog's own event
            // loop, and that loop is what fires this timer.
            QTimer::singleShot(0, [&seen] {
                QWidget* dialog = QApplication::activeModalWidget();
                // The concrete class decides the name. A dialog of another class, or no dialog at
                // all, is recorded as "other" and so fails the final comparison.
                seen.push_back(dialog && dynamic_cast<frmPitch*>(dialog)         ? "pitch"
                               : dialog && dynamic_cast<fdlgOpenSelect*>(dialog) ? "read"
                                                                                  : "other");
                // Without the close the command would not return and the test would hang.
                if (dialog)
                    dialog->close();
            });
        };
        msg::ScriptedMessages messages;
        const std::vector<std::string> order = pitchFirst ? std::vector<std::string>{"menuKyoriPitch", "menuRead"}
                                                          : std::vector<std::string>{"menuRead", "menuKyoriPitch"};
        // The second round catches a dialog that is right when first made but wrong when opened
        // again.
        for (int round = 0; round < 2; ++round)
            for (const auto& command : order) {
                next();
                s.window.RunCommand(command);
            }
        const std::vector<std::string> one = pitchFirst ? std::vector<std::string>{"pitch", "read"}
                                                        : std::vector<std::string>{"read", "pitch"};
        // The order repeated once, for example pitch, read, pitch, read.
        std::vector<std::string> expected = one;
        expected.insert(expected.end(), one.begin(), one.end());
        EXPECT_EQ(seen, expected) << (pitchFirst ? "pitch first" : "read first");
    }
}

namespace {

// Closes the next modal window once it is up and keeps its caption; a condition set file
// dialog gets the title `pick` typed and its OK pressed.
class ModalCatcher {
public:
    // The lambda holds this, which stays valid because the QTimer member makes the class
    // impossible to copy or move.
    explicit ModalCatcher(std::string pick = {}) : pick_(std::move(pick))
    {
        // A repeating timer, unlike a single shot, also catches several dialogs in a row, such as
        // a file dialog followed by the chart it leads to.
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // A dialog that is not visible yet is left for a later tick, so its caption is read
            // once it is really up.
            if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible()) {
                captions.push_back(w->windowTitle().toStdString());
                if (auto* file = dynamic_cast<fdlgKasyoFile*>(w)) {
                    file->txtTitle->setText(QString::fromStdString(pick_));
                    file->OK();
                }
                // Applies to the file dialog too, in case it is still up after OK, so that the
                // command waiting on it can return.
                w->close();
            }
        });
        timer_.start();
    }
    // One entry for each time a modal window was caught, in order of appearance.
    std::vector<std::string> captions;

private:
    std::string pick_;
    // Declared last and so destroyed first: no tick can come once the captions and the title are
    // gone.
    QTimer timer_;
};

} // namespace

TEST(MainWindow, RiverbedChartCommandsChartTheOpenDocumentsConditionSet)
{
    Started s("kasyochart");
    ASSERT_TRUE(s.ok);
    ASSERT_TRUE(s.shell.gclsKadoComm);
    const std::string r = s.root.root.string();
    clsKadoComm& comm = *s.shell.gclsKadoComm;
    msg::ScriptedMessages quiet; // the document of a reach not read says so
    comm.gclsDoc = std::make_shared<clsDoc>(*s.shell.dbIndex, r, nullptr);
    // Case 1 is used throughout: as the open case, for the folder made next, for the saved set and
    // for the data file copied later. The commands look for results by that number, so these have
    // to agree.
    s.shell.state.openCase.Opened(1, SectionKind::Planned);
    std::filesystem::create_directories(files::resolve(apppaths::GetCaseDir(r, 1)));
    Shell& shell = s.shell;
    // The work database is handed over as a function and looked up at each use, so the set does
    // not hold on to one database object. The function refers to the shell, which outlives this
    // local set.
    auto set = std::make_shared<clsKasyoCond>(
        ProgramEnv{shell.folders, *shell.gclsApp, [&shell]() -> jet::Database& { return *shell.gdbWork; }});
    // These calls return 0 on success. The record is made, then titled, then saved under case 1;
    // the title is what the file dialog picks the set by further down.
    ASSERT_EQ(set->DBNew(), 0);
    ASSERT_EQ(set->Title("試験条件"), 0);
    ASSERT_EQ(set->DBSaveNew(1), 0);
    comm.gclsDoc->KasyoCond = set;
    {
        msg::ScriptedMessages messages;
        // No dialog is expected here. The catcher proves it by staying empty, and would close one
        // that came up instead of letting the test hang.
        ModalCatcher catcher;
        s.window.RunCommand("mnuZumenKasyoudaka(0)");
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().prompt.rfind("河床変動計算結果が存在しません。", 0), 0u) << messages.last().prompt;
        // The result lists ask the same set.
        s.window.RunCommand("mnuKekkaKasyoKasyodaka");
        // Both commands write to the same script, so the count goes from 1 to 2.
        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_EQ(messages.last().prompt.rfind("河床変動計算結果が存在しません。", 0), 0u) << messages.last().prompt;
        EXPECT_TRUE(catcher.captions.empty());
    }

    const std::string fixture = std::string(std::getenv("VALMORA_SOURCE_DIR")) + "/fixtures/riverbed/main20/";
    // Copies Kasyores01.Dat to Kasyores05.Dat to the places the set names. copy_file throws if a
    // target exists already, which also confirms that the refusals above came without any of these
    // results.
    for (int kind = 1; kind <= 5; ++kind)
        std::filesystem::copy_file(fixture + "expected/Kasyores0" + std::to_string(kind) + ".Dat",
                                   files::resolve(set->Path_KasyoresDat(kind)));
    std::filesystem::copy_file(fixture + "data716.dat", mdlZvCommon::Path_Data716Dat(r, 1));
    msg::ScriptedMessages messages;
    // The title equals that of the saved set, so the file dialog finds it.
    ModalCatcher catcher("試験条件");
    s.window.RunCommand("mnuZumenKasyoudaka(1)");
    // The result display's charts chart a set picked by title.
    comm.gclsDoc->KasyoCond.reset();
    // With no set in the document the command has to ask for one first, which puts 開く between the
    // two charts.
    s.window.RunCommand("menuPlotKasyodaka(2)");
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    // The chart captions are numbered one above the menu index: (1) gives Caption(2) and (2) gives
    // Caption(3). The first command shows no file dialog because the document still had its set.
    EXPECT_EQ(catcher.captions,
              (std::vector<std::string>{mdlQdChartMain::Caption(2), "開く", mdlQdChartMain::Caption(3)}));
    // The document was built on the shell's index database, so it is released while that database
    // still exists.
    comm.gclsDoc.reset();
}

namespace {

// Waits for the console window the launcher opened to see its program end.
ConsoleWindow* FinishedConsole(QWidget& owner)
{
    ConsoleWindow* console = nullptr;
    // Looks children up by object name and then by class. With several of them the last one found
    // is taken.
    for (QWidget* w : owner.findChildren<QWidget*>("ConsoleWindow"))
        console = dynamic_cast<ConsoleWindow*>(w);
    if (!console)
        return nullptr;
    QElapsedTimer waited;
    waited.start();
    // Gives up after twenty seconds and returns the console even so. A caller that depends on the
    // end asks Finished() itself.
    while (!console->Finished() && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return console;
}

// The file's first line once it is written whole (a program may make the file before it writes
// to it), the program's events processed meanwhile; "" when none comes within ten seconds.
std::string LineWritten(const std::filesystem::path& file)
{
    QElapsedTimer waited;
    waited.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::ifstream in(file, std::ios::binary);
        std::string line;
        // getline also succeeds on a last line without a line break, but then sets eof. So a
        // half-written "41" is read again, while "4123" followed by a line break is accepted.
        if (std::getline(in, line) && !in.eof())
            return line;
        QThread::msleep(5);
    } while (waited.elapsed() < 10000);
    return {};
}

} // namespace

// The engines write UTF-8; a terminal emulator may have no Japanese font, so even where one
// exists the run goes to the program's own window.
TEST(MainWindow, AnEngineStopInJapaneseReachesTheConsoleWindowAsText)
{
    Started s("console-engine");
    ASSERT_TRUE(s.ok);
    const std::filesystem::path simulate = files::resolve(s.root.path("simulate"));
    const std::filesystem::path fixture = std::string(std::getenv("VALMORA_SOURCE_DIR")) + "/fixtures/hq/cases-differ";
    for (const char* name : {"VISTEL.INP", "q1.dat", "q2.dat", "riv.jkn"})
        std::filesystem::copy_file(fixture / name, simulate / name);
    const std::filesystem::path terminals = simulate / "terminals";
    std::filesystem::create_directories(terminals);
    for (const char* name : {"x-terminal-emulator", "xterm"}) {
        std::ofstream(terminals / name) << "#!/bin/sh\ntouch " << (simulate / "terminal-ran").string() << "\n";
        std::filesystem::permissions(terminals / name, std::filesystem::perms::owner_all);
    }
    process::Command command;
    command.program = std::string(std::getenv("VALMORA_BIN_DIR")) + "/vistel";
    command.workingDir = simulate.string();
    command.console = true;
    const char* display = std::getenv("DISPLAY");
    // Copied at once, because the setenv that follows may invalidate the pointer getenv gave.
    // Afterwards display is used just to tell whether the variable was set at all.
    const std::string savedDisplay = display ? display : "";
    ::setenv("DISPLAY", savedDisplay.empty() ? ":99" : savedDisplay.c_str(), 1);
    std::int64_t id = 0;
    {
        const testsupport::ScopedPath path(terminals.string() + ":/usr/bin:/bin");
        ASSERT_FALSE(process::terminalEmulator().empty());
        id = process::SystemLauncher().start(command);
    }
    if (!display)
        ::unsetenv("DISPLAY");
    EXPECT_NE(id, 0);
    ConsoleWindow* console = FinishedConsole(s.window);
    ASSERT_TRUE(console);
    ASSERT_TRUE(console->Finished());
    const std::string shown = console->Output->toPlainText().toStdString();
    // Looks for the message inside the output, so other lines may stand around it. A wrong
    // decoding of the engine's UTF-8 would break the match.
    EXPECT_NE(shown.find("\n 選択ケースが不適切です。\n q1.dat: 断面 2 距離標      0.200 (最後のケース      0.400)\n"
                         "Stop - Program terminated.\n"),
              std::string::npos)
        << shown;
    EXPECT_FALSE(std::filesystem::exists(simulate / "terminal-ran"));
    console->close();
}

TEST(MainWindow, AConsoleRunWithoutATerminalShowsItsOutputAndEndInAWindow)
{
    Started s("console");
    ASSERT_TRUE(s.ok);
    const std::string simulate = files::resolve(s.root.path("simulate"));
    const std::string output = simulate + "/out.txt";
    // The file ends in the first byte of a two-byte CP932 character. The shell's printf supplies
    // the second, octal 240 or 0xA0, and together they make the あ expected in the window.
    std::ofstream(output, std::ios::binary) << cp932::fromUtf8("不等流計算 開始\r\n途中") << std::string(1, '\x82');
    std::int64_t id = 0;
    process::Command command;
    command.program = "/bin/sh";
    // cat and printf write separately, which can split the character over two reads. The read
    // would wait for ever if input stayed open, and exit 3 gives the code shown in the last line.
    command.arguments = {"-c", "/bin/cat out.txt; printf '\\240\\n'; read line; exit 3"};
    command.workingDir = simulate;
    command.console = true;
    {
        // With PATH reduced to this folder, sh and cat are found because the command names them by
        // full path.
        const testsupport::ScopedPath path(s.root.path("Bin")); // no terminal emulator on it
        id = process::SystemLauncher().start(command);
    }
    EXPECT_NE(id, 0);

    ConsoleWindow* console = FinishedConsole(s.window);
    ASSERT_TRUE(console);
    ASSERT_TRUE(console->Finished());
    EXPECT_TRUE(console->isVisible());
    // A character split across two reads arrives whole; the batch's wait for input ends.
    EXPECT_EQ(console->Output->toPlainText().toStdString(),
              "不等流計算 開始\n途中あ\n――― 終了しました（終了コード 3）―――");
    console->close();
}

// Esc on the run console while its engine runs ends the batch and the engine before the window
// is gone: no process of the batch is left and nothing of it writes afterwards. The run reads
// as stopped by the engineer, and the archive screen open beside it marks it so at once.
TEST(MainWindow, ClosingTheRunConsoleEndsItsBatchAndRecordsTheStop)
{
    Started s("console-close");
    ASSERT_TRUE(s.ok);
    registerCase(s.shell, 1);
    namespace fs = std::filesystem;
    // The folder the batch runs in. The state of a run is judged from this folder and the case
    // folder together, as the call of runoutcome::Flow below shows.
    const fs::path simulate = files::resolve(s.root.path("simulate"));
    const fs::path caseDir = files::resolve(apppaths::GetCaseDir(s.shell.gstrRootDir(), 1));
    fs::create_directories(caseDir);
    // The case's flow run ended: the archive marks it ○.
    const auto write = [](const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; };
    write(simulate / "SELMAR.INP", cp932::fromUtf8((caseDir / "data721.dat").string() + "\r\n"));
    for (const char* file : {"Selmar.log", "Ruvane.log", "Pavlek.log"})
        write(simulate / file, "log");
    write(caseDir / "data7311.dat", "levels");
    msg::ScriptedMessages messages;
    s.window.RunCommand("menuDataSyori");
    FormBkupDb* archives = s.window.Archives();
    ASSERT_TRUE(archives && archives->List1->count() == 1);
    // Selected now so that the check after the stop can show that refreshing the marks keeps the
    // user's row.
    archives->List1->setCurrentRow(0);
    EXPECT_TRUE(archives->List1->item(0)->text().contains(QString::fromUtf8("○")));

    // The batch runs an engine that marks its start, waits, then writes; the batch goes on after it.
    const fs::path bin = files::resolve(s.root.path("Bin"));
    fs::create_directories(bin);
    // Its id comes a moment after the file, as from an engine on a busy machine.
    write(bin / "pavlek",
          "#!/bin/sh\n: > Pavlek.err\n: > engine.pid\nsleep 0.3\necho $$ > engine.pid\nsleep 2\necho late > late.txt\n"
          "rm -f Pavlek.err\n");
    // The script leaves Pavlek.err in the folder until its last step, so an engine that is stopped
    // leaves that file behind.
    fs::permissions(bin / "pavlek", fs::perms::owner_all);
    // The copy follows the engine, so after.txt would show that the batch went on once its engine
    // was stopped.
    write(simulate / "Flowbat.bat", "@echo off\r\npavlek\r\ncopy SELMAR.INP after.txt\r\n");
    process::Command command;
    command.program = std::string(std::getenv("VALMORA_BIN_DIR")) + "/vcmd";
    command.arguments = {"/k", "Flowbat.bat"};
    command.workingDir = simulate.string();
    command.console = true;
    ASSERT_NE(process::SystemLauncher().start(command), 0);
    ConsoleWindow* console = nullptr;
    for (QWidget* w : s.window.findChildren<QWidget*>("ConsoleWindow"))
        console = dynamic_cast<ConsoleWindow*>(w);
    ASSERT_TRUE(console);
    // The engine creates the file empty and fills it 0.3 seconds later, so the id is awaited as a
    // whole line. If none comes, the string is empty and reading the number fails.
    std::istringstream pidLine(LineWritten(simulate / "engine.pid"));
    int engine = 0;
    ASSERT_TRUE(pidLine >> engine);
    // Takes the state letter two places after the last closing bracket, because a program name may
    // itself hold brackets or blanks. In "4123 (pavlek) S 1" the bracket is at 12 and S at 14. A
    // missing entry counts as ended, and so does a zombie, marked Z.
    const auto running = [](int pid) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        const std::size_t close = stat.rfind(')');
        return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
    };
    ASSERT_TRUE(running(engine));
    // While the batch runs, the archive marks the run as going, not as stopped, and the quit
    // question names the run it would stop.
    EXPECT_TRUE(archives->List1->item(0)->text().contains(QString::fromUtf8("中"))) << archives->List1->item(0)->text().toStdString();
    // Asks the quit question, declines it and returns its text, or an empty string if no box came.
    // Its own script takes the box, so the outer messages stays empty for the check further down.
    const auto quitQuestion = [&] {
        msg::ScriptedMessages asked;
        asked.answer(msg::No);
        EXPECT_FALSE(s.window.Commands().ConfirmQuit());
        return asked.shown().empty() ? std::string() : asked.last().prompt;
    };
    EXPECT_EQ(quitQuestion(), "不等流計算が実行中です。終了すると不等流計算は中止され、その結果は失われます。\r\nValmoraを終了しますか ?");
    {
        // Return keeps the run going: いいえ is the default.
        msg::ScriptedMessages asked;
        asked.answer(msg::No);
        EXPECT_FALSE(s.window.Commands().ConfirmQuit());
        // Isolates the default-button bits, the same ones the title test masks out.
        EXPECT_EQ(asked.last().style & 0x300, msg::DefaultButton2);
    }

    console->show();
    console->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(console));
    // Closing the console asks first, いいえ the default; いいえ keeps it and the run.
    {
        msg::ScriptedMessages asked;
        asked.answer(msg::No);
        // The key goes to the output field, where the focus of a user reading the run would be.
        QTest::keyClick(console->Output, Qt::Key_Escape);
        ASSERT_EQ(asked.shown().size(), 1u);
        EXPECT_EQ(asked.last().prompt, "不等流計算が実行中です。閉じると不等流計算は中止され、その結果は失われます。\r\n閉じますか ?");
        EXPECT_EQ(asked.last().style & 0xf07, msg::YesNo | msg::DefaultButton2);
        EXPECT_TRUE(console->isVisible());
        EXPECT_TRUE(running(engine));
    }
    msg::ScriptedMessages closing;
    closing.answer(msg::Yes);
    QTest::keyClick(console->Output, Qt::Key_Escape);
    // No events are processed after the key, so the engine must be gone by the time the close
    // returns, not some time later.
    EXPECT_FALSE(running(engine));
    EXPECT_TRUE(fs::exists(runoutcome::ClosedRecord(simulate.string(), runoutcome::Batch::Flow)));
    EXPECT_EQ(runoutcome::Refusal(runoutcome::Batch::Flow, runoutcome::Flow(simulate.string(), caseDir.string())),
              "不等流計算は、終了する前にコンソールが閉じられたため中止されました。不等流計算を実行し直してください。");
    ASSERT_EQ(archives->List1->count(), 1);
    // The mark has changed although nobody reopened the archive screen: the end of the run has to
    // reach an open list by itself.
    EXPECT_TRUE(archives->List1->item(0)->text().contains(QString::fromUtf8("止"))) << archives->List1->item(0)->text().toStdString();
    EXPECT_EQ(archives->List1->currentRow(), 0);
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    // With the run stopped, the question no longer mentions it.
    EXPECT_EQ(quitQuestion(), "Valmoraを終了しますか ?");

    // What the engine and the batch were still to write never comes.
    QElapsedTimer waited;
    waited.start();
    // The engine would write late.txt two seconds after giving its id. That moment lies before
    // this wait, so 2.5 seconds are enough for a survivor to show itself.
    while (waited.elapsed() < 2500) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    EXPECT_FALSE(fs::exists(simulate / "late.txt"));
    EXPECT_FALSE(fs::exists(simulate / "after.txt"));

    // A batch that ends of itself refreshes the marks too: here one that leaves the run whole.
    write(simulate / "Flowbat.bat", "@echo off\r\ndel flow.closed\r\ndel Pavlek.err\r\n");
    // The same command runs the batch file just rewritten, which removes the traces of the stop.
    ASSERT_NE(process::SystemLauncher().start(command), 0);
    ASSERT_TRUE(FinishedConsole(s.window));
    EXPECT_TRUE(archives->List1->item(0)->text().contains(QString::fromUtf8("○"))) << archives->List1->item(0)->text().toStdString();
}

// A console closed on a batch whose group keeps a process that the close cannot wait out (here
// one that came in from elsewhere and that its parent does not wait for) says so, naming the
// program and its id; the close of one whose group all ends says nothing.
TEST(ConsoleWindowClose, AProgramLeftInTheBatchsGroupIsNamed)
{
    // No shell or main window is needed here; a plain widget owns the consoles.
    AppFirst app;
    const testsupport::ScratchDir scratch("console-left");
    QWidget owner;
    // Replaces the hook that opens consoles and keeps the former one. The new hook refers to
    // owner, so it is taken out again before owner goes.
    auto previous = process::setConsoleWindow(
        [&](const process::Command& command, std::unique_ptr<process::PipedProgram> program, const std::string& error) {
            ConsoleWindow::Show(command, std::move(program), error, &owner);
        });
    process::Command command;
    command.program = "/bin/sh";
    // One sleep in the background and one in front give the group several processes. Thirty
    // seconds outlast the test, so the batch does not end of its own accord.
    command.arguments = {"-c", "sleep 30 & sleep 30; wait"};
    command.workingDir = scratch.path().string();
    command.console = true;
    // The first round has no visitor and expects the question alone; the second adds the visitor
    // and expects the notice as well.
    for (const bool visited : {false, true}) {
        const std::int64_t id = process::SystemLauncher().start(command);
        ASSERT_NE(id, 0);
        ConsoleWindow* console = nullptr;
        // The console of the first round may still be among the children. It has finished, so the
        // unfinished one is the new one.
        for (QWidget* w : owner.findChildren<QWidget*>("ConsoleWindow"))
            if (!dynamic_cast<ConsoleWindow*>(w)->Finished())
                console = dynamic_cast<ConsoleWindow*>(w);
        ASSERT_TRUE(console);
        std::optional<testsupport::GroupVisitor> visitor;
        if (visited) {
            // The id the launcher returned serves as the id of the process group too. The visitor
            // is destroyed at the end of its round, after the checks.
            visitor.emplace(pid_t(id));
            ASSERT_TRUE(visitor->joined());
        }
        msg::ScriptedMessages messages;
        // A single answer is scripted, for the question; the notice that may follow has no choice
        // to make.
        messages.answer(msg::Yes); // 閉じますか ?
        console->close();
        if (!visited) {
            EXPECT_EQ(messages.shown().size(), 1u) << messages.last().prompt;
            continue;
        }
        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_EQ(messages.last().prompt,
                  "コンソールを閉じて計算を中止しましたが、/bin/sh (プロセス " + std::to_string(id) +
                      ") が起動したプログラムがまだ残っています。");
    }
    // Puts the former hook back for the cases that run later in this process.
    process::setConsoleWindow(std::move(previous));
}

// The console's frame stays on the screen's free area, however small the screen and wherever
// the owner stands.
TEST(ConsoleWindowPlacement, TheFrameFitsTheScreen)
{
    // The free area of the screen and the owner's frame, both in screen coordinates, which may be
    // negative.
    struct Case {
        QRect available, owner;
    };
    const Case cases[] = {
        {{0, 0, 1280, 1024}, {5, 5, 1270, 990}},
        {{0, 0, 1024, 768}, {0, 0, 1024, 768}},
        {{0, 0, 640, 480}, {0, 0, 640, 480}},
        {{0, 24, 800, 576}, {500, 400, 300, 200}}, // an owner at the bottom right, a panel above
        {{0, 0, 1280, 1024}, {-200, 900, 400, 400}},
    };
    for (const Case& c : cases) {
        // Placement works from the two rectangles alone, so screens of any size can be tried
        // without having one.
        const QRect frame = ConsoleWindow::Placement(c.available, c.owner);
        EXPECT_TRUE(c.available.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                                 << frame.height() << " on " << c.available.width() << "x"
                                                 << c.available.height();
        // Staying on the screen must not be bought with a tiny window. The lowest free area in the
        // table is 480 high, so 400 is the limit in these rows.
        EXPECT_GE(frame.height(), std::min(400, c.available.height()));
    }
}
