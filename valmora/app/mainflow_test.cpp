// The main window from start-up to a flow run and back, driven as a person would: a reach
// read from the master database, saved as case 1, the flow run, its list, and the case
// opened again after another reach read.
#include "valmora/app/fmdiMain.h"
#include "valmora/archive/forms/FormBkupDb.h"
#include "platform/testing/scratch.h"
#include "platform/files/lines.h"
#include "valmora/app/testing/mainreach.h"
#include "valmora/interp/forms/shisuiforms.h"
#include "shared/testing/modalscript.h"
#include "shared/testing/testroot.h"

#include "valmora/calc/forms/FormBkupSelFutou.h"
#include "valmora/calc/forms/FormKekkaFutou.h"
#include "valmora/calc/forms/FormKekkaRyuka.h"
#include "valmora/calc/forms/ryukaforms.h"
#include "shared/common/apppaths.h"
#include "valmora/cases/forms/caseforms.h"
#include "shared/widgets/MSFlexGrid.h"
#include "valmora/shell/forms/dialogs.h"
#include "valmora/calc/document/doc.h"
#include "valmora/reach/forms/fdlgOpenMaster.h"
#include "platform/files/files.h"
#include "valmora/calc/controller/kadocomm.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/common/numbers.h"
#include "platform/process/process.h"
#include "fixtures/river/river.h"
#include "valmora/calc/forms/condforms.h"
#include "platform/text/cp932.h"
#include "valmora/features/forms/featureforms.h"
#include "valmora/app/featurescreens.h"
#include "shared/widgets/keyboard.h"
#include "valmora/features/forms/levelforms.h"
#include "valmora/features/forms/structureforms.h"
#include "valmora/interp/forms/checkviewforms.h"
#include "valmora/interp/forms/form12.h"
#include "valmora/positionsearch/forms/form7.h"
#include "valmora/sections/forms/sectioneditorform.h"
#include "valmora/sections/forms/sectiontoolforms.h"
#include "valmora/app/sectionscreens.h"
#include "valmora/sections/forms/sectionvegetationform.h"
#include "valmora/shell/rules/formrules.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "shared/testing/screenshot.h"
#include <QTest>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

using testapp::BatchRunner;
using testapp::ModalScript;

using testapp::chooseOpen;
using testapp::readMainRiver;
using testapp::StartedWithReach;

// A form of the window of a class without a meta-object of its own, if one is there.
template <class Form> Form* childOf(const QWidget& window)
{
    // findChildren goes by Qt's meta-object, which takes a class without one of its own for its
    // nearest base that has one, so asking it for Form would not tell such forms apart. Listing
    // the plain widgets, nested ones included, and testing each with dynamic_cast goes by the C++
    // type instead.
    for (QWidget* child : window.findChildren<QWidget*>())
        if (auto* form = dynamic_cast<Form*>(child))
            return form;
    // Null means that no such form is among the window's descendants; callers test for it before
    // they use the pointer. With two forms of one class the first found wins.
    return nullptr;
}

// A screen with its frame as it shows in the main window.
QPixmap frameShot(QWidget* form)
{
    // The main window's screens sit in an MDI subwindow, so the form's parent is its frame.
    // qobject_cast turns a missing parent, or a parent of another kind, into null rather than a
    // wrong pointer.
    QMdiSubWindow* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    EXPECT_TRUE(frame);
    // EXPECT records the failure and goes on, and ASSERT cannot be used in a function that returns
    // a value, so the null frame needs its own way out. The form without its frame still gives the
    // caller a picture.
    if (!frame)
        return form->grab();
    // A raise, a layout and a repaint are posted events, and handling one can post the next. One
    // round of processEvents may therefore leave the frame half drawn; several rounds let the
    // chain run out before the grab.
    frame->raise();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    // Drawn by the frame itself: a grab of the shared display can show another test's window
    // when tests run side by side.
    return frame->grab();
}

} // namespace

// The editor is opened the way a user opens it and then compared with the database row it was read
// from. After the fields come the layout of the buttons and the pixels of the drawn section, which
// no field comparison would cover.
TEST(SectionEditorWindow, OpensThroughThePositionSearchAndShowsTheStoredSection)
{
    // The application object has to exist before StartedWithReach builds the main window, because
    // Qt aborts when a widget is constructed without one. The other tests keep the same order.
    testapp::OnScreenApplication();
    StartedWithReach program("sectionwindow");
    program.start();
    msg::ScriptedMessages messages;
    SectionEditorForm* editor = program.openPresent("5.0");
    ASSERT_TRUE(editor);
    // The operands after << are evaluated on failure alone, and this check fails just when the
    // list has an entry. That is why last() can be written here although the expected list is
    // empty.
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    EXPECT_TRUE(program.window.IsVisible("fdlgDanmenGenkyoEdit"));
    EXPECT_FALSE(program.window.Screen(525)) << "the position search goes when the editor opens";
    // OpenViewFlags holds one bit for each open view. The tests check single bits with &, so views
    // open at the same time do not disturb the result.
    EXPECT_TRUE(program.shell.state.OpenViewFlags & 0x2);

    // The panel shows what the work database holds for 青葉川 5.0 km.
    jet::Database& work = *program.shell.gdbWork;
    // The join runs over レコード情報, since river and distance stand in the master table and the
    // section's values in the section table. The flag value 3 keeps to present sections. Comparing
    // the distance with = works because 5 has an exact binary form.
    auto row = work.openRecordset("SELECT 区間距離, 現況河道断面テーブル.* FROM 河川マスターテーブル, 現況河道断面テーブル WHERE "
                                  "河川マスターテーブル.レコード情報 = 現況河道断面テーブル.レコード情報 AND 支流名 = ? AND "
                                  "距離標 = 5 AND 情報管理フラグ = 3",
                                  jet::RecordsetType::Snapshot, {fixture::kMainRiver});
    // The fields below are read from the current record, so the test has to end here when the
    // query found none.
    ASSERT_FALSE(row.isEOF());
    auto shown = [](const QLineEdit* edit) { return edit->text().toStdString(); };
    EXPECT_EQ(editor->Label3->text().toStdString(), fixture::kMainRiver);
    EXPECT_EQ(editor->Label4->text().toStdString(), "5");
    // Each real field as the shortest text that reads back as the stored single, every digit kept.
    EXPECT_EQ(shown(editor->Text2), "1000");
    EXPECT_FLOAT_EQ(row["区間距離"].toSingle(), 1000.0f);
    // Each entry ties a box index to a column and to the text expected in the box. The text
    // 15.599999 is no slip for 15.6: singles near there lie about 0.00000095 apart, and the stored
    // one is a step below the single nearest to 15.6, so the shorter text would read back as
    // another value.
    const struct {
        int index;
        const char* column;
        const char* text;
    } fields[] = {{1, "現況計算水位", "0"},    {20, "計画高水位", "15.599999"},   {4, "現況河床高", "9.8"},
                  {6, "現況河積", "399.39993"}, {8, "左岸堤防天端高", "16.8"}, {15, "現況右岸高水敷幅", "20"}};
    for (const auto& f : fields) {
        EXPECT_EQ(shown(editor->Text1[std::size_t(f.index)]), f.text) << f.column;
        // The text is turned back into a single and compared exactly, without a tolerance. This
        // proves that the shown digits are enough to restore the stored value, where the line
        // before proves only which digits are shown.
        EXPECT_EQ(float(std::stod(f.text)), row[f.column].toSingle()) << f.column;
    }
    EXPECT_EQ(shown(editor->Text1[0]), row["現況セグメント分類"].toString());
    EXPECT_EQ(shown(editor->Text3), numbers::Format(fixture::mainBed(5.0f) - 0.2f, "#####0.000"));
    // An empty drawing list would mean that the section was loaded into the boxes but never drawn,
    // which the checks of the texts cannot notice.
    EXPECT_FALSE(editor->Pic1->List().items.empty());

    ASSERT_TRUE(frameShot(editor).save(QString::fromStdString(testsupport::PictureFile("section_editor.png"))));
    // Every button shows its whole caption inside the window's layout, which scrolls where the
    // screen is smaller.
    const auto* scrolled = editor->findChild<QScrollArea*>();
    // Positions are measured in the widget inside the scroll area, not in the visible part. A
    // button that has to be scrolled to counts as inside, while one beyond the edge of the
    // laid-out content does not.
    const QWidget* whole = scrolled ? scrolled->widget() : editor;
    for (const QPushButton* b : editor->findChildren<QPushButton*>()) {
        // findChildren also descends into dialogs owned by the editor. Their buttons lie in
        // another window with coordinates of its own, and mapTo needs its target among the
        // button's parents, so they are passed over together with the hidden ones.
        if (!b->isVisibleTo(editor) || b->window() != editor->window())
            continue;
        // A button's size hint has room for its caption, so a width below the hint would cut the
        // text.
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        const QRect inEditor(b->mapTo(whole, QPoint(0, 0)), b->size());
        EXPECT_TRUE(whole->rect().contains(inEditor)) << b->text().toStdString();
    }
    // The picture box alone: white with the section, axes and marks drawn on it.
    const QImage picture = editor->Pic1->grab().toImage();
    // Every second pixel is sampled in both directions, one in four. An empty white box would give
    // one colour and no dark sample, while 50 dark samples stand for roughly 200 dark pixels. The
    // limits are low so that fonts and smoothing of lines do not decide the result.
    std::set<QRgb> colours;
    int dark = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const QColor c = picture.pixelColor(x, y);
            colours.insert(c.rgb());
            dark += c.lightness() < 100;
        }
    EXPECT_GT(colours.size(), 3u);
    EXPECT_GT(dark, 50) << "the section line and the labels";
}

// One change is followed through all its holders: picked on the drawing, entered in the dialog,
// seen in the editor's section and in the second tool's own list, and at the end read from the
// work database. The order matters, since the mode button has to be pressed before the picture
// takes a pick.
TEST(SectionEditorWindow, AVegetationPickOpensTheChangeDialogAndTheSaveStoresTheMove)
{
    testapp::Application();
    StartedWithReach program("sectionvegetation");
    program.start();
    msg::ScriptedMessages messages;
    // Wider than the dialog's typing limit of 7 characters.
    program.shell.gdbWork->execute("UPDATE 植生テーブル SET 植生幅 = 1234.567");
    // The section is opened after the width was changed, so that the editor reads the long value.
    // Changed afterwards, the database and the section already loaded could differ.
    SectionEditorForm* editor = program.openPresent("4.0");
    ASSERT_TRUE(editor);
    editor->Rules().ActivateEditor();
    // The interpolated-section tool open on the same section takes the change too.
    program.shell.state.ActiveSectionEditor = SectionKind::Present;
    editor->Naiso->click();
    ASSERT_TRUE(program.window.IsVisible("Form12"));
    editor->Syokusei->click();
    // The button puts the picture into picking mode. The press on the patch further down is read
    // as a pick in this mode, and the mode goes back to -1 when the dialog closes.
    EXPECT_EQ(program.shell.state.SectionEditMode, 1);
    // A reference to the editor's own patch, not a copy: the check after the dialog's button reads
    // the new position through it.
    const sections::VegetationPatch& v = editor->Rules().Section().patches.at(0);
    // A press inside the patch's crown.
    const QPointF at((v.outline[0].x + v.outline[1].x) / 2 / TwipsPerPixel,
                     (v.outline[0].y + v.outline[5].y) / 2 / TwipsPerPixel);
    // Outline points are in twips and mouse positions in pixels, hence the division above. The
    // middle between corners 0 and 1 across and between corners 0 and 5 down lies within the
    // outline, away from its edges where a hit would hang on rounding.
    QMouseEvent press(QEvent::MouseButtonPress, at, editor->Pic1->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the press before it returns, so the dialog can be looked for on the next
    // line without letting the event loop run.
    QApplication::sendEvent(editor->Pic1, &press);
    Form10* dialog = program.window.Sections().VegetationDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    // Beside the patch picked, which stays in sight.
    QRect patch;
    // The bounding box is built by uniting one-pixel rectangles. The size of 1 by 1 is needed
    // because Qt ignores a null rectangle in a union, so a point given as a 0 by 0 rectangle would
    // add nothing.
    for (const auto& point : v.outline)
        patch |= QRect(QPoint(int(point.x / TwipsPerPixel), int(point.y / TwipsPerPixel)), QSize(1, 1));
    // Both rectangles have to be in screen coordinates: the frame geometry of a separate window
    // already is, and the patch is moved there from the picture box.
    EXPECT_FALSE(dialog->frameGeometry().intersects(QRect(editor->Pic1->mapToGlobal(patch.topLeft()), patch.size())));
    // The text has 8 characters. A limit of 7 applied to the filled-in text as well as to typing
    // would leave 1234.56, and the save further down would then store a changed width nobody
    // entered.
    EXPECT_EQ(dialog->Text2->text().toStdString(), "1234.567");
    EXPECT_EQ(dialog->Combo3->currentText().toStdString(), "高木");
    EXPECT_TRUE(program.shell.state.OpenViewFlags & 0x80000);

    dialog->Combo1->setCurrentIndex(0); // 左
    dialog->Text1->setText("3");
    // setText does not send textEdited, which Qt keeps for changes made by a user. The signal is
    // sent by hand so that the form takes the 3 as typed.
    emit dialog->Text1->textEdited("3");
    dialog->Command1->click();
    // Moving the patch 3 to the left takes it from 86 to 83. Exact comparison is enough, as both
    // are whole numbers.
    EXPECT_DOUBLE_EQ(v.position, 83);
    const auto& toolPatches = program.window.Sections().naiso.view.PlanVegetationList;
    // The tool keeps a list of its own, so the patch is found by its record id and not by the
    // position it has in the editor's section. The check for end() has to come before the iterator
    // is used.
    const auto inTool = std::find_if(toolPatches.begin(), toolPatches.end(),
                                     [&v](const plan::PlanVegetation& p) { return p.RecordId == v.recordId; });
    ASSERT_NE(inTool, toolPatches.end());
    EXPECT_DOUBLE_EQ(inTool->LateralPos, 83);
    // The distance box is emptied once the move is applied, so a further press does not find the
    // same 3 waiting in it.
    EXPECT_EQ(dialog->Text1->text().toStdString(), "");
    dialog->Command2->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(program.shell.state.SectionEditMode, -1);
    EXPECT_FALSE(program.shell.state.OpenViewFlags & 0x80000);

    editor->Command3->click(); // 保存
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    auto stored = program.shell.gdbWork->openRecordset(
        "SELECT 横断位置, 植生幅 FROM 河川マスターテーブル, 植生テーブル WHERE 河川マスターテーブル.レコード情報 = "
        "植生テーブル.レコード情報 AND 支流名 = ? AND 距離標 = 4 AND 情報管理フラグ = 5",
        jet::RecordsetType::Snapshot, {fixture::kMainRiver});
    ASSERT_FALSE(stored.isEOF());
    EXPECT_DOUBLE_EQ(stored.field(0).toDouble(), 83);
    // The tolerance leaves room for storage as a single, whose steps near 1234.567 are about
    // 0.00012, giving a rounding error of at most 0.00006. A width cut to 1234.56 would be off by
    // 0.007 and fail.
    EXPECT_NEAR(stored.field(1).toDouble(), 1234.567, 1e-4) << "the width shown whole is written back whole";
}

// Viewer and editor of one section kind exclude each other. The viewer is opened, the editor's
// command is refused with a message while it shows, and the viewer's bit in OpenViewFlags goes off
// again with its close.
TEST(SectionEditorWindow, TheViewerKeepsTheEditorOfItsKindAway)
{
    testapp::Application();
    StartedWithReach program("sectionviewer");
    program.start();
    msg::ScriptedMessages messages;
    program.window.RunCommand("menuGenDisp");
    auto* search = dynamic_cast<Form7*>(program.window.Screen(525));
    ASSERT_TRUE(search);
    // River and distance are entered as edited text and not chosen from the lists, so the search
    // has to work from what stands in the boxes.
    search->Combo2->setEditText(QString::fromStdString(fixture::kMainRiver));
    search->Combo1->setEditText("4.0");
    search->Command1->click();
    QApplication::processEvents();
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    EXPECT_TRUE(program.window.IsVisible("fdlgDanmenGenkyoDisplay"));
    EXPECT_TRUE(program.shell.state.OpenViewFlags & 0x200000);
    EXPECT_EQ(program.window.Sections().sections.present.patches.size(), 1u); // the 4.0 km vegetation

    program.window.RunCommand("menuGenkyo");
    // The refusal names the window to close. It comes from the menu command itself, before any
    // position search is shown.
    EXPECT_EQ(messages.last().prompt, "現況河道断面 表示画面を閉じてください");
    auto* viewer = program.window.findChild<SectionViewerForm*>("fdlgDanmenGenkyoDisplay");
    ASSERT_TRUE(viewer);
    // Stepping moves on by stored section: the one after 4.0 km in this reach is 4.5 km.
    viewer->cmdUp->click();
    EXPECT_EQ(viewer->Panel->Label4->text().toStdString(), "4.5");
    viewer->cmdEnd->click();
    QApplication::processEvents();
    EXPECT_FALSE(program.window.IsVisible("fdlgDanmenGenkyoDisplay"));
    EXPECT_FALSE(program.shell.state.OpenViewFlags & 0x200000);
}

// The position search goes on Esc, and a new reach read takes away one still open (it lists
// the rivers of the reach it was opened on).
TEST(SectionEditorWindow, ThePositionSearchClosesOnEscAndWithANewReach)
{
    testapp::Application();
    StartedWithReach program("positionsearch");
    program.start();
    msg::ScriptedMessages messages;
    program.window.RunCommand("menuGenDisp");
    auto* search = dynamic_cast<Form7*>(program.window.Screen(525));
    ASSERT_TRUE(search && search->isVisible());
    EXPECT_EQ(search->Combo2->currentText().toStdString(), fixture::kMainRiver);
    // The key goes to the distance box and not to the form, because that is where a user's keys
    // land. The form has to close although one of its children has the focus.
    QTest::keyClick(search->Combo1, Qt::Key_Escape);
    EXPECT_FALSE(program.window.IsVisible("Form7"));

    program.window.RunCommand("menuGenDisp");
    ASSERT_TRUE(program.window.IsVisible("Form7"));
    // The read shows modal dialogs, so the command does not return until they are closed. What
    // answers them has to be set up before the command runs.
    ModalScript script;
    readMainRiver(script, "2010", true);
    program.window.RunCommand("menuRead");
    QApplication::processEvents();
    // After a read, ReadMaster redraws the index map through ShellCaseDocument, which unloads
    // screen 525 first. The check asks the window by name, since the pointer taken above may
    // belong to a form that is gone.
    EXPECT_FALSE(program.window.IsVisible("Form7"));
}

// A planned case keeps 編集 › 現況河道断面 off after it is saved.
TEST(MainWindowFlow, ASavedPlannedCaseKeepsThePresentSectionCommandsOff)
{
    testapp::Application();
    StartedWithReach program("plannedsave");
    program.start(true);
    fmdiMain& window = program.window;
    // The command has to be off before the save already. Otherwise the checks at the end would not
    // show that the save left it alone.
    ASSERT_FALSE(window.Item("menuGenkyo")->isEnabled());
    msg::ScriptedMessages messages;
    window.RunCommand("menuWrite");
    auto* save = dynamic_cast<Form6*>(window.Screen(512));
    ASSERT_TRUE(save && save->isVisible());
    save->Text1->setText("1");
    // The answer is queued before the click because the question is modal: the click returns only
    // after the box was answered.
    messages.answer(msg::Yes);
    save->Command1->click();
    ASSERT_FALSE(save->isVisible()) << save->Label17->text().toStdString();
    window.RefreshMenus();
    // ShellCaseDocument::CaseSave works in two steps. The controller switches on the commands of
    // the saved case, then SetMenuState takes off those that do not suit the section kind. Without
    // the second step these three would be on for a planned case.
    for (const char* item : {"menuGenkyo", "menuHeimanG", "menuGenDisp"})
        EXPECT_FALSE(window.Item(item)->isEnabled()) << item;
    // The planned command is the counterpart: it shows that the commands were sorted by kind and
    // not all switched off.
    EXPECT_TRUE(window.Item("menuKeikaku")->isEnabled());
}

// While the coordinate grid is open its 閉じる is the only way on: the main window's commands
// (編集終了（保存） would open the save screen under the grid) are off until it closes.
TEST(SectionEditorWindow, TheMainWindowsCommandsAreOffWhileTheCoordinateGridIsOpen)
{
    testapp::Application();
    StartedWithReach program("gridmenus");
    program.start();
    msg::ScriptedMessages messages;
    SectionEditorForm* editor = program.openPresent("4.0");
    ASSERT_TRUE(editor && editor->isVisible());
    // The click returns while the grid is still open, so the grid does not hold the program in a
    // modal loop. The menu has to be switched off explicitly to keep the user from going round it.
    editor->Command1->click();
    ASSERT_TRUE(editor->GridForm && editor->GridForm->isVisible());
    for (const char* item : {"menuEditEnd", "menuWrite", "menuRead", "menuKeikaku"})
        EXPECT_FALSE(program.window.Item(item)->isEnabled()) << item;
    editor->GridForm->CloseGrid();
    QApplication::processEvents();
    ASSERT_FALSE(editor->GridForm->isVisible());
    // The same four commands are checked again, so a command that was off for some other reason
    // from the start would be found here.
    for (const char* item : {"menuEditEnd", "menuWrite", "menuRead", "menuKeikaku"})
        EXPECT_TRUE(program.window.Item(item)->isEnabled()) << item;
}

// An edit is followed from the editor's scratch points through the editor's save and the case save
// into the text file written for the case. Both saves are needed: the first brings the points into
// the work database, the second writes the case's files.
TEST(SectionEditorWindow, AnEditedSectionIsWhatTheNextCaseSaveWrites)
{
    testapp::Application();
    StartedWithReach program("sectionflow");
    program.start();
    SectionEditorForm* editor = nullptr;
    {
        msg::ScriptedMessages messages;
        editor = program.openPresent("5.0");
        ASSERT_TRUE(editor);
    }
    // A tool raises the channel bottom at 27 m by 0.123 m in the scratch copy.
    sections::SectionEditor& rules = editor->Rules();
    // The record id of the section on screen is the key of its points in the scratch table. The
    // update below is limited to it, so no other section is changed.
    const std::int32_t id = rules.Section().recordId;
    program.shell.dbResult->execute("UPDATE 現況横断面図座標テーブル SET 高さ = 高さ + 0.123 WHERE レコード情報 = ? AND 順序 = 4", {id});
    // The points were changed by SQL, past the editor, so it has no way to know. The mark is set
    // by hand, as a tool would do; without it the editor's save would not take the section for
    // changed.
    rules.Section().pointsChanged = true;
    {
        msg::ScriptedMessages messages;
        editor->Command3->click();
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    EXPECT_FALSE(rules.Changed());
    testapp::SaveCase(program.window, 1);
    // The file is opened in binary so that its double-byte text and line ends arrive as written.
    // Columns are counted in bytes below, and a translated character would shift them.
    std::ifstream in(files::resolve(apppaths::GetCaseDir(program.root.root.string(), 1) + "/data713.dat"), std::ios::binary);
    ASSERT_TRUE(in.good());
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The expected height is computed in single precision, in the steps of the stored value: bed
    // less 0.2, then plus 0.123. It is formatted with three decimals to match the text in the
    // file.
    const std::string raised = numbers::Format(fixture::mainBed(5.0f) - 0.2f + 0.123f, "#####0.000");
    bool found = false;
    // The section's heading line is recognised by its distance in a field ten characters wide from
    // column 20 and by the river's name; the length test keeps substr within the line. The point
    // is then looked for in the fourth and fifth line after it, and i + 5 below the line count
    // keeps both in range.
    for (std::size_t i = 0; i + 5 < lines.size() && !found; ++i)
        if (lines[i].size() > 30 && lines[i].substr(20, 10) == "     5.000" && lines[i].find("\x90\xC2") != std::string::npos)
            for (std::size_t k = i + 4; k < i + 6; ++k)
                found |= lines[k].find(std::string(10 - raised.size(), ' ') + raised) != std::string::npos;
    EXPECT_TRUE(found) << raised << " in 青葉川 5.000 km of data713.dat";
}

// A survey year before the first survey gives a reach without sections. The read itself goes
// through, but it must not count as loaded data, and the commands that would save it stay off.
TEST(MainWindowFlow, AReachWithNoMainRiverSectionsCannotBeSaved)
{
    testapp::Application();
    TestRoot root("emptyreach");
    {
        // The block closes the master database before the shell opens the same file, so the
        // fixture's rows are written out and nothing holds the file.
        auto master = jet::Database::open(files::resolve(apppaths::GetMasterMdbPath(root.root.string())));
        fixture::buildRiverSystem(*master);
    }
    Shell shell;
    fmdiMain window(shell);
    // An ASSERT inside a helper leaves the helper and not the test. This wrapper ends the test as
    // well, so that nothing below runs on a window that did not start.
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(shell, window));
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        readMainRiver(script, "1990"); // before the first survey
        window.RunCommand("menuRead");
    }
    EXPECT_EQ(shell.state.gintDataLoaded, 0);
    for (const char* item : {"menuWrite", "menuEditEnd"})
        EXPECT_FALSE(window.Item(item)->isEnabled()) << item;
}

// The long way through the program in one session, because each step depends on what the one
// before left behind: captions, menu state, files in the case folder and open lists. The captions
// and levels kept early on are compared again after the case was replaced and reopened.
TEST(MainWindowFlow, ReachSavedCaseFlowRunListAndCaseOpenedAgain)
{
    testapp::Application();
    TestRoot root("mainflow");
    const std::string r = root.root.string();
    {
        auto master = jet::Database::open(files::resolve(apppaths::GetMasterMdbPath(r)));
        fixture::buildRiverSystem(*master);
    }
    // The engines are set up before the program starts, and `runner` lists the runs started.
    // Checks on its count show whether a command really led to a run.
    testapp::EngineRun engines(root.root, {"selmar", "ruvane", "pavlek", "vistel"});
    const BatchRunner& runner = engines.runner;

    Shell shell;
    fmdiMain window(shell);
    ASSERT_NO_FATAL_FAILURE(testapp::StartQuietly(shell, window));
    ASSERT_TRUE(shell.gclsKadoComm);
    EXPECT_FALSE(window.Item("menuWrite")->isEnabled());

    {
        msg::ScriptedMessages messages;
        ModalScript script;
        readMainRiver(script);
        window.RunCommand("menuRead");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    // Kept for later: the second read of the same reach has to bring back exactly this caption,
    // with no trace of the case open in between.
    const std::string masterCaption = window.windowTitle().toStdString();
    // rfind with position 0 looks at the very beginning only, so this is a test for a prefix. A
    // plain find would accept the text further along in the caption.
    EXPECT_EQ(masterCaption.rfind("Valmora - ﾏｽﾀ  : 現況 : 2010 : " + fixture::kMainRiver + " : ", 0), 0u) << masterCaption;
    EXPECT_EQ(shell.GetDanmenKind(), SectionKind::Present);
    EXPECT_EQ(shell.state.gintDataLoaded, 1);
    for (const char* item : {"menuWrite", "menuEditEnd", "menuKeiDisp", "menuGenkyo"})
        EXPECT_TRUE(window.Item(item)->isEnabled()) << item;
    // A run works on the files of a saved case. A reach that was only read has none yet, so the
    // command stays off until the save.
    EXPECT_FALSE(window.Item("menuCalcFlow")->isEnabled());
    ASSERT_TRUE(shell.gclsKadoComm->gclsDoc);
    EXPECT_FALSE(window.IndexMap()->Drawing().Of<surface::Line>().empty());
    // 死水域（河道） searches the open reach; the straight fixture river has no bend, so the
    // list comes up empty and without a box.
    {
        msg::ScriptedMessages messages;
        window.RunCommand("menuShisui");
        EXPECT_TRUE(messages.shown().empty());
        ASSERT_TRUE(window.Shisui());
        EXPECT_TRUE(window.Shisui()->List()->isVisible());
        EXPECT_EQ(window.Shisui()->List()->List1->count(), 0);
        window.Shisui()->List()->Command2->click();
    }

    // キャンセル and No to the question hide the save form with its frame, as a save does.
    for (bool cancel : {true, false}) {
        // Both ways out of the form are tried in turn. キャンセル leaves before any question, so an
        // answer is queued for the second way alone.
        msg::ScriptedMessages messages;
        window.RunCommand("menuWrite");
        auto* save = dynamic_cast<Form6*>(window.Screen(512));
        ASSERT_TRUE(save);
        ASSERT_TRUE(save->isVisible());
        if (cancel) {
            save->Command2->click();
        } else {
            messages.answer(msg::No);
            save->Command1->click();
        }
        // The frame is checked, not just the form: a form hidden by itself would leave an empty
        // frame standing in the main window.
        EXPECT_FALSE(save->parentWidget()->isVisible()) << (cancel ? "cancel" : "no");
    }
    {
        msg::ScriptedMessages messages;
        window.RunCommand("menuWrite");
        auto* save = dynamic_cast<Form6*>(window.Screen(512));
        ASSERT_TRUE(save);
        ASSERT_TRUE(save->isVisible());
        save->Text1->setText("1");
        messages.answer(msg::Yes);
        save->Command1->click();
        // The form's own message text is printed on failure, since a refused save leaves the form
        // open and gives its reason there.
        EXPECT_FALSE(save->isVisible()) << save->Label17->text().toStdString();
        EXPECT_FALSE(save->parentWidget()->isVisible());
        window.RefreshMenus();
    }
    const std::string caseDir = files::resolve(apppaths::GetCaseDir(r, 1));
    // Text files and the case's database are checked together, as a case folder with one of them
    // missing could not be both run and reopened.
    for (const char* file : {"data71.dat", "Data711.dat", "Data716.dat", "Kasen.mdb"})
        EXPECT_TRUE(fs::exists(files::resolve(caseDir + "/" + file))) << file;
    const std::string caseCaption = window.windowTitle().toStdString();
    EXPECT_EQ(caseCaption.rfind("Valmora - ｹｰｽ 1 : 現況 : 2010 : ", 0), 0u) << caseCaption;
    EXPECT_TRUE(window.Item("menuCalcFlow")->isEnabled());

    // RunFlow returns the texts of the boxes shown during the run. Comparing with an empty list,
    // instead of asking whether it is empty, prints those texts when the check fails.
    EXPECT_EQ(testapp::RunFlow(window), std::vector<std::string>{});
    // The count is asserted because started[0] is read right below, if only for the failure
    // message.
    ASSERT_EQ(runner.started.size(), 1u);
    const std::string data7311 = files::resolve(caseDir + "/data7311.dat");
    ASSERT_TRUE(fs::exists(data7311)) << testsupport::ReadFile(runner.started[0].workingDir + "/run.txt");

    // The list's levels against the file as the engine wrote it.
    std::vector<double> levels;
    {
        std::ifstream in(data7311, std::ios::binary);
        std::string line;
        // The first line is a heading and is skipped. In the lines after it the level stands in
        // the ten characters from column 54, and substr throws if a line ends before that column.
        std::getline(in, line);
        while (std::getline(in, line))
            levels.push_back(numbers::Val(line.substr(54, 10)));
    }
    ASSERT_GT(levels.size(), 5u);
    std::vector<double> listed;
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        // Row 0 of the grid holds the headings, so the sections begin at row 1. The handler has to
        // close the dialog at its end, because the menu command waits for it.
        script.on<FormKekkaFutou2>([&listed](FormKekkaFutou2& d) {
            for (int row = 1; row < d.MSFlexGrid1->Rows(); ++row)
                listed.push_back(numbers::Val(d.MSFlexGrid1->TextMatrix(row, FutouCol::Level)));
            d.cmdCancel->click();
        });
        window.RunCommand("menuKekaFutou");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    // Equal lengths are asserted, not expected, since the loop indexes both lists by the count of
    // one. The tolerance of 0.0005 is the most that rounding to three decimals can change: 12.3456
    // shown as 12.346 is off by 0.0004.
    ASSERT_EQ(listed.size(), levels.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_NEAR(listed[i], levels[i], 5e-4) << "section " << i + 1;

    {
        msg::ScriptedMessages messages;
        ModalScript script;
        readMainRiver(script);
        window.RunCommand("menuRead");
    }
    // The new read closed the case. Its number is gone from the caption, and the run is off again
    // although the case's files still exist.
    EXPECT_EQ(window.windowTitle().toStdString(), masterCaption);
    EXPECT_FALSE(window.Item("menuCalcFlow")->isEnabled());
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        // Two modal dialogs follow one another: the choice of what to open, where 1 stands for a
        // saved case and 0 for a reach, and then the case picker. Both handlers are registered
        // first, as the command returns after the second.
        chooseOpen(script, 1);
        script.on<fdlgOpenBkup>([](fdlgOpenBkup& d) {
            d.Grid1->setCurrentCell(0, 0);
            d.Command1->click();
        });
        window.RunCommand("menuRead");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    EXPECT_EQ(window.windowTitle().toStdString(), caseCaption);
    // The case number is held twice, by the shell's state and by the controller. Both are checked,
    // because a run or save with the two apart would work on different cases.
    EXPECT_EQ(shell.state.openCase.gintOpenedCaseNo(), 1);
    EXPECT_EQ(shell.gclsKadoComm->gintCurCaseNo, 1);
    EXPECT_TRUE(window.Item("menuCalcFlow")->isEnabled());
    // The reopened case's flow results are listed, as after its run.
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        int rows2 = 0, rows3 = 0;
        script.on<FormKekkaFutou2>([&rows2](FormKekkaFutou2& d) {
            // Rows() counts the heading row too, so one is taken off to get the number of
            // sections.
            rows2 = d.MSFlexGrid1->Rows() - 1;
            d.cmdCancel->click();
        });
        script.on<FormKekkaFutou3>([&rows3](FormKekkaFutou3& d) {
            rows3 = d.MSFlexGrid1->Rows() - 1;
            d.cmdCancel->click();
        });
        window.RunCommand("menuKekaFutou");
        window.RunCommand("menuKekaFutouDanmenRyusoku");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
        EXPECT_EQ(rows2, int(levels.size()));
        EXPECT_EQ(rows3, int(levels.size()));
    }

    // The case's capacity run; then its list, the case pickers of the flow plot and of a
    // capacity run over cases (the case chosen there) and 保存データ処理 open, each marking the
    // case's runs ended.
    {
        msg::ScriptedMessages messages;
        ModalScript script;
        script.on<fdlgRyukaUnitParam>([](fdlgRyukaUnitParam& d) { d.cmdUpdate->click(); });
        window.RunCommand("menuCalcRKUnit");
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    const std::string hqDsk = files::resolve(caseDir + "/hq.dsk");
    // The capacity result has to exist here; the check after the overwriting save would otherwise
    // pass for a file that was never written. On failure the engine's own output is printed.
    ASSERT_TRUE(fs::exists(hqDsk)) << testsupport::ReadFile(runner.started.back().workingDir + "/run.txt");
    {
        msg::ScriptedMessages messages;
        // No script of dialogs is needed: these four screens are not modal and stay open side by
        // side. That is the point, as the save below has to reach lists that are already showing.
        for (const char* item : {"menuKekaRyuka", "menuPlotJudan", "menuCalcRKMulti", "menuDataSyori"})
            window.RunCommand(item);
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    // The save may close and delete this list, and a QPointer turns null when its object is
    // destroyed. A plain pointer could not be tested afterwards.
    QPointer<FormKekkaRyuka> capacities = childOf<FormKekkaRyuka>(window);
    ASSERT_TRUE(capacities && capacities->isVisible());
    FormBkupSelRyuka* capacityCases = childOf<FormBkupSelRyuka>(window);
    ASSERT_TRUE(capacityCases && capacityCases->isVisible() && capacityCases->List1->count() == 1);
    // Item views receive the mouse in their viewport, and visualItemRect gives the row's place in
    // the same coordinates. A click sent to the list itself would miss the row.
    QTest::mouseClick(capacityCases->List1->viewport(), Qt::LeftButton, {},
                      capacityCases->List1->visualItemRect(capacityCases->List1->item(0)).center());
    ASSERT_TRUE(capacityCases->Picker.selected.at(0));
    const std::vector<QListWidget*> caseLists = {window.Archives()->List1, window.FutouPlotPicker()->List1,
                                                 capacityCases->List1};
    // The marks of the case are counted in each list's text. A list that does not hold exactly one
    // case gives -1, a value that no count can have, so an emptied list is not mistaken for one
    // without marks.
    const auto marksEnded = [&caseLists] {
        std::vector<int> marks;
        for (const QListWidget* list : caseLists)
            marks.push_back(list->count() == 1 ? int(list->item(0)->text().count(QString::fromUtf8("○"))) : -1);
        return marks;
    };
    // Two marks, one for the flow run and one for the capacity run. This is the state the save has
    // to change; without it the zeros below would prove nothing.
    ASSERT_EQ(marksEnded(), (std::vector<int>{2, 2, 2}));

    // A save over the case removes its flow and capacity results: its question names them, the
    // capacity list closes, and the case lists mark no run of the case ended.
    {
        msg::ScriptedMessages messages;
        window.RunCommand("menuWrite");
        auto* save = dynamic_cast<Form6*>(window.Screen(512));
        ASSERT_TRUE(save && save->isVisible());
        save->Text1->setText("1");
        // Two answers are queued in the order of the questions: whether to save at all, then
        // whether to overwrite the case that exists. The second text is compared whole, because it
        // tells the user which results will be lost.
        messages.answer(msg::Yes).answer(msg::Yes);
        save->Command1->click();
        ASSERT_EQ(messages.shown().size(), 2u) << messages.last().prompt;
        EXPECT_EQ(messages.shown()[1].prompt, "ケース番号1は既に存在します。\r\n"
                                              "上書きすると、不等流計算と流下能力計算の結果は削除されます。\r\n"
                                              "上書きしますか ?");
    }
    EXPECT_FALSE(fs::exists(data7311));
    EXPECT_FALSE(fs::exists(hqDsk));
    // Closing may delete the list or just hide it, and either will do. The null test has to come
    // first.
    EXPECT_TRUE(!capacities || !capacities->isVisible());
    // ShellCaseDocument::CaseSave ends with RunsChanged, which makes open lists look at the case
    // again. Without that call they would go on marking runs whose files are gone.
    EXPECT_EQ(marksEnded(), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(capacityCases->Picker.selected.at(0)) << "the case stays chosen";

    // Quitting releases the document with the controller.
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::Yes);
        EXPECT_TRUE(window.Commands().ConfirmQuit());
    }
    // The shell's pointer shares ownership of one allocation that holds the controller and its
    // host. Letting go of the last reference releases both and stops the tracking of work database
    // changes.
    EXPECT_FALSE(shell.gclsKadoComm);
}

// The flow list heads its levee crowns with the levees of the case the run was of, as the
// profile plot's legend names them.
TEST(MainWindowFlow, TheFlowListNamesTheLeveesOfItsCasesKind)
{
    testapp::Application();
    for (const bool planned : {true, false}) {
        // Both rounds run the same checks, so the trace names the kind in the failure message.
        SCOPED_TRACE(planned ? "planned" : "present");
        StartedWithReach program(planned ? "plannedlevees" : "presentlevees");
        // The engines need the folder of this round's program, so they come after it, and they
        // have to be in place before the first run.
        testapp::EngineRun engines(program.root.root, {"selmar", "ruvane", "pavlek"});
        program.start(planned);
        fmdiMain& window = program.window;
        // One question is expected, since case 1 does not exist yet in the fresh folder. A second
        // one would mean that the case was taken for an existing one.
        EXPECT_EQ(testapp::SaveCase(window, 1), std::vector<std::string>{"この情報を保存しますか？"});
        EXPECT_EQ(testapp::RunFlow(window), std::vector<std::string>{});
        std::vector<std::string> headings;
        {
            msg::ScriptedMessages messages;
            ModalScript script;
            script.on<FormKekkaFutou2>([&headings](FormKekkaFutou2& d) {
                // The heading texts are in row 0; the two crown columns are enough, as they carry
                // the name of the levee kind.
                for (int col : {FutouCol::CrownLeft, FutouCol::CrownRight})
                    headings.push_back(d.MSFlexGrid1->TextMatrix(0, col));
                d.cmdCancel->click();
            });
            window.RunCommand("menuKekaFutou");
            EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
        }
        const std::string levees = planned ? "計画" : "現況";
        EXPECT_EQ(headings, (std::vector<std::string>{levees + "堤防高左岸(m)", levees + "堤防高右岸(m)"}));
    }
}

// ＯＫ in 河川条件 stores the discharge in the work database only, and the runs read the case's
// files: each run asks to save the case first. キャンセル starts nothing and leaves the case's
// Data721.dat as saved; はい saves it under the open case's number and the run reads the new
// discharge. The caption shows the sign of unsaved changes until the save.
TEST(MainWindowFlow, ARunAfterConditionsStoredWithOkAsksToSaveTheCaseFirst)
{
    testapp::Application();
    StartedWithReach program("runsave");
    testapp::EngineRun engines(program.root.root, {"selmar", "ruvane", "pavlek"});
    const BatchRunner& runner = engines.runner;
    program.start();
    fmdiMain& window = program.window;
    // A lambda, so that the title is read afresh at each call: the sign comes and goes several
    // times in this test.
    const auto unsavedSign = [&window] { return window.windowTitle().endsWith(" *"); };
    EXPECT_TRUE(unsavedSign()); // a reach read and never saved
    {
        msg::ScriptedMessages messages;
        window.RunCommand("menuCalcFlow");
        // With no case saved there is nothing to ask about, so the run is refused with one box
        // that points to the menu command for saving.
        ASSERT_EQ(messages.prompts().size(), 1u);
        EXPECT_NE(messages.last().prompt.find("ファイル › 保存"), std::string::npos) << messages.last().prompt;
    }
    testapp::SaveCase(window, 1);
    EXPECT_FALSE(unsavedSign());
    const std::string data721 = files::resolve(apppaths::GetCaseDir(program.root.root.string(), 1) + "/Data721.dat");
    const std::string saved = testsupport::ReadFile(data721);
    const std::string discharge = "   777.500";
    // The discharge is written right-aligned in ten characters, three blanks and 777.500. It must
    // not be in the file beforehand, or finding it after the save would say nothing.
    ASSERT_EQ(saved.find(discharge), std::string::npos);
    {
        msg::ScriptedMessages messages;
        frmCondHonsen* honsen = testapp::SetMainRiverDischarge(window, "777.5");
        ASSERT_TRUE(honsen);
        // Set but not stored: the refusal names both steps the run needs.
        window.RunCommand("menuCalcFlow");
        ASSERT_EQ(messages.prompts().size(), 1u);
        EXPECT_NE(messages.last().prompt.find("ＯＫ (保存)"), std::string::npos) << messages.last().prompt;
        EXPECT_NE(messages.last().prompt.find("ファイル › 保存"), std::string::npos) << messages.last().prompt;
        honsen->Command1->click();
        // Still one box: the ＯＫ button stored the value without a question or a complaint of its
        // own.
        EXPECT_EQ(messages.prompts().size(), 1u) << messages.last().prompt;
    }
    // Storing changed the work database, which the controller tracks. The tracking redraws the
    // caption, so the sign comes back without any further command.
    EXPECT_TRUE(unsavedSign());
    // Each run gets its own recorder, so the count of boxes begins at zero. キャンセル has to leave
    // everything as it was: no engine started, and the case's file the same byte for byte.
    for (const char* run : {"menuCalcFlow", "menuCalcRKUnit", "mnuCalcKasyo"}) {
        msg::ScriptedMessages messages;
        messages.answer(msg::Cancel);
        window.RunCommand(run);
        ASSERT_EQ(messages.prompts().size(), 1u) << run;
        EXPECT_EQ(messages.last().title, "選択") << run;
        EXPECT_EQ(messages.last().prompt.rfind("ケース番号1を保存した後に変更されたデータがあります。", 0), 0u) << run;
        EXPECT_TRUE(runner.started.empty()) << run;
        EXPECT_EQ(testsupport::ReadFile(data721), saved) << run;
    }
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::Ok);
        ModalScript script;
        script.on<fdlgFutouParam>([](fdlgFutouParam& d) { d.cmdUpdate->click(); });
        window.RunCommand("menuCalcFlow");
        // One question covers the whole way. The save under the open case's number goes past the
        // save form and so does not ask about overwriting.
        EXPECT_EQ(messages.prompts().size(), 1u) << messages.last().prompt;
    }
    EXPECT_FALSE(unsavedSign());
    EXPECT_NE(testsupport::ReadFile(data721).find(discharge), std::string::npos);
    ASSERT_EQ(runner.started.size(), 1u);
    const std::string caseDir = files::resolve(apppaths::GetCaseDir(program.root.root.string(), 1));
    EXPECT_TRUE(fs::exists(files::resolve(caseDir + "/data7311.dat")))
        << testsupport::ReadFile(runner.started[0].workingDir + "/run.txt");
    // Saved: the next run asks nothing.
    EXPECT_EQ(testapp::RunFlow(window), std::vector<std::string>{});
    // The second run started without a question, since nothing was changed after the save that the
    // first one made.
    EXPECT_EQ(runner.started.size(), 2u);
}

// Both kinds of record are reached through the same search form, which looks downstream for the
// nearest sample of bed material. The vegetation record is then changed and stored, and its form
// reports the redraw.
TEST(FeatureWindows, VegetationAndBedMaterialOpenThroughThePositionSearch)
{
    testapp::OnScreenApplication();
    StartedWithReach program("featurewindows");
    program.start();
    msg::ScriptedMessages messages;
    auto search = [&](const char* item, const char* distance) {
        program.window.RunCommand(item);
        auto* form = dynamic_cast<Form7*>(program.window.Screen(525));
        EXPECT_TRUE(form);
        // The failure above does not stop the lambda, so null is returned by hand. The cast gives
        // both return statements the same type, which a lambda without a declared one needs.
        if (!form)
            return static_cast<Form7*>(nullptr);
        form->Combo2->setEditText(QString::fromStdString(fixture::kMainRiver));
        form->Combo1->setEditText(distance);
        form->Command1->click();
        QApplication::processEvents();
        return form;
    };

    // Bed material: the list holds the sampled distances; 1.5 km has none within 1 km below.
    auto* form7 = search("menuKasyo", "1.5");
    ASSERT_TRUE(form7);
    QStringList listed;
    for (int i = 0; i < form7->Combo1->count(); ++i)
        listed << form7->Combo1->itemText(i);
    // The offered distances are those of the samples, 2 and 8 km, not those of all sections. A
    // search may still be made for a distance in between.
    EXPECT_EQ(listed.join(","), "2,8");
    EXPECT_EQ(messages.last().prompt, "該当データがありません。");
    // 2.9 km has a sample 0.9 km below it, within the search range of 1 km, and so the record at 2
    // km opens. The form shows the record's own distance, not the one searched for.
    search("menuKasyoDisp", "2.9");
    auto* bed = dynamic_cast<Form18*>(program.window.Screen(5263));
    ASSERT_TRUE(bed && bed->isVisible());
    EXPECT_EQ(bed->Text1->text().toStdString(), "2");
    EXPECT_TRUE(bed->Text1->isReadOnly());
    bed->Command1->click();

    search("menuSyoku", "4.0");
    auto* veg = dynamic_cast<Form19*>(program.window.Screen(5264));
    ASSERT_TRUE(veg && veg->isVisible());
    EXPECT_EQ(veg->Combo1->currentText().toStdString(), "左岸");
    EXPECT_EQ(veg->Text2->text().toStdString(), "86");
    EXPECT_TRUE(program.shell.state.OpenViewFlags & 0x8);
    int redraws = 0;
    // The redraw is replaced by a counter, which tells whether the form asked for it and how
    // often, whatever the plan views would draw. It is set before the store, which makes the call.
    program.window.Features().vegetation.SyoReDraw = [&] { ++redraws; };
    veg->Text3[0]->setText("14");
    emit veg->Text3[0]->textEdited("14");
    veg->Command1->click();
    EXPECT_FALSE(veg->isVisible());
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(program.shell.state.OpenViewFlags & 0x8);
    // The table is read without a condition, which works because this reach has a single
    // vegetation record.
    EXPECT_FLOAT_EQ(program.shell.gdbWork->scalar("SELECT 植生幅 FROM 植生テーブル").toSingle(), 14.0f);
}

namespace {

// Under Xvfb when a display is there, as a person sees the windows.
// A typed edit of a record's box, as a person makes it.
void type(QLineEdit* box, const char* text)
{
    box->setText(QString::fromUtf8(text));
    // Qt sends textEdited for a user's changes and not for setText. Forms that mark a record as
    // changed on this signal would otherwise take the new text for one they filled in themselves.
    emit box->textEdited(box->text());
}

// The list's row picked and ＯＫ clicked.
void pickRow(Form17* list, int row)
{
    list->Grid1->setCurrentCell(row, 0);
    list->Command1->click();
    // The list gives way to the record's form. Events still waiting are handled here, so callers
    // can look at the form straight away.
    QApplication::processEvents();
}

std::string cell(const Form17* list, int row, int column)
{
    // A cell that was never filled has no item at all. It reads as an empty text, which lets
    // callers check that a row is blank without a case of its own.
    const QTableWidgetItem* item = list->Grid1->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

} // namespace

// The three other kinds are opened for display first, then the weir is moved, copied and deleted
// in edit mode. Each store returns to the list, so the list's rows serve as the check of what the
// database now holds.
TEST(FeatureWindows, StructuresFromTheMenuThroughTheListToEachRecordForm)
{
    testapp::OnScreenApplication();
    StartedWithReach program("structurewindows");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    auto selector = [&](const char* item, int option) {
        window.RunCommand(item);
        auto* form = dynamic_cast<Form15*>(window.Screen(522));
        EXPECT_TRUE(form && form->isVisible());
        if (!form)
            return static_cast<Form17*>(nullptr);
        form->Option1[std::size_t(option)]->click();
        form->Command1->click();
        QApplication::processEvents();
        EXPECT_FALSE(form->isVisible()) << "the list takes the selector's place";
        return dynamic_cast<Form17*>(window.Screen(524));
    };

    // The reach holds the main river only: a submerged bridge of its own beside the pier.
    jet::Database& work = *program.shell.gdbWork;
    // The bridge is added before any list is opened, as the lists are filled from the work
    // database when they are shown.
    testapp::AddMainRiverSubmergedBridge(work);

    // Each kind's list leads to its own form, in display mode read-only.
    struct Kind {
        int option;
        std::int32_t screen;
        const char* caption;
        const char* name;
        const char* distance;
    } kinds[] = {{2, 52652, "橋脚", "青葉橋", "3"},
                 {3, 52653, "落差工", "上原落差工", "7"},
                 {4, 52654, "潜水橋", "青葉潜水橋", "4"}};
    // The loop reuses the same list screen for each kind. It is closed at the end of a round, so
    // that the next selector does not meet a list of the kind before.
    for (const Kind& k : kinds) {
        Form17* list = selector("menuKasenDisp", k.option);
        ASSERT_TRUE(list && list->isVisible()) << k.caption;
        EXPECT_EQ(list->Label2->text().toStdString(), k.caption);
        // The grid keeps ten rows however few records there are; the rows beyond them are blank.
        // The row count therefore does not tell how many records exist.
        EXPECT_EQ(list->Grid1->rowCount(), 10);
        EXPECT_EQ(cell(list, 0, 3), k.name);
        pickRow(list, 0);
        auto* form = dynamic_cast<StructureEditor*>(window.Screen(k.screen));
        ASSERT_TRUE(form && form->isVisible()) << k.caption;
        EXPECT_FALSE(list->isVisible());
        EXPECT_EQ(form->Label1->text().toStdString(), std::string("河川構造物    ") + k.caption);
        EXPECT_EQ(form->Text1->text().toStdString(), k.distance);
        EXPECT_EQ(form->Text2[0]->text().toStdString(), k.name);
        EXPECT_TRUE(form->Text1->isReadOnly());
        // In display mode the button that would store a new record is off, besides the boxes being
        // read-only.
        EXPECT_FALSE(form->Command2->isEnabled());
        form->Command1->click();
        EXPECT_FALSE(form->isVisible());
        EXPECT_TRUE(list->isVisible()) << "閉じる goes back to the list";
        list->Command2->click();
    }
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;

    // Edit mode: the weir moved and its crest raised; the plan views are redrawn and the
    // list shows the record where it went.
    Form17* list = selector("menuKasen", 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(cell(list, 0, 0), fixture::kMainRiver);
    EXPECT_EQ(cell(list, 0, 1), "9");
    EXPECT_EQ(cell(list, 0, 3), "青葉堰");
    // The list in its frame, drawn alone: other tests' windows may share the display.
    ASSERT_TRUE(list->parentWidget()->grab().save(QString::fromStdString(testsupport::PictureFile("structure_list.png"))));
    const QImage grid = list->Grid1->grab().toImage();
    int dark = 0;
    for (int y = 0; y < grid.height(); ++y)
        for (int x = 0; x < grid.width(); ++x)
            dark += grid.pixelColor(x, y).lightness() < 100;
    EXPECT_GT(dark, 20) << "the weir's row";
    // ＯＫ with no row chosen has to be refused and leave the list open, since the next step picks a
    // row in it.
    list->Command1->click();
    EXPECT_EQ(messages.last().prompt, "データが選択されていません。");
    pickRow(list, 0);
    auto* weir = dynamic_cast<Form20*>(window.Screen(52651));
    ASSERT_TRUE(weir && weir->isVisible());
    EXPECT_TRUE(program.shell.state.OpenViewFlags & 0x10);
    EXPECT_FALSE(weir->Text1->isReadOnly());
    EXPECT_EQ(weir->Text2[1]->text().toStdString(), "15.5");

    // Its list is refused while the form is open.
    window.RunCommand("menuKasen");
    auto* form15 = dynamic_cast<Form15*>(window.Screen(522));
    ASSERT_TRUE(form15);
    form15->Option1[0]->click();
    form15->Command1->click();
    EXPECT_EQ(messages.last().prompt, "河川構造物(堰)画面を閉じてください");
    EXPECT_EQ(messages.last().title, "警告");
    form15->Command2->click();

    int redraws = 0;
    // Entry 0 of the structure rules belongs to the weir. The counter stays in place to the end of
    // the test, so it adds up over all changes.
    program.window.Features().structures[0]->HeiReDraw = [&] { ++redraws; };
    type(weir->Text1, "8.5");
    // A crest above the bed of the section at 8.5 km (13.5 m): one below it is refused.
    type(weir->Text2[1], "14.8");
    weir->Command1->click();
    QApplication::processEvents();
    EXPECT_FALSE(weir->isVisible());
    EXPECT_EQ(redraws, 1);
    EXPECT_FALSE(program.shell.state.OpenViewFlags & 0x10);
    ASSERT_TRUE(list->isVisible());
    // The list was refilled on return: the row shows 8.5 and no longer the 9 read before.
    EXPECT_EQ(cell(list, 0, 1), "8.5");
    EXPECT_FLOAT_EQ(work.scalar("SELECT 項目１ FROM 河川構造物テーブル WHERE 構造物フラグ = 1").toSingle(), 14.8f);

    // 新規 from the weir form adds a second weir; 削除 takes it away again.
    pickRow(list, 0);
    ASSERT_TRUE(weir->isVisible());
    type(weir->Text1, "6.0");
    type(weir->Text2[0], "新堰");
    // This button stores the boxes as a new record and leaves the one they were loaded from as it
    // was. Afterwards the new weir is first in the list, as 6.0 km comes before 8.5 km.
    weir->Command2->click();
    QApplication::processEvents();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(cell(list, 0, 3), "新堰");
    EXPECT_EQ(cell(list, 1, 3), "青葉堰");
    pickRow(list, 0);
    // Row 0 is the added weir at this point, so the deletion takes that one away. It asks first,
    // and the answer has to be waiting before the click.
    messages.answer(msg::Yes);
    weir->Command3->click();
    QApplication::processEvents();
    EXPECT_EQ(messages.last().prompt, "削除していいですか。");
    EXPECT_EQ(cell(list, 0, 3), "青葉堰");
    EXPECT_EQ(cell(list, 1, 3), "");
    // One redraw for the change, one for the new record and one for the deletion. Returning to the
    // list or picking a row adds none.
    EXPECT_EQ(redraws, 3);
}

namespace {

// 編集 › 河川構造物, 堰 and the list's first row: the weir's record form, shown.
StructureEditor* openWeir(fmdiMain& window)
{
    window.RunCommand("menuKasen");
    auto* selector = dynamic_cast<Form15*>(window.Screen(522));
    // A step that fails ends the helper with null instead of a crash, and the caller's ASSERT
    // reports it.
    if (!selector)
        return nullptr;
    selector->Option1[0]->click();
    selector->Command1->click();
    QApplication::processEvents();
    auto* list = dynamic_cast<Form17*>(window.Screen(524));
    if (!list)
        return nullptr;
    pickRow(list, 0);
    auto* weir = dynamic_cast<StructureEditor*>(window.Screen(52651));
    // A form that was loaded once stays known to the window when it is closed, so its being there
    // is not enough: it has to be visible.
    return weir && weir->isVisible() ? weir : nullptr;
}

} // namespace

// A read replaces the reach the feature records belong to: the bed material, vegetation and
// weir forms left open on it close, and no rules keep the id of a record of the reach before.
TEST(FeatureWindows, RecordFormsCloseWhenAReadReplacesTheirReach)
{
    testapp::OnScreenApplication();
    StartedWithReach program("featuresreplaced");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    ASSERT_TRUE(testapp::OpenThroughSearch(program, "menuKasyo", "Form18", "2.9"));
    ASSERT_TRUE(testapp::OpenThroughSearch(program, "menuSyoku", "Form19", "4.0"));
    ASSERT_TRUE(openWeir(window));
    FeatureScreens& features = window.Features();
    const std::int32_t weir = 52651;
    // The forms have to be open, and the ids below set, before the read. Otherwise the final
    // checks would pass on forms that had never been used.
    for (std::int32_t code : {5263, 5264, weir})
        ASSERT_TRUE(window.Screen(code) && window.Screen(code)->isVisible()) << code;
    ASSERT_NE(features.bedMaterial.glngKasyoRecInfo, -1);
    ASSERT_NE(features.listState.ListRecInfo[0], 0);

    ModalScript script;
    testapp::readMainRiver(script);
    // Nothing was changed in the forms, so the read goes ahead without a question and no answer is
    // queued.
    window.RunCommand("menuRead");
    QApplication::processEvents();
    // A screen may have been unloaded or merely hidden, and both count as closed. Code 524, the
    // list, is included because it lists records of the old reach too.
    for (std::int32_t code : {5263, 5264, 524, weir})
        EXPECT_TRUE(!window.Screen(code) || !window.Screen(code)->isVisible()) << code;
    // An id kept from the old reach could belong to another record in the new one, and a later
    // store or delete would then hit that one. -1 and 0 are the values these rules hold when they
    // have no record.
    EXPECT_EQ(features.bedMaterial.glngKasyoRecInfo, -1);
    EXPECT_EQ(features.vegetation.mlngSyokuRecInfo, -1);
    EXPECT_EQ(features.listState.ListRecInfo[0], 0);
    // Both bits are tested with one mask; the result is zero just when neither form counts as
    // open.
    EXPECT_FALSE(program.shell.state.OpenViewFlags & (0x4 | 0x8));
}

namespace {

// Every number box of a record form typed "x" alone and 閉じる pressed: the refusal names that
// very box, as the form names it, so the keys go back to it and not to a box whose caption
// shares its words (d50, not d10). Returns the names refused.
std::vector<std::string> refusalsNameTheirBoxes(QWidget& form, QAbstractButton& store)
{
    msg::ScriptedMessages boxes;
    std::vector<std::string> refused;
    for (QLineEdit* box : form.findChildren<QLineEdit*>()) {
        // Number boxes are told from text boxes by their right alignment. Boxes that are hidden or
        // read-only cannot be typed in and are left out.
        if (box->isReadOnly() || !box->isVisible() || !(box->alignment() & Qt::AlignRight))
            continue;
        // The old text is put back after each try, so that one box at a time is wrong. With an
        // earlier one still wrong the refusal would name that box instead.
        const QString before = box->text();
        type(box, "x");
        store.click();
        const std::string name = keyboard::BoxName(*box).toStdString();
        EXPECT_FALSE(name.empty()) << form.objectName().toStdString() << ": a number box without a name";
        EXPECT_TRUE(form.isVisible()) << name << ": stored";
        // The list may be empty if the form refused silently, and last() must not be called then.
        // An empty name takes its place and fails the comparison.
        EXPECT_EQ(boxes.shown().empty() ? std::string() : boxes.last().refused, name)
            << (boxes.shown().empty() ? "" : boxes.last().prompt);
        refused.push_back(name);
        type(box, before.toUtf8().constData());
    }
    return refused;
}

} // namespace

TEST(FeatureWindows, EveryRefusalOfARecordFormNamesTheBoxItRefuses)
{
    testapp::OnScreenApplication();
    StartedWithReach program("featurerefusals");
    program.start();
    fmdiMain& window = program.window;
    auto* bed = dynamic_cast<Form18*>(testapp::OpenThroughSearch(program, "menuKasyo", "Form18", "2.9"));
    ASSERT_TRUE(bed);
    const auto bedNames = refusalsNameTheirBoxes(*bed, *bed->Command1);
    // The count shows that the loop reached the form's number boxes; one skipped by its alignment
    // or hidden would otherwise go unnoticed. The name with d50 is then looked for, as its
    // neighbours differ in that part alone.
    EXPECT_EQ(bedNames.size(), 2u + Form18Rules::kBoxes);
    EXPECT_NE(std::find(bedNames.begin(), bedNames.end(), "粒径加積(d50)"), bedNames.end());
    auto* veg = dynamic_cast<Form19*>(testapp::OpenThroughSearch(program, "menuSyoku", "Form19", "4.0"));
    ASSERT_TRUE(veg);
    EXPECT_EQ(refusalsNameTheirBoxes(*veg, *veg->Command1).size(), 6u);
    StructureEditor* weir = openWeir(window);
    ASSERT_TRUE(weir);
    // The expected number follows the weir's own item table, plus one box outside it, so the check
    // grows with the table.
    EXPECT_EQ(refusalsNameTheirBoxes(*weir, *weir->Command1).size(), 1 + Weir().items.size());
}

// The two kinds of level share the selector and the list but have record forms of their own. The
// trace level tests text with quotes, the observed level the reading of dates, the lock in display
// mode and the deletion.
TEST(FeatureWindows, WaterLevelsOpenFromTheOtherDataSelector)
{
    testapp::OnScreenApplication();
    StartedWithReach program("levelwindows");
    program.start();
    fmdiMain& window = program.window;
    jet::Database& work = *program.shell.gdbWork;
    msg::ScriptedMessages messages;
    auto levelList = [&](const char* item, int option) {
        window.RunCommand(item);
        auto* selector = dynamic_cast<fdlgSonota*>(window.Screen(523));
        EXPECT_TRUE(selector && selector->isVisible());
        if (!selector)
            return static_cast<Form17*>(nullptr);
        selector->Option1[std::size_t(option)]->click();
        selector->Command1->click();
        QApplication::processEvents();
        EXPECT_FALSE(selector->isVisible());
        return dynamic_cast<Form17*>(window.Screen(524));
    };

    // Trace levels: the second of the two, its reason rewritten.
    Form17* list = levelList("menuSonota", 0);
    ASSERT_TRUE(list && list->isVisible());
    EXPECT_EQ(list->Label2->text().toStdString(), "痕跡水位");
    // The second row belongs to the record at 5 km. Working on it and not on the first shows that
    // the picked row decides which record is opened.
    EXPECT_EQ(cell(list, 1, 1), "5");
    pickRow(list, 1);
    auto* trace = dynamic_cast<fdlgKonsekiSuii*>(window.Screen(52661));
    ASSERT_TRUE(trace && trace->isVisible());
    EXPECT_TRUE(program.shell.state.OpenViewFlags & 0x100);
    EXPECT_EQ(trace->Text2[0]->text().toStdString(), "14.6");
    EXPECT_EQ(trace->Reason->toPlainText().toStdString(), "台風23号による出水");
    // The text contains apostrophes, which would end a string literal if they went into an SQL
    // statement as they are. Read back unchanged, they show that the store handles them.
    trace->Reason->setPlainText("'再調査'");
    trace->Command1->click();
    EXPECT_FALSE(trace->isVisible());
    EXPECT_FALSE(program.shell.state.OpenViewFlags & 0x100);
    EXPECT_EQ(work.scalar("SELECT 発生理由 FROM [その他/痕跡水位テーブル] WHERE 左岸痕跡水位 > 14").toString(), "'再調査'");

    // The observed level (the hydrograph is not listed): the date typed in short form.
    list = levelList("menuSonota", 1);
    ASSERT_TRUE(list && list->isVisible());
    EXPECT_EQ(list->Label2->text().toStdString(), "観測水位");
    EXPECT_EQ(cell(list, 1, 0), "");
    pickRow(list, 0);
    auto* observed = dynamic_cast<fdlgKansokuSuii*>(window.Screen(52662));
    ASSERT_TRUE(observed && observed->isVisible());
    EXPECT_EQ(observed->Text2[0]->text().toStdString(), "2004/10/20 21:00");
    EXPECT_EQ(observed->Grid1->rowCount(), 10);
    EXPECT_TRUE(observed->Text1->isReadOnly());
    // Read as year, month and day the text has month 13, so it is refused. It stays in the box as
    // typed, for the user to correct.
    type(observed->Text2[0], "19981315");
    emit observed->Text2[0]->returnPressed();
    EXPECT_EQ(messages.last().prompt, "発生日時を正しく入力してください。");
    EXPECT_EQ(observed->Text2[0]->text().toStdString(), "19981315");
    // Twelve digits are split as 1998, 07, 15, 12 and 30 and come back as 1998/07/15 12:30. The
    // reading is done on Enter, so the signal is sent after the text is set.
    type(observed->Text2[0], "199807151230");
    emit observed->Text2[0]->returnPressed();
    EXPECT_EQ(observed->Text2[0]->text().toStdString(), "1998/07/15 12:30");
    observed->Command1->click();
    EXPECT_FALSE(observed->isVisible());
    // Compared as text, the stored value also shows that the seconds, which were not typed, became
    // 00.
    EXPECT_EQ(work.scalar("SELECT 発生日時 FROM [その他/観測水位・ハイドロテーブル] WHERE [水位・ハイドロ] = 1").toString(),
              "1998/07/15 12:30:00");

    // Display mode locks the records that are not on screen.
    list = levelList("menuSonotaDisp", 1);
    ASSERT_TRUE(list);
    pickRow(list, 0);
    ASSERT_TRUE(observed->isVisible());
    // The first box is locked in edit mode as well, so the second is the one that tells the two
    // modes apart.
    EXPECT_TRUE(observed->Text2[1]->isReadOnly());
    EXPECT_FALSE(observed->Command2->isEnabled());
    observed->Command1->click();

    // Back in edit mode the record is deleted with its master row.
    list = levelList("menuSonota", 1);
    ASSERT_TRUE(list);
    pickRow(list, 0);
    ASSERT_TRUE(observed->Command2->isEnabled());
    messages.answer(msg::Yes);
    observed->Command2->click();
    EXPECT_FALSE(observed->isVisible());
    EXPECT_EQ(work.scalar("SELECT COUNT(*) FROM [その他/観測水位・ハイドロテーブル] WHERE [水位・ハイドロ] = 1").toLong(), 0);
    // The observed level and the hydrograph share the flag value 8 in the master table. One row is
    // left after the deletion, the hydrograph's; a count of 2 would be an orphaned row, 0 one
    // deleted too many.
    EXPECT_EQ(work.scalar("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 情報管理フラグ = 8").toLong(), 1);
}

// The weir's new crest is followed through the record form, the case save and the run, down to the
// input file the engine was given. A change stored in the work database alone would not get there.
TEST(FeatureWindows, AnEditedStructureIsInTheStructureFileOfTheNextFlowRun)
{
    testapp::Application();
    StartedWithReach program("structureflow");
    testapp::EngineRun engines(program.root.root, {"selmar", "ruvane", "pavlek"});
    const BatchRunner& runner = engines.runner;
    program.start();
    fmdiMain& window = program.window;
    {
        msg::ScriptedMessages messages;
        window.RunCommand("menuKasen");
        auto* selector = dynamic_cast<Form15*>(window.Screen(522));
        ASSERT_TRUE(selector);
        selector->Option1[0]->click();
        selector->Command1->click();
        auto* list = dynamic_cast<Form17*>(window.Screen(524));
        ASSERT_TRUE(list);
        pickRow(list, 0);
        auto* weir = dynamic_cast<Form20*>(window.Screen(52651));
        ASSERT_TRUE(weir && weir->isVisible());
        type(weir->Text2[1], "14.875");
        weir->Command1->click();
        EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    }
    // The save comes between the edit and the run because the run reads the case's files and not
    // the work database.
    testapp::SaveCase(window, 1);
    EXPECT_EQ(testapp::RunFlow(window), std::vector<std::string>{});
    ASSERT_EQ(runner.started.size(), 1u);
    const std::string caseDir = files::resolve(apppaths::GetCaseDir(program.root.root.string(), 1));
    ASSERT_TRUE(fs::exists(files::resolve(caseDir + "/data7311.dat")))
        << testsupport::ReadFile(runner.started[0].workingDir + "/run.txt");

    // The structure file the run's control file names: the weir's line with the new crest.
    std::ifstream control(fs::path(runner.started[0].workingDir) / "PAVLEK.INP", std::ios::binary);
    std::string tableLine, structureFile;
    // The first line is read just to get past it; the second holds the path of the structure file.
    // Following the control file makes sure that the file checked is the one the engine read.
    std::getline(control, tableLine);
    files::ReadLine(control, structureFile);
    // The path in the control file is in the Japanese code page and is turned into UTF-8 before it
    // is opened.
    std::ifstream in(files::resolve(cp932::toUtf8(structureFile)), std::ios::binary);
    ASSERT_TRUE(in.good()) << structureFile;
    std::string weirLine;
    for (std::string line; std::getline(in, line);)
        if (line.find(cp932::fromUtf8("青葉堰")) != std::string::npos)
            weirLine = line;
    // The crest stands in the ten characters from column 60, so the line needs at least 70.
    // Asserted first, a missing weir is reported by name instead of as an exception from substr.
    ASSERT_GE(weirLine.size(), 70u) << "no weir in " << structureFile;
    EXPECT_EQ(weirLine.substr(60, 10), "    14.875");
}

// The tool works on the section and kind of the editor that opened it. One section is made 250 m
// away, then one 1 m below, which changes the open editor's own record and so tests that it is
// refreshed.
TEST(SectionEditorWindow, InterpolatedSectionButtonOpensTheToolOnTheEditorsSection)
{
    testapp::Application();
    StartedWithReach program("naisotool");
    program.start();
    msg::ScriptedMessages messages;
    SectionEditorForm* editor = program.openPresent("5.0");
    ASSERT_TRUE(editor);
    program.shell.state.ActiveSectionEditor = SectionKind::Present;
    editor->Naiso->click();
    QApplication::processEvents();
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    auto* tool = dynamic_cast<Form12*>(program.window.Screen(531));
    ASSERT_TRUE(tool);
    EXPECT_TRUE(program.window.IsVisible("Form12"));
    EXPECT_EQ(tool->windowTitle(), "内挿断面－現況河道");
    EXPECT_TRUE(program.shell.state.OpenViewFlags & 0x1000);
    EXPECT_EQ(program.window.Sections().naiso.view.PlanSectionCount(), 11);

    tool->Text1->setText("250");
    tool->Command1->click();
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    // A distance of 250 m from 5.0 km is 5.25 km. The query takes a narrow range around it, as a
    // computed distance need not equal the typed number to the last digit.
    EXPECT_FALSE(program.shell.gdbWork
                     ->scalar("SELECT レコード情報 FROM 河川マスターテーブル WHERE 支流名 = ? AND 情報管理フラグ = 3 AND 距離標 > 5.2499 "
                              "AND 距離標 < 5.2501",
                              {fixture::kMainRiver})
                     .isNull());

    // A section made just below the shown one splits the shown section's 区間距離: the open
    // editor shows the stored row at once, not at its next 保存.
    const std::string spanBefore = editor->Text2->text().toStdString();
    tool->Combo1->setCurrentText("下流");
    tool->Text1->setText("1");
    tool->Command1->click();
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    const double stored = program.shell.gdbWork
                              ->scalar("SELECT 区間距離 FROM 河川マスターテーブル WHERE レコード情報 = ?",
                                       {editor->Rules().Section().recordId})
                              .toDouble();
    // The span of a section reaches to the next one below. With a new section 1 m downstream the
    // shown one has a span of 1 instead of the 1000 it had.
    EXPECT_EQ(stored, 1.0);
    // A guard for the check that follows: had the span been 1 all along, an editor that was not
    // refreshed would pass too.
    EXPECT_NE(spanBefore, "1") << "the tool changed nothing the editor shows";
    EXPECT_EQ(editor->Text2->text().toStdString(), "1");
    // The new span comes from the database, so showing it must not count as the user's edit, or
    // closing the editor would ask about a change nobody made.
    EXPECT_FALSE(editor->Rules().Changed());

    tool->Command2->click();
    QApplication::processEvents();
    EXPECT_FALSE(program.window.IsVisible("Form12"));
    EXPECT_FALSE(program.shell.state.OpenViewFlags & 0x1000);
}

// The state is set as if the insertion check were due, while no section was inserted on the reach.
// The selection form therefore opens, and the river chosen in it is refused.
TEST(SectionEditorWindow, CheckMenuOpensTheSelectionFormOfTheInsertionCheckViews)
{
    testapp::Application();
    StartedWithReach program("checkviews");
    program.start();
    program.shell.state.DanmenInsertDone = -1;
    program.shell.state.DanmenInsertMode = 3;
    msg::ScriptedMessages messages;
    // The command comes as an indexed pair, 1 for planned and 2 for present sections, so the index
    // follows the kind of the open reach.
    program.window.RunCommand(program.shell.GetDanmenKind() == SectionKind::Planned ? "mnuCheckDanmen(1)" : "mnuCheckDanmen(2)");
    QApplication::processEvents();
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    auto* select = program.window.findChild<frmSelectSyokusei*>("frmSelectSyokusei");
    ASSERT_TRUE(select);
    EXPECT_TRUE(select->isVisible());
    // Choosing row 0 of an empty list would change nothing and bring no message, so the list needs
    // a row before the choice is made.
    ASSERT_GT(select->dblstRiver->count(), 0);
    // Nothing was inserted on the reach yet.
    select->dblstRiver->setCurrentRow(0);
    // Choosing the river is enough to bring the message; no button is pressed. The list of
    // distances stays empty.
    EXPECT_EQ(messages.last().prompt, "この河川は断面挿入が行われていません");
    EXPECT_EQ(select->lstKyori->count(), 0);
    select->cmdCancel->click();
}

TEST(IndexMapWindow, TheWholeMapStaysInViewWhenTheWindowIsResized)
{
    testapp::OnScreenApplication();
    StartedWithReach program("indexmapsize");
    program.start();
    fmdiMain& window = program.window;
    // One size is wider than high and the other higher than wide, so the map is limited by the
    // height in one round and by the width in the other. A scale taken from one side alone would
    // run over in one of them.
    for (const QSize size : {QSize(1024, 768), QSize(700, 1000)}) {
        window.resize(size);
        QApplication::processEvents();
        const Form3* map = window.IndexMap();
        const QSize client = window.mdiArea()->viewport()->size();
        EXPECT_EQ(map->Pic1->size(), client);
        // The drawing is kept in twips, so the size of the client area is converted from pixels
        // before it can be compared.
        const double width = client.width() * TwipsPerPixel, height = client.height() * TwipsPerPixel;
        const auto lines = map->Drawing().Of<surface::Line>();
        ASSERT_FALSE(lines.empty());
        for (const auto& l : lines)
            for (const surface::Point& p : {l.from, l.to}) {
                // Lines may lie right on the border. The tiny allowance on both sides takes up the
                // rounding of the scaled coordinates and nothing that could be seen.
                EXPECT_TRUE(p.x > -1e-6 && p.x < width + 1e-6 && p.y > -1e-6 && p.y < height + 1e-6)
                    << size.width() << "x" << size.height() << ": " << p.x << ", " << p.y;
            }
    }
    window.resize(1024, 768);
    testapp::Screenshot(window, "index_map_1024x768.png");
    EXPECT_TRUE(testapp::Drawn(testapp::Screenshot(*window.IndexMap()->Pic1)));
}

TEST(FeatureWindows, SelectorListAndRecordFormsHaveAFixedBorderWithoutButtons)
{
    testapp::OnScreenApplication();
    StartedWithReach program("fixedborders");
    program.start();
    fmdiMain& window = program.window;
    msg::ScriptedMessages messages;
    // A title bar without minimise, maximise or close button, over a form of fixed size.
    auto fixedBorder = [](QWidget* form, const char* name) {
        ASSERT_TRUE(form && form->isVisible()) << name;
        // Title bar and buttons belong to the MDI frame around the form, so the flags are read
        // from it. The fixed size is checked on the form, where smallest and largest size have to
        // be the same.
        auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        ASSERT_TRUE(frame) << name;
        const Qt::WindowFlags flags = frame->windowFlags();
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << name;
        // The mask joins the three buttons, so a single one of them present makes the check fail.
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)) << name;
        EXPECT_EQ(form->minimumSize(), form->maximumSize()) << name;
    };
    window.RunCommand("menuKasenDisp");
    auto* selector = dynamic_cast<Form15*>(window.Screen(522));
    fixedBorder(selector, "Form15");
    selector->Option1[0]->click();
    selector->Command1->click();
    QApplication::processEvents();
    auto* list = dynamic_cast<Form17*>(window.Screen(524));
    fixedBorder(list, "Form17");
    pickRow(list, 0);
    auto* weir = dynamic_cast<StructureEditor*>(window.Screen(52651));
    fixedBorder(weir, "Form20");
    const QPixmap shot = frameShot(weir);
    EXPECT_TRUE(testapp::Drawn(shot.toImage()));
    EXPECT_TRUE(shot.save(QString::fromStdString(testsupport::PictureFile("weir_form.png"))));
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
}

namespace {

// Watched, not scripted: a read that should not come must fail its test, not hang it. The
// main river's present sections of 2010 are read when the dialog comes; `replaced` says so.
std::unique_ptr<QTimer> watchMainRiverRead(bool& replaced)
{
    // A timer keeps firing inside a dialog's own event loop, which is how it can reach a dialog
    // that blocks the caller. If the dialog never comes it does nothing, and the test goes on.
    // `replaced` is held by reference and has to outlive the timer.
    auto master = std::make_unique<QTimer>();
    QObject::connect(master.get(), &QTimer::timeout, [&replaced] {
        auto* d = dynamic_cast<fdlgOpenMaster*>(QApplication::activeModalWidget());
        // The timer also fires while no dialog or another one is up. Those turns end here, so
        // message boxes and the case picker are left alone.
        if (!d || !d->isVisible())
            return;
        QListWidgetItem* river = d->DBList1->findItems(QString::fromStdString(fixture::kMainRiver), Qt::MatchExactly).front();
        d->DBList1->setCurrentItem(river);
        d->Text3->setText("2010");
        d->Option2->setChecked(true);
        d->Command3->click();
        // A read that went through closes the dialog within the click, so its visibility right
        // afterwards tells whether the reach was replaced.
        replaced = !d->isVisible();
    });
    master->start(5);
    return master;
}

} // namespace

// Whatever replaces the open reach or case asks before it drops an edit made since the read,
// open or save: a box typed in an open editor through the editor's own question first (a
// refusal there keeps it and stops the action), then a change in the work database through
// 保存 / 破棄 / キャンセル. A reach never saved has no number for 保存: the save screen opens
// for it. A reach or case as it was read or opened is replaced without a word, and the editor
// stays open on the document in the work database.
TEST(MainWindowFlow, AReadOrOpenOverEditsSinceTheReadAsksFirst)
{
    testapp::Application();
    enum class Road { Reach, Case };
    const std::string editorQuestion = "データが変更されています。保存しますか？";
    const std::string reachQuestion = "保存されていない変更があります。\r\n読み込んだ区間はケースとして保存されていません。";
    const std::string caseQuestion = "保存されていない変更があります。\r\nケース番号1に保存してから続けますか ?";
    // One row for each way through the questions. The answers are given in the order of the boxes,
    // and the three flags at the end say what must hold afterwards: document replaced, save screen
    // shown, work database still holding unsaved edits.
    const struct {
        const char* what;
        Road road;
        bool case1Open;     // case 1 saved and open, else a reach read and never saved
        const char* typed;  // into 区間距離 of the present editor at 5.0 km; null: nothing
        std::vector<msg::Answer> answers;
        std::vector<std::string> asked; // the start of each box's text, in order
        bool replaced, saveScreen, editedAfter;
    } cases[] = {
        {"reach as read", Road::Reach, false, nullptr, {}, {}, true, false, false},
        {"case as opened", Road::Case, true, nullptr, {}, {}, true, false, false},
        {"typed, the editor's いいえ", Road::Reach, false, "250", {msg::No}, {editorQuestion}, true, false, false},
        {"typed, はい, キャンセル", Road::Reach, false, "250", {msg::Yes, msg::Cancel}, {editorQuestion, reachQuestion},
         false, false, true},
        {"typed, はい, 破棄", Road::Reach, false, "250", {msg::Yes, msg::No}, {editorQuestion, reachQuestion}, true,
         false, false},
        {"typed, はい, 保存 of a reach", Road::Reach, false, "250", {msg::Yes, msg::Yes},
         {editorQuestion, reachQuestion}, false, true, true},
        {"typed, はい, 保存 of a reach, from the case picker", Road::Case, false, "250", {msg::Yes, msg::Yes},
         {editorQuestion, reachQuestion}, false, true, true},
        {"typed and refused by the editor's check", Road::Reach, false, "-5", {msg::Yes}, {editorQuestion, "区間距離"},
         false, false, false},
        {"case 1 typed, はい, キャンセル", Road::Case, true, "250", {msg::Yes, msg::Cancel},
         {editorQuestion, caseQuestion}, false, false, true},
        {"case 1 typed, はい, 保存", Road::Case, true, "250", {msg::Yes, msg::Yes}, {editorQuestion, caseQuestion}, true,
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartedWithReach program("replaceasks");
        ASSERT_NO_FATAL_FAILURE(program.start());
        fmdiMain& window = program.window;
        // The case road needs a saved case for the picker even when the open document is to be a
        // reach. In that mixed row the case is saved first and the reach read again over it.
        if (c.case1Open || c.road == Road::Case)
            testapp::SaveCase(window, 1);
        if (!c.case1Open && c.road == Road::Case) {
            msg::ScriptedMessages messages;
            ModalScript script;
            readMainRiver(script);
            window.RunCommand("menuRead");
        }
        SectionEditorForm* editor = nullptr;
        {
            msg::ScriptedMessages messages;
            editor = program.openPresent("5.0");
        }
        ASSERT_TRUE(editor && editor->isVisible());
        if (c.typed) {
            // The value is typed with real key events over the selected old text, so the editor
            // notices the change by the same route as with a user.
            editor->Text2->setFocus();
            QTest::keyClick(editor->Text2, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor->Text2, c.typed);
        }
        msg::ScriptedMessages messages;
        for (msg::Answer answer : c.answers)
            messages.answer(answer);
        bool replaced = false;
        {
            ModalScript script;
            chooseOpen(script, c.road == Road::Reach ? 0 : 1);
            const auto master = watchMainRiverRead(replaced);
            // For this road the picker is scripted and the timer finds no reach dialog. For the
            // other road the script makes just the first choice and the timer does the rest.
            if (c.road == Road::Case)
                script.on<fdlgOpenBkup>([&](fdlgOpenBkup& d) {
                    d.Grid1->selectRow(0);
                    d.Command1->click();
                    // A hidden picker alone does not mean that a case was opened:
                    // SaveBeforeReplace hides it too when a reach without a number has to go to
                    // the save screen. Both are therefore looked at.
                    const bool saveScreen = window.Screen(512) && window.Screen(512)->isVisible();
                    replaced = !d.isVisible() && !saveScreen;
                    // After キャンセル the picker is still open, and the command would wait in it
                    // forever. The handler closes it.
                    if (d.isVisible())
                        d.Command2->click();
                });
            window.RunCommand("menuRead");
            QApplication::processEvents();
        }
        const std::vector<std::string> prompts = messages.prompts();
        // The texts are compared by index below, so there have to be at least as many boxes as
        // expected. The failure message guards against an empty list, for which back() is not
        // allowed.
        ASSERT_GE(prompts.size(), c.asked.size()) << (prompts.empty() ? "" : prompts.back());
        for (std::size_t i = 0; i < c.asked.size(); ++i)
            EXPECT_EQ(prompts[i].rfind(c.asked[i], 0), 0u) << prompts[i];
        if (c.asked.empty()) {
            EXPECT_TRUE(prompts.empty()) << prompts.front();
        }
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(window.Screen(512) && window.Screen(512)->isVisible(), c.saveScreen);
        EXPECT_TRUE(editor->isVisible());
        // Refused, the typed box stays as typed; else the editor shows what the work database
        // holds: the typed value once its editor saved it and no 破棄 dropped it.
        const bool refused = c.typed && std::string(c.typed) == "-5";
        // With はい and キャンセル the value 250 was saved by the editor and stays; with はい and 破棄 it is
        // dropped and the stored 1000 shows again; with いいえ it was never saved. The refused -5 has
        // one answer, はい, and so counts as kept, now as text in the box. front() is reached for
        // typed rows alone, which have an answer.
        const bool kept = c.typed && c.answers.front() == msg::Yes && (c.answers.size() < 2 || c.answers[1] != msg::No);
        EXPECT_EQ(editor->Rules().Changed(), refused);
        EXPECT_EQ(editor->Text2->text().toStdString(), kept ? c.typed : "1000");
        // The edited mark belongs to the work database and not to the editor's boxes. This is why
        // the refused -5, which never got there, leaves it off.
        EXPECT_EQ(program.shell.state.openCase.Edited(), c.editedAfter);
    }
}

namespace {
// 4321 typed as the discharge of the conditions' first row, not stored: the box.
QLineEdit* typeFirstDischarge(frmCondHonsen& conditions)
{
    // The first row is made current before typing, so that the boxes show its values. The text
    // replaces the selected old one and stays in the box until the form's ＯＫ stores it.
    conditions.DBGrid1->setCurrentCell(0, 0);
    QLineEdit* box = conditions.Text1[2];
    box->selectAll();
    QTest::keyClicks(box, "4321");
    return box;
}
} // namespace

// 河川条件 showing a discharge typed and not yet stored: a read of another reach asks as the
// screen's own close does. キャンセル keeps the screen and its text and reads nothing; 破棄
// closes it and reads.
TEST(MainWindowFlow, AReadOverConditionsNotStoredAsksFirst)
{
    testapp::Application();
    const struct {
        msg::Answer answer;
        bool replaced;
    } cases[] = {{msg::Cancel, false}, {msg::No, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.replaced ? "破棄" : "キャンセル");
        StartedWithReach program("readoverconditions");
        ASSERT_NO_FATAL_FAILURE(program.start());
        fmdiMain& window = program.window;
        msg::ScriptedMessages messages;
        // The pointer is guarded because 破棄 closes the form during the read; the checks below can
        // then ask whether it still exists before using it.
        const QPointer<frmCondHonsen> conditions = testapp::OpenMainRiverConditions(window);
        ASSERT_TRUE(conditions);
        QLineEdit* box = typeFirstDischarge(*conditions);
        messages.answer(c.answer);
        bool replaced = false;
        {
            ModalScript script;
            chooseOpen(script, 0);
            const auto master = watchMainRiverRead(replaced);
            window.RunCommand("menuRead");
            QApplication::processEvents();
        }
        // front() on an empty list is not allowed, and a read without a question is the very fault
        // looked for, so the test ends here with that message.
        ASSERT_FALSE(messages.shown().empty()) << "read without a question";
        EXPECT_EQ(messages.shown().front().prompt.rfind("保存されていない変更があります。", 0), 0u)
            << messages.shown().front().prompt;
        EXPECT_EQ(replaced, c.replaced);
        ASSERT_TRUE(conditions);
        EXPECT_EQ(conditions->isVisible(), !c.replaced);
        // The box is read when the screen was kept. After 破棄 its text no longer matters.
        if (!c.replaced) {
            EXPECT_EQ(box->text().toStdString(), "4321");
        }
    }
}

// 終了 over a discharge typed and not stored, from the menu as from the close box: the
// conditions ask first, and their キャンセル keeps the program, the screen and the typed value.
TEST(MainWindowFlow, AQuitOverConditionsNotStoredAsksFirst)
{
    testapp::Application();
    StartedWithReach program("quitoverconditions");
    ASSERT_NO_FATAL_FAILURE(program.start());
    fmdiMain& window = program.window;
    // The two ways to quit are run through the same checks in one program. This works because
    // キャンセル leaves the program open after each of them.
    const std::function<void()> roads[] = {[&] { window.RunCommand("menuQuit"); }, [&] { window.close(); }};
    for (const auto& quit : roads) {
        msg::ScriptedMessages messages;
        const QPointer<frmCondHonsen> conditions = testapp::OpenMainRiverConditions(window);
        ASSERT_TRUE(conditions);
        QLineEdit* box = typeFirstDischarge(*conditions);
        messages.answer(msg::Cancel);
        quit();
        QApplication::processEvents();
        // Exactly one box: キャンセル at the conditions ends the quit there, before the program's own
        // question could follow.
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown().front().prompt.rfind("保存されていない変更があります。", 0), 0u)
            << messages.shown().front().prompt;
        EXPECT_TRUE(window.isVisible());
        ASSERT_TRUE(conditions && conditions->isVisible());
        EXPECT_EQ(box->text().toStdString(), "4321");
        // Cleaning up for the next round: いいえ drops the typed value, so the conditions opened
        // again start from what is stored and ask once more.
        messages.answer(msg::No);
        conditions->close();
        EXPECT_FALSE(conditions && conditions->isVisible());
    }
}
