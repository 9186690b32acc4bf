/*
 * Drives the dialogs without a user, by clicking their buttons or calling Accept, and checks the
 * result fields, the stored pitch, the cells written and the boxes shown. The dialogs run without
 * exec, which would wait for input. Where a box is expected, a ScriptedMessages object is alive to
 * record it.
 */
#include "valmora/shell/forms/dialogs.h"
#include "shared/testing/testroot.h"

#include "platform/msg/testing/msg_script.h"
#include "shared/common/profile.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <stdexcept>


TEST(Dialogs, OpenSelectCancelledLeavesOkZero)
{
    testapp::Application();
    fdlgOpenSelect dialog(nullptr);
    dialog.Option1[1]->setChecked(true);
    EXPECT_FALSE(dialog.Option1[0]->isChecked()); // one option clears the other
    dialog.cmdCancel->click();
    EXPECT_EQ(dialog.Ok, 0);
    // The same dialog takes OK after a cancel: the second option is still checked, so Selected
    // becomes 1.
    dialog.cmdOK->click();
    EXPECT_EQ(dialog.Ok, -1);
    EXPECT_EQ(dialog.Selected, 1);
}

TEST(Dialogs, PitchFourShowsOneAndOkKeepsOne)
{
    testapp::Application();
    clsView view;
    // 4 has no button of its own, so the first option is checked and OK replaces the 4 by 1.
    view.KyoriPitch(4);
    int redrawn = 0;
    frmPitch dialog(nullptr, view, [&] { ++redrawn; });
    EXPECT_TRUE(dialog.optPitch[0]->isChecked());
    dialog.cmdOK->click();
    EXPECT_EQ(view.KyoriPitch(), 1);
    EXPECT_EQ(redrawn, 1);
    dialog.optPitch[4]->setChecked(true);
    dialog.cmdCancel->click();
    EXPECT_EQ(view.KyoriPitch(), 1);
    // Cancel left the fifth option checked without storing it; this OK stores its pitch, 10.
    dialog.cmdOK->click();
    EXPECT_EQ(view.KyoriPitch(), 10);
}

// A redraw that fails behind OK (the drawing reads the case's files) shows one box naming the
// procedure; the error does not leave the button's handler.
TEST(Dialogs, AnErrorBehindPitchOkShowsOneBoxNamingTheProcedure)
{
    testapp::Application();
    clsView view;
    frmPitch dialog(nullptr, view, [] { throw std::runtime_error("drawing failed"); });
    msg::ScriptedMessages boxes;
    dialog.optPitch[4]->setChecked(true);
    EXPECT_NO_THROW(dialog.cmdOK->click());
    ASSERT_EQ(boxes.shown().size(), 1u);
    // Only the start of the text and the procedure name are compared, so the error number between
    // them is left open.
    EXPECT_EQ(boxes.last().prompt.rfind("実行中にエラー (No.", 0), 0u) << boxes.last().prompt;
    EXPECT_NE(boxes.last().prompt.find("が発生しました。frmPitch.cmdOK_Click\r\n"), std::string::npos) << boxes.last().prompt;
    // The pitch was stored before the redraw threw.
    EXPECT_EQ(view.KyoriPitch(), 10);
}

TEST(Dialogs, DoubleInputStaysOpenOnLetters)
{
    testapp::Application();
    fdlgDbl dialog(nullptr);
    dialog.Label1->setText("x");
    dialog.Text1->setText(QString::fromStdString("abc"));
    // Shown without blocking, so that visibility can tell whether Accept closed the dialog.
    dialog.show();
    dialog.Accept();
    EXPECT_EQ(dialog.blnOK, 0);
    EXPECT_TRUE(dialog.isVisible());
    dialog.Text1->setText("2.25");
    dialog.Accept();
    EXPECT_EQ(dialog.blnOK, -1);
    EXPECT_EQ(dialog.mDoc1, 2.25);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(Dialogs, ListEditWritesOnlyColumnsThreeAndFour)
{
    testapp::Application();
    std::vector<std::tuple<int, int, QString>> written;
    auto write = [&](int row, int col, const QString& text) { written.emplace_back(row, col, text); };
    {
        // Created with new because the form deletes itself when Accept closes it.
        auto* form = new ListEditForm(nullptr, write);
        form->Col_Pos = 2;
        form->Text1->setText("5");
        form->Accept();
        // The row fields are all 0, which is a range of one row, so it is the column alone that
        // prevents a write.
        EXPECT_TRUE(written.empty());
    }
    auto* form = new ListEditForm(nullptr, write);
    form->Col_Pos = 4;
    form->StartRow_Pos = 2;
    form->EndRow_Pos = 4;
    form->Grd_Txt = "1.5";
    // Without a parent this only puts Grd_Txt into the text box.
    form->Load();
    form->Accept();
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0], std::make_tuple(2, 4, QString("1.5")));
    EXPECT_EQ(written[2], std::make_tuple(4, 4, QString("1.5")));
    // Declared just before the one step here that shows a box.
    msg::ScriptedMessages messages;
    auto* bad = new ListEditForm(nullptr, write);
    bad->Col_Pos = 3;
    bad->Text1->setText("x");
    bad->Accept();
    EXPECT_EQ(messages.last().prompt, "数値を入力してください。");
    EXPECT_EQ(messages.last().title, "警告");
    // Column 3 may be written, so the count stays at 3 only because "x" is no number.
    EXPECT_EQ(written.size(), 3u);
}
