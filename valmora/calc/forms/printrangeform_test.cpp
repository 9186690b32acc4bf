/*
 * Drives the distance-range dialog over a clsPrintRange rooted in a scratch folder, clicking its
 * buttons and sending keys to its fields. The first test opens it from the PrintRange callback and
 * follows the accepted values into the data file; the second builds it on preset ends and steps
 * them. Both create the application first, since Qt widgets cannot exist without it.
 */
#include "valmora/calc/forms/printrangeform.h"

#include "platform/msg/testing/msg_script.h"
#include "valmora/calc/plots/prnrange.h"
#include "platform/testing/scratch.h"
#include "shared/testing/testapp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(PrintRangeForm, AsksTheKindsRangeAndStoresItOnRun)
{
    QApplication& application = testapp::Application();
    (void)application;
    testsupport::ScratchDir scratch{"print range form"};
    fs::create_directories(scratch / "simulate");
    msg::ScriptedMessages messages;
    clsPrintRange range(scratch.str());
    const bool stored = range.PrintRange(clsPrintRange::Profile, [](clsPrintRange& r) {
        fdlgPrintRange dialog(nullptr, r);
        EXPECT_EQ(dialog.windowTitle().toStdString(), "印刷範囲設定");
        EXPECT_EQ(dialog.lblPrintItem->text().toStdString(), "水位縦断図");
        EXPECT_EQ(dialog.cmdRun->text().toStdString(), "実行");
        EXPECT_EQ(dialog.cmdCancel->text().toStdString(), "ｷｬﾝｾﾙ");
        EXPECT_EQ(dialog.txtDistEnd->text().toStdString(), "0");
        dialog.spbDistEndUp->click();
        dialog.spbDistEndUp->click();
        EXPECT_EQ(dialog.txtDistEnd->text().toStdString(), "2");
        // Emptied first so the typed keys are the whole text.
        dialog.txtDistBegin->clear();
        // The field must keep the x for the button to go off; Backspace then leaves 0.5, and the
        // button must come back while typing continues.
        QTest::keyClicks(dialog.txtDistBegin, "0.5x");
        EXPECT_FALSE(dialog.cmdRun->isEnabled()) << "not a distance";
        QTest::keyClick(dialog.txtDistBegin, Qt::Key_Backspace);
        EXPECT_TRUE(dialog.cmdRun->isEnabled());
        dialog.cmdRun->click();
        return dialog.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(stored);
    // Each end is right-aligned in 10 columns with three decimals, so 20 characters and CR LF make
    // the 22 compared.
    EXPECT_EQ(testsupport::ReadFile((scratch / "simulate/prnarea1.dat").string()).substr(0, 22),
              "     0.500     2.000\r\n");
}

// Each spin button moves its own end. The buttons are connected without a pointer to member
// captured by a lambda (the address sanitizer reports one falsely, hiding real reports), so
// the sources of the calculation forms hold none.
TEST(PrintRangeForm, EachSpinButtonStepsItsOwnEndThroughAPlainCallable)
{
    QApplication& application = testapp::Application();
    (void)application;
    testsupport::ScratchDir scratch{"print range spins"};
    fs::create_directories(scratch / "simulate");
    msg::ScriptedMessages messages;
    clsPrintRange range(scratch.str());
    range.txtDistBegin = "3";
    range.txtDistEnd = "5";
    fdlgPrintRange dialog(nullptr, range);
    // The steps are cumulative, so their order matters: 3/5 goes to 4/5, 3/5, 3/4 and back to 3/5.
    const struct {
        QToolButton* button;
        const char* begin;
        const char* end;
    } steps[] = {{dialog.spbDistBeginUp, "4", "5"},
                 {dialog.spbDistBeginDown, "3", "5"},
                 {dialog.spbDistEndDown, "3", "4"},
                 {dialog.spbDistEndUp, "3", "5"}};
    for (const auto& s : steps) {
        s.button->click();
        EXPECT_EQ(dialog.txtDistBegin->text().toStdString(), s.begin);
        EXPECT_EQ(dialog.txtDistEnd->text().toStdString(), s.end);
    }
    for (const auto& entry : fs::directory_iterator(QT_TESTCASE_SOURCEDIR)) {
        // Tests are skipped because this one holds the searched text itself.
        if (entry.path().extension() != ".cpp" || entry.path().filename().string().ends_with("_test.cpp"))
            continue;
        // A plain text search, so a match in a comment or string fails too.
        EXPECT_EQ(testsupport::ReadFile(entry.path().string()).find("::*"), std::string::npos) << entry.path();
    }
}
