/*
 * Takes one case through three dialogs in turn: it is saved as number 3, found and opened from the
 * backup list, then picked in the selection dialog. The steps depend on each other, since the
 * later dialogs look for the case and the memo "form" that the save left behind.
 */
#include "caseforms.h"
#include "casestest.h"
#include "msg_script.h"

#include "testapp.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

using casetest::CaseTest;

TEST_F(CaseTest, FormsSaveOpenAndPickACase)
{
    testapp::Application();
    readReach(2010, 2);
    msg::ScriptedMessages boxes;

    Form6Rules saveRules(databases(), shared(), *writers, *doc, app->FileName_TmpPrefix);
    Form6 save(saveRules);
    ASSERT_TRUE(save.Fm6_Disp());
    save.show();
    EXPECT_EQ(save.Label9->text().toStdString(), fixture::kMainRiver);
    EXPECT_FALSE(save.CalcCheck->isEnabled());
    save.SpinButton1Up->click();
    save.SpinButton1Up->click();
    EXPECT_EQ(save.Text1->text(), "3");
    save.Text2->setText("form");
    // The answer is queued before the click, because the save asks its question while click() is
    // still running.
    boxes.answer(msg::Yes);
    save.Command1->click();
    EXPECT_FALSE(save.isVisible());
    EXPECT_EQ(index->scalar("SELECT メモ FROM バックアップテーブル WHERE ケース番号 = 3").toString(), "form");

    // Another reach is read first, so the state at the opening is not simply what the save left.
    readReach(2004, 1, true);
    fdlgOpenBkupRules openRules(databases(), shared(), *doc);
    fdlgOpenBkup open(openRules);
    open.Fm5_GDisp();
    EXPECT_EQ(open.Grid1->rowCount(), 10);
    EXPECT_EQ(open.Grid1->item(0, 7)->text(), "form");
    open.Grid1->setCurrentCell(0, 2);
    EXPECT_EQ(selCaseNo, 3);
    open.Command1->click();
    EXPECT_EQ(caseOpened, -1);
    ASSERT_GE(doc->calls.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(doc->calls.end() - 2, doc->calls.end()),
              (std::vector<std::string>{"CaseOpen 3", "SetMenuState"}));

    fdlgBkupSelRules pickRules(*index, root);
    std::int16_t chosen = 0;
    // ShowModal blocks until the dialog closes. The zero timer fires inside its event loop, where
    // the dialog is already the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        list->setCurrentRow(0);
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "ＯＫ")
                button->click();
    });
    EXPECT_EQ(fdlgBkupSel::ShowModal(nullptr, pickRules, chosen), -1);
    EXPECT_EQ(chosen, 3);
}
