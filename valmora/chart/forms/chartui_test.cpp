/*
 * Drives the chart window, its scale dialog and its printing through real Qt widgets, with message
 * boxes scripted so that no test waits for a person. Modal windows block their caller, so a test
 * queues its step with whenShown before the call that opens the window, and the step must close it
 * again. Tests of an already open chart use ChartOnScreen, which loads the fixture results with
 * the same reader and setup calls as Main_Durnel but shows the window without a modal loop.
 */
#include "valmora/chart/forms/chartcommands.h"
#include "valmora/chart/forms/fdlgQdScale.h"
#include "valmora/chart/forms/frmQdChart.h"
#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"
#include "valmora/ground/surfaceqt/surfacewidget.h"
#include "shared/testing/testapp.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>

using namespace mdlQdChartMain;

namespace {

// Built during static initialisation, so VALMORA_SOURCE_DIR has to be in the environment before
// the program starts.
const std::string kFixture = std::string(std::getenv("VALMORA_SOURCE_DIR")) + "/fixtures/riverbed/main20/";

// The owner's word for the fixture run's five results, which no batch names.
runoutcome::Ended fixtureWord()
{
    std::vector<std::string> results;
    for (int kind = 1; kind <= 5; ++kind)
        results.push_back(kFixture + "expected/Kasyores0" + std::to_string(kind) + ".Dat");
    return *runoutcome::Riverbed(kFixture + "no batch", results).ended;
}

// The owner's word for a flow result in the folder.
runoutcome::Ended flowWord(const std::string& folder)
{
    std::ofstream(folder + "/data7311.dat", std::ios::binary) << "results\r\n";
    return *runoutcome::Flow(folder + "/no batch", folder).ended;
}

// Runs `step` on the modal window of type W once it shows.
template <class W>
void whenShown(std::function<void(W&)> step)
{
    // A zero timer fires once the modal call starts its event loop, when its window is already up.
    // The step is captured by copy because whenShown has returned by then.
    QTimer::singleShot(0, [step] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<W*>(w); window && window->isVisible()) {
                step(*window);
                return;
            }
        ADD_FAILURE() << "no window shown";
    });
}

// A window holding the main20 bed profile chart.
struct ChartOnScreen {
    State state;
    // Declared before the window and so destroyed after it: the window keeps the chart's address
    // for scaling and printing.
    clsQdChart chart;
    frmQdChart window;
    explicit ChartOnScreen(int mode = 1)
    {
        state.Mode = mode;
        state.Data716Path = kFixture + "data716.dat";
        EXPECT_EQ(KasyoRes01Dat_Seek(state, kFixture + "expected/Kasyores01.Dat", chart), 0);
        SetupChart(state, chart, "河床変動計算", "青葉川");
        window.show();
        window.QdDrawChart(chart);
    }
};

} // namespace

TEST(ChartWindow, MainDurnelShowsTheCaptionedChartUntilClosed)
{
    testapp::Application();
    msg::ScriptedMessages messages;
    State state;
    QString caption;
    std::size_t items = 0;
    whenShown<frmQdChart>([&](frmQdChart& w) {
        caption = w.windowTitle();
        items = w.vsDraw1().List().items.size();
        QStringList menus;
        for (QAction* a : w.Menus()->actions())
            menus << a->text();
        EXPECT_EQ(menus.join("|").toStdString(), "ファイル|表示");
        // Main_Durnel returns only when its modal loop ends, so the step closes the window last.
        w.mnuEnd_Click();
    });
    EXPECT_EQ(Main_Durnel(state, nullptr, fixtureWord(), kFixture + "expected/Kasyores01.Dat", kFixture + "data716.dat",
                          "表題", "青葉川", 2),
              0);
    EXPECT_EQ(caption.toStdString(), "摩擦速度(最大値)縦断図");
    EXPECT_GT(items, 50u);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass is gone";
}

TEST(ChartWindow, MissingResultsWarnAndOpenNothing)
{
    testapp::Application();
    testsupport::ScratchDir dir("chart");
    // The word covers this folder, so Main_Durnel goes on to the read and fails there: first the
    // reader's own error box, then the general warning.
    const runoutcome::Ended word = flowWord(dir.str());
    State state;
    {
        msg::ScriptedMessages messages;
        EXPECT_EQ(Main_Durnel(state, nullptr, word, (dir / "Kasyores01.Dat").string(), "", "t", "r", 1), -1);
        ASSERT_EQ(messages.shown().size(), 2u);
        EXPECT_NE(messages.shown()[0].prompt.find("ErrorHandler_KasyoRes01Dat_Seek"), std::string::npos);
        EXPECT_EQ(messages.shown()[1].prompt, "河床変動計算結果ファイルの読み込みに失敗しました。");
    }
    // A missing file, and the empty one a stopped run leaves: one plain message naming it,
    // no error number and no empty chart.
    const std::string results = (dir / "Kasyores01.Dat").string();
    // Missing has to come before empty, as the second pass creates the file and leaves it there.
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty" : "missing");
        if (empty)
            std::ofstream(results, std::ios::binary);
        msg::ScriptedMessages messages;
        ShowKasyoChart(state, nullptr, word, results, "", "t", "r", 0);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.last().prompt,
                  (empty ? "河床変動計算結果ファイルが空です。河床変動計算は途中で止まりました。\r\n止まった理由は simulate "
                           "フォルダの Durnel.log にあります。\r\n"
                         : "河床変動計算結果が存在しません。\r\n河床変動計算を実行して下さい。\r\n") +
                      results);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The word of another folder's run opens no chart of the fixture's results.
TEST(ChartWindow, NoChartOpensWithoutTheWordForItsResults)
{
    testapp::Application();
    testsupport::ScratchDir dir("chart");
    const runoutcome::Ended other = flowWord(dir.str());
    State state;
    bool shown = false;
    // The guard fires only if something starts an event loop. It then notes the window and closes
    // it, so a chart opened by mistake fails the test instead of blocking it.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<frmQdChart*>(w); window && window->isVisible()) {
                shown = true;
                window->mnuEnd_Click();
            }
    });
    guard.start(0);
    msg::ScriptedMessages messages;
    const std::string results = kFixture + "expected/Kasyores01.Dat";
    EXPECT_EQ(Main_Durnel(state, nullptr, other, results, kFixture + "data716.dat", "t", "r", 1), -1);
    ShowKasyoChart(state, nullptr, other, results, kFixture + "data716.dat", "t", "r", 0);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(messages.shown().empty());
}

TEST(ChartWindow, ScaleRedrawsWithNewLimitsAndLabelsStay)
{
    testapp::Application();
    ChartOnScreen s;
    // Copied before the rescale, to compare with the label's place afterwards.
    const clsQdPoint weir = s.chart.ChartLabels.Item(1).AttachCoord;
    msg::ScriptedMessages messages;
    whenShown<fdlgQdScale>([&](fdlgQdScale& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "ｽｹｰﾙ");
        // Box 2 is the X minimum and box 1 the X maximum: 5 and 5 break the rule that the minimum
        // is below the maximum, while 1 and 3 keep it.
        d.Box(2)->setText("5");
        d.Box(1)->setText("5");
        d.cmdOK_Click();
        EXPECT_TRUE(d.isVisible()) << "stays open after a failed check";
        d.Box(2)->setText("1");
        d.Box(1)->setText("3");
        d.cmdOK_Click();
    });
    s.window.mnuScale_Click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.last().prompt, "X軸最小値 < 最大値を満たしていません。");
    EXPECT_TRUE(s.window.ScaleDialog().blnOK);
    EXPECT_EQ(s.chart.Axis("X").Min.Value, 1);
    EXPECT_EQ(s.chart.Axis("X").Max.Value, 3);
    // OK stores the limits of all three axes as fixed values, also for Y and Y2, which were not
    // edited.
    for (const char* key : {"X", "Y", "Y2"})
        EXPECT_FALSE(s.chart.Axis(key).Min.IsDefault || s.chart.Axis(key).Max.IsDefault) << key;
    EXPECT_EQ(s.chart.ChartLabels.Item(1).AttachCoord.X, weir.X) << "labels keep their first place";
    std::vector<std::string> xTexts;
    // Four characters with a point at angle 90 picks out the X tick labels, such as 1.00. Old
    // labels left in the list would show up here as extra entries.
    for (const auto& t : s.window.vsDraw1().List().Of<surface::Text>())
        if (t.angle == 90 && t.text.find('.') != std::string::npos && t.text.size() == 4)
            xTexts.push_back(t.text);
    EXPECT_EQ(xTexts, (std::vector<std::string>{"1.00", "2.00", "3.00"})) << "the list was cleared and redrawn";

    // Cancel after editing changes nothing.
    whenShown<fdlgQdScale>([](fdlgQdScale& d) {
        // Closed through reject() rather than cmdCancel_Click, so blnOK, true since the first run,
        // is false only because DispScale clears it on opening.
        d.Box(1)->setText("9");
        d.reject();
    });
    s.window.mnuScale_Click();
    EXPECT_FALSE(s.window.ScaleDialog().blnOK);
    EXPECT_EQ(s.chart.Axis("X").Max.Value, 3);
}

TEST(ChartWindow, PrintsOnePageInsideTheMargins)
{
    testapp::Application();
    ChartOnScreen s;
    testsupport::ScratchDir dir("chart");
    const std::string pdf = (dir / "chart.pdf").string();
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    {
        msg::ScriptedMessages messages;
        s.window.mnuPrint_Click();
        EXPECT_TRUE(messages.shown().empty());
    }
    ::unsetenv("VALMORA_PRINT_TO");
    const std::string bytes = testsupport::ReadFile(pdf);
    ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
    // The last character class keeps out /Pages, the page tree's node, so only single pages are
    // counted.
    const std::regex page(R"(/Type\s*/Page[^s])");
    EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 1);
    // A chart wider than tall is printed on a page turned the same way.
    ASSERT_GT(s.window.width(), s.window.height());
    std::smatch media;
    ASSERT_TRUE(std::regex_search(bytes, media, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+([0-9.]+)\s+([0-9.]+))")));
    EXPECT_GT(std::stod(media[1]), std::stod(media[2]));

    // The same page painted on A4 at 72 dpi: ink only inside 1000 twips (50 points).
    QImage paper(595, 842, QImage::Format_RGB32);
    // 2835 dots per metre is 72 dpi, so a pixel is one point.
    paper.setDotsPerMeterX(2835);
    paper.setDotsPerMeterY(2835);
    paper.fill(Qt::white);
    {
        QPainter painter(&paper);
        // The page size goes in as twips, 20 to a point: 595 by 842 points are 11900 by 16840, and
        // the 1000 twip margin comes to 50 pixels.
        s.window.PrintPage(painter, 595 * 20, 842 * 20, 72);
    }
    int ink = 0, outside = 0;
    for (int y = 0; y < paper.height(); ++y)
        for (int x = 0; x < paper.width(); ++x)
            if (paper.pixelColor(x, y) != QColor(Qt::white)) {
                ++ink;
                // 49 rather than 50 tolerates ink one pixel into the margin, as from a line's
                // width.
                outside += x < 49 || y < 49 || x > 595 - 49 || y > 842 - 49;
            }
    EXPECT_GT(ink, 1000);
    EXPECT_EQ(outside, 0);
}

TEST(ChartWindow, ScaleDialogShowsHiddenAxisDisabled)
{
    testapp::Application();
    // In mode 3 the Y2 axis is hidden: its boxes show 1 and 0 but cannot be edited.
    ChartOnScreen s(3);
    fdlgQdScale& d = s.window.ScaleDialog();
    d.DispScale(s.chart.ChartArea.Axes);
    EXPECT_EQ(d.Box(5)->text(), "1");
    EXPECT_EQ(d.Box(6)->text(), "0");
    EXPECT_FALSE(d.Box(5)->isEnabled());
    EXPECT_TRUE(d.Box(1)->isEnabled());
    EXPECT_EQ(d.Box(3)->text(), "0") << "Y starts at 0";
}
