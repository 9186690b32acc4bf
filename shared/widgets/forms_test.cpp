/*
 * Runs both dialogs against a real owner window: the blocking splash must last its 200 ms, the
 * held one must be visible, centred and gone after its scope, and the about box must show the
 * texts given.
 */
#include "shared/widgets/forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <gtest/gtest.h>

TEST(ShellForms, SplashAndAbout)
{
    int argc = 1;
    char name[] = "test_shellforms";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QWidget owner;
    owner.setGeometry(100, 100, 800, 600);
    owner.show();

    QElapsedTimer timer;
    timer.start();
    frmSplite_Zumen::Splite_Zumen(&owner, 200);
    EXPECT_GE(timer.elapsed(), 200);
    // The splash is a child of owner, so it would be found here until destroyed.
    EXPECT_TRUE(owner.findChildren<frmSplite_Zumen*>().isEmpty()); // unloaded afterwards

    {
        auto splash = frmSplite_Zumen::Splite_Zumen3(&owner);
        EXPECT_TRUE(splash->isVisible());
        EXPECT_EQ(splash->lblMsg->text(), QString::fromUtf8("図面を作成しています。\nしばらくお待ちください。"));
        // A few pixels are allowed, since the splash is centred without its frame and halves are
        // rounded.
        EXPECT_LE((splash->frameGeometry().center() - owner.geometry().center()).manhattanLength(), 4);
    }
    EXPECT_TRUE(owner.findChildren<frmSplite_Zumen*>().isEmpty());

    EXPECT_EQ(AboutVersionText(3, 2, 10), "Version 3.2.10");
    frmAbout about(&owner, "Valmora", QString::fromStdString(AboutVersionText(3, 2, 10)), QIcon());
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(about.lblTitle->text(), "Valmora");
    EXPECT_EQ(about.lblVersion->text(), "Version 3.2.10");
}
