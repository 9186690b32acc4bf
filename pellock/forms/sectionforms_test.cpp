/*
 * Runs the section dialogs from the main window's commands down to the stored records or the
 * written file. Each test builds a Program and sets a presentModal handler that takes the place of
 * the modal loop: it recognises the dialog by dynamic_cast, fills and checks its boxes, and clicks
 * its buttons. A click that opens a further dialog enters the same handler again before the first
 * call has returned, so the branches nest. Once the command returns, what it left in the database
 * or the file is checked.
 */
#include "pellock/forms/MdiDuzozMain.h"
#include "pellock/forms/NendoForm.h"
#include "pellock/forms/TextWriteFrm.h"
#include "platform/text/cp932.h"
#include "pellock/forms/testing/formstesting.h"
#include "platform/msg/testing/msg_script.h"
#include "fixtures/river/river.h"
#include "pellock/forms/sectionforms.h"
#include "pellock/rules/testing/sectiontesting.h"
#include "pellock/forms/selectorforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using pellockformstest::pick;
using pellockformstest::Program;

// Imports two sections, one of year 9999 and one of 2003; the 2000 given in NendoForm must replace
// the 9999 alone.
TEST(SectionForms, PlanImportAsksForThe9999YearThroughNendoForm)
{
    Program p;
    const std::string file = p.r.dir.str() + "/kasen.k";
    sectiontest::Sec a, b;
    a.year = "9999";
    b.year = "2003";
    b.km = "2.000";
    testsupport::WriteFile(file, sectiontest::file({a, b}));
    std::vector<std::string> shown;
    // Capturing the locals by reference holds because the dialogs run inside ReadCommand, while
    // those locals are still alive.
    p.window.presentModal = [&](QDialog& dialog) {
        if (auto* form = dynamic_cast<frmF3*>(&dialog)) {
            shown.push_back("frmF3");
            EXPECT_EQ(form->Label1->text().toStdString(), "計画河道断面データ読み込み");
            EXPECT_FALSE(form->Check1->isChecked());
            EXPECT_TRUE(form->cmdRivName->isHidden());
            // Passes the path in as the file chooser's result, so the test needs no chooser; the
            // river and the years are read from the file at once.
            form->FileChosen(QString::fromStdString(file));
            EXPECT_EQ(form->Text2->text().toStdString(), "AOBA");
            ASSERT_EQ(form->Combo1->count(), 2);
            EXPECT_EQ(form->Combo1->itemText(0).toStdString(), "9999");
            form->Check1->setChecked(true);
            // Has to exist before the click, because the message boxes come up during it. The
            // answers go out in order: Ok to the first question, Yes to the second.
            msg::ScriptedMessages boxes;
            boxes.answer(msg::Ok).answer(msg::Yes);
            form->cmdOK->click();
            EXPECT_EQ(boxes.prompts(), (std::vector<std::string>{"実行しますか？", "測量年度に9999年がありました。\r測量年度を変更しますか？"}));
        } else if (auto* nendo = dynamic_cast<NendoForm*>(&dialog)) {
            shown.push_back("NendoForm");
            nendo->show();
            nendo->Text1->setText("2000");
            nendo->cmdOK->click();
        }
    };
    p.window.ReadCommand(1);
    EXPECT_EQ(shown, (std::vector<std::string>{"frmF3", "NendoForm"}));
    // The inner ORDER BY sorts the rows before GROUP_CONCAT joins them, so the string shows the
    // years in record order.
    EXPECT_EQ(p.r.state.gdbMaster->scalar("SELECT GROUP_CONCAT(測量年度) FROM (SELECT 測量年度 FROM 河川マスターテーブル WHERE "
                                          "支流名 = 'AOBA' ORDER BY レコード情報)")
                  .toString(),
              "2000,2003");
}

// Goes three dialogs deep and checks that the point inserted at the bottom reaches the record the
// editor had moved to, not the one it opened on.
TEST(SectionForms, PresentSectionFromTheSelectorToItsPoints)
{
    Program p;
    // The commands are called directly below, which would work even with a disabled menu entry, so
    // the menus are checked here.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(p.window.mnuEdit[i]->isEnabled() && p.window.mnuRead[i]->isEnabled() && p.window.mnuWrite[i]->isEnabled());
    std::vector<std::string> shown;
    p.window.presentModal = [&](QDialog& dialog) {
        if (auto* selector = dynamic_cast<DispDataForm3*>(&dialog)) {
            shown.push_back("selector");
            EXPECT_EQ(selector->Label6->text().toStdString(), "測量年度");
            // The main river has to be picked first: that selection fills DBListShiryu, where the
            // next pick looks.
            pick(selector->DBListHonryu, fixture::kMainRiver);
            pick(selector->DBListShiryu, fixture::kMainRiver);
            // The distance need not match a section: 3.2 opens the one at 3.
            selector->TextKyori->setText("3.2");
            selector->txtYear->setText("2010");
            selector->Command2->click();
        } else if (auto* editor = dynamic_cast<frmGenDuzoz*>(&dialog)) {
            shown.push_back("editor");
            editor->show();
            EXPECT_EQ(editor->windowTitle().toStdString(), "現況河道断面修正");
            EXPECT_EQ(editor->TextKyori->text().toStdString(), "3");
            EXPECT_EQ(editor->TextYear->text().toStdString(), "2010");
            EXPECT_EQ(editor->cboKubunL->currentText().toStdString(), "土");
            // What is typed into a bound box goes with a move.
            editor->Values[0]->setText("55");
            // The section at 4 shows its own 0, so the 55 typed for the section at 3 has not been
            // carried into it.
            editor->cmdUp->click();
            EXPECT_EQ(editor->TextKyori->text().toStdString(), "4");
            EXPECT_EQ(editor->Values[0]->text().toStdString(), "0");
            editor->cmdPoint->click();
        } else if (auto* points = dynamic_cast<GenZahyou*>(&dialog)) {
            shown.push_back("points");
            points->show();
            ASSERT_EQ(points->ListAllInfo->count(), 8);
            EXPECT_EQ(points->ListAllInfo->currentRow(), 0);
            // Counts UTF-8 bytes, not characters, as the text has been converted with toStdString.
            EXPECT_EQ(points->ListAllInfo->item(0)->text().toStdString().size(), 42u);
            points->ListAllInfo->setCurrentRow(1);
            EXPECT_EQ(points->TextKyori->text().toStdString(), "7");
            // The typed distance becomes a new point: the list grows from 8 to 9, and the point
            // takes row 1 and stays selected.
            points->TextKyori->setText("6.8");
            points->CommandInsert->click();
            EXPECT_EQ(points->ListAllInfo->count(), 9);
            EXPECT_EQ(points->ListAllInfo->currentRow(), 1);
            EXPECT_EQ(points->TextKyori->text().toStdString(), "6.8");
            points->CommandOK->click();
        }
    };
    p.window.EditCommand(2);
    EXPECT_EQ(shown, (std::vector<std::string>{"selector", "editor", "points"}));
    // Looks at distance 4, where cmdUp had moved the editor; 9 is the 8 points found there plus
    // the inserted one.
    EXPECT_EQ(p.r.state.gdbMaster->scalar("SELECT s.座標数 FROM 河川マスターテーブル m, 現況河道断面テーブル s WHERE m.レコード情報 = "
                                          "s.レコード情報 AND m.距離標 = 4 AND m.測量年度 = 2010 AND m.支流名 = ?",
                                          {fixture::kMainRiver})
                  .toLong(),
              9);
}

TEST(SectionForms, PlanEditorPointsPresentImportAndExport)
{
    Program p;
    p.window.presentModal = [&](QDialog& dialog) {
        if (auto* selector = dynamic_cast<DispDataForm3*>(&dialog)) {
            pick(selector->DBListHonryu, fixture::kMainRiver);
            pick(selector->DBListShiryu, fixture::kTributary);
            selector->TextKyori->setText("1");
            selector->txtYear->setText("2004");
            selector->Command2->click();
        } else if (auto* editor = dynamic_cast<KeiDuzozForm*>(&dialog)) {
            editor->show();
            EXPECT_EQ(editor->windowTitle().toStdString(), "計画河道断面修正");
            // The year box exists in both section editors, so for planned sections it is hidden,
            // not null.
            EXPECT_TRUE(editor->TextYear->isHidden());
            EXPECT_EQ(editor->txtRiverName->text().toStdString(), fixture::kTributary);
            EXPECT_EQ(editor->TextSegment->text().toStdString(), "2-1");
            EXPECT_EQ(editor->Values.size(), 20u);
            editor->cmdPoint->click();
        } else if (auto* points = dynamic_cast<ZahyoForm*>(&dialog)) {
            points->show();
            EXPECT_EQ(points->windowTitle().toStdString(), "座標");
            EXPECT_EQ(points->ListAllInfo->count(), 8);
            msg::ScriptedMessages boxes;
            // Typed as free text, since the test needs a code that the editor refuses; the refusal
            // must not reload the boxes, or the 5 would be lost.
            points->ComboCode->setEditText("5");
            points->CommandUpdate->click();
            EXPECT_EQ(boxes.last().prompt, "座標コードが有効範囲外です");
            EXPECT_EQ(points->ComboCode->currentText().toStdString(), "5") << "the refused code stays to be corrected";
        } else if (auto* read = dynamic_cast<fdlgDanmenPresentRead*>(&dialog)) {
            EXPECT_EQ(read->Label1->text().toStdString(), "現況河道断面データ読み込み");
        }
    };
    p.window.EditCommand(1);
    p.window.ReadCommand(2);

    const std::string file = p.r.dir.str() + "/out.k";
    // Replaces the first handler, as only the export dialog may open now; the ASSERT leaves just
    // the lambda, not the test.
    p.window.presentModal = [&](QDialog& dialog) {
        auto* form = dynamic_cast<TextWriteFrm*>(&dialog);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->LabelTitle->text().toStdString(), "計画河道断面データ書き出し");
        pick(form->DBListShiryu, fixture::kTributary);
        form->TextFileName->setText(QString::fromStdString(file));
        form->CmdOk->click();
    };
    p.window.WriteCommand(1);
    // The file is CP932, so it is converted before comparing. In UTF-8 the leading 1 takes one
    // byte and the three characters of the river name three each, hence 1 + 9.
    EXPECT_EQ(cp932::toUtf8(testsupport::ReadFile(file)).substr(0, 1 + 9), "1白沢川");
}

} // namespace
