// Message boxes, input boxes and file dialogs under a real window manager: each is owned by
// the window that asked (a tool window, a list), keeps that window above the main window, and
// gives it the keyboard back when it closes.
#include "platform/msg/qt/msg_qt.h"
#include "shared/testing/testapp.h"
#include "shared/testing/windowmanager.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using testapp::Display;
using testapp::Settle;

std::ptrdiff_t stackedAt(const QWidget& window)
{
    const auto order = Display().Stacking();
    return std::find(order.begin(), order.end(), window.winId()) - order.begin();
}

struct BoxKind {
    const char* name;
    std::function<void()> ask;
};

const BoxKind kBoxes[] = {
    {"MessageBox", [] { msg::box("このセルは編集できません。", msg::Exclamation, std::string("警告")); }},
    {"InputBox", [] { msg::inputBox("名前", std::string("入力")); }},
    {"SaveDialog", [] { msg::saveFileName({"CSV出力", "list.csv", "CSV (*.csv)"}); }},
    {"OpenDialog", [] { msg::openFileName({"読込", "", "LZH (*.lzh)"}); }},
};

struct WindowKind {
    const char* name;
    std::function<QWidget*(QWidget& main)> make;
};

const WindowKind kWindows[] = {
    // A result list: a window of its own owned by the main window.
    {"List", [](QWidget& main) -> QWidget* { return new QWidget(&main, Qt::Window); }},
    // A tool window of an editor: a modeless dialog over the main window.
    {"ToolWindow", [](QWidget& main) -> QWidget* { return new QDialog(&main); }},
};

class BoxOverWindow : public ::testing::TestWithParam<std::tuple<WindowKind, BoxKind>> {
protected:
    static void SetUpTestSuite()
    {
        Display();
        testapp::Application();
    }
};

TEST_P(BoxOverWindow, IsOwnedByTheWindowThatAskedAndGivesItTheKeyboardBack)
{
    const auto& [windowKind, boxKind] = GetParam();
    QMainWindow main;
    main.resize(1000, 800);
    main.show();
    Settle();
    msg::QtMessages service(&main);
    msg::install(&service);
    msg::installSaveDialogs(&service);
    std::unique_ptr<QWidget> window(windowKind.make(main));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(400, 300);
    window->show();
    window->activateWindow();
    Settle();
    ASSERT_EQ(QApplication::activeWindow(), window.get());

    QWidget* owner = nullptr;
    bool ownerAboveMain = false, boxAboveOwner = false;
    QTimer::singleShot(300, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box)
            return;
        Settle();
        owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        ownerAboveMain = stackedAt(*window) > stackedAt(main);
        boxAboveOwner = stackedAt(*box) > stackedAt(*window);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    boxKind.ask();
    Settle();
    EXPECT_EQ(owner, window.get());
    EXPECT_TRUE(ownerAboveMain) << "the box put its window behind the main window";
    EXPECT_TRUE(boxAboveOwner);
    EXPECT_EQ(QApplication::activeWindow(), window.get()) << "the keyboard went elsewhere after the box";
    EXPECT_GT(stackedAt(*window), stackedAt(main));
    msg::installSaveDialogs(nullptr);
    msg::install(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BoxOverWindow, ::testing::Combine(::testing::ValuesIn(kWindows), ::testing::ValuesIn(kBoxes)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

} // namespace
