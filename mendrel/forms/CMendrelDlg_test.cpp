/*
 * Shows the window under a QApplication and checks that it is visible, frameless and has one label
 * with the expected text.
 */
#include "mendrel/forms/CMendrelDlg.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

TEST(MendrelWindow, OpensWithoutCaptionSayingTheFilesAreBeingSaved)
{
    // QApplication refers to argc and argv, so both must outlive it.
    int argc = 1;
    char name[] = "test_mendrelui";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    CMendrelDlg window;
    window.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    auto labels = window.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front()->text(), QString::fromUtf8("ﾌｧｲﾙ保存中です"));
}
