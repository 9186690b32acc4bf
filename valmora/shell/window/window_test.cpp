/*
 * Tests the main window as a whole: start-up and menu states, closing, the tree menu, the hard
 * copy and the screen switcher. Each test builds a Started, which runs the program's start
 * procedure on a test root, then drives the window by commands, nodes or screen codes and checks
 * what is visible, which files were written and which message came up. ScriptedMessages takes the
 * place of the message boxes, so prompts can be read and answered without a person.
 */
#include "fmdiMain.h"
#include "testroot.h"

#include "files.h"
#include "hardcopy.h"
#include "msg_script.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The result is cut to the bytes really read, so a short or missing file gives a shorter or empty
// string and the signature comparison fails instead of matching padding.
std::string firstBytes(const std::string& path, std::size_t n)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), std::streamsize(n));
    return bytes.substr(0, std::size_t(in.gcount()));
}

// A base class is constructed before the members of the derived one, so the application exists by
// the time Started creates its window; Qt allows no widget without it.
struct AppFirst {
    AppFirst() { testapp::Application(); }
};

// root, shell and window are built in that order and destroyed in reverse, so the window goes
// before the shell it was given. Tests assert ok first, because a failed start leaves it false.
struct Started : AppFirst {
    explicit Started(const std::string& name) : root(name), window(shell)
    {
        msg::ScriptedMessages quiet;
        ok = mdlKadoMain::Main(shell, window) == mdlKadoMain::Started::Running;
        window.RefreshMenus();
    }
    TestRoot root;
    Shell shell;
    fmdiMain window;
    bool ok = false;
};

} // namespace

TEST(MainWindow, StartsWithEveryMenuAndTheNothingLoadedState)
{
    Started s("window");
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(s.window.isVisible());
    QStringList bar;
    for (QAction* a : s.window.menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar.join("|").toStdString(), "ファイル|表示|編集|シミュレーション|結果出力表示|その他|補助メニュー|ﾍﾙﾌﾟ");
    for (const auto& node : MenuTree()) {
        if (node.separator)
            continue;
        QAction* action = s.window.Item(node.id);
        ASSERT_TRUE(action) << node.id;
        EXPECT_EQ(action->text().toStdString(), node.caption);
        EXPECT_EQ(action->isEnabled(), s.shell.menus.Enabled(node.id)) << node.id;
    }
    EXPECT_FALSE(s.window.Item("menuDisp")->isEnabled());
    EXPECT_FALSE(s.window.Item("menuWrite")->isEnabled());
    EXPECT_TRUE(s.window.Item("menuRead")->isEnabled());
    ASSERT_TRUE(s.window.IndexMap());
    EXPECT_FALSE(s.window.IndexMap()->isEnabled());

    // A picture of the window for a person to look at: the captions must be in a real font.
    s.window.RunCommand("mnuNewMenu");
    s.window.TreeMenu()->Node("ファイル")->setExpanded(true);
    s.window.TreeMenu()->Node("その他")->setExpanded(true);
    QApplication::processEvents();
    QPixmap shot;
    // The whole screen is grabbed on xcb; on other platforms, or when that grab comes back empty,
    // the window draws itself into the picture. Nothing is asserted about the image.
    if (QScreen* screen = QGuiApplication::primaryScreen(); screen && QGuiApplication::platformName() == "xcb")
        shot = screen->grabWindow(0);
    if (shot.isNull())
        shot = s.window.grab();
    shot.save("shell_main_window.png");
}

TEST(MainWindow, CloseBoxAsksAndNoKeepsEverythingOpen)
{
    Started s("closebox");
    ASSERT_TRUE(s.ok);
    {
        msg::ScriptedMessages messages;
        // No makes close() return false and leaves the window and the index database open; the Yes
        // in the second block lets the close through and the shell drops dbIndex.
        messages.answer(msg::No);
        EXPECT_FALSE(s.window.close());
        EXPECT_EQ(messages.last().prompt, "Valmoraを終了しますか ?");
    }
    EXPECT_TRUE(s.window.isVisible());
    EXPECT_TRUE(s.shell.dbIndex && s.shell.dbIndex->isOpen());
    {
        msg::ScriptedMessages messages;
        messages.answer(msg::Yes);
        EXPECT_TRUE(s.window.close());
    }
    QApplication::processEvents();
    EXPECT_FALSE(s.window.isVisible());
    EXPECT_FALSE(s.shell.dbIndex);
}

TEST(MainWindow, TreeMenuFollowsTheMenuState)
{
    Started s("tree");
    ASSERT_TRUE(s.ok);
    s.window.RunCommand("mnuNewMenu");
    frmTvwMenu* tree = s.window.TreeMenu();
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->width(), 4590 / TwipsPerPixel);
    // A branch that may not open is collapsed again at once: 表示 and 不等流計算 read as closed right
    // after setExpanded(true), while シミュレーション stays open.
    tree->Node("表示")->setExpanded(true);
    EXPECT_FALSE(tree->Node("表示")->isExpanded());
    tree->Node("シミュレーション")->setExpanded(true);
    EXPECT_TRUE(tree->Node("シミュレーション")->isExpanded());
    tree->Node("不等流計算")->setExpanded(true);
    EXPECT_FALSE(tree->Node("不等流計算")->isExpanded());
    {
        msg::ScriptedMessages messages;
        tree->DoubleClick("計画断面挿入確認"); // its menu item is off: nothing happens
        EXPECT_TRUE(messages.shown().empty());
        tree->DoubleClick("河川条件");
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().prompt, NotAvailableText("河川条件"));
    }
}

TEST(MainWindow, HardCopyWritesCap2AndPrintsToThePdfTarget)
{
    Started s("hardcopy");
    ASSERT_TRUE(s.ok);
    const std::string pdf = s.root.path("print.pdf");
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    msg::ScriptedMessages messages;
    EXPECT_TRUE(s.window.HasPrinter());
    s.window.RunCommand("MenuHardCopy");
    ::unsetenv("VALMORA_PRINT_TO");
    EXPECT_TRUE(messages.shown().empty());
    const std::string bmp = files::resolve(s.root.path("Bin/Cap2.bmp"));
    EXPECT_EQ(firstBytes(bmp, 2), "BM");
    EXPECT_EQ(firstBytes(pdf, 5), "%PDF-");
    QImage picture(QString::fromStdString(bmp));
    EXPECT_EQ(picture.size(), s.window.size());
}

TEST(MainWindow, HardCopyWithoutABinFolderShowsItsErrorBox)
{
    Started s("hardcopyfail");
    ASSERT_TRUE(s.ok);
    // Without its folder Cap2.bmp cannot be written, and the command must stop there: one box and
    // no PDF.
    std::filesystem::remove_all(s.root.root / "Bin");
    const std::string pdf = s.root.path("print.pdf");
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    msg::ScriptedMessages messages;
    s.window.RunCommand("MenuHardCopy");
    ::unsetenv("VALMORA_PRINT_TO");
    ASSERT_EQ(messages.shown().size(), 1u);
    // rfind limited to position 0 is a prefix test; what follows the line break is not compared.
    EXPECT_EQ(messages.last().prompt.rfind("実行中にエラー (No.5) が発生しました。ScrCapture Form_load\r\n", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST(MainWindow, SwitcherHidesOnlyTheScreensThatGiveWay)
{
    Started s("switcher");
    ASSERT_TRUE(s.ok);
    int made525 = 0;
    // Plain labels take the place of the forms, so the test covers just the switching.
    for (std::int32_t code : {5411, 5261})
        s.window.RegisterScreen(code, [] { return new QLabel("screen"); });
    s.window.RegisterScreen(525, [&made525] {
        ++made525;
        return new QLabel("position");
    });
    s.window.ShowScreen(5411);
    EXPECT_TRUE(s.window.IsVisible("frmCondSelect"));
    s.window.ShowScreen(5261);
    EXPECT_FALSE(s.window.IsVisible("frmCondSelect"));
    EXPECT_TRUE(s.window.IsVisible("fdlgDanmenKeikakuEdit"));
    s.window.ShowScreen(5411);
    EXPECT_TRUE(s.window.IsVisible("fdlgDanmenKeikakuEdit")); // an editor stays open
    EXPECT_TRUE(s.window.IsVisible("frmCondSelect"));
    s.window.ShowScreen(525);
    s.window.ShowScreen(525);
    EXPECT_EQ(made525, 2); // unloaded and made afresh
    EXPECT_EQ(s.shell.state.CurScreenCode, 525);
    s.window.Screen(525)->parentWidget()->close(); // its own close box
    QApplication::processEvents();
    // processEvents alone may not deliver a deferred delete posted at this loop level, so it is
    // sent by hand before the screen is looked up again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s.window.Screen(525));
    s.window.ShowScreen(525);
    EXPECT_EQ(made525, 3);
    {
        msg::ScriptedMessages messages;
        s.window.ShowScreen(541); // not built yet
        EXPECT_EQ(messages.last().prompt, NotAvailableText("Form26"));
    }
}
