#include "shared/testing/testapp.h"
#include "shared/testing/activemodal.h"
#include "shared/widgets/trappingapp.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace testapp {

namespace {

// How often, and for how many looks in a row of the event loop, a modal window may stay
// active with nobody acting on it: the scripts act within milliseconds of its showing, and a
// run the window starts holds the loop, which counts no look.
constexpr int kLookEveryMs = 100;
constexpr int kLooksUnhandled = 100;

// A modal window that nobody acts on would hold the test until its time limit: the test fails
// naming it instead, and the window is closed so that the test goes on to its end.
void FailOnUnhandledModals(QApplication& app)
{
    struct Seen {
        QPointer<QWidget> window;
        int looks = 0;
    };
    auto seen = std::make_shared<Seen>();
    auto* timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, [seen] {
        QWidget* active = QApplication::activeModalWidget();
        // A test's action waiting for the window manager to bring the window on top acts on
        // it, or rejects it after its own patience.
        if (active != seen->window || ModalActionWaiting()) {
            *seen = {active, 0};
            return;
        }
        if (!active || ++seen->looks < kLooksUnhandled)
            return;
        ADD_FAILURE() << "a modal window nobody acts on: " << active->metaObject()->className() << " '"
                      << active->objectName().toStdString() << "' titled '" << active->windowTitle().toStdString()
                      << "'";
        *seen = {};
        if (auto* dialog = qobject_cast<QDialog*>(active))
            dialog->reject();
        else
            active->close();
    });
    timer->start(kLookEveryMs);
}

} // namespace

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "valmora_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        // The programs' own, so that the tests see what an error in an event does to a program.
        auto* app = new TrappingApplication(argc, argv);
        app->setFont(QFont("IPAPGothic", 10));
        FailOnUnhandledModals(*app);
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
