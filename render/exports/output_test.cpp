// What the library writes for real: PDF pages of the print target, SVG metafiles, images
// against reference pictures, and the exports bound by name.
#include "render/quillet.h"
#include "render/exports/quillet32.h"
#include "render/testing/recorder.h"

#include "platform/text/cp932.h"
#include "engines/plot/file/plotfile.h"
#include "platform/testing/scratch.h"

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

// Needs VALMORA_SOURCE_DIR in the environment: getenv gives null for an unset variable, and a path
// cannot be built from null.
fs::path fixtures() { return fs::path(std::getenv("VALMORA_SOURCE_DIR")) / "fixtures" / "plot"; }

// Every fixture plot file, by case.
std::vector<fs::path> fixturePlots()
{
    // Directory iteration has no fixed order, so the list is sorted to keep the test's order and
    // its traces the same from run to run.
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(fixtures()))
        if (entry.path().extension() == ".plt")
            out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

// One fixture of each kind: profile, cross-sections, flow capacity, characteristics.
const char* const kKinds[][2] = {{"profile", "jyudan-two-rivers/expected/fig1.plt"},
                                 {"section", "oudan-two-rivers/expected/fig2.plt"},
                                 {"capacity", "ryuka-print-area/expected/fig3.plt"},
                                 {"characteristics", "yarlow-distance-window/expected/fig4.plt"}};

// The texts of each page of a plot file (UTF-8, blanks trimmed), and its page count: a
// break followed by nothing more to draw starts no page.
struct Pages {
    // Starts with one empty set, so a file without a page break counts as one page, even when it
    // holds no text.
    std::vector<std::set<std::string>> texts{1};
};
// Reads the plot file by itself to get the numbers and texts that the printed and SVG output is
// compared with. A PL record with 777 is a page break and one with 999 ends the drawing. For
// example, SY "A", PL 777, SY "B", PL 777, PL 999 gives two sets, {A} and {B}: the second break is
// still pending when the end is reached.
Pages pagesOf(const fs::path& plt)
{
    Pages pages;
    bool pendingBreak = false;
    for (const std::string& line : plot::splitLines(testsupport::ReadFile(plt))) {
        const auto code = plot::recordCode(line);
        if (!code)
            continue;
        const plot::PlotRecord r = plot::decodeRecord(*code, line);
        if (*code == plot::RecordCode::PL && r.i1 == 999)
            break;
        if (*code == plot::RecordCode::PL && r.i1 == 777) {
            // The break is just noted here. The next record that is neither a break nor the end
            // opens the page, so two breaks in a row open one page, not two.
            pendingBreak = true;
            continue;
        }
        if (pendingBreak)
            pages.texts.emplace_back();
        pendingBreak = false;
        if ((*code == plot::RecordCode::SY || *code == plot::RecordCode::KA) && r.hasText) {
            // The plot file's texts are CP932, while the SVG they are searched in is UTF-8, so
            // they are converted before they are stored.
            const QString text = QString::fromStdString(cp932::toUtf8(r.text)).trimmed();
            if (!text.isEmpty())
                pages.texts.back().insert(text.toStdString());
        }
    }
    return pages;
}

// What the program wrote, or nothing when it failed.
std::optional<QString> run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished is false both when the program could not be started and when it took over 60
    // seconds. With the checks on crash and exit code, a missing tool shows up as nullopt, not as
    // empty output.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Counts pixels with a grey value below 200, which takes in coloured lines and the softened edges
// of glyphs. The bounds use <= because QRect's bottom() and right() are the last row and column
// inside the rectangle.
int inkedPixels(const QImage& image, QRect within)
{
    int inked = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            inked += qGray(image.pixel(x, y)) < 200;
    return inked;
}

class Output : public ::testing::Test {
protected:
    void SetUp() override { testdevices::app(); }
    // The environment belongs to the whole process, so the print target is removed lest it carry
    // over to the next test.
    void TearDown() override { ::unsetenv("VALMORA_PRINT_TO"); }

    // Prints the plot file to a PDF through the print target; the PDF's path.
    fs::path printToPdf(const fs::path& plt, const quillet::PageList& pages = {})
    {
        // Names the PDF after the case folder: oudan-two-rivers/expected/fig2.plt prints to
        // oudan-two-rivers.pdf. Printing the same case again in one test reuses the path, so read
        // a PDF before printing its case again.
        const fs::path pdf = dir / (plt.parent_path().parent_path().filename().string() + ".pdf");
        ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
        quillet::ReferencePrinter printer;
        // The ASSERT macros return without a value and cannot be used in a function that returns a
        // path. A failed print is therefore recorded here, and the caller goes on to look at the
        // PDF.
        EXPECT_EQ(quillet::PrintPlot(printer.device(), plt.string(), pages, 0, 0, 10, 10), -1) << plt;
        return pdf;
    }

    // GoogleTest makes a new fixture object for each test, so each one starts with a scratch
    // directory of its own.
    testsupport::ScratchDir dir{"render-output"};
};

TEST_F(Output, FixturesPrintOneA4PageEachInsideThePrintableArea)
{
    for (const fs::path& plt : fixturePlots()) {
        SCOPED_TRACE(plt.string());
        const fs::path pdf = printToPdf(plt);
        // The fallback text matches neither pattern below, so a failed pdfinfo fails both checks
        // and is named in their messages.
        const QString info = run("pdfinfo", {QString::fromStdString(pdf.string())}).value_or("pdfinfo failed");
        // The line break in the pattern ends the number; without it an expected 1 would also match
        // a count of 12.
        EXPECT_TRUE(info.contains(QRegularExpression(
            "Pages:\\s+" + QString::number(pagesOf(plt).texts.size()) + "\\n")))
            << info.toStdString();
        // A4 lying on its side: 297 mm / 25.4 * 72 is 841.9 points and 210 mm is 595.3.
        EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)"))) << info.toStdString();
    }
    // The drawings the engines lay out inside the paper stay inside its printable area.
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind[0]);
        const fs::path pdf = printToPdf(fixtures() / kind[1]);
        const fs::path prefix = dir / kind[0];
        ASSERT_TRUE(run("pdftoppm", {"-r", "50", "-png", QString::fromStdString(pdf.string()),
                                     QString::fromStdString(prefix.string())}));
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            // The directory also holds the PDFs and the images of the kinds done before. pdftoppm
            // names its pages prefix-number.png, so the kind's name with a hyphen picks out the
            // current ones.
            if (name.rfind(std::string(kind[0]) + "-", 0) != 0 || entry.path().extension() != ".png")
                continue;
            const QImage page(QString::fromStdString(entry.path().string()));
            ASSERT_FALSE(page.isNull());
            // 5 mm margins at 50 dpi are 9.8 pixels; a pixel of it is allowed for rounding.
            const int inside = inkedPixels(page, page.rect().adjusted(9, 9, -9, -9));
            // The two counts are equal exactly when the nine-pixel border has no ink. The minimum
            // on the next line keeps a blank page from passing.
            EXPECT_EQ(inkedPixels(page, page.rect()), inside) << name << ": ink on the margins";
            EXPECT_GT(inside, 100) << name;
        }
    }
}

TEST_F(Output, APageListOfOnePagePrintsThatPage)
{
    const fs::path plt = fixtures() / "oudan-two-rivers/expected/fig2.plt";
    const fs::path pdf = printToPdf(plt, {3});
    // The drawing has at least two pages, as AMetafileOfPageTwoHoldsPageTwoOnly asserts, so a page
    // list that was ignored would show as a larger count.
    EXPECT_TRUE(run("pdfinfo", {QString::fromStdString(pdf.string())})
                    .value_or("")
                    .contains(QRegularExpression("Pages:\\s+1\\n")));
}

// A host keeps one printer for all its prints. A text in pen 1, drawn after pen 2 was made
// red, prints black in every print, also after a print that ended in the red pen.
TEST_F(Output, APrinterKeptForSeveralPrintsPrintsEachInItsOwnPens)
{
    const fs::path plt = dir / "title.plt";
    // The CL fields stand without blanks between them: pen 2, then 255, 0 and 0 for red. The line
    // in pen 2 comes after the title, so each print ends with the red pen in use.
    testsupport::WriteFile(plt, "NP   1\r\nCL  2255  0  0\r\nSY   35.00  150.00   20.00    0.00 \"TITLE\"\r\n"
                                "NP   2\r\nPL   40.00   50.00   3\r\nPL  200.00   50.00   2\r\nPL    0.00    0.00 999\r\n");
    ::setenv("VALMORA_PRINT_TO", (dir / "unused.pdf").c_str(), 1);
    quillet::ReferencePrinter printer;
    auto print = [&](const std::string& name) {
        const fs::path pdf = dir / (name + ".pdf");
        // Gives each print its own file while the printer object stays the same, which is what
        // lets state left by the first print reach the second.
        printer.printer().setOutputFileName(QString::fromStdString(pdf.string()));
        EXPECT_EQ(quillet::PrintPlot(printer.device(), plt.string(), {}, 0, 0, 10, 10), -1);
        const fs::path png = dir / name;
        // With -singlefile the image is named without a page number, as the return below expects.
        // A failure gives a null image, which the caller's isNull checks catch.
        if (!run("pdftoppm", {"-r", "30", "-png", "-singlefile", QString::fromStdString(pdf.string()),
                              QString::fromStdString(png.string())}))
            return QImage();
        return QImage(QString::fromStdString(png.string() + ".png"));
    };
    const QImage first = print("first");
    const QImage second = print("second");
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    // Testing the red channel keeps the red line out of the count, since its red is near 255, so
    // the dark pixels come from the title.
    int black = 0;
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            black += qRed(first.pixel(x, y)) < 80 && qGreen(first.pixel(x, y)) < 80;
    EXPECT_GT(black, 50) << "the title prints black";
    EXPECT_TRUE(second == first) << "the second print differs from the first";
}

TEST_F(Output, ThePdfTextLayerHoldsTheJapaneseLabels)
{
    const fs::path plt = fixtures() / "jyudan-two-rivers/expected/fig1.plt";
    // The final "-" makes pdftotext write to standard output, where run picks it up. Labels drawn
    // as bare outlines would not be found this way.
    const QString text =
        run("pdftotext", {"-enc", "UTF-8", QString::fromStdString(printToPdf(plt).string()), "-"}).value_or("");
    for (const char* label : {"計算水位", "計画高水位", "本川", "テスト河川"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label << "\n" << text.toStdString();
}

TEST_F(Output, AMetafileOfPageTwoHoldsPageTwoOnly)
{
    const fs::path plt = fixtures() / "oudan-two-rivers/expected/fig2.plt";
    const Pages pages = pagesOf(plt);
    // Must stop the test, because both pages are indexed below.
    ASSERT_GE(pages.texts.size(), 2u);
    const fs::path svgPath = dir / "page2.svg";
    // Pages count from 1 here, so page 2 is pages.texts[1].
    const std::optional<QByteArray> svg =
        quillet::Quillot2MetaFile(QString::fromStdString(svgPath.string()), plt.string(), 2, 10, 10);
    ASSERT_TRUE(svg);
    EXPECT_EQ(testsupport::ReadFile(svgPath), svg->toStdString());
    const std::string content = svg->toStdString();
    // A text element whose text, blanks aside, is t.
    const auto holds = [&](const std::string& t) {
        // The text must run up to a tag's "<" and follow a ">" or a blank. For "12", both ">12<"
        // and "> 12<" match, but ">312<" does not. The search resumes one character on, so a
        // rejected place does not hide a later match.
        for (auto at = content.find(t + "<"); at != std::string::npos; at = content.find(t + "<", at + 1))
            if (at > 0 && (content[at - 1] == '>' || content[at - 1] == ' '))
                return true;
        return false;
    };
    // Texts found on both pages say nothing about which page was drawn and are skipped. The two
    // counters make sure that each direction was really tested at least once.
    int onlyOnPage2 = 0, onlyOnPage1 = 0;
    for (const std::string& t : pages.texts[1])
        if (!pages.texts[0].count(t)) {
            ++onlyOnPage2;
            EXPECT_TRUE(holds(t)) << t;
        }
    for (const std::string& t : pages.texts[0])
        if (!pages.texts[1].count(t)) {
            ++onlyOnPage1;
            EXPECT_FALSE(holds(t)) << t;
        }
    EXPECT_GT(onlyOnPage1, 0);
    EXPECT_GT(onlyOnPage2, 0);
    // The canvas is the landscape paper in 0.1 mm units, drawn the right way up.
    EXPECT_NE(content.find("viewBox=\"0 0 2970 2100\""), std::string::npos);
    EXPECT_FALSE(quillet::Quillot2MetaFile({}, (dir / "missing.plt").string(), 2, 10, 10));
}

// A page drawn on a display image, as the viewer shows it at zoom 1 (six times in 0.1 mm).
QImage displayImage(const fs::path& plt)
{
    // The paper at 6/10 of its size is 178.2 x 126 mm, about 674 x 476 pixels at 96 dpi, so it
    // fits in the image.
    QImage image(720, 520, QImage::Format_RGB32);
    // A new QImage has undefined contents, so it is filled before anything is drawn or counted.
    image.fill(Qt::white);
    testdevices::PaperDevice reference;
    quillet::ImageDevice device(image);
    EXPECT_EQ(quillet::DrawPlot(reference, device, plt.string(), {}, 0, 0, 6, 6), -1);
    return image;
}

// Pixels dark in both images (the display's grey paper is not dark).
int darkInBoth(const QImage& a, const QImage& b)
{
    // Compares from the top left corner over the area both images cover, as their sizes may
    // differ.
    int both = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            both += qGray(a.pixel(x, y)) < 128 && qGray(b.pixel(x, y)) < 128;
    return both;
}

TEST_F(Output, AMetafileIsDrawnTheRightWayUp)
{
    const fs::path plt = fixtures() / kKinds[0][1];
    const std::optional<QByteArray> svg = quillet::Quillot2MetaFile({}, plt.string(), 1, 6, 6);
    ASSERT_TRUE(svg);
    QSvgRenderer renderer(*svg);
    ASSERT_TRUE(renderer.isValid());
    // The display at the same scale: its paper is 297 x 210 mm at 6/10 of true size.
    const QImage display = displayImage(plt);
    // Sized so that the SVG, which fills the image, lands at the display's scale: at 96 dpi 297 *
    // 0.6 / 25.4 * 96 gives 674 pixels, and the height 476.
    QImage metafile(qRound(297 * 0.6 / 25.4 * display.logicalDpiX()), qRound(210 * 0.6 / 25.4 * display.logicalDpiY()),
                    QImage::Format_RGB32);
    metafile.fill(Qt::white);
    QPainter painter(&metafile);
    renderer.render(&painter);
    painter.end();
    const int upright = darkInBoth(display, metafile);
    // The mirrored copy is flipped top to bottom. Some lines overlap by chance either way, so the
    // upright picture must match more than twice as well, and the floor of 500 keeps a few stray
    // pixels from deciding it.
    EXPECT_GT(upright, 2 * darkInBoth(display, metafile.mirrored(false, true)));
    EXPECT_GT(upright, 500);
}

TEST_F(Output, PagesLookLikeTheirReferencePictures)
{
    const bool update = std::getenv("VALMORA_UPDATE_REFERENCE") != nullptr;
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(kind[0]);
        const QImage image = displayImage(fixtures() / kind[1]);
        // Beside the engine cases, not in a folder of its own (every folder there is a case).
        const fs::path picture = fixtures() / ("render-" + std::string(kind[0]) + ".png");
        const QString reference = QString::fromStdString(picture.string());
        // Update mode writes the pictures and compares nothing, so its pass says nothing about the
        // drawing.
        if (update) {
            ASSERT_TRUE(image.save(reference));
            continue;
        }
        // A missing picture loads as a null image of size 0 x 0, which the size check below
        // reports before any pixel is read.
        const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(expected.size(), image.size()) << "no reference picture: run with VALMORA_UPDATE_REFERENCE=1";
        int differing = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = expected.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 64 || std::abs(qGreen(a) - qGreen(b)) > 64 ||
                    std::abs(qBlue(a) - qBlue(b)) > 64)
                    ++differing;
            }
        // Font rendering may move a few pixels of glyph edges; a change in drawing moves more.
        EXPECT_LE(differing, image.width() * image.height() / 500) << "pixels differing: " << differing;
    }
}

TEST_F(Output, TheExportsAreBoundByName)
{
    // RTLD_NOW resolves the library's symbols at load, so an unresolved function fails here and
    // not at its first call.
    void* library = dlopen(QUILLET32_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const char* name :
         {"DrawPlot", "PrintPlot", "Quillot2MetaFile", "QuillotMetaFileBits", "QuillotDeleteMetaFile", "QuillotStatus",
          "QuillotCancel", "GetPlotMaxXY", "hDC_StartDoc", "hDC_EndDoc", "RetCtrlWindows", "GetPrinterDC", "DeleteDC",
          "GetDefaultPrinter", "EnumerateAllPrinters", "InitPrinting", "TermPrinting", "AbortProc", "PrintErrMsg",
          "DebugWindow", "DebugFrmOut", "DebugMsgBox", "WEP", "PlotProc", "QuillotDataInit", "CreatePageST",
          "OriginalScale", "ResetDefaultScale", "SetDefaultPen", "SetDefaultText", "SetDefaultHatch",
          "SetDefaultScale", "ResetDefaultPen", "ResetDefaultText", "ResetDefaultHatch", "GetPlotData",
          "ReadFile1Command", "PlotCommandRecognize", "ctof", "ctoBYTE", "ctoSHORT", "PrintEnablePageCheck",
          "ChangePen", "SetUserPenColor", "SetPenStyle", "SetPenWidth", "ChangeFont", "FontToPrinter", "ChangeHatch",
          "HatchPatternMake", "DrawPolygon", "DrawPolyline", "SetPlotDataPrinter", "SetPlotDataRepeat",
          "PlotAllPLData2hDC", "ChangeScale", "DrawPaper", "GetPrinterPaperSizeXY", "PrintDialogBox", "PrintDlgProc",
          "QuillotPageState", "QuillotCommandType"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;

    // The pointer types come from the declarations in quillet32.h, so a changed signature there is
    // checked against the calls below. decltype does not evaluate its operand, so the functions
    // called are those dlsym found.
    const auto drawPlot = reinterpret_cast<decltype(&::DrawPlot)>(dlsym(library, "DrawPlot"));
    const auto status = reinterpret_cast<decltype(&::QuillotStatus)>(dlsym(library, "QuillotStatus"));
    const auto paperSize = reinterpret_cast<decltype(&::GetPlotMaxXY)>(dlsym(library, "GetPlotMaxXY"));
    QImage image(720, 520, QImage::Format_RGB32);
    image.fill(Qt::white);
    testdevices::PaperDevice reference;
    {
        quillet::ImageDevice device(image);
        // The C interface takes paths in CP932. The string is a local because c_str() must stay
        // valid during the call.
        const std::string path = cp932::fromUtf8((fixtures() / kKinds[0][1]).string());
        const int16_t pages[] = {2};
        // Each device is first cast to quillet::Device*, the type a handle stands for. Casting
        // straight from the derived class could give a different address if its base does not lie
        // at the start.
        EXPECT_EQ(drawPlot(reinterpret_cast<QuillotDC>(static_cast<quillet::Device*>(&reference)),
                           reinterpret_cast<QuillotDC>(static_cast<quillet::Device*>(&device)), path.c_str(), 1, pages,
                           0, 0, 6, 6),
                  -1);
    }
    EXPECT_EQ(status(), 0);
    // Starting at zero, the sizes can match the landscape A4 paper in 0.1 mm units only if the
    // library sets them.
    double width = 0, height = 0;
    paperSize(&width, &height);
    EXPECT_EQ(width, 2970);
    EXPECT_EQ(height, 2100);
    EXPECT_GT(inkedPixels(image, image.rect()), 1000) << "the page was drawn";
    // Closed last, since the function pointers taken from the library must not be called after
    // this.
    dlclose(library);
}

} // namespace
