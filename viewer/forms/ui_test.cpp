/*
 * Drives the real plot window and the display settings dialog by setting box texts and clicking
 * buttons, then checks widgets, settings files, printed PDFs and message boxes. The window tests
 * share Shown, which copies a plot into a scratch root, runs the Viewer's start and opens the form
 * with the program's end replaced by a flag. A ScriptedMessages object collects the boxes and
 * supplies typed answers, so it has to exist before the action that raises one. Two print tests
 * name the output file through an environment variable that must be set before the click and is
 * removed afterwards.
 */
#include "viewer/forms/FormPlot.h"
#include "viewer/forms/fdlgPrintRange.h"
#include "viewer/rules/renderlib.h"
#include "viewer/rules/simulator.h"

#include "platform/msg/testing/msg_script.h"
#include "platform/testing/scratch.h"
#include "shared/testing/screenshot.h"
#include "platform/settings/settings.h"
#include "shared/testing/testapp.h"
#include "shared/common/programstart.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>

namespace fs = std::filesystem;

namespace {

// VALMORA_SOURCE_DIR must be set: getenv returns null otherwise, and no path can be built from
// that.
fs::path fixturePlot() { return fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures/plot/jyudan-two-rivers/expected/fig1.plt"; }

// A viewer started on a copy of the two-river profile plot, ends recorded.
struct Shown {
    // The order of the members matters. The paths and the viewer are initialised from dir, the end
    // callback uses the two flags, and form comes last so that it is destroyed before the library
    // and the viewer it refers to.
    testsupport::ScratchDir dir{"viewer-ui"};
    std::string root = (dir / "root").string();
    // The space in the directory name makes each window test run with a path that contains one.
    std::string plot = (dir / "root" / "data 01" / "fig1.plt").string();
    bool ended = false;
    bool endFails = false;
    // The file check is the real one. The second callback starts no program and just returns 1,
    // and the third records the end instead of leaving the test process.
    viewer::Viewer viewer{"Quillet",
                          (dir / "run").string(),
                          {mdlZvCommon::FileExists,
                           [](const std::vector<std::string>&, int, const std::string&) { return std::int64_t(1); },
                           [this] {
                               // Throwing before the flag is set keeps ended false when the end
                               // fails.
                               if (endFails)
                                   throw std::runtime_error("the program cannot end");
                               ended = true;
                           }}};
    viewer::RenderLibrary library{{QUILLET32_DIR}};
    std::unique_ptr<viewer::FormPlot> form;

    explicit Shown(const char* kind = "2")
    {
        // The application object must exist before the first widget is created.
        testapp::Application();
        fs::create_directories(dir / "root" / "Bin");
        fs::create_directories(dir / "root" / "simulate");
        fs::create_directories(fs::path(plot).parent_path());
        fs::copy_file(fixturePlot(), plot);
        // One line for each page with the begin and end of its distance range: page 1 runs from 0
        // to 12.6.
        testsupport::WriteFile(dir / "root" / "simulate" / "page", "1,0,12.6\r\n2,0.1,3.3\r\n");
        // When the viewer declines to show the plot, form stays null, which is why the tests
        // assert it before use.
        if (viewer.Main({kind, plot}, root) == viewer::Viewer::Started::Show) {
            form = std::make_unique<viewer::FormPlot>(viewer, library);
            form->Form_Init();
            form->show();
            // Lets the pending show and paint events run before a test looks at the window.
            QApplication::processEvents();
        }
    }
};

// Counts the page objects in the raw PDF text. The [^s] keeps out the /Pages tree node, so a file
// with two pages and one tree node gives 2. Page objects inside compressed streams would not be
// found.
int pdfPages(const std::string& pdf)
{
    const std::regex page(R"(/Type\s*/Page[^s])");
    return int(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// Looks at the first MediaBox only. A4 is 297 x 210 mm, or about 841.9 x 595.3 points, which
// rounds to 842 and 595; a portrait page has the numbers the other way round and fails. The
// captures are read only after a match, thanks to the order of the && operands.
bool landscapeA4(const std::string& pdf)
{
    std::smatch box;
    return std::regex_search(pdf, box, std::regex(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+))")) &&
           std::lround(std::stod(box[1])) == 842 && std::lround(std::stod(box[2])) == 595;
}

// The first page of a PDF as pdftoppm renders it at 40 dpi; a null image when it cannot.
QImage firstPage(const fs::path& pdf, const fs::path& prefix)
{
    QProcess process;
    // With -singlefile pdftoppm adds no page number to the name, so the picture is found at the
    // prefix plus ".png".
    process.start("pdftoppm", {"-r", "40", "-f", "1", "-l", "1", "-png", "-singlefile", QString::fromStdString(pdf.string()),
                               QString::fromStdString(prefix.string())});
    // A program that cannot be started also ends here, because waitForFinished then returns false.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QImage(QString::fromStdString(prefix.string() + ".png"));
}

} // namespace

TEST(QuilletWindow, ShowsPageOneAndPansAZoomedPage)
{
    msg::ScriptedMessages messages; // no printer here: drawing as usual, without a word
    Shown s;
    ASSERT_TRUE(s.form);
    viewer::FormPlot& f = *s.form;
    EXPECT_EQ(f.TextPage->text(), "1");
    EXPECT_EQ(f.TextRate->text(), "1.0");
    EXPECT_EQ(f.windowTitle().toStdString(), "水位縦断図 - " + s.plot);
    EXPECT_EQ(f.HScroll1->maximum(), 0);
    EXPECT_EQ(f.VScroll1->maximum(), 0);
    EXPECT_TRUE(testapp::Drawn(f.Picture())) << s.library.Error();

    // A picture for a person to look at.
    const QImage shot = testapp::DisplayPicture(f, 0);
    shot.save(QString::fromStdString(testsupport::PictureFile("quillet_plot_window.png")));
    EXPECT_TRUE(testapp::Drawn(shot));

    // Rate 2: the scroll bars pan the page, which then differs.
    const QImage whole = f.Picture();
    // Setting the text only changes the typed rate; the click on redraw applies it. The scroll
    // range becomes (2 - 1) x 100 = 100.
    f.TextRate->setText("2.0");
    f.CommandRedraw->click();
    EXPECT_EQ(f.HScroll1->maximum(), 100);
    EXPECT_EQ(f.VScroll1->maximum(), 100);
    const QImage zoomed = f.Picture();
    EXPECT_NE(zoomed, whole);
    // Moving the bar is enough to draw again, without a click on redraw.
    f.HScroll1->setValue(50);
    EXPECT_NE(f.Picture(), zoomed);

    // Next page, then back; page 1 has no previous one.
    f.cmdPageNext->click();
    EXPECT_EQ(f.TextPage->text(), "2");
    EXPECT_EQ(f.Rules().CurrentPage(), 2);
    f.cmdPagePrevious->click();
    // The second click finds nothing below page 1 and leaves the page as it is.
    f.cmdPagePrevious->click();
    EXPECT_EQ(f.Rules().CurrentPage(), 1);
    // Without a printer printing goes to a PDF the user names.
    EXPECT_TRUE(messages.shown().empty()) << messages.last().prompt;
    EXPECT_TRUE(f.CommandPrint->isEnabled());
    EXPECT_TRUE(f.CommandPrintAll->isEnabled());

    // 終了 ends through the viewer's end, which writes Quillet.ini.
    f.Command1->click();
    EXPECT_TRUE(s.ended);
    // The file is written under the scratch root, where Shown has created the Bin directory for
    // it.
    EXPECT_EQ(settings::readString(s.root + "/Bin/Quillet.ini", "HyoujiKoumoku", "AutoScale", ""), "1");
}

// An error behind one of the window's own handlers shows one box naming the procedure and the
// window stays as it was; nothing reaches the event loop's last resort, which names the control.
TEST(QuilletWindow, AnErrorBehindAHandlerShowsOneBoxNamingTheProcedure)
{
    const struct {
        const char* procedure;
        std::function<void(viewer::FormPlot&)> act;
    } cases[] = {
        {"FormPlot.Command1_Click", [](viewer::FormPlot& f) { QTest::mouseClick(f.Command1, Qt::LeftButton); }},
        {"FormPlot.Form_Unload", [](viewer::FormPlot& f) { f.close(); }},
    };
    // Each case gets a new window and a new message script, so a box from the first cannot be
    // counted for the second.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        msg::ScriptedMessages boxes;
        Shown s;
        ASSERT_TRUE(s.form);
        // Switched on only after the start, so the failure can come from nothing but the act under
        // test.
        s.endFails = true;
        c.act(*s.form);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().prompt,
                  std::string("実行中にエラー (No.5) が発生しました。") + c.procedure + "\r\nthe program cannot end");
        // For the close case this shows that a close whose end fails is refused and the window
        // stays open.
        EXPECT_TRUE(s.form->isVisible());
        EXPECT_FALSE(s.ended);
    }
}

TEST(QuilletWindow, PrintsEveryPageOrTheCurrentOneOnA4Landscape)
{
    testsupport::ScratchDir out{"viewer-print"};
    const std::string pdf = (out / "plot.pdf").string();
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    msg::ScriptedMessages messages;
    {
        Shown s;
        ASSERT_TRUE(s.form);
        EXPECT_TRUE(s.form->CommandPrintAll->isEnabled());
        // The click returns only when the file is complete, so it can be read straight away.
        s.form->CommandPrintAll->click();
        const std::string all = testsupport::ReadFile(pdf);
        EXPECT_EQ(pdfPages(all), 2);
        EXPECT_TRUE(landscapeA4(all));

        s.form->TextPage->setText("2");
        s.form->CommandPrint->click(); // the drawn page, not the typed one
        // This print goes to the same path as the one before, so a count of 1 also shows that the
        // two-page file was replaced and not added to.
        EXPECT_EQ(pdfPages(testsupport::ReadFile(pdf)), 1);
    }
    ::unsetenv("VALMORA_PRINT_TO");
    // A save dialog would be recorded here; with the variable set, none may appear.
    EXPECT_TRUE(messages.shown().empty());
}

// The screen's zoom and panning never reach the paper: 印刷 and 全ページ印刷 at rate 2.0,
// panned, print the same whole page as 印刷 at rate 1.0.
TEST(QuilletWindow, PrintsTheWholePageWhateverTheZoom)
{
    testsupport::ScratchDir out{"viewer-print-zoom"};
    const fs::path pdf = out / "plot.pdf";
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    msg::ScriptedMessages messages;
    {
        Shown s;
        ASSERT_TRUE(s.form);
        s.form->CommandPrint->click();
        // The reference for the comparisons below. Rendered pictures are compared because the
        // bytes of two PDFs can differ without any visible difference, for instance in their
        // creation time.
        const QImage whole = firstPage(pdf, out / "rate1");
        ASSERT_FALSE(whole.isNull());
        // Without this check, blank pages would compare equal and the test would pass on nothing.
        EXPECT_TRUE(testapp::Drawn(whole));

        s.form->TextRate->setText("2.0");
        s.form->CommandRedraw->click();
        // At rate 2.0 both bars reach 100, so 50 and 30 are real positions that shift the screen
        // picture on both axes.
        s.form->HScroll1->setValue(50);
        s.form->VScroll1->setValue(30);
        s.form->CommandPrint->click();
        const QImage zoomed = firstPage(pdf, out / "rate2");
        ASSERT_FALSE(zoomed.isNull());
        EXPECT_TRUE(zoomed == whole) << "印刷 at rate 2.0 differs from the whole page";
        s.form->CommandPrintAll->click();
        // Only the first of all the pages is rendered, and that is the page the single prints
        // show.
        const QImage allPages = firstPage(pdf, out / "all");
        ASSERT_FALSE(allPages.isNull());
        EXPECT_TRUE(allPages == whole) << "全ページ印刷 at rate 2.0 differs from the whole page";
    }
    ::unsetenv("VALMORA_PRINT_TO");
    EXPECT_TRUE(messages.shown().empty());
}

TEST(QuilletWindow, WithoutAPrinterPrintsIntoThePdfTheUserNames)
{
    // The save dialog appears only where no printer is installed, so the test has no meaning on
    // other machines.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    testsupport::ScratchDir out{"viewer-print-named"};
    msg::ScriptedMessages messages;
    Shown s;
    ASSERT_TRUE(s.form);
    // The answer is queued before the click because the dialog is raised and answered during it.
    messages.type((out / "縦断図").string()); // ".pdf" is added
    s.form->CommandPrintAll->click();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_TRUE(messages.last().isSaveFile);
    // The suggested name is the plot's own with its extension changed, fig1.plt giving fig1.pdf.
    EXPECT_EQ(fs::path(messages.last().defaultText).filename(), "fig1.pdf");
    const std::string all = testsupport::ReadFile(out / "縦断図.pdf");
    EXPECT_EQ(pdfPages(all), 2);
    EXPECT_TRUE(landscapeA4(all));

    // Cancelled: nothing is printed.
    messages.type("");
    s.form->CommandPrint->click();
    EXPECT_EQ(messages.shown().size(), 2u);
    // The one entry is the PDF of the first print, so the cancelled one left no file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
    EXPECT_TRUE(s.form->CommandPrint->isEnabled());
}

TEST(QuilletDialog, FieldsOfTheKindChecksAndCancel)
{
    testapp::Application();
    // All three dialogs below share these settings. The first two store nothing, so each later one
    // starts from the same values.
    viewer::DisplaySettings settings;
    settings.gstrTitle = "断面特性図";
    settings.gsngDistBeginMax = settings.gsngDistEndMax = 12.6f;
    settings.gsngDistEnd = 12.6f;
    settings.gsngRyuuryouMax = 9999;
    settings.gintAutoScale = 0;
    {
        // In manual mode, kind 4 leaves only the distances open to editing.
        viewer::fdlgPrintRange dialog(nullptr, settings, 4);
        EXPECT_EQ(dialog.lblPrintItem->text().toStdString(), "断面特性図");
        EXPECT_TRUE(dialog.txtDistBegin->isEnabled());
        EXPECT_FALSE(dialog.txtRyuuryouMax->isEnabled());
        for (QCheckBox* box : dialog.chkItems)
            EXPECT_FALSE(box->isEnabled());
        // A disabled range box is still checked.
        dialog.txtRyuuryouMax->setText("abc");
        msg::ScriptedMessages messages;
        // Calling Confirm directly checks the fields without entering the modal loop, so the
        // result is still 0 after the refusal.
        dialog.Confirm();
        EXPECT_EQ(messages.last().prompt, "最大流量が不正です。");
        EXPECT_EQ(dialog.result(), 0);
        // Automatic mode disables the distances.
        dialog.optAutoScale[1]->click();
        EXPECT_FALSE(dialog.txtDistBegin->isEnabled());
        EXPECT_FALSE(dialog.spbDistEndUp->isEnabled());
    }
    {
        viewer::fdlgPrintRange dialog(nullptr, settings, 2);
        EXPECT_EQ(dialog.lblRyuuryouMax->text().toStdString(), "上限水位");
        dialog.spbDistBeginUp->click();
        EXPECT_EQ(dialog.txtDistBegin->text(), "1");
        // ShowModal blocks in its own event loop. The timer is queued beforehand and fires inside
        // that loop; without it the test would wait forever.
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.cmdCancel->click(); });
        EXPECT_FALSE(dialog.ShowModal());
        EXPECT_FLOAT_EQ(settings.gsngDistBegin, 0); // nothing stored
    }
    {
        viewer::fdlgPrintRange dialog(nullptr, settings, 6);
        dialog.chkItems[9]->setChecked(false); // 植生
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.cmdOK->click(); });
        EXPECT_TRUE(dialog.ShowModal());
        // Unlike the cancelled dialog, OK has carried the unticked box into the settings as 0.
        EXPECT_EQ(settings.gintSyokusei, 0);
    }
}
