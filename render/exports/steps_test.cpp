// The interpreter's steps and the printing dialogs, bound by name from libquillet32.so as a
// host binds them.
#include "render/printdialog.h"
#include "render/quillet.h"
#include "render/exports/quillet32.h"

#include "platform/testing/scratch.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>

namespace {

// Never destroyed: the library's dialogs leave their clean-up to the end of the process.
void app()
{
    // QApplication keeps references to argc and argv for its whole life, so both must outlive this
    // call.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    // Qt allows one application object per process, and each Library test comes through here in
    // its SetUp.
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

// A printer whose documents are logged.
class LogPrinter : public quillet::Device {
public:
    LogPrinter() : image_(100, 100, QImage::Format_RGB32) {}
    quillet::DeviceKind kind() const override { return quillet::DeviceKind::RasterPrinter; }
    quillet::Paper paper() const override { return {}; }
    QPainter* painter() override { return &painter_; }
    double dpiX() const override { return 254; }
    double dpiY() const override { return 254; }
    QSizeF pixelSize() const override { return {100, 100}; }
    // The comma logs the call first and then returns QPainter's own result. The painter is active
    // only between this call and endDoc or abortDoc, so drawing outside a document has no effect.
    bool startDoc(const QString&) override { return log.push_back("start"), painter_.begin(&image_); }
    bool endDoc() override { return log.push_back("end"), painter_.end(); }
    bool abortDoc() override { return log.push_back("abort"), painter_.end(); }
    std::vector<std::string> log;

private:
    // Declared before the painter so that it is destroyed after it: a QPainter must not outlive
    // the image it paints on.
    QImage image_;
    QPainter painter_;
};

// The handle holds the address of the Device base, not of the derived object, so turning it back
// must go through Device* as well.
QuillotDC handle(quillet::Device& device) { return reinterpret_cast<QuillotDC>(&device); }

// The library as a host loads it; `bind<&::F>("F")` gives its export F.
class Library : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        // RTLD_NOW makes an unresolved symbol fail here instead of in the middle of a test.
        // RTLD_LOCAL keeps the library's names out of the global scope, so the tests reach them
        // through dlsym.
        library = dlopen(QUILLET32_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
    }
    void TearDown() override
    {
        // TearDown runs even after a failed SetUp, when there is no handle to close.
        if (library)
            dlclose(library);
    }
    template <auto F>
    auto bind(const char* name)
    {
        void* symbol = dlsym(library, name);
        // The ASSERT macros return void and so cannot be used in a function that returns a value.
        EXPECT_NE(symbol, nullptr) << name;
        return reinterpret_cast<decltype(F)>(symbol);
    }
    std::string write(const char* name, const std::string& content)
    {
        const auto path = dir / name;
        // Binary mode keeps the CR LF pairs as given. The temporary stream closes at the end of
        // this statement, so the content is written before the path is handed out.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }

    void* library = nullptr;
    testsupport::ScratchDir dir{"quillet-steps"};
};

// Pen 1 becomes red (255, 0, 0), pen code 3 moves to (10, 10) and pen code 2 draws from there to
// (60, 40).
const std::string kLine = "CL  1255  0  0\r\n"
                          "PL   10.00   10.00   3\r\n"
                          "PL   60.00   40.00   2\r\n";

// Counts exact red only; a blended edge pixel would be missed, which works because the drawing
// turns line antialiasing off.
int redPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == qRgb(255, 0, 0);
    return count;
}

// Draws the same file twice, once step by step as a host would and once through PlotProc, and
// compares the images. Both sides use offsets 0, 0 and scales 10, 10; a difference there would
// make the comparison meaningless.
TEST_F(Library, AHostRunsTheStepsAsTheDrawingDoes)
{
    const auto state = bind<&::QuillotPageState>("QuillotPageState")(0, 0, 10, 10);
    const auto dataInit = bind<&::QuillotDataInit>("QuillotDataInit");
    const auto getPlotData = bind<&::GetPlotData>("GetPlotData");
    const auto commandType = bind<&::QuillotCommandType>("QuillotCommandType");
    const auto status = bind<&::QuillotStatus>("QuillotStatus");
    const std::string path = write("line.plt", kLine);

    QImage byHand(400, 300, QImage::Format_RGB32), byPlotProc(400, 300, QImage::Format_RGB32);
    byHand.fill(Qt::white);
    byPlotProc.fill(Qt::white);
    {
        quillet::ImageDevice device(byHand);
        // A failed init must leave the state fit for another try, which the next line makes with
        // the same state.
        EXPECT_EQ(dataInit(state, handle(device), handle(device), (dir / "missing.plt").c_str()), 0);
        ASSERT_EQ(dataInit(state, handle(device), handle(device), path.c_str()), 1);
        // These steps share one signature, so a single cast serves them all. OriginalScale has to
        // come first because SetDefaultScale builds on the transform it saves.
        for (const char* step : {"OriginalScale", "SetDefaultPen", "SetDefaultText", "SetDefaultHatch",
                                 "SetDefaultScale", "ResetDefaultPen", "ResetDefaultText", "ResetDefaultHatch"})
            reinterpret_cast<decltype(&::SetDefaultPen)>(dlsym(library, step))(state);
        std::vector<int> types;
        while (getPlotData(state)) {
            types.push_back(commandType(state));
            // Type 0 is the CL record, which sets the colour; the two others are PL records, whose
            // points are only gathered here.
            if (types.back() == 0)
                bind<&::SetUserPenColor>("SetUserPenColor")(state);
            else
                bind<&::SetPlotDataPrinter>("SetPlotDataPrinter")(state);
        }
        EXPECT_EQ(types, (std::vector<int>{0, 2, 2}));
        EXPECT_EQ(status(), 100) << "the whole file read";
        // Nothing of the line is on the image until this call, since the loop above only collected
        // its two points.
        bind<&::PlotAllPLData2hDC>("PlotAllPLData2hDC")(state, 2);
        bind<&::ResetDefaultScale>("ResetDefaultScale")(state);
    }
    {
        quillet::ImageDevice device(byPlotProc);
        EXPECT_EQ(bind<&::PlotProc>("PlotProc")(handle(device), handle(device), path.c_str(), 0, nullptr, 0, 0, 10,
                                                 10),
                  -1);
    }
    // PlotProc sets the progress back to 0 when it ends, whereas the last GetPlotData of the
    // stepwise run had left it at 100.
    EXPECT_EQ(status(), 0) << "none after a drawing";
    // Without this check two blank images would also pass the comparison below.
    EXPECT_GT(redPixels(byHand), 40) << "the red line was drawn";
    EXPECT_TRUE(byHand == byPlotProc) << "the steps draw what the interpreter draws";
}

TEST_F(Library, TheReadingStepsConvertFieldsAndSelectPages)
{
    const auto recognize = bind<&::PlotCommandRecognize>("PlotCommandRecognize");
    EXPECT_EQ(recognize("CL  1255  0  0"), 0);
    EXPECT_EQ(recognize("PL   10.00"), 2);
    EXPECT_EQ(recognize("FM"), 15);
    EXPECT_EQ(recognize("XY"), -1);
    EXPECT_EQ(recognize(""), -1);
    // Columns count from 1: eight characters from column 3 are "  -12.50".
    EXPECT_DOUBLE_EQ(bind<&::ctof>("ctof")("PL  -12.50   40.00", 3, 8), -12.5);
    // Three characters from column 6 are "255"; the 1 in column 5 belongs to the pen number.
    EXPECT_EQ(bind<&::ctoSHORT>("ctoSHORT")("CL  1255  0  0", 6, 3), 255);
    // The field reads 300, and 300 - 256 = 44 is what remains.
    EXPECT_EQ(bind<&::ctoBYTE>("ctoBYTE")("CL  1300  0  0", 6, 3), 300 % 256) << "a byte keeps the low 8 bits";

    // Page 2 of three: page 1's commands and its break are skipped, page 2's selected.
    const std::string path = write("pages.plt", "PL   10.00   10.00   3\r\n"
                                                "PL    0.00    0.00 777\r\n"
                                                "PL   20.00   20.00   3\r\n");
    const auto state = bind<&::QuillotPageState>("QuillotPageState")(0, 0, 10, 10);
    const auto check = bind<&::PrintEnablePageCheck>("PrintEnablePageCheck");
    QImage image(100, 100, QImage::Format_RGB32);
    quillet::ImageDevice device(image);
    ASSERT_EQ(bind<&::QuillotDataInit>("QuillotDataInit")(state, handle(device), handle(device), path.c_str()), 1);
    // Page numbers count from 1.
    const int16_t pages[] = {2};
    std::vector<int> selected;
    // The check must run once for each command, because it counts the breaks of skipped pages
    // itself. The move and the 777 record of page 1 give 0, the latter raising the counter to 1;
    // the third record is then on page 2 and gives 1.
    while (bind<&::ReadFile1Command>("ReadFile1Command")(state))
        selected.push_back(check(state, 1, pages));
    EXPECT_EQ(selected, (std::vector<int>{0, 0, 1}));

    QuillotPaper paper{};
    bind<&::GetPrinterPaperSizeXY>("GetPrinterPaperSizeXY")(handle(device), &paper);
    EXPECT_DOUBLE_EQ(paper.width, device.paper().width);
    EXPECT_DOUBLE_EQ(paper.height, device.paper().height);
    EXPECT_EQ(paper.landscape, 0);
}

// Cancels a job twice: first through the C++ dialog and its button, then through the exported
// functions and a message. Both must enable the owner again, and the printer must see its document
// aborted, not ended.
TEST_F(Library, TheProgressDialogsButtonCancelsTheJob)
{
    LogPrinter device;
    QWidget owner;
    owner.setEnabled(false); // the host's window while it prints

    auto* dialog = new quillet::PrintingDialog(&owner);
    EXPECT_EQ(dialog->windowTitle().toStdString(), "印刷中");
    EXPECT_EQ(dialog->lblMessage->text().toStdString(), "プロットデータを印刷中・・・");
    EXPECT_EQ(dialog->cmdCancel->text().toStdString(), "印刷を中止");
    EXPECT_FALSE(dialog->windowFlags() & Qt::WindowCloseButtonHint);
    ASSERT_EQ(quillet::InitPrinting(device, "job", &owner), 1);
    // 1 means go on printing, 0 means give up.
    EXPECT_EQ(quillet::AbortProc(), 1);
    dialog->cmdCancel->click();
    EXPECT_EQ(quillet::AbortProc(), 0) << "the next AbortProc abandons";
    EXPECT_TRUE(owner.isEnabled());
    quillet::TermPrinting(device);
    EXPECT_EQ(device.log, (std::vector<std::string>{"start", "abort"}));
    // No event loop runs in this test, so objects waiting for deleteLater would stay; this
    // delivers their deletion while the owner still exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The library's own procedure, bound by name: a command cancels, other messages pass.
    const auto procedure = bind<&::PrintDlgProc>("PrintDlgProc");
    const auto abortProc = bind<&::AbortProc>("AbortProc");
    const auto initPrinting = bind<&::InitPrinting>("InitPrinting");
    LogPrinter second;
    owner.setEnabled(false);
    ASSERT_EQ(initPrinting(handle(second), &owner, 0, 0, "job"), 1);
    // Owned by its parent, so the test does not delete it.
    QWidget* window = new QWidget(&owner);
    // Message 0x0110 is answered with 1 and 0x0200 with 0, but neither cancels: AbortProc still
    // returns 1 after them. Only 0x0111 below turns it to 0.
    EXPECT_EQ(procedure(window, 0x0110, 0, 0), 1);
    EXPECT_EQ(procedure(window, 0x0200, 0, 0), 0);
    EXPECT_EQ(abortProc(handle(second), 0), 1);
    EXPECT_EQ(procedure(window, 0x0111, 2, 0), 1);
    EXPECT_EQ(abortProc(handle(second), 0), 0);
    EXPECT_TRUE(owner.isEnabled());
    bind<&::TermPrinting>("TermPrinting")(handle(second));
    EXPECT_EQ(second.log, (std::vector<std::string>{"start", "abort"}));
}

TEST_F(Library, ThePrintDialogGivesTheChosenPrinter)
{
    const auto pdf = dir / "chosen.pdf";
    ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1);
    const auto printDialog = bind<&::PrintDialogBox>("PrintDialogBox");
    // The print dialog blocks its caller, so the answer is queued beforehand and runs inside the
    // dialog's own event loop. The flag is captured by value because answer has returned by then.
    auto answer = [](bool print) {
        QTimer::singleShot(0, [print] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            print ? dialog->accept() : dialog->reject();
        });
    };
    QuillotDC chosen = nullptr;
    char deviceMode[148];
    char deviceNames[8];
    answer(false);
    EXPECT_EQ(printDialog(&chosen, deviceMode, deviceNames), 0);
    // A rejected dialog leaves the host's variable as it was.
    EXPECT_EQ(chosen, nullptr);
    answer(true);
    EXPECT_NE(printDialog(&chosen, deviceMode, deviceNames), 0);
    ::unsetenv("VALMORA_PRINT_TO");
    ASSERT_NE(chosen, nullptr);
    int16_t orientation = 0;
    // Copied out, since a char array has no alignment guarantee for a 16-bit read.
    std::memcpy(&orientation, deviceMode + 44, 2);
    EXPECT_EQ(orientation, 1) << "the printer's own portrait";
    // Undoes handle(): back to Device* first, then down to the derived class.
    auto* printer = static_cast<quillet::PrinterDevice*>(reinterpret_cast<quillet::Device*>(chosen));
    EXPECT_EQ(printer->printer().outputFileName().toStdString(), pdf.string());
    bind<&::DeleteDC>("DeleteDC")(chosen);
}

// A host without a Qt application (a console program, say) gets 0 or none from the exports
// that need one (the printer, the metafile, the print dialog), never its process ended by Qt. The death test's child is a new run of this
// program with only this test, so no test before it has made the application.
TEST(HostWithoutApplication, GetsNoPrinterNoMetafileAndNoDialog)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::ScratchDir dir{"quillet-noapp"};
    // A real plot file, so that a null metafile cannot be put down to missing input.
    const std::string plot = (dir / "line.plt").string();
    std::ofstream(plot, std::ios::binary) << kLine;
    const std::string pdf = (dir / "printed.pdf").string();
    // Each failed check ends the child with its own code, 2 to 6, so the exit status reported by
    // the death test tells which one it was.
    auto host = [&] {
        if (QCoreApplication::instance())
            std::exit(2);
        ::setenv("VALMORA_PRINT_TO", pdf.c_str(), 1); // a printer there, so the library would open it
        void* library = dlopen(QUILLET32_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            std::exit(3);
        auto getPrinterDC = reinterpret_cast<decltype(&::GetPrinterDC)>(dlsym(library, "GetPrinterDC"));
        auto toMetaFile = reinterpret_cast<decltype(&::Quillot2MetaFile)>(dlsym(library, "Quillot2MetaFile"));
        if (getPrinterDC() != nullptr)
            std::exit(4);
        if (toMetaFile(nullptr, plot.c_str(), 0, 10, 10) != nullptr)
            std::exit(5);
        QuillotDC chosen = nullptr;
        char deviceMode[148];
        char deviceNames[8];
        auto printDialog = reinterpret_cast<decltype(&::PrintDialogBox)>(dlsym(library, "PrintDialogBox"));
        if (printDialog(&chosen, deviceMode, deviceNames) != 0 || chosen)
            std::exit(6);
        std::exit(0);
    };
    // The lambda has to end the process itself; a plain return would fail the death test.
    EXPECT_EXIT(host(), ::testing::ExitedWithCode(0), "");
}

} // namespace
