// The data program's main window and Mendrel's window on a screen of 1000 x 700 under a real
// window manager: each opens inside the available area with every button on the screen.
#include "mendrel/forms/CMendrelDlg.h"
#include "pellock/forms/testing/formstesting.h"
#include "shared/testing/windowmanager.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct Program {
    const char* name;
    std::function<void(const std::function<void(QWidget&)>&)> shown;
};

const Program kPrograms[] = {
    {"Pellock",
     [](const std::function<void(QWidget&)>& check) {
         pellockformstest::Program program;
         program.window.show();
         check(program.window);
     }},
    {"Mendrel",
     [](const std::function<void(QWidget&)>& check) {
         CMendrelDlg window;
         window.show();
         check(window);
     }},
};

class SmallScreenProgram : public ::testing::TestWithParam<Program> {
protected:
    static void SetUpTestSuite()
    {
        testapp::Display(1000, 700);
        testapp::Application();
    }
};

TEST_P(SmallScreenProgram, OpensInsideTheScreenWithEveryButton)
{
    GetParam().shown([](QWidget& window) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(window); }));
        testapp::Settle();
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << window.frameGeometry().width() << "x" << window.frameGeometry().height();
        for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
            if (button->isVisibleTo(&window) && button->window() == &window) {
                EXPECT_TRUE(area.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
                    << button->text().toStdString();
            }
    });
}

INSTANTIATE_TEST_SUITE_P(Programs, SmallScreenProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

} // namespace
