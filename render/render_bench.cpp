// Times the drawing of whole plot files to an image: every page of the largest fixture
// plot and of a generated 100-page profile. Prints milliseconds per page.
#include "render/quillet.h"

#include "engines/plot/file/plotfile.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A printer that prints on one image, page after page, as fast as a display draws.
class ImagePrinter : public quillet::Device {
public:
    ImagePrinter() : image_(1800, 1300, QImage::Format_RGB32) { image_.fill(Qt::white); }
    quillet::DeviceKind kind() const override { return quillet::DeviceKind::RasterPrinter; }
    quillet::Paper paper() const override { return {true, 297, 210, 5, 5, 5, 5}; }
    QPainter* painter() override { return painter_.get(); }
    double dpiX() const override { return 150; }
    double dpiY() const override { return 150; }
    QSizeF pixelSize() const override { return image_.size(); }
    bool startDoc(const QString&) override
    {
        painter_ = std::make_unique<QPainter>(&image_);
        pages = 1;
        return true;
    }
    bool newPage() override
    {
        image_.fill(Qt::white);
        ++pages;
        return true;
    }
    bool endDoc() override
    {
        painter_.reset();
        return true;
    }
    int pages = 0;

private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Page 1 of a profile plot `pages` times over.
fs::path repeatedPage(const fs::path& profile, int pages)
{
    std::string page;
    for (const std::string& line : plot::splitLines(readAll(profile))) {
        page += line + "\r\n";
        if (line.rfind("PL", 0) == 0 && plot::fieldInt(line, 19, 8) == 777)
            break;
    }
    const fs::path out = fs::temp_directory_path() / ("render-bench-" + std::to_string(::getpid()) + ".plt");
    std::ofstream file(out, std::ios::binary);
    for (int i = 0; i < pages; ++i)
        file << page;
    file << "PL    0.00    0.00 999\r\n";
    return out;
}

// False when the plot did not print.
bool time(const char* name, const fs::path& plt)
{
    ImagePrinter printer;
    quillet::PrintPlot(printer, plt.string(), {}, 0, 0, 10, 10); // the first drawing loads the fonts
    QElapsedTimer timer;
    timer.start();
    const int result = quillet::PrintPlot(printer, plt.string(), {}, 0, 0, 10, 10);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    std::printf("%-40s %3d pages  %8.1f ms  %6.2f ms/page%s\n", name, printer.pages, ms, ms / printer.pages,
                result == -1 ? "" : "  (failed)");
    return result == -1;
}

} // namespace

// "small": the generated profile has two pages.
int main(int argc, char** argv)
{
    const bool small = argc > 1 && std::string(argv[argc - 1]) == "small";
    setenv("QT_QPA_PLATFORM", "offscreen", 0); // drawing needs no display
    QGuiApplication app(argc, argv);
    const char* source = std::getenv("VALMORA_SOURCE_DIR");
    const fs::path plots = fs::path(source ? source : VALMORA_SOURCE) / "fixtures" / "plot";
    fs::path largest;
    for (const auto& entry : fs::recursive_directory_iterator(plots))
        if (entry.path().extension() == ".plt" && (largest.empty() || entry.file_size() > fs::file_size(largest)))
            largest = entry.path();
    bool printed = time(("largest fixture " + largest.parent_path().parent_path().filename().string()).c_str(), largest);
    const int pages = small ? 2 : 100;
    const fs::path generated = repeatedPage(plots / "jyudan-two-rivers" / "expected" / "fig1.plt", pages);
    printed = time(("generated " + std::to_string(pages) + "-page profile").c_str(), generated) && printed;
    fs::remove(generated);
    return printed ? 0 : 1;
}
