// The levee, bed material, structure and vegetation forms reached through the menus.
#include "pellock/forms/MdiDuzozMain.h"
#include "platform/text/cp932.h"
#include "pellock/forms/testing/formstesting.h"
#include "pellock/forms/frmF7.h"
#include "pellock/forms/frmZairyo.h"
#include "pellock/forms/leveeforms.h"
#include "pellock/forms/levelforms.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"
#include "pellock/rules/registration/riverfile.h"
#include "pellock/forms/selectorforms.h"
#include "pellock/forms/structureforms.h"
#include "pellock/forms/frmRyuryo.h"
#include "pellock/forms/frmSyokusei.h"
#include "shared/widgets/keyboard.h"
#include "shared/testing/choosing.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>

namespace {

using pellockformstest::pick;
using pellockformstest::Program;

// Drives the vegetation import from its menu command to the stored rows: the title, the update
// mode, the years offered from the file, the refusal of a wrong year and the import itself.
TEST(PellockKindForms, VegetationImportOffersUpdateModeAndTheFilesYears)
{
    Program p;
    // One record without its year. The year is appended when the file is written, so the two lines
    // are alike in all but 2001 and 2005.
    const std::string line = "0" + riverfile::RiverField("AOBA") + "     1.000         0     5.000    10.000    20.000     5.000"
                             "     1.000         1         2";
    const std::string file = p.r.dir.str() + "/veg.txt";
    testsupport::WriteFile(file, line + "      2001\r\n" + line + "      2005\r\n");
    bool shown = false;
    // Takes the place of showing the dialog: the command hands over the form it built, and the
    // test works it from here. The checks inside run only if that happens, which is why shown is
    // tested after the command.
    p.window.presentModal = [&](QDialog& dialog) {
        auto* form = dynamic_cast<frmF7*>(&dialog);
        ASSERT_TRUE(form);
        shown = true;
        EXPECT_EQ(form->LabelTitle->text().toStdString(), "植生データ読み込み");
        EXPECT_FALSE(form->Check1->isChecked());
        form->FileChosen(QString::fromStdString(file));
        // The years are listed only once a file has been chosen, so FileChosen comes before every
        // look at Combo1.
        ASSERT_EQ(form->Combo1->count(), 2);
        EXPECT_EQ(form->Combo1->itemText(1).toStdString(), "2005");
        form->Check1->click();
        EXPECT_TRUE(form->Check1->isChecked());
        msg::ScriptedMessages boxes;
        // A year outside the list can be typed, so the form has to refuse it itself. The dialog
        // stays usable after the refusal, and the same click works once 2001 stands in the box.
        form->Combo1->setEditText("1899");
        form->cmdOk->click();
        EXPECT_EQ(boxes.last().prompt, "測量年度が不正です。");
        form->Combo1->setEditText("2001");
        // The answer is queued before the click, because the box is raised and answered while
        // click() is still running.
        boxes.answer(msg::Ok);
        form->cmdOk->click();
    };
    p.window.ReadCommand(5);
    EXPECT_TRUE(shown);
    EXPECT_EQ(p.count("SELECT COUNT(*) FROM 河川マスターテーブル WHERE 支流名 = 'AOBA' AND 情報管理フラグ = 5"), 2);
}

// One handler serves all three dialogs and tells them apart by type. The berm editor is opened by
// a click made inside the levee branch, so the handler is entered again while its outer call is
// still running; each call has its own ScriptedMessages.
TEST(PellockKindForms, LeveeEditorOpensTheBermEditorOfAFace)
{
    Program p;
    std::vector<std::string> shown;
    p.window.presentModal = [&](QDialog& dialog) {
        msg::ScriptedMessages boxes;
        if (auto* selector = dynamic_cast<DispDataForm2*>(&dialog)) {
            shown.push_back("selector");
            EXPECT_EQ(selector->InfoText->text().toStdString(), "計画堤防断面データ");
            pick(selector->DBListHonryu, fixture::kMainRiver);
            pick(selector->DBListShiryu, fixture::kMainRiver);
            selector->Command2->click();
        } else if (auto* editor = dynamic_cast<frmKeiTeibou*>(&dialog)) {
            shown.push_back("levee");
            // There is no levee section yet, so the face cannot be opened: the click ends in a
            // message and no berm editor appears.
            editor->cmdRightUra->click();
            EXPECT_EQ(boxes.last().prompt, "堤防断面データがありません。");
            // A new section from 0 to 4 gives the faces a record to belong to; after that the same
            // button opens the berm editor.
            editor->txtStart->setText("0");
            editor->txtEnd->setText("4");
            editor->cmdNew->click();
            EXPECT_EQ(editor->txtEnd->text().toStdString(), "4");
            editor->cmdRightUra->click();
            // By now the nested berm editor has come and gone and left two berms. The box for the
            // right bank's 川裏 must show them without any further command, as the levee form
            // refreshes itself after the berm editor.
            EXPECT_EQ(editor->txtCounts[3]->text().toStdString(), "2");
        } else if (auto* berms = dynamic_cast<TeibouForm*>(&dialog)) {
            shown.push_back("berms");
            EXPECT_EQ(berms->lblTitle->text().toStdString(), "右岸川裏");
            berms->txtSlope->setText("2");
            berms->txtHeight->setText("3.5");
            berms->txtWidth->setText("4");
            berms->cmdInsert->click();
            ASSERT_EQ(berms->ListAllInfo->count(), 1);
            // Each value stands right-aligned in ten places with three decimals, with one blank
            // between the columns, so 2 becomes five blanks and 2.000.
            EXPECT_EQ(berms->ListAllInfo->item(0)->text().toStdString(), "     2.000      3.500      4.000");

            // The berm drawn as chosen, by the keys or a click, is the one the boxes show and
            // 更新 changes.
            berms->txtSlope->setText("3");
            berms->cmdInsert->click();
            ASSERT_EQ(berms->ListAllInfo->count(), 2);
            QListWidget* list = berms->ListAllInfo;
            // Takes the slope from the row's own text, so the walk need not know whether the
            // second berm went in before or after the first. A row starting with 3.000 gives
            // "3.000".
            const auto slopeOf = [list](int row) { return list->item(row)->text().trimmed().section(' ', 0, 0); };
            const auto key = [list](Qt::Key k) { return choosing::Key(list, k); };
            const auto click = [list](int row, Qt::KeyboardModifiers keys = {}) { return choosing::Click(list, row, 0, keys); };
            // The steps run in order and each starts from the row the last one left: with two
            // berms, down from row 0 gives 1 and up gives 0 again. Ctrl+click on the chosen row
            // would by itself undo the choice in the list; row 0 is expected all the same, because
            // the form chooses the shown berm again.
            const struct {
                const char* what;
                std::function<void()> choose;
                int row;
            } steps[] = {
                {"home", key(Qt::Key_Home), 0}, {"down", key(Qt::Key_Down), 1},       {"up", key(Qt::Key_Up), 0},
                {"end", key(Qt::Key_End), 1},   {"a click", click(0), 0},             {"ctrl+click on it", click(0, Qt::ControlModifier), 0},
                {"a click on the other", click(1), 1},
            };
            ASSERT_NO_FATAL_FAILURE(choosing::Walk(list, steps, [&](const auto& step, int row) {
                EXPECT_EQ(row, step.row);
                EXPECT_EQ(berms->txtSlope->text().toDouble(), slopeOf(step.row).toDouble());
            }));
            // The walk ended on row 1, so Up makes row 0 the chosen berm. The text of row 1 is
            // kept to show that 更新 changes the chosen berm and leaves the other one alone.
            key(Qt::Key_Up)();
            const QString other = list->item(1)->text();
            berms->txtWidth->setText("9");
            berms->cmdUpdate->click();
            EXPECT_TRUE(list->item(0)->text().endsWith("9.000")) << list->item(0)->text().toStdString();
            EXPECT_EQ(list->item(1)->text(), other);
        }
    };
    p.window.EditCommand(3);
    // Comparing the whole list checks the order and also that each dialog came up once: the
    // refused first click on the face button must have added no entry.
    EXPECT_EQ(shown, (std::vector<std::string>{"selector", "levee", "berms"}));
}

// Return in a berm's box puts the typed values into the list, as 挿入 (no berm yet) or 更新
// (the chosen berm) does, and keeps the editor open; 閉じる is pressed only when it has the keys.
TEST(PellockKindForms, ReturnInABermBoxStoresWhatWasTyped)
{
    Program p;
    bool edited = false;
    p.window.presentModal = [&](QDialog& dialog) {
        msg::ScriptedMessages boxes;
        if (auto* selector = dynamic_cast<DispDataForm2*>(&dialog)) {
            pick(selector->DBListHonryu, fixture::kMainRiver);
            pick(selector->DBListShiryu, fixture::kMainRiver);
            selector->Command2->click();
        } else if (auto* editor = dynamic_cast<frmKeiTeibou*>(&dialog)) {
            editor->txtStart->setText("0");
            editor->txtEnd->setText("4");
            editor->cmdNew->click();
            editor->cmdRightUra->click();
        } else if (auto* berms = dynamic_cast<TeibouForm*>(&dialog)) {
            // Focus and keys need a window that is really on the screen, so the editor is shown
            // and waited for before any typing.
            berms->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(berms));
            const auto typeAndReturn = [](QLineEdit* box, const char* value) {
                box->setFocus();
                // Selecting the old text makes the keys replace it; otherwise typing 7 over 3.5
                // would only add a digit to it.
                box->selectAll();
                QTest::keyClicks(box, value);
                QTest::keyClick(box, Qt::Key_Return);
            };
            // Two boxes are filled directly and just the last one by keys, to show that Return
            // stores all three values and not only the one in the box it was pressed in.
            berms->txtSlope->setText("2");
            berms->txtHeight->setText("3.5");
            typeAndReturn(berms->txtWidth, "4");
            ASSERT_TRUE(berms->isVisible()) << "Return closed the editor";
            ASSERT_EQ(berms->ListAllInfo->count(), 1);
            EXPECT_EQ(berms->ListAllInfo->item(0)->text().toStdString(), "     2.000      3.500      4.000");
            // With one berm in the list Return now stands for 更新: the count stays 1, the height
            // goes from 3.500 to 7.000, and slope and width are kept.
            typeAndReturn(berms->txtHeight, "7");
            ASSERT_TRUE(berms->isVisible()) << "Return closed the editor";
            ASSERT_EQ(berms->ListAllInfo->count(), 1);
            EXPECT_EQ(berms->ListAllInfo->item(0)->text().toStdString(), "     2.000      7.000      4.000");
            EXPECT_TRUE(boxes.shown().empty()) << boxes.last().prompt;
            // With the focus on 閉じる itself, Return does press it. Everything typed has been stored
            // by then, so no answer is scripted for a question.
            berms->cmdCancel->setFocus();
            QTest::keyClick(berms->cmdCancel, Qt::Key_Return);
            EXPECT_FALSE(berms->isVisible());
            // Set at the very end, so that the check after the command also fails when the berm
            // editor never came up.
            edited = true;
        }
    };
    p.window.EditCommand(3);
    EXPECT_TRUE(edited);
}

// 閉じる, Esc or the close box over a value typed and not yet put in asks first: キャンセル (the
// default) keeps the editor and the text, いいえ drops it, はい puts it in as Return does.
// Nothing typed, the editor closes without a word.
TEST(PellockKindForms, ClosingTheBermEditorOverATypedValueAsksFirst)
{
    enum class Way { CloseButton, Esc, CloseBox };
    // The answer is reply and expectation in one: a case that has one must raise exactly one box,
    // and a case without one must raise none.
    const struct {
        const char* what;
        Way way;
        const char* typed; // into 小段幅; null: nothing
        std::optional<msg::Answer> answer;
        bool stays;
        const char* listed; // the berm afterwards
    } cases[] = {
        {"nothing typed, Esc", Way::Esc, nullptr, std::nullopt, false, "     2.000      3.500      4.000"},
        {"typed, 閉じる, キャンセル", Way::CloseButton, "9", msg::Cancel, true, "     2.000      3.500      4.000"},
        {"typed, Esc, キャンセル", Way::Esc, "9", msg::Cancel, true, "     2.000      3.500      4.000"},
        {"typed, close box, いいえ", Way::CloseBox, "9", msg::No, false, "     2.000      3.500      4.000"},
        {"typed, Esc, はい", Way::Esc, "9", msg::Yes, false, "     2.000      3.500      9.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case builds its own Program and its own section, because the check for exactly one
        // berm below needs a face that starts out empty.
        Program p;
        bool shown = false;
        p.window.presentModal = [&](QDialog& dialog) {
            msg::ScriptedMessages boxes;
            if (auto* selector = dynamic_cast<DispDataForm2*>(&dialog)) {
                pick(selector->DBListHonryu, fixture::kMainRiver);
                pick(selector->DBListShiryu, fixture::kMainRiver);
                selector->Command2->click();
            } else if (auto* editor = dynamic_cast<frmKeiTeibou*>(&dialog)) {
                editor->txtStart->setText("0");
                editor->txtEnd->setText("4");
                editor->cmdNew->click();
                editor->cmdRightUra->click();
            } else if (auto* berms = dynamic_cast<TeibouForm*>(&dialog)) {
                shown = true;
                berms->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(berms));
                // A berm of 2, 3.5 and 4 is stored first. The boxes then agree with the list, and
                // only what is typed afterwards can count as not yet put in.
                berms->txtSlope->setText("2");
                berms->txtHeight->setText("3.5");
                berms->txtWidth->setText("4");
                berms->cmdInsert->click();
                ASSERT_EQ(berms->ListAllInfo->count(), 1);
                berms->txtWidth->setFocus();
                berms->txtWidth->selectAll();
                if (c.typed)
                    QTest::keyClicks(berms->txtWidth, c.typed);
                // Queued ahead of the closing, since the question is asked and answered before the
                // click, key or event below returns.
                if (c.answer)
                    boxes.answer(*c.answer);
                switch (c.way) {
                case Way::CloseButton: QTest::mouseClick(berms->cmdCancel, Qt::LeftButton); break;
                case Way::Esc: QTest::keyClick(berms->txtWidth, Qt::Key_Escape); break;
                case Way::CloseBox: {
                    // As the window manager closes it: through its window.
                    QCloseEvent close;
                    // sendEvent delivers at once and does not wait for the event loop, so the form
                    // has already decided whether to close when the checks below run.
                    QApplication::sendEvent(berms->windowHandle(), &close);
                    break;
                }
                }
                ASSERT_EQ(boxes.shown().size(), c.answer ? 1u : 0u) << (boxes.shown().empty() ? "" : boxes.last().prompt);
                EXPECT_EQ(berms->isVisible(), c.stays);
                // Only an editor that stayed open still has typed text to compare. Both such cases
                // type 9, so c.typed is never null here.
                if (c.stays) {
                    EXPECT_EQ(berms->txtWidth->text().toStdString(), c.typed);
                }
                // A closed editor is only hidden while the handler runs, so its list can still be
                // read. After はい the width has gone from 4.000 to 9.000; in the other cases it is
                // still 4.000.
                EXPECT_EQ(berms->ListAllInfo->item(0)->text().toStdString(), c.listed);
            }
        };
        p.window.EditCommand(3);
        EXPECT_TRUE(shown);
    }
}

// Follows the structure command through chooser, selector and editor, and checks that the kind
// chosen first carries through to both titles and that a changed item reaches the table.
TEST(PellockKindForms, StructureChooserSelectorAndTheTypesEditor)
{
    Program p;
    std::vector<std::string> shown;
    p.window.presentModal = [&](QDialog& dialog) {
        if (auto* chooser = dynamic_cast<frmKouzou*>(&dialog)) {
            shown.push_back("chooser");
            chooser->Options[1]->click(); // 橋脚
            chooser->cmdOk->click();
        } else if (auto* selector = dynamic_cast<DispDataForm*>(&dialog)) {
            shown.push_back("selector");
            EXPECT_EQ(selector->InfoText->text().toStdString(), "（橋脚）河川構造物データ");
            pick(selector->DBListHonryu, fixture::kMainRiver);
            pick(selector->DBListShiryu, fixture::kMainRiver);
            // The first distance offered has to be the one where 青葉橋 stands, as the checks in the
            // editor name that bridge.
            selector->Combokyori->setCurrentIndex(0);
            selector->Command2->click();
        } else if (auto* editor = dynamic_cast<StructureEditorForm*>(&dialog)) {
            shown.push_back("editor");
            EXPECT_EQ(editor->windowTitle().toStdString(), "河川構造物（橋脚）修正");
            EXPECT_EQ(editor->Text3->text().toStdString(), "青葉橋");
            // A pier has five item boxes. The last one, index 4, is kept in 項目７, as the query
            // after the command shows: its 4 becomes 6.
            ASSERT_EQ(editor->txtItems.size(), 5u);
            EXPECT_EQ(editor->txtItems[4]->text().toStdString(), "4");
            editor->txtItems[4]->setText("6");
            editor->cmdRef->click();
        }
    };
    p.window.EditCommand(6);
    EXPECT_EQ(shown, (std::vector<std::string>{"chooser", "selector", "editor"}));
    // Read from the table and not from the form, so it proves that the changed value was really
    // stored.
    EXPECT_EQ(p.count("SELECT 項目７ FROM 河川構造物テーブル WHERE 構造物名 = '青葉橋'"), 6);
}

// Puts one value into a series of 24 and checks that the list, the count box, the current row and
// the stored count stay in step.
TEST(PellockKindForms, ObservedLevelEditorKeepsTheSeriesListInStep)
{
    Program p;
    std::vector<std::string> shown;
    p.window.presentModal = [&](QDialog& dialog) {
        msg::ScriptedMessages boxes;
        if (auto* selector = dynamic_cast<DispDataForm*>(&dialog)) {
            shown.push_back("selector");
            pick(selector->DBListHonryu, fixture::kMainRiver);
            pick(selector->DBListShiryu, fixture::kMainRiver);
            selector->Combokyori->setCurrentIndex(0);
            selector->Command2->click();
        } else if (auto* editor = dynamic_cast<frmKansokOth*>(&dialog)) {
            shown.push_back("editor");
            EXPECT_TRUE(editor->optType2->isChecked());
            ASSERT_EQ(editor->ListAllInfo->count(), 24);
            EXPECT_EQ(editor->Text6->text().toStdString(), "24");
            // The value goes in at the chosen row: with row 1 current, 9 becomes item 1 and the
            // list grows from 24 to 25, so no old value is overwritten. The new row stays current
            // and its value stays in the box.
            editor->ListAllInfo->setCurrentRow(1);
            editor->Text8->setText("9");
            editor->cmdWaterInp->click();
            ASSERT_EQ(editor->ListAllInfo->count(), 25);
            EXPECT_EQ(editor->ListAllInfo->currentRow(), 1);
            EXPECT_EQ(editor->ListAllInfo->item(1)->text().toStdString(), "     9.000");
            EXPECT_EQ(editor->Text8->text().toStdString(), "9");
            EXPECT_EQ(editor->Text6->text().toStdString(), "25");
        }
    };
    p.window.EditCommand(8);
    EXPECT_EQ(shown, (std::vector<std::string>{"selector", "editor"}));
    // The largest count in the whole table. It is 25 only if the longer series was written, and
    // the test presses nothing but cmdWaterInp, so that button must store it by itself.
    EXPECT_EQ(p.count("SELECT MAX(データ数) FROM [その他/観測水位・ハイドロテーブル]"), 25);
}

// The button column an editor form shares, clicked through on the main river's records: the
// moves, 削除 asked first, 一括削除 answered No keeps the form and Yes closes it, 閉じる.
template <class Editor, class Form>
void clickThroughTheColumn(Program& p)
{
    msg::ScriptedMessages boxes;
    Editor editor(p.r.state, fixture::kMainRiver, fixture::kMainRiver);
    editor.Open(0.0f);
    const long n = editor.Model().Count();
    // Two records are the least this needs: one more to move to, and one left over after the
    // single deletion.
    ASSERT_GE(n, 2);
    Form form(editor);
    form.show();
    EXPECT_EQ(form.txtRiverName->text().toStdString(), fixture::kMainRiver);
    // Starts on record 0. cmdUp goes to 1, the first cmdDown back to 0, and the second finds no
    // earlier record and has to stay at 0.
    form.cmdUp->click();
    EXPECT_EQ(editor.Model().Position(), 1);
    form.cmdDown->click();
    form.cmdDown->click();
    EXPECT_EQ(editor.Model().Position(), 0);

    // The answers are used in the order given. The first click is answered No and deletes nothing,
    // the second Yes and takes one record, so two questions leave n - 1.
    boxes.answer(msg::No).answer(msg::Yes);
    form.cmdDel->click();
    form.cmdDel->click();
    EXPECT_EQ(editor.Model().Count(), n - 1);
    EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"このデータを削除しますか？", "このデータを削除しますか？"}));

    boxes.answer(msg::No);
    form.AllDel_Button->click();
    EXPECT_TRUE(form.isVisible());
    boxes.answer(msg::Yes);
    form.AllDel_Button->click();
    EXPECT_FALSE(form.isVisible());
    // The result tells the two ways out apart: 一括削除 ends the form as accepted, 閉じる below as
    // rejected.
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // The first form is closed for good, so 閉じる is tried on a second one over the same editor,
    // which must still open after 一括削除.
    Form closing(editor);
    closing.show();
    closing.cmdCancel->click();
    EXPECT_FALSE(closing.isVisible());
    EXPECT_EQ(closing.result(), QDialog::Rejected);
}

// Each box of the form typed "x" alone and 修正 pressed: a refusal that names a box names this
// one, as the form names it, so that the keys go back to it; a number box (right-aligned) is
// refused so. Returns the names of the boxes refused.
std::vector<std::string> refusalsNameTheirBoxes(QDialog& form, QPushButton& modify, const QWidget* seriesBox)
{
    msg::ScriptedMessages boxes;
    std::vector<std::string> refused;
    for (QLineEdit* box : form.findChildren<QLineEdit*>()) {
        // Nobody can type into a read-only, disabled or hidden box, so no refusal could come from
        // what it holds.
        if (box->isReadOnly() || !box->isEnabled() || !box->isVisibleTo(&form))
            continue;
        // The observed levels' series value is checked by the series buttons.
        if (box == seriesBox)
            continue;
        // The old text is put back at the end of each round. Only one box is wrong at a time, and
        // a refusal can therefore only be about that one.
        const QString before = box->text();
        box->setText("x");
        // last() alone could return the box of an earlier round. Only a count that has grown shows
        // that this click raised a message.
        const std::size_t shown = boxes.shown().size();
        modify.click();
        const std::string name = keyboard::BoxName(*box).toStdString();
        if (boxes.shown().size() > shown && !boxes.last().refused.empty()) {
            EXPECT_EQ(boxes.last().refused, name) << boxes.last().prompt;
            refused.push_back(name);
        } else {
            // Here the x was taken, or refused without a box being named. That is fine for a text
            // box, but a right-aligned box holds a number and must be refused by its name.
            EXPECT_FALSE(box->alignment() & Qt::AlignRight) << name << ": a number box not refused by its name";
        }
        box->setText(before);
    }
    return refused;
}

// Every editor form of the record kinds: each number box a refusal names is that box.
TEST(PellockKindForms, EveryRefusalGivesTheKeysToTheBoxItRefuses)
{
    Program p;
    // Shows the form and runs the round of refusals on it. The least number of refusals is there
    // because a form that refused nothing at all would otherwise pass.
    const auto check = [&](const char* name, QDialog& form, QPushButton& modify, std::size_t atLeast,
                             const QWidget* seriesBox = nullptr) {
        form.show();
        const std::vector<std::string> refused = refusalsNameTheirBoxes(form, modify, seriesBox);
        EXPECT_GE(refused.size(), atLeast) << name;
        for (const std::string& box : refused)
            std::cout << name << ": " << box << "\n";
    };
    {
        pellock::ZairyoEditor editor(p.r.state, fixture::kMainRiver, fixture::kMainRiver);
        editor.Open(2.0f);
        frmZairyo form(editor);
        // Fifteen number boxes: distance and position, the ten grain sizes, and mean,
        // representative size and density.
        check("河床材料", form, *form.cmdRef, 15);
    }
    {
        pellock::KonsekiEditor editor(p.r.state, fixture::kMainRiver, fixture::kMainRiver);
        editor.Open(0.0f);
        frmKonsekOth form(editor);
        check("痕跡水位", form, *form.cmdRef, 3);
    }
    {
        pellock::KansokuEditor editor(p.r.state, fixture::kMainRiver, fixture::kMainRiver);
        editor.Open(0.0f);
        frmKansokOth form(editor);
        // Text8 is passed as the series box and skipped, since 修正 does not check it.
        check("観測水位", form, *form.cmdRef, 3, form.Text8);
    }
    {
        pellock::SyokuseiEditor editor(p.r.state, fixture::kMainRiver, fixture::kMainRiver, fixture::kYearFirst);
        editor.Open(4.0f);
        frmSyokusei form(editor);
        check("植生", form, *form.cmdRef, 7);
    }
    // Goes through the structure types by number; one without a record on the main river is passed
    // over, because there would be nothing to change.
    for (int type = 1; type <= 4; ++type) {
        pellock::KouzouEditor editor(p.r.state, type, fixture::kMainRiver, fixture::kMainRiver);
        editor.Open(0.0f);
        // The fixture's main river holds a weir and a drop structure.
        if (!editor.Model().HasCurrent())
            continue;
        StructureEditorForm form(editor);
        // The items and at least one more box have to be refused, so a type with five items needs
        // six refusals.
        check(pellock::KouzouTypeOf(type).title, form, *form.cmdRef, 1 + pellock::KouzouTypeOf(type).items.size());
    }
}

TEST(PellockKindForms, EditorFormsShareTheButtonColumn)
{
    // One Program serves all three rounds: each deletes only records of its own kind, so the next
    // still finds the two or more it needs. The vegetation and structure editors take a further
    // constructor argument and do not fit this template.
    Program p;
    {
        SCOPED_TRACE("河床材料");
        clickThroughTheColumn<pellock::ZairyoEditor, frmZairyo>(p);
    }
    {
        SCOPED_TRACE("痕跡水位");
        clickThroughTheColumn<pellock::KonsekiEditor, frmKonsekOth>(p);
    }
    {
        SCOPED_TRACE("観測水位");
        clickThroughTheColumn<pellock::KansokuEditor, frmKansokOth>(p);
    }
}

} // namespace
