#include "shared/testing/testapp.h"
#include "shared/widgets/trappingapp.h"

#include <QApplication>
#include <QFont>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace testapp {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "valmora_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        // The programs' own, so that the tests see what an error in an event does to a program.
        auto* app = new TrappingApplication(argc, argv);
        app->setFont(QFont("IPAPGothic", 10));
    }
    return *qApp;
}

QApplication& OnScreenApplication()
{
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        ::setenv("QT_QPA_PLATFORM", "xcb;offscreen", 1);
    return Application();
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace testapp
