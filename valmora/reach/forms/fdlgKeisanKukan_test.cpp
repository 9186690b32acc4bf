/*
 * Works the range dialog through its real buttons while it is shown modally, then checks the
 * stored range. The fixture supplies the ranges and the index database; a river and a row must be
 * chosen before the dialog is built over them.
 */
#include "valmora/reach/forms/fdlgKeisanKukan.h"
#include "platform/msg/testing/msg_script.h"
#include "shared/store/testing/rangetest.h"

#include "shared/testing/testapp.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using storetest::RangeTest;

TEST_F(RangeTest, RangeDialogFormDrivesTheRanges)
{
    testapp::Application();
    EXPECT_TRUE(ranges->DBList1_Click(fixture::kMainRiver));
    ASSERT_TRUE(ranges->Grid1_SelChange(1));
    fdlgKeisanKukan dialog(*ranges);
    // ShowModal blocks, so the clicks are queued first and run once its event loop starts.
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(dialog.Text1->text(), "10.5");
        // Each arrow steps its own box by 1 km.
        const std::string from = dialog.Text2->text().toStdString();
        dialog.SpinButton2Up->click();
        EXPECT_NE(dialog.Text2->text().toStdString(), from);
        dialog.SpinButton2Down->click();
        EXPECT_EQ(dialog.Text2->text().toStdString(), from);
        dialog.SpinButton1Down->click();
        dialog.SpinButton1Up->click();
        EXPECT_EQ(dialog.Text1->text(), "10.5");
        // One step down from 10.5 gives the 9.5 expected in the table below.
        dialog.SpinButton1Down->click();
        EXPECT_EQ(dialog.Text1->text(), "9.5");
        dialog.Text2->setText("1.0");
        // Stores both ends and hides the dialog; without this click ShowModal would not return.
        dialog.Command1->click();
    });
    dialog.ShowModal();
    EXPECT_TRUE(ranges->gridEnabled());
    EXPECT_EQ(index->scalar("SELECT 区間終点 FROM 計算区間テーブル WHERE 支流河川名 = ?", {fixture::kMainRiver}).toDouble(), 9.5);
    EXPECT_EQ(index->scalar("SELECT 区間始点 FROM 計算区間テーブル WHERE 支流河川名 = ?", {fixture::kMainRiver}).toDouble(), 1.0);
}
