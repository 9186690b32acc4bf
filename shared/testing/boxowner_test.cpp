// Message boxes, input boxes and file dialogs under a real window manager: each is owned by
// the window that asked (a tool window, a list), keeps that window above the main window, and
// gives it the keyboard back when it closes; and a key held on that display reaches the program
// once.
#include "platform/msg/qt/msg_qt.h"
#include "platform/testing/scratch.h"
#include "shared/testing/testapp.h"
#include "shared/testing/manageddisplay.h"
#include "shared/testing/displayinput.h"
#include "shared/testing/activemodal.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

using testapp::Display;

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
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::Managed(main); }));
    msg::QtMessages service(&main);
    msg::install(&service);
    msg::installSaveDialogs(&service);
    std::unique_ptr<QWidget> window(windowKind.make(main));
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(400, 300);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(*window); }));

    QWidget* owner = nullptr;
    bool ownerAboveMain = false, boxAboveOwner = false;
    testapp::OnActiveModal([&](QWidget& shown) {
        QWidget* box = &shown;
        owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
        ownerAboveMain = stackedAt(*window) > stackedAt(main);
        boxAboveOwner = stackedAt(*box) > stackedAt(*window);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    boxKind.ask();
    // The keyboard comes back to the window that asked.
    static_cast<void>(testapp::WaitUntil([&] { return QApplication::activeWindow() == window.get(); }));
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

// The frame the window manager put round a window (left, right, top, bottom), as it announces
// it on the window; Qt may have asked before it did.
std::array<int, 4> frameExtents(const QWidget& window)
{
    std::array<int, 4> extents{};
    static_cast<void>(testapp::WaitUntil([&] {
        const std::string command = "xprop -id " + std::to_string(window.winId()) + " _NET_FRAME_EXTENTS";
        std::string text;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[256];
            while (std::fgets(buffer, sizeof buffer, pipe))
                text += buffer;
            pclose(pipe);
        }
        const auto equals = text.find('=');
        return equals != std::string::npos &&
               std::sscanf(text.c_str() + equals + 1, "%d, %d, %d, %d", &extents[0], &extents[1], &extents[2], &extents[3]) == 4 &&
               extents[2] > 0;
    }));
    return extents;
}

// The white letters of the title bar of the active window as the window manager draws it,
// buttons included; the window with its frame is kept as the picture `file`. With `expected`,
// the count is waited for until it comes within a tenth of it: a loaded manager draws the
// frame first and the title later.
int titleBarLetters(QWidget& window, const std::string& file, int expected = 0)
{
    EXPECT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(window); })) << file;
    const auto [left, right, top, bottom] = frameExtents(window);
    EXPECT_TRUE(top > 0 && top < 60) << file << ": title bar of " << top;
    // The count the manager settles on: the same over several grabs.
    QPixmap framed;
    int white = 0, previous = -1, same = 0;
    static_cast<void>(testapp::WaitUntil([&] {
        const QRect frame = window.geometry().adjusted(-left, -top, right, bottom);
        framed = window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        const QImage bar = framed.copy(0, 0, frame.width(), top).toImage();
        white = 0;
        for (int y = 0; y < bar.height(); ++y)
            for (int x = 0; x < bar.width(); ++x) {
                const QColor c = bar.pixelColor(x, y);
                white += c.red() > 245 && c.green() > 245 && c.blue() > 245;
            }
        same = white == previous ? same + 1 : 0;
        previous = white;
        return white > 0 && same >= 4 && (expected == 0 || std::abs(white - expected) <= expected / 10);
    }));
    EXPECT_TRUE(framed.save(QString::fromStdString(testsupport::PictureFile(file))));
    return white;
}

// A box of one short line is wide enough for the window manager to draw its whole title, not
// "V… ra": its title bar carries as many letters as that of a wide window of the same title.
TEST(BoxTitle, ShowsWholeOverAShortText)
{
    Display();
    testapp::Application();
    msg::QtMessages service;
    msg::install(&service);
    int n = 0;
    for (const char* title : {"Valmora", "警告"}) {
        ++n;
        int wide = 0;
        {
            QWidget window;
            window.setWindowTitle(title);
            window.resize(600, 100);
            window.show();
            window.activateWindow();
            wide = titleBarLetters(window, "title_wide_" + std::to_string(n) + ".png");
        }
        ASSERT_GT(wide, 20) << title << ": no title drawn";
        int boxed = -1;
        testapp::OnActiveModal([&](QWidget& shown) {
            QWidget* box = &shown;
            boxed = titleBarLetters(*box, "title_box_" + std::to_string(n) + ".png", wide);
            QTest::keyClick(box, Qt::Key_Escape);
        });
        msg::box("はい", msg::OkOnly, std::string(title));
        EXPECT_NEAR(boxed, wide, wide / 10) << title;
    }
    msg::install(nullptr);
}

// A window that waits in a loop of its own at its first F4, as one asking a question does
// before the window manager moves the keyboard to the question, and counts every F4 it is given.
class WaitsAtF4 : public QWidget {
public:
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() != Qt::Key_F4)
            return QWidget::keyPressEvent(event);
        // Well past any repeat delay, as on a busy machine.
        if (++presses == 1)
            static_cast<void>(testapp::WaitUntil([] { return false; }, 1500));
    }
};

// A key pressed once reaches the program once however long the program takes over it while the
// key is held: a repeated alt+F4 would ask the quit question again, and no one answers that.
TEST(KeysOnTheDisplay, AKeyHeldWhileTheProgramWaitsArrivesOnce)
{
    Display();
    testapp::Application();
    WaitsAtF4 window;
    window.resize(300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(testapp::WaitUntil([&] { return testapp::ActiveOnTop(window); }));
    ASSERT_TRUE(testapp::PressKeys({"F4"}));
    EXPECT_EQ(window.presses, 1);
}

} // namespace
