/*
 * Drives the main window and its dialogs as a user would, then checks the screens, files and
 * databases they leave behind. A test replaces presentModal with a callback that recognises the
 * dialog by type, fills it in and clicks; the menu command then returns as if the dialog had been
 * closed. Message boxes and file choosers are answered by a ScriptedMessages object, which has to
 * be in place before the click that raises them. A failed ASSERT inside a callback leaves the
 * callback alone, so many tests also keep a flag or a count that is checked after the command.
 */
#include "pellock/forms/MdiDuzozMain.h"
#include "platform/testing/scratch.h"
#include "pellock/forms/NendoForm.h"
#include "pellock/forms/TextWriteFrm.h"
#include "platform/text/cp932.h"
#include "shared/widgets/MSFlexGrid.h"
#include "pellock/forms/fdlgJacicConvert.h"
#include "pellock/forms/testing/formstesting.h"
#include "pellock/forms/frmExchange.h"
#include "pellock/forms/frmF1.h"
#include "pellock/forms/frmRyuryo.h"
#include "pellock/forms/frmSetRiver.h"
#include "shared/widgets/logviewer.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"
#include "shared/store/schema.h"
#include "pellock/rules/registration/riverfile.h"
#include "pellock/forms/selectorforms.h"
#include "pellock/rules/registration/surveyyear.h"
#include "shared/testing/keywalk.h"
#include "shared/testing/testapp.h"
#include "platform/testing/otherprogram.h"
#include "platform/jet/jet.h"
#include "shared/testing/choosing.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using pellockformstest::pick;
using pellockformstest::Program;

// Compares the nine Read captions with the DataKinds() table by position, so menu index and kind
// cannot drift apart unnoticed. The last caption is also spelled out, which catches a change made
// in the table itself.
TEST(PellockMainWindow, MenusListTheNineKindsAndTheScreenIsDrawn)
{
    Program p;
    p.window.show();
    EXPECT_EQ(p.window.windowTitle().toStdString(), "Tervane");
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(p.window.mnuRead[i]->text().toStdString(), pellock::DataKinds()[i].caption);
        EXPECT_TRUE(p.window.mnuEdit[i]->isEnabled());
        EXPECT_TRUE(p.window.mnuWrite[i]->isEnabled());
    }
    EXPECT_EQ(p.window.mnuRead[8]->text().toStdString(), "その他／観測水位・ハイドロ");
    EXPECT_TRUE(p.window.mnuSetRiver->isEnabled());
    QApplication::processEvents();
    QPixmap shot;
    // A picture of the whole screen is possible under xcb. On another platform, or when that grab
    // comes back empty, the window draws itself into the picture instead.
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && QGuiApplication::platformName() == "xcb")
        shot = screen->grabWindow(0);
    if (shot.isNull())
        shot = p.window.grab();
    ASSERT_FALSE(shot.isNull());
    const QImage image = shot.toImage();
    // A cheap sign that something was drawn: in a blank picture the corner and the centre have the
    // same colour.
    EXPECT_NE(image.pixel(0, 0), image.pixel(image.width() / 2, image.height() / 2));
    shot.save(QString::fromStdString(testsupport::PictureFile("pellock_main_window.png")));
}

// Runs the exit twice on one window: first refused, then confirmed. The second pass also shows
// that a refusal leaves the window able to close later.
TEST(PellockMainWindow, ExitAsksAndNoKeepsEverythingOpen)
{
    Program p;
    p.window.show();
    {
        // The block ends this script before the next one is installed, so the two exits do not
        // share answers.
        msg::ScriptedMessages boxes;
        boxes.answer(msg::No);
        // close() returns false when the close event is ignored, which is how the No reaches the
        // caller.
        EXPECT_FALSE(p.window.close());
        EXPECT_TRUE(p.window.isVisible());
        EXPECT_TRUE(p.r.state.gdbMaster->isOpen());
    }
    msg::ScriptedMessages boxes;
    // One Yes for each of the exit's two questions.
    boxes.answer(msg::Yes).answer(msg::Yes);
    EXPECT_TRUE(p.window.close());
    // The state lets go of the master altogether: the pointer itself is empty, not merely a closed
    // database.
    EXPECT_FALSE(p.r.state.gdbMaster);
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// The main window shown with a kanji name window opened from its menu.
QPointer<frmExchange> shownKanjiNames(Program& p)
{
    // Opens the name window through the menu command and finds it among the main window's child
    // dialogs. The result is a QPointer, which turns null when the window is destroyed, so a test
    // can tell a destroyed window from a hidden one. It is null as well if no such window was
    // opened.
    p.window.show();
    p.window.KanjiCommand();
    QPointer<frmExchange> names;
    for (QDialog* dialog : p.window.findChildren<QDialog*>())
        if (auto* form = dynamic_cast<frmExchange*>(dialog))
            names = form;
    return names;
}

// The kanji name windows left open hold the exchange database, which the exit closes before
// its compaction turns the event loop: they go before it, and nothing reaches the database
// closed.
TEST(PellockMainWindow, ExitUnloadsTheKanjiNameWindowsBeforeTheirDatabaseCloses)
{
    Program p;
    const QPointer<frmExchange> names = shownKanjiNames(p);
    ASSERT_TRUE(names && names->isVisible());
    // A 新規 that reaches the window while the compaction runs.
    QTimer::singleShot(0, names.data(), [&names] {
        // The name window is the timer's context object, so destroying it cancels this call. If
        // the window were still alive when the event loop turns, KURO would be sent to a database
        // that is already closed.
        names->Text1->setText("KURO");
        names->Text2->setText("黒川");
        names->Command1->click();
    });
    msg::ScriptedMessages boxes;
    boxes.answer(msg::Yes).answer(msg::Yes);
    EXPECT_TRUE(p.window.close());
    EXPECT_FALSE(names) << "the window outlived its database";
    // Two boxes are the exit's own questions; a third would be an error raised by the late click.
    EXPECT_EQ(boxes.shown().size(), 2u) << boxes.last().prompt;
}

// A name typed in a kanji name window and not stored: the quit, by 終了 and by the close box,
// asks about it first, キャンセル the default; キャンセル keeps the program, the window and the
// name, 破棄 goes on to the end.
TEST(PellockMainWindow, AQuitOverAKanjiNameNotStoredAsksFirst)
{
    // Both ways of quitting have to meet the same question, so they run through the same checks.
    const struct {
        const char* road;
        std::function<void(MdiDuzozMain&)> quit;
    } roads[] = {
        {"終了", [](MdiDuzozMain& w) { w.mnuExit->trigger(); }},
        {"close box", [](MdiDuzozMain& w) {
             // As the window manager closes it: through its window, not its code.
             QCloseEvent close;
             QApplication::sendEvent(w.windowHandle(), &close);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        // A new Program for each road, since the previous one ended with its window and databases
        // closed.
        Program p;
        const QPointer<frmExchange> names = shownKanjiNames(p);
        ASSERT_TRUE(names && names->isVisible());
        // Typed through the box rather than put in with setText(), which would clear Qt's modified
        // mark on it.
        testapp::TypeInFront(*names->Text2, "KUROKAWA");
        {
            msg::ScriptedMessages asked;
            asked.answer(msg::Cancel);
            road.quit(p.window);
            // One box in all: キャンセル stops the quit before the exit asks its own questions.
            ASSERT_EQ(asked.shown().size(), 1u);
            // The mask keeps the bits under test, so other style bits such as an icon do not
            // matter. The third of the buttons Yes, No and Cancel is the default, so a stray
            // Return loses nothing.
            EXPECT_EQ(asked.last().style & (msg::YesNoCancel | msg::DefaultButton3), msg::YesNoCancel | msg::DefaultButton3)
                << asked.last().prompt;
        }
        EXPECT_TRUE(p.window.isVisible());
        ASSERT_TRUE(names && names->isVisible());
        EXPECT_EQ(names->Text2->text().toStdString(), "KUROKAWA");
        EXPECT_TRUE(p.r.state.gdbMaster);
        msg::ScriptedMessages asked;
        // The first No discards the typed name, Yes confirms the exit, and the last No answers the
        // exit's second question. That last No does not keep the program open, unlike a No to the
        // first exit question.
        asked.answer(msg::No).answer(msg::Yes).answer(msg::No);
        road.quit(p.window);
        EXPECT_EQ(asked.shown().size(), 3u);
        EXPECT_FALSE(p.window.isVisible());
        // Null here means the name window was destroyed, not just hidden with its parent.
        EXPECT_FALSE(names);
        EXPECT_FALSE(p.r.state.gdbMaster);
    }
}

// Follows one import from the Read menu to the stored record: choose a file, confirm, and count
// the river's rows in the master.
TEST(PellockForms, ImportThroughTheReadMenu)
{
    Program p;
    const std::string file = p.r.dir.str() + "/aoba.txt";
    // One record: a leading 0, the river name as a fixed field, then four numbers of ten
    // characters each, ended by CR LF.
    testsupport::WriteFile(file, "0" + riverfile::RiverField("AOBA") + "     0.000     1.500   100.000     1.000\r\n");
    bool shown = false;
    p.window.presentModal = [&](QDialog& dialog) {
        auto* form = dynamic_cast<frmF1*>(&dialog);
        ASSERT_TRUE(form);
        shown = true;
        EXPECT_EQ(form->LabelTitle->text().toStdString(), "流量配分データ読み込み");
        EXPECT_TRUE(form->Check1->isChecked());
        // The box is ticked from the start and a click does not untick it.
        form->Check1->click();
        EXPECT_TRUE(form->Check1->isChecked());
        {
            // "選択" picks the file through the file dialog service; a cancel changes nothing.
            msg::ScriptedMessages dialogs;
            // The two replies are used in order. The empty one stands for a cancelled chooser, so
            // the first click leaves Text1 empty and the second fills it.
            dialogs.type("").type(file);
            form->cmdSelect->click();
            EXPECT_TRUE(form->Text1->text().isEmpty());
            form->cmdSelect->click();
            EXPECT_TRUE(dialogs.last().isOpenFile);
            EXPECT_EQ(dialogs.last().title, "ファイル選択");
        }
        // The test has not typed this name: choosing the file filled it in.
        EXPECT_EQ(form->Text2->text().toStdString(), "AOBA");
        // The chosen file's folder is remembered in the shared state, where the export dialog
        // later takes its starting folder from.
        EXPECT_EQ(p.r.state.gstrLastDir, p.r.dir.str());
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Ok);
        form->cmdOk->click();
        // Comparing the whole list shows that the confirmation was the one box and that no error
        // followed it.
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"実行しますか？"});
    };
    p.window.ReadCommand(0);
    EXPECT_TRUE(shown);
    // Menu index 0 is stored as kind 1: the menu counts from zero and the state from one.
    EXPECT_EQ(p.r.state.gintReadKind, 1);
    // The import ran inside the callback, so the row is already there when ReadCommand returns.
    EXPECT_EQ(p.r.state.gdbMaster->scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = 'AOBA'").toLong(), 1);
}

// Runs a whole conversion from the menu, including the file choosers, the folder picker, the error
// list and its printing. It then opens the dialog again to see what was kept and what was cleared.
TEST(PellockForms, ConvertThroughTheFileMenu)
{
    Program p;
    const std::string dir = p.r.dir.str();
    // The conversion works with a JACIC database under the program's Master folder, so the test
    // puts one there first.
    store::createDatabase(store::DbKind::Jacic, p.r.root + "/Master/JACIC.mdb");
    testsupport::WriteFile(dir + "/Length.csv", "0.200,200,200,16,15.5,7,8.25,13,19990401\r\n");
    // Both point lines begin with 3, which the report further down counts as two points named
    // 堤防法肩.
    testsupport::WriteFile(dir + "/Width/w.csv", "0.200,180,16,15.5,9,9,2,14,13,13.5,12.5,0,19990401\r\n3,0,16\r\n3,10,16\r\n");
    // The variable set next sends the printed error list to this file, so that the test can look
    // at it without a printer.
    const std::string pdf = dir + "/errors.pdf";
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    int shown = 0;
    p.window.presentModal = [&](QDialog& dialog) {
        // The converter shows its folder picker through the same function it was given, so this
        // callback is entered a second time while the converter's own call is still running.
        if (auto* picker = dynamic_cast<fdlgDir*>(&dialog)) {
            picker->cmdUpdate->click(); // OK without a change keeps the folder
            return;
        }
        auto* form = dynamic_cast<fdlgJacicConvert*>(&dialog);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->windowTitle().toStdString(), "河川定期縦横断測量ﾌｧｲﾙｺﾝﾊﾞｰﾄ");
        // The checks from here to the progress label run at both openings. At the second one they
        // show that ShowModal() cleared the errors and the text left by the first run.
        EXPECT_EQ(form->MSFlexGrid2->Rows(), 2); // the heading and one empty row
        EXPECT_EQ(form->MSFlexGrid2->TextMatrix(1, 1), "");
        EXPECT_TRUE(form->Label2->text().isEmpty());
        if (++shown == 2) {
            EXPECT_EQ(form->Text1[3]->text().toStdString(), "AOBA"); // the fields keep their texts
            return;
        }
        EXPECT_EQ(form->Text1[3]->text().toStdString(), "KasenMei");
        EXPECT_TRUE(form->Option1[0]->isChecked());
        {
            // "変更" names the survey file to read and an output to write (whose replacement
            // the conversion asks about itself) through the file dialog service.
            msg::ScriptedMessages dialogs;
            // The first reply answers the open dialog and the second the save dialog, in the order
            // of the two clicks below.
            dialogs.type(dir + "/Length.csv").type(dir + "/aoba4");
            form->Command3[0]->click();
            EXPECT_TRUE(dialogs.last().isOpenFile);
            // Button 3 belongs to the first output, whose field is Text1[4]; the check on Text1[4]
            // below would notice a wrong pairing.
            form->Command3[3]->click();
            EXPECT_TRUE(dialogs.last().isSaveFile);
        }
        EXPECT_EQ(form->Text1[0]->text().toStdString(), dir + "/Length.csv");
        EXPECT_EQ(form->Text1[4]->text().toStdString(), dir + "/aoba4");
        form->Text1[2]->setText(QString::fromStdString(dir + "/Width"));
        // Opens the picker on the folder just set, and the branch at the top presses its OK. The
        // folder must exist, or the picker would fall back to the current one.
        form->cmdDir->click();
        EXPECT_EQ(form->Text1[2]->text().toStdString(), dir + "/Width");
        form->Text1[3]->setText("AOBA");
        form->Option1[1]->setChecked(true);
        // Fills the two remaining outputs directly; Text1[4] already has its name from the
        // chooser.
        for (int i : {5, 6})
            form->Text1[i]->setText(QString::fromStdString(dir + "/aoba" + std::to_string(i)));
        form->Command2->click();
        // The conversion runs inside the click, so its result can be read on the next line without
        // waiting.
        EXPECT_EQ(form->Label2->text().toStdString(), "変換終了しました。");
        ASSERT_EQ(form->MSFlexGrid2->Rows(), 5); // two levee shoulders, no low-water channel, in each section file
        // Row 0 is the heading, so row 1 is the first message: its place in column 0 and its text
        // in column 1.
        EXPECT_EQ(form->MSFlexGrid2->TextMatrix(1, 0), "0.200 (km)");
        EXPECT_EQ(form->MSFlexGrid2->TextMatrix(1, 1), "警告: 断面座標の節点名 '堤防法肩' が 2 個あります。");
        form->Command4->click();
        form->Command1->click();
        EXPECT_FALSE(form->isVisible());
    };
    p.window.mnuConvert->trigger();
    // The second trigger gets the same dialog back, since the main window keeps it while it is
    // hidden.
    p.window.mnuConvert->trigger();
    ::unsetenv("VALMORA_PRINT_TO");
    // Counts converter openings alone: the picker's branch returns before the counter is raised.
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(testsupport::ReadFile(dir + "/aoba5").starts_with("1AOBA"));
    EXPECT_TRUE(testsupport::ReadFile(pdf).starts_with("%PDF"));
}

// The converter's typed fields are taken by its run: Return in a field, and はい to the question
// over a field typed and not stored, press ｺﾝﾊﾞｰﾄ, never a 変更 that opens a file chooser.
TEST(PellockForms, TheConverterTakesItsTypedFieldsByItsRun)
{
    // The input file named below does not exist, so each run ends in the same refusal. That
    // refusal is the proof that ｺﾝﾊﾞｰﾄ was pressed and not another button.
    Program p;
    bool shown = false;
    p.window.presentModal = [&](QDialog& dialog) {
        auto* form = dynamic_cast<fdlgJacicConvert*>(&dialog);
        ASSERT_TRUE(form);
        shown = true;
        form->show();
        // Key presses are sent to the focused widget, so the window has to be active before the
        // first one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        form->Text1[0]->setText(QString::fromStdString(p.r.dir.str() + "/none.csv"));
        testapp::TypeInFront(*form->Text1[3], "AOBA");
        const std::string refused = "縦断成果 ﾌｧｲﾙ: が存在しません。";
        {
            msg::ScriptedMessages told;
            // A 変更 pressed by this Return would have brought up a file chooser instead of the
            // refusal.
            QTest::keyClick(form->Text1[3], Qt::Key_Return);
            ASSERT_EQ(told.shown().size(), 1u);
            EXPECT_EQ(told.last().prompt, refused);
        }
        msg::ScriptedMessages asked;
        asked.answer(msg::Yes);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Esc raises the question about the typed field, and the Yes starts the run, which is
        // refused: two boxes. Because the run did not succeed, the dialog stays open and keeps the
        // text.
        ASSERT_EQ(asked.shown().size(), 2u);
        EXPECT_EQ(asked.last().prompt, refused);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->Text1[3]->text().toStdString(), "AOBA");
        form->hide();
    };
    p.window.mnuConvert->trigger();
    EXPECT_TRUE(shown);
}

// Exports one river through the Write menu. The survey year is left empty, which does not stop the
// export for this kind of data.
TEST(PellockForms, ExportThroughTheWriteMenu)
{
    Program p;
    const std::string file = p.r.dir.str() + "/out.txt";
    p.window.presentModal = [&](QDialog& dialog) {
        auto* form = dynamic_cast<TextWriteFrm*>(&dialog);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->LabelTitle->text().toStdString(), "流量配分データ書き出し");
        pick(form->DBListShiryu, fixture::kTributary);
        {
            // "選択" names the file through the file dialog service, starting in the last folder.
            msg::ScriptedMessages dialogs;
            dialogs.type(file);
            form->CmdSelect->click();
            EXPECT_TRUE(dialogs.last().isSaveFile);
            // The callback has not set a folder itself, so this ties the chooser's start to the
            // shared state.
            EXPECT_EQ(dialogs.last().defaultText, p.r.state.gstrLastDir);
        }
        EXPECT_EQ(form->TextFileName->text().toStdString(), file);
        form->CmdOk->click();
    };
    p.window.WriteCommand(0);
    // The file is written in CP932 and converted to UTF-8 before comparing. The length is 1 + 9
    // bytes: one digit, then three kanji of three bytes each.
    EXPECT_EQ(cp932::toUtf8(testsupport::ReadFile(file)).substr(0, 1 + 9), "1白沢川");
}

// EditCommand shows two dialogs in turn, the selector and then the editor on the river chosen
// there. The callback records each one, and the order is checked at the end.
TEST(PellockForms, CorrectMenuOpensTheSelectorThenTheEditor)
{
    Program p;
    std::vector<std::string> shown;
    p.window.presentModal = [&](QDialog& dialog) {
        if (auto* selector = dynamic_cast<DispDataForm2*>(&dialog)) {
            shown.push_back("selector");
            EXPECT_EQ(selector->InfoText->text().toStdString(), "流量配分データ");
            msg::ScriptedMessages boxes;
            // Pressed with nothing chosen, to see the refusal; the selector must survive it, as
            // the same object is used again below.
            selector->Command2->click();
            EXPECT_EQ(boxes.last().prompt, "本流河川名が未入力です。");
            pick(selector->DBListHonryu, fixture::kMainRiver);
            // The main river is chosen in both lists, so the editor opens on the main river's own
            // records.
            pick(selector->DBListShiryu, fixture::kMainRiver);
            selector->Command2->click();
        } else if (auto* editor = dynamic_cast<frmRyuryo*>(&dialog)) {
            shown.push_back("editor");
            EXPECT_EQ(editor->txtRiverName->text().toStdString(), fixture::kMainRiver);
            EXPECT_EQ(editor->txtDistance1->text().toStdString(), "0");
            // This 5 is typed but not stored. 上流 then moves from distance 0 to 6 and shows that
            // record's stored 600, so the typed value does not carry over to the next record.
            editor->txtKeikaku->setText("5");
            editor->cmdUp->click();
            EXPECT_EQ(editor->txtDistance1->text().toStdString(), "6");
            EXPECT_EQ(editor->txtKeikaku->text().toStdString(), "600");
        }
    };
    p.window.EditCommand(0);
    // The exact list also shows that neither dialog was opened twice.
    EXPECT_EQ(shown, (std::vector<std::string>{"selector", "editor"}));
}

// A save that cannot be made (another program keeps the master locked and the wait is
// cancelled) keeps what was typed for another try, which then saves it.
TEST(PellockForms, TheFlowEditorKeepsWhatWasTypedWhenASaveFails)
{
    Program p;
    p.window.presentModal = [&](QDialog& dialog) {
        if (auto* selector = dynamic_cast<DispDataForm2*>(&dialog)) {
            pick(selector->DBListHonryu, fixture::kMainRiver);
            pick(selector->DBListShiryu, fixture::kMainRiver);
            selector->Command2->click();
        } else if (auto* editor = dynamic_cast<frmRyuryo*>(&dialog)) {
            const std::string master = p.r.state.gdbMaster->path();
            // The lock has to come from another process to be met as a foreign one. That process
            // opens the same file, changes it inside a transaction it never commits, reports
            // through held() and then sleeps until it is killed.
            const pid_t other = testsupport::HoldInAnotherProgram("valmora", [&](const std::function<void()>& held) {
                auto db = jet::Database::open(master);
                jet::Transaction trans(*db);
                // Sets each flow to itself: enough to take the write lock without changing the
                // data the test compares later.
                db->execute("UPDATE 流量配分テーブル SET 流量 = 流量");
                held();
                ::pause();
            });
            ASSERT_GT(other, 0);
            editor->txtKeikaku->setText("7.5");
            {
                msg::ScriptedMessages boxes;
                // Scripts the user giving up the wait for the lock.
                boxes.cancelWait();
                editor->cmdModify->click();
                // First the waiting box, then the error that follows from cancelling it.
                ASSERT_EQ(boxes.shown().size(), 2u);
                EXPECT_TRUE(boxes.shown()[0].isWait);
                EXPECT_NE(boxes.last().prompt.find("(No.3186)"), std::string::npos) << boxes.last().prompt;
            }
            EXPECT_EQ(editor->txtKeikaku->text().toStdString(), "7.5");
            ::kill(other, SIGKILL);
            ::waitpid(other, nullptr, 0);
            // The other process has been killed and waited for, so its lock is gone before this
            // second try. The same click now goes through without a box.
            msg::ScriptedMessages boxes;
            editor->cmdModify->click();
            EXPECT_TRUE(boxes.shown().empty());
            EXPECT_EQ(editor->txtKeikaku->text().toStdString(), "7.5");
            // Read from the database itself, as the box would show 7.5 even if nothing had been
            // saved.
            EXPECT_EQ(p.r.state.gdbMaster->scalar("SELECT 流量 FROM 流量配分テーブル ORDER BY rowid").toDouble(), 7.5);
        }
    };
    p.window.EditCommand(0);
}

// Uses the selector forms directly, without the menus, with an opener that collects each choice
// instead of starting an editor. The first selector offers distances in a list; the second gets
// year and distance from a further dialog.
TEST(PellockForms, SelectorsWithDistancesAndYearsHandTheirChoiceOn)
{
    Program p;
    std::vector<SelectorChoice> opened;
    auto opener = [&](const SelectorChoice& c) { opened.push_back(c); };
    msg::ScriptedMessages boxes;

    // Opened through the menu, the kind would be set by the command; here the test sets it before
    // each form is built.
    p.r.state.gintEditKind = 4;
    DispDataForm byList(p.r.state, "河床材料データ", opener);
    byList.show();
    pick(byList.DBListHonryu, fixture::kMainRiver);
    pick(byList.DBListShiryu, fixture::kMainRiver);
    ASSERT_GT(byList.Combokyori->count(), 0);
    byList.Combokyori->setCurrentIndex(0);
    byList.Command2->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].river, fixture::kMainRiver);
    // The list's text is trimmed before the comparison: the choice carries the bare distance,
    // without any padding shown in the list.
    EXPECT_EQ(opened[0].distance, byList.Combokyori->itemText(0).trimmed().toStdString());
    EXPECT_FALSE(byList.isVisible());

    p.r.state.gintEditKind = 2;
    // The last argument stands in for exec() and plays the user in the year list: it picks the
    // second row and confirms.
    DispDataForm3 byYear(p.r.state, "現況河道断面データ", "測量年度", opener, [](QDialog& dialog) {
        auto* check = dynamic_cast<YearChk*>(&dialog);
        ASSERT_TRUE(check);
        EXPECT_EQ(check->Label4->text().toStdString(), "現況河道断面");
        check->List1->setCurrentRow(1);
        check->Command1->click();
    });
    byYear.show();
    pick(byYear.DBListHonryu, fixture::kMainRiver);
    pick(byYear.DBListShiryu, fixture::kTributary);
    // Refused because no distance has been given yet; the opener is not called, as the count of
    // two further down confirms.
    byYear.Command2->click();
    EXPECT_EQ(boxes.last().prompt, "表示位置距離が未入力です。");
    // One choice in the year list fills both boxes: row 1 gives the year 2004 and the distance
    // 0.500.
    byYear.Command3->click();
    EXPECT_EQ(byYear.txtYear->text().toStdString(), "2004");
    EXPECT_EQ(byYear.TextKyori->text().toStdString(), "0.500");
    byYear.Command2->click();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1].year, "2004");
    EXPECT_EQ(opened[1].distance, "0.500");
}

// Two parts on one database: first the river settings take a kanji name from the list, then the
// kanji name window adds a name and changes one. The two names inserted here feed both parts.
TEST(PellockForms, RiverSettingsAndKanjiNames)
{
    Program p;
    p.r.state.gdbExchange->execute("INSERT INTO 漢字河川名テーブル VALUES ('SHIRASAWA', ?, ?)", {fixture::kTributary, fixture::kMainRiver});
    p.r.state.gdbExchange->execute("INSERT INTO 漢字河川名テーブル VALUES ('AOBA', ?, ?)", {fixture::kMainRiver, fixture::kMainRiver});
    bool shown = false;
    p.window.presentModal = [&](QDialog& dialog) {
        auto* form = dynamic_cast<frmSetRiver*>(&dialog);
        ASSERT_TRUE(form);
        shown = true;
        pick(form->ListShiryu, fixture::kTributary);
        form->OpenNameList(form->Text1);
        ASSERT_EQ(form->ListKanji->count(), 2);
        // A double click takes the name (a click only chooses it).
        const QPoint name = form->ListKanji->visualItemRect(form->ListKanji->item(1)).center();
        QTest::mouseClick(form->ListKanji->viewport(), Qt::LeftButton, {}, name);
        QTest::mouseDClick(form->ListKanji->viewport(), Qt::LeftButton, {}, name);
        // The form itself is not shown in this callback, so isVisible() would be false in any
        // case. isVisibleTo() asks whether the list would show along with its form, which is the
        // state wanted here.
        EXPECT_FALSE(form->ListKanji->isVisibleTo(form));
        EXPECT_FALSE(form->Text1->text().isEmpty());
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Ok);
        form->cmdOk->click();
    };
    p.window.SetRiverCommand();
    EXPECT_TRUE(shown);
    // The OK in the callback has written to the river's record in the master.
    EXPECT_EQ(p.r.state.gdbMaster->scalar("SELECT 河口フラグ FROM 河川情報テーブル WHERE 支流名 = ?", {fixture::kTributary}).toLong(), 1);

    frmExchange names(*p.r.state.gdbExchange);
    names.show();
    // Two names and one empty row at the end.
    EXPECT_EQ(names.Grid1->rowCount(), 3);
    // AOBA was inserted second yet stands in the first row, so the grid does not follow the order
    // of insertion.
    EXPECT_EQ(names.Grid1->item(0, 0)->text().toStdString(), "AOBA");
    names.Text1->setText("KURO");
    names.Text2->setText("黒川");
    names.Text3->setText("黒川");
    names.Command1->click();
    // The new name adds one row: three names and the empty one. The boxes are emptied too, ready
    // for the next name.
    EXPECT_EQ(names.Grid1->rowCount(), 4);
    EXPECT_TRUE(names.Text1->text().isEmpty());

    // After a change no row is drawn as chosen, as no row fills the boxes; then the row drawn
    // as chosen, by the keys or a click, fills them and is the one 変更 changes.
    QTableWidget* grid = names.Grid1;
    EXPECT_TRUE(grid->selectionModel()->selectedRows().isEmpty());
    std::vector<std::string> romaji;
    // Remembers the three names in the grid's own order, so the steps below do not depend on how
    // it sorts.
    for (int r = 0; r < 3; ++r)
        romaji.push_back(grid->item(r, 0)->text().toStdString());
    const auto key = [grid](Qt::Key k) { return choosing::Key(grid, k); };
    const auto click = [grid](int row, Qt::KeyboardModifiers keys = {}) { return choosing::Click(grid, row, 1, keys); };
    // The steps run on one grid and build on each other, so their order matters. Row -1 means that
    // no row is chosen, and row 3 is the empty row, which empties the box.
    const struct {
        const char* what;
        std::function<void()> choose;
        int row;
        std::string box;
    } steps[] = {
        {"down", key(Qt::Key_Down), 0, romaji[0]},
        {"down again", key(Qt::Key_Down), 1, romaji[1]},
        {"end: the empty row", key(Qt::Key_End), 3, ""},
        {"up", key(Qt::Key_Up), 2, romaji[2]},
        {"home", key(Qt::Key_Home), 0, romaji[0]},
        {"a click", click(2), 2, romaji[2]},
        {"ctrl+click undoes it, the boxes stay", click(2, Qt::ControlModifier), -1, romaji[2]},
        {"a click again", click(1), 1, romaji[1]},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.choose();
        QCoreApplication::processEvents();
        const QModelIndexList drawn = grid->selectionModel()->selectedRows();
        EXPECT_EQ(drawn.isEmpty() ? -1 : drawn.front().row(), step.row);
        // The current row must agree with the highlighted one, including -1 after the ctrl+click,
        // so that 変更 cannot work on a row that is not drawn as chosen.
        EXPECT_EQ(grid->currentRow(), step.row);
        EXPECT_EQ(names.Text1->text().toStdString(), step.box);
    }
    // The last step chose row 1, so the change has to land on romaji[1]. The count of one below
    // shows that no other row got the new name.
    names.Text2->setText("変更川");
    names.Command2->click();
    auto& exchange = *p.r.state.gdbExchange;
    EXPECT_EQ(exchange.scalar("SELECT 漢字 FROM 漢字河川名テーブル WHERE ローマ字 = ?", {romaji[1]}).toString(), "変更川");
    EXPECT_EQ(exchange.scalar("SELECT COUNT(*) FROM 漢字河川名テーブル WHERE 漢字 = '変更川'").toLong(), 1);
}

// A refill of the names' grid that fails after a new name went in is the command's failure: one
// box naming the command, and the error does not leave the button's handler.
TEST(PellockForms, AKanjiNameRefillThatFailsShowsTheCommandsBox)
{
    Program p;
    frmExchange names(*p.r.state.gdbExchange);
    {
        // Without row ids the grid cannot be read again, while a new row still goes in.
        auto& db = *p.r.state.gdbExchange;
        // Replaces the table by a copy with the same columns and rows but without row ids, in one
        // transaction. It has to be committed before the click, which must meet the new table.
        jet::Transaction change(db);
        db.execute("CREATE TABLE 新表 (ローマ字 TEXT PRIMARY KEY, 漢字 TEXT, 本流名 TEXT) WITHOUT ROWID");
        db.execute("INSERT INTO 新表 SELECT ローマ字, 漢字, 本流名 FROM 漢字河川名テーブル");
        db.execute("DROP TABLE 漢字河川名テーブル");
        db.execute("ALTER TABLE 新表 RENAME TO 漢字河川名テーブル");
        EXPECT_TRUE(change.commit().durable());
    }
    names.Text1->setText("KURO");
    names.Text2->setText("黒川");
    names.Text3->setText("黒川");
    msg::ScriptedMessages boxes;
    // A real mouse click goes through the button's own handler; an error escaping from it would
    // surface here as an exception.
    EXPECT_NO_THROW(QTest::mouseClick(names.Command1, Qt::LeftButton));
    ASSERT_EQ(boxes.shown().size(), 1u);
    // rfind() with position 0 tests the start of the text, so the error number that follows may
    // vary.
    EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.", 0), 0u) << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find("が発生しました。Command1_Click\r\n"), std::string::npos) << boxes.last().prompt;
    EXPECT_EQ(boxes.last().title, "警告");
}

// The name list works by keys alone: alt+Down or F4 in a name box opens it with the keys,
// the arrows and Home/End choose, Return takes the row drawn as chosen into that box, Esc
// closes it with the box as it was; neither reaches the dialog's ＯＫ or its close. As in
// every list a click only chooses, a double click takes the row, and a ctrl+click that undoes
// the choice takes nothing.
TEST(PellockForms, TheRiverSettingsNameListOpensAndChoosesByKeys)
{
    using Step = std::function<void(frmSetRiver&)>;
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) -> Step {
        // Sends the key to whatever has the focus at that moment, as a keyboard would. A step
        // therefore also tests that the focus moved into the list or back to the box.
        return [k, m](frmSetRiver&) { QTest::keyClick(QApplication::focusWidget(), k, m); };
    };
    const auto ctrlClick = [](int row) -> Step {
        return [row](frmSetRiver& f) { choosing::Click(f.ListKanji, row, 0, Qt::ControlModifier)(); };
    };
    const auto click = [](int row) -> Step { return [row](frmSetRiver& f) { choosing::Click(f.ListKanji, row)(); }; };
    const auto doubleClick = [](int row) -> Step {
        // As the system sends one: a click, then the second press as a double click.
        return [row](frmSetRiver& f) {
            choosing::Click(f.ListKanji, row)();
            QTest::mouseDClick(f.ListKanji->viewport(), Qt::LeftButton, {},
                               f.ListKanji->visualRect(f.ListKanji->model()->index(row, 0)).center());
        };
    };
    const struct {
        const char* name;
        // A pointer to member, so that a case can name its box before any form exists.
        QLineEdit* frmSetRiver::*box;
        std::vector<Step> steps;
        int taken; // the list's row now in the box, -1 the box as it was
        bool listOpen;
    } cases[] = {
        {"alt+Down, Down twice, Return", &frmSetRiver::Text1,
         {key(Qt::Key_Down, Qt::AltModifier), key(Qt::Key_Down), key(Qt::Key_Down), key(Qt::Key_Return)}, 1, false},
        {"F4, End, Enter", &frmSetRiver::Text1, {key(Qt::Key_F4), key(Qt::Key_End), key(Qt::Key_Enter)}, 2, false},
        {"F4, End, Up, Home, Return", &frmSetRiver::Text6,
         {key(Qt::Key_F4), key(Qt::Key_End), key(Qt::Key_Up), key(Qt::Key_Home), key(Qt::Key_Return)}, 0, false},
        {"alt+Down, Down, Esc", &frmSetRiver::Text2, {key(Qt::Key_Down, Qt::AltModifier), key(Qt::Key_Down), key(Qt::Key_Escape)}, -1, false},
        {"F4, Return with nothing chosen", &frmSetRiver::Text1, {key(Qt::Key_F4), key(Qt::Key_Return)}, -1, true},
        {"F4, Down, ctrl+click undoing it", &frmSetRiver::Text1, {key(Qt::Key_F4), key(Qt::Key_Down), ctrlClick(0)}, -1, true},
        {"F4, a click only chooses", &frmSetRiver::Text6, {key(Qt::Key_F4), click(2)}, -1, true},
        {"F4, a click, then Return", &frmSetRiver::Text6, {key(Qt::Key_F4), click(2), key(Qt::Key_Return)}, 2, false},
        {"alt+Down, a double click", &frmSetRiver::Text2, {key(Qt::Key_Down, Qt::AltModifier), doubleClick(1)}, 1, false},
    };
    // Opening the list chooses nothing. In the first case the first Down goes to row 0 and the
    // second to row 1, so Return takes row 1; in the second case End goes to row 2, the last of
    // three names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        for (const char* romaji : {"SHIRASAWA", "AOBA", "KURO"}) {
            const std::string kanji = romaji == std::string("SHIRASAWA") ? fixture::kTributary
                                      : romaji == std::string("AOBA")    ? fixture::kMainRiver
                                                                         : std::string("黒川");
            p.r.state.gdbExchange->execute("INSERT INTO 漢字河川名テーブル VALUES (?, ?, ?)", {romaji, kanji, fixture::kMainRiver});
        }
        bool shown = false;
        p.window.presentModal = [&](QDialog& dialog) {
            auto& form = dynamic_cast<frmSetRiver&>(dialog);
            shown = true;
            form.show();
            form.activateWindow();
            QApplication::processEvents();
            ASSERT_TRUE(form.isActiveWindow());
            pick(form.ListShiryu, fixture::kTributary);
            QLineEdit* box = form.*c.box;
            // A text that is not in the list, so a box left alone can be told from one that took a
            // name.
            box->setText("元の名");
            box->setFocus();
            QApplication::processEvents();
            msg::ScriptedMessages boxes;
            for (const auto& step : c.steps) {
                step(form);
                QApplication::processEvents();
            }
            // The message is built only when the check fails, so front() is not called on an empty
            // list.
            EXPECT_TRUE(boxes.prompts().empty()) << "the keys reached ＯＫ: " << boxes.prompts().front();
            ASSERT_TRUE(form.isVisible()) << "the keys closed the dialog";
            ASSERT_EQ(form.ListKanji->count(), 3);
            EXPECT_EQ(box->text(), c.taken < 0 ? QString("元の名") : form.ListKanji->item(c.taken)->text());
            EXPECT_EQ(form.ListKanji->isVisible(), c.listOpen);
            // An open list holds the focus; once closed it gives the focus back to the box it was
            // opened from, not to another field.
            EXPECT_EQ(QApplication::focusWidget(), c.listOpen ? static_cast<QWidget*>(form.ListKanji) : box);
        };
        p.window.SetRiverCommand();
        EXPECT_TRUE(shown);
    }
}

// A river chosen shows what is stored for it: an OK that changes only the datum code keeps
// its connection.
TEST(PellockForms, RiverSettingsShowTheStoredOnesAndAnOkKeepsWhatWasNotTyped)
{
    Program p;
    {
        // Stores the settings through the rules first, so the dialog has a connection to show that
        // the test did not type into it.
        pellock::RiverSettingsRules rules(p.r.state);
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Ok);
        ASSERT_TRUE(rules.Load());
        ASSERT_TRUE(rules.cmdOk_Click({fixture::kTributary, fixture::kMainRiver, "3", fixture::kMainRiver, "8", "", ""}));
    }
    p.window.presentModal = [&](QDialog& dialog) {
        auto* form = dynamic_cast<frmSetRiver*>(&dialog);
        ASSERT_TRUE(form);
        pick(form->ListShiryu, fixture::kTributary);
        EXPECT_EQ(form->Text1->text().toStdString(), fixture::kMainRiver);
        EXPECT_EQ(form->Text6->text().toStdString(), fixture::kMainRiver);
        EXPECT_EQ(form->Text7->text().toStdString(), "8");
        EXPECT_TRUE(form->Text2->text().isEmpty());
        // The one field changed. The others are sent back by OK as the form loaded them, so a
        // field left unloaded would wipe its stored value.
        form->Text5->setText("7");
        msg::ScriptedMessages boxes;
        boxes.answer(msg::Ok);
        form->cmdOk->click();
    };
    p.window.SetRiverCommand();
    auto& master = *p.r.state.gdbMaster;
    // The settings are kept in two tables, and both have to show the new code next to the old
    // connection.
    for (const char* table : {"河川情報テーブル", "河川マスターテーブル"}) {
        SCOPED_TRACE(table);
        auto rs = master.openRecordset(std::string("SELECT * FROM ") + table + " WHERE 支流名 = ?",
                                       jet::RecordsetType::Snapshot, {fixture::kTributary});
        ASSERT_FALSE(rs.isEOF());
        EXPECT_EQ(rs["基本水準面コード"].toLong(), 7);
        EXPECT_EQ(rs["本流名"].toString(), fixture::kMainRiver);
        EXPECT_EQ(rs["下流端接続河川名"].toString(), fixture::kMainRiver);
        EXPECT_EQ(rs["下流側接続地点"].toSingle(), 8.0f);
    }
}

// An error behind one of a form's own handlers (the master's table is gone under it) shows one
// box naming the procedure; the form stays open for another try with the pointer as it was, and
// nothing reaches the event loop's last resort, which names the control instead.
TEST(PellockForms, AnErrorBehindAHandlerShowsOneBoxNamingTheProcedure)
{
    // Two forms with different ways to fail: one when its OK stores the settings, the other
    // already when a river is picked in its list.
    const struct {
        const char* procedure;
        std::function<void(MdiDuzozMain&)> open;
        std::function<void(QDialog&)> act;
    } cases[] = {
        {"frmSetRiver.cmdOk_Click", [](MdiDuzozMain& w) { w.SetRiverCommand(); },
         [](QDialog& dialog) {
             auto& form = dynamic_cast<frmSetRiver&>(dialog);
             pick(form.ListShiryu, fixture::kTributary);
             form.Text1->setText(QString::fromStdString(fixture::kMainRiver));
             QTest::mouseClick(form.cmdOk, Qt::LeftButton);
         }},
        {"SelectorForm.DBListHonryu_Click", [](MdiDuzozMain& w) { w.EditCommand(0); },
         [](QDialog& dialog) { pick(dynamic_cast<DispDataForm2&>(dialog).DBListHonryu, fixture::kMainRiver); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        Program p;
        int shown = 0;
        p.window.presentModal = [&](QDialog& dialog) {
            ++shown;
            {
                // The table is renamed after the dialog has opened, so that opening it succeeds
                // and the failure falls into the handler under test.
                jet::Transaction change(*p.r.state.gdbMaster);
                p.r.state.gdbMaster->execute("ALTER TABLE 河川マスターテーブル RENAME TO 別名");
                EXPECT_TRUE(change.commit().durable());
            }
            msg::ScriptedMessages boxes;
            c.act(dialog);
            // One box: a second would mean that the error was also reported further up.
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.last().prompt.rfind(std::string("実行中にエラー (No."), 0), 0u) << boxes.last().prompt;
            EXPECT_NE(boxes.last().prompt.find(std::string("が発生しました。") + c.procedure + "\r\n"), std::string::npos)
                << boxes.last().prompt;
            // A null pointer here means that no wait cursor was left behind by the command that
            // failed.
            EXPECT_FALSE(QApplication::overrideCursor());
        };
        c.open(p.window);
        // For the selector this also shows that no editor was opened after the failed choice.
        EXPECT_EQ(shown, 1);
    }
}

// Takes one form through a refused year, a withdrawn cancel and an accepted year. It stays open
// until the last of them.
TEST(PellockForms, NendoFormTakesAYearOrKeeps9999)
{
    // No Program is built here, and Qt needs its application object before the first widget.
    testapp::Application();
    NendoForm form;
    form.show();
    EXPECT_EQ(form.Text1->text().toInt(), pellock::NendoFormRules::CurrentYear());
    msg::ScriptedMessages boxes;
    form.Text1->setText("1850");
    form.cmdOK->click();
    EXPECT_EQ(boxes.last().prompt, "1900年以前は有効範囲外です。");
    EXPECT_TRUE(form.isVisible());
    // Cancel asks before giving up the year; this No keeps the form open.
    boxes.answer(msg::No);
    form.cmdCancel->click();
    EXPECT_TRUE(form.isVisible());
    form.Text1->setText("2000");
    form.cmdOK->click();
    EXPECT_FALSE(form.isVisible());
    // The optional is compared with the number directly, which also fails if it is empty.
    EXPECT_EQ(form.Year, 2000);
}

// Writes a log in CP932 with CR LF line ends and expects the viewer to show it as text with plain
// line feeds. The empty first line has to be kept.
TEST(PellockForms, LogViewerShowsTheCp932Log)
{
    testapp::Application();
    testsupport::ScratchDir dir;
    const std::string log = dir.str() + "/ErrMsg.txt";
    testsupport::WriteFile(log, cp932::fromUtf8("\r\n流量配分  AOBA,x\r\n2行目 ,流量が０以下です\r\n"));
    LogViewer viewer(log);
    viewer.show();
    EXPECT_EQ(viewer.Text->toPlainText().toStdString(), "\n流量配分  AOBA,x\n2行目 ,流量が０以下です\n");
}

} // namespace
