#include "shared/testing/testapp.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

// A modal dialog that nobody acts on fails the test naming it, and is closed so that the test
// goes on instead of waiting for its time limit.
TEST(TestApplication, AModalDialogNobodyActsOnFailsTheTestNamingIt)
{
    testapp::Application();
    QDialog dialog;
    dialog.setObjectName("fdlgForgotten");
    dialog.setWindowTitle("忘れられた画面");
    ::testing::TestPartResultArray failures;
    int result = -1;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        result = dialog.exec();
    }
    EXPECT_EQ(result, QDialog::Rejected);
    ASSERT_EQ(failures.size(), 1);
    const std::string message = failures.GetTestPartResult(0).message();
    EXPECT_NE(message.find("a modal window nobody acts on: QDialog 'fdlgForgotten' titled '忘れられた画面'"),
              std::string::npos)
        << message;
}
