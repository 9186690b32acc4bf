/*
 * One test drives both windows through their real buttons, with the message boxes and file dialogs
 * answered from a script. Its steps build on each other: case 5 is exported, read back as case 12
 * and deleted again, and the same archive is then chosen once more for a number that is refused.
 */
#include "valmora/archive/forms/FormBkupDb.h"
#include "valmora/archive/rules/testing/bkupdbtest.h"

#include "shared/testing/testapp.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using bkupdbtest::BkupDbTest;

TEST_F(BkupDbTest, FormsExportImportAndDeleteACase)
{
    testapp::Application();
    saveCase(5, 0, "form");
    FormBkupDb form(*rules);
    form.FormInit();
    form.show();
    ASSERT_EQ(1, form.List1->count());
    EXPECT_EQ(form.windowTitle(), "バックアップデータベース処理");

    const std::string archive = (scratch / "five.lzh").string();
    form.List1->setCurrentRow(0);
    {
        // Both file dialogs go through the one service, the save dialog offering no wildcard
        // for a name; a cancel ends silently, a written archive says so.
        msg::ScriptedMessages dialogs;
        dialogs.type("");
        form.WriteFile->click();
        EXPECT_EQ(dialogs.shown().size(), 1u);
        dialogs.type(archive);
        form.WriteFile->click();
        // One dialog from the cancelled click, then the save dialog and the closing box of the
        // second: three in all.
        ASSERT_EQ(dialogs.shown().size(), 3u);
        EXPECT_TRUE(dialogs.shown()[1].isSaveFile);
        EXPECT_EQ(dialogs.shown()[1].defaultText.find('*'), std::string::npos) << dialogs.shown()[1].defaultText;
        EXPECT_EQ(dialogs.last().prompt, "ファイルへの書き込みが終了しました。");
        ASSERT_TRUE(std::filesystem::exists(archive));

        dialogs.type("");
        form.ReadFile->click();
        EXPECT_FALSE(form.InpCaseNo->isVisible());
        dialogs.type(archive);
        form.ReadFile->click();
        EXPECT_TRUE(dialogs.last().isOpenFile);
        // Each ReadFile click adds just its open dialog to the three before, since the import
        // itself waits for OK.
        EXPECT_EQ(dialogs.shown().size(), 5u);
    }
    {
        // A name typed without a suffix gets ".lzh", so the import dialog (filtered on it)
        // lists the archive.
        msg::ScriptedMessages dialogs;
        dialogs.type((scratch / "bare").string());
        form.WriteFile->click();
        EXPECT_EQ(dialogs.last().prompt, "ファイルへの書き込みが終了しました。");
        EXPECT_TRUE(std::filesystem::exists(scratch / "bare.lzh"));
        EXPECT_FALSE(std::filesystem::exists(scratch / "bare"));
    }
    // Still open from the earlier ReadFile click: the dialog is modeless, so the export in between
    // went ahead, and the rules still hold five.lzh as the chosen archive.
    ASSERT_TRUE(form.InpCaseNo->isVisible());
    EXPECT_EQ(form.InpCaseNo->Text1->text(), "1");
    form.InpCaseNo->SpinButton1Down->click();
    // SpinDown stops at 1.
    EXPECT_EQ(form.InpCaseNo->Text1->text(), "1");
    // setText fires textChanged, which carries 12 into the rules; the import reads the number
    // there, not from the field.
    form.InpCaseNo->Text1->setText("12");
    {
        msg::ScriptedMessages boxes;
        form.InpCaseNo->Command1->click();
        EXPECT_EQ(boxes.prompts(), std::vector<std::string>{"ファイルからの読み込みが終了しました。"});
    }
    EXPECT_FALSE(form.InpCaseNo->isVisible());
    ASSERT_EQ(2, form.List1->count());
    // The import names the database after the new case number, keeping the "data_" start.
    EXPECT_TRUE(std::filesystem::exists(caseDir(12) + "/data_12.MDB"));

    form.List1->setCurrentRow(1);
    {
        msg::ScriptedMessages boxes;
        // Answers the confirmation, without which the rules delete nothing.
        boxes.answer(msg::Yes);
        form.Delete->click();
    }
    EXPECT_EQ(1, form.List1->count());
    EXPECT_FALSE(std::filesystem::exists(caseDir(12)));

    // A number out of range keeps the dialog open; cancel hides it.
    {
        msg::ScriptedMessages dialogs;
        dialogs.type(archive);
        form.ReadFile->click();
    }
    // Two characters, so the field takes it and the range check has to refuse it.
    form.InpCaseNo->Text1->setText("31");
    {
        msg::ScriptedMessages boxes;
        form.InpCaseNo->Command1->click();
        EXPECT_EQ("ケース番号は １～３０ までです。", boxes.last().prompt);
    }
    EXPECT_TRUE(form.InpCaseNo->isVisible());
    form.InpCaseNo->Command2->click();
    EXPECT_FALSE(form.InpCaseNo->isVisible());
    form.CloseButton->click();
    EXPECT_FALSE(form.isVisible());
}
