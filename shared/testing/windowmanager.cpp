/*
 * Runs a private Xvfb server with openbox on it, sends key and button events to it through XTest,
 * and checks how the program's windows stack, fit the screen and answer the keyboard. Display()
 * holds the one server of the program; its first call sets DISPLAY and the Qt platform, so it has
 * to come before the application object. PressKeys and Click both go through pressHeld, which ends
 * in Settle; Settle, Managed and ActiveOnTop read the stacking list that xprop reports. WaitUntil
 * does the longer waiting and keeps Qt's events flowing, so that the windows under test can react.
 */
#include "shared/testing/windowmanager.h"
#include "platform/testing/scratch.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QButtonGroup>
#include <QRadioButton>
#include "shared/widgets/keyboard.h"
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <sys/wait.h>

namespace testapp {
namespace {

// `errors`, where given, takes what the program says on its error output.
pid_t start(const std::vector<std::string>& args, int keepFd = -1, const std::string& errors = {})
{
    const pid_t pid = fork();
    if (pid == 0) {
        // The child drops the descriptors it inherited, so that it does not hold the parent's
        // pipes or files open; keepFd survives because Xvfb writes its display number to it.
        for (int fd = 3; fd < 256; ++fd)
            if (fd != keepFd)
                close(fd);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(errors.empty() ? quiet : open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        execvp(argv[0], argv.data());
        // _exit and not exit: the forked child must not run the parent's exit handlers or flush
        // its copied buffers. 127 is the shell's code for a command that was not found.
        _exit(127);
    }
    // Only a failed fork shows here. A program that cannot be executed still yields a pid, and the
    // constructor learns of it from the closed pipe or from waitpid.
    if (pid < 0)
        throw std::runtime_error("cannot start " + args[0]);
    return pid;
}

void stop(pid_t pid)
{
    // kill would take 0 or a negative pid as a whole group of processes, the test's own among
    // them.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    // Waiting reaps the child, so that no zombie is left; the call blocks until the child has
    // ended.
    waitpid(pid, nullptr, 0);
}

// Collects the standard output of a shell command. A command that cannot be started gives "", the
// same as one that prints nothing.
std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        pclose(pipe);
    }
    return text;
}

} // namespace

ManagedDisplay::ManagedDisplay(int width, int height)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        throw std::runtime_error("no pipe for Xvfb");
    server_ = start({"Xvfb", "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                     std::to_string(width) + "x" + std::to_string(height) + "x24", "-nolisten",
                     "tcp", "-r"},
                    pipeFds[1]);
    // The parent's copy of the write end has to go: while it is open, the read below would never
    // see the end of the pipe if Xvfb ended without writing.
    close(pipeFds[1]);
    std::string number;
    char c = 0;
    // Xvfb writes its display number and a newline once it is ready, so this read is also the wait
    // for the server: "99\n" gives the display ":99".
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(pipeFds[0]);
    if (number.empty()) {
        // The destructor does not run for an object whose constructor throws, so each failing path
        // stops what it has started.
        stop(server_);
        throw std::runtime_error("Xvfb did not start");
    }
    display_ = ":" + number;
    // Set before openbox starts, because openbox and the xprop calls in the loop find the display
    // through the environment they inherit.
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The manager is ready once it names itself on the root window and lists the windows it
    // manages: in between it is still starting, and a window mapped then may stay unmanaged.
    // On a loaded machine it has been seen to end while starting; it is started once more,
    // and what it said is kept for the failure.
    const testsupport::ScratchDir scratch("openbox");
    const std::string said = (scratch.path() / "openbox.err").string();
    for (int attempt = 1;; ++attempt) {
        manager_ = start({"openbox", "--sm-disable"}, -1, said);
        bool ended = false;
        // 1200 looks with 50 ms between them give a manager that keeps running at least 60 seconds
        // to get ready.
        for (int i = 0; i < 1200 && !ended; ++i) {
            // xprop prints a property's type in brackets only when the property is set, so looking
            // for "(WINDOW)" tells a set property from a name that is merely echoed as not found.
            const std::string root = output("xprop -root _NET_SUPPORTING_WM_CHECK _NET_CLIENT_LIST_STACKING 2>/dev/null");
            if (root.find("_NET_SUPPORTING_WM_CHECK(WINDOW)") != std::string::npos &&
                root.find("_NET_CLIENT_LIST_STACKING(WINDOW)") != std::string::npos)
                return;
            // With WNOHANG the call returns 0 while the manager runs and its pid once it has
            // ended, and in that case reaps it as well.
            ended = waitpid(manager_, nullptr, WNOHANG) == manager_;
            if (!ended)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Still running but never ready: another start is not tried, and both processes are
        // stopped below.
        if (!ended)
            break;
        // The process is already reaped, so its pid may be given to another one and must not be
        // signalled.
        manager_ = 0;
        // At most three managers are started. Each start truncates the error file, so the text
        // thrown here is that of the last one.
        if (attempt == 3) {
            stop(server_);
            std::ifstream text(said);
            throw std::runtime_error("openbox did not start (is it installed? setup/install-deps.sh): " +
                                     std::string(std::istreambuf_iterator<char>(text), {}));
        }
    }
    stop(manager_);
    stop(server_);
    throw std::runtime_error("openbox did not take the display");
}

ManagedDisplay::~ManagedDisplay()
{
    // The manager goes first, while the server it is a client of still runs.
    stop(manager_);
    stop(server_);
}

// Parses a line such as "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x600007, 0x800003" into
// those two numbers, the last being the topmost window. Without a "#" the property is not set, and
// the list is empty.
std::vector<unsigned long> ManagedDisplay::Stacking() const
{
    const std::string text = output("DISPLAY=" + display_ + " xprop -root _NET_CLIENT_LIST_STACKING");
    std::vector<unsigned long> windows;
    const auto hash = text.find('#');
    if (hash == std::string::npos)
        return windows;
    std::istringstream in(text.substr(hash + 1));
    std::string id;
    while (in >> id) {
        if (id.back() == ',')
            id.pop_back();
        windows.push_back(std::stoul(id, nullptr, 16));
    }
    return windows;
}

namespace {

// The X library and its test extension, reached at run time: only the tests that press keys
// through the window manager need them.
struct XKeys {
    using OpenDisplay = void* (*)(const char*);
    using CloseDisplay = int (*)(void*);
    using StringToKeysym = unsigned long (*)(const char*);
    using KeysymToKeycode = unsigned char (*)(void*, unsigned long);
    using Flush = int (*)(void*);
    using FakeKeyEvent = int (*)(void*, unsigned int, int, unsigned long);
    using FakeButtonEvent = int (*)(void*, unsigned int, int, unsigned long);
    using FakeMotionEvent = int (*)(void*, int, int, int, unsigned long);
    // Each pointer stays null until its symbol is found, which is what usable() tests.
    OpenDisplay open = nullptr;
    CloseDisplay close = nullptr;
    StringToKeysym keysym = nullptr;
    KeysymToKeycode keycode = nullptr;
    Flush flush = nullptr;
    FakeKeyEvent fake = nullptr;
    FakeButtonEvent button = nullptr;
    FakeMotionEvent motion = nullptr;

    // A missing library leaves all the pointers null, a missing symbol only its own. The libraries
    // stay loaded for the life of the program, since the pointers lead into them.
    XKeys()
    {
        void* x11 = dlopen("libX11.so.6", RTLD_NOW);
        void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11 || !xtst)
            return;
        open = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
        close = reinterpret_cast<CloseDisplay>(dlsym(x11, "XCloseDisplay"));
        keysym = reinterpret_cast<StringToKeysym>(dlsym(x11, "XStringToKeysym"));
        keycode = reinterpret_cast<KeysymToKeycode>(dlsym(x11, "XKeysymToKeycode"));
        flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
        fake = reinterpret_cast<FakeKeyEvent>(dlsym(xtst, "XTestFakeKeyEvent"));
        button = reinterpret_cast<FakeButtonEvent>(dlsym(xtst, "XTestFakeButtonEvent"));
        motion = reinterpret_cast<FakeMotionEvent>(dlsym(xtst, "XTestFakeMotionEvent"));
    }
    bool usable() const { return open && close && keysym && keycode && flush && fake && button && motion; }
};

} // namespace

namespace {

// Keys and buttons are held as a hand holds them, the program's events processed meanwhile.
// The display repeats no key: a window the key opens runs its own loop inside the hold, which
// on a busy machine outlasts any repeat delay, and a repeated alt+F4 would ask twice.
void hold()
{
    QElapsedTimer held;
    held.start();
    // The time is looked at only between rounds, so a modal loop that starts inside processEvents
    // keeps the key down until that window closes.
    while (held.elapsed() < 100) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

const XKeys& xkeys()
{
    // The libraries are loaded once, at the first press; the connection to the display is opened
    // anew for each press.
    static const XKeys x;
    return x;
}

} // namespace

namespace {

// Presses, holds briefly and releases through the display's XTest calls; false when they
// cannot be used.
bool pressHeld(const std::function<void(const XKeys&, void*)>& press,
               const std::function<void(const XKeys&, void*)>& release)
{
    const XKeys& x = xkeys();
    if (!x.usable())
        return false;
    // A null name makes Xlib take the display from DISPLAY, which ManagedDisplay has set.
    void* display = x.open(nullptr);
    if (!display)
        return false;
    press(x, display);
    // Xlib buffers requests: without the flush the server could get the press only together with
    // the release, and nothing would be held.
    x.flush(display);
    hold();
    release(x, display);
    x.flush(display);
    x.close(display);
    // Lets the effects of the press arrive before the caller looks. The true that follows says
    // that the events were sent, not that a window took them.
    Settle();
    return true;
}

} // namespace

bool Click(const QPoint& at)
{
    return pressHeld(
        [&](const XKeys& x, void* display) {
            // XTest presses a button wherever the pointer is, so the pointer has to be moved
            // first. Screen -1 stands for the one the pointer is on.
            x.motion(display, -1, at.x(), at.y(), 0);
            x.button(display, 1, 1, 0);
        },
        [](const XKeys& x, void* display) { x.button(display, 1, 0, 0); });
}

bool PressKeys(const std::vector<std::string>& keys)
{
    // Shared by the two steps: the press fills it and the release walks it backwards, so {"Alt_L",
    // "F4"} goes down in that order and comes up as F4, then Alt_L.
    std::vector<unsigned int> codes;
    return pressHeld(
        [&](const XKeys& x, void* display) {
            for (const std::string& key : keys)
                codes.push_back(x.keycode(display, x.keysym(key.c_str())));
            for (unsigned int code : codes)
                x.fake(display, code, 1, 0);
        },
        [&](const XKeys& x, void* display) {
            for (auto code = codes.rbegin(); code != codes.rend(); ++code)
                x.fake(display, *code, 0, 0);
        });
}

ManagedDisplay& Display(int width, int height)
{
    // Only the first call's size counts. Later calls without arguments, as in Managed, get the
    // display that already stands; it is stopped when the program's statics are destroyed.
    static ManagedDisplay display(width, height);
    return display;
}

bool WaitUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        QApplication::processEvents();
        // Tested after the events and before the limit, so the condition is looked at least once
        // even with a limit of 0, and once more after the last sleep.
        if (condition())
            return true;
        if (timer.elapsed() > limitMs)
            return false;
        QThread::msleep(10);
    }
}

bool Managed(const QWidget& window)
{
    // On the xcb platform winId() is the X window's own id, so it can be compared with the ids
    // from xprop.
    const auto order = Display().Stacking();
    return std::find(order.begin(), order.end(), window.winId()) != order.end();
}

bool ActiveOnTop(const QWidget& window)
{
    // Qt's own view is asked first, as it costs nothing; reading the stacking starts a process.
    if (QApplication::activeWindow() != &window)
        return false;
    const auto order = Display().Stacking();
    return !order.empty() && order.back() == window.winId();
}

void Settle()
{
    std::pair<QWidget*, std::vector<unsigned long>> last{QApplication::activeWindow(), Display().Stacking()};
    int quiet = 0;
    // A display that never falls quiet is no failure here: once the patience is over the result is
    // dropped and the caller goes on to its own checks.
    static_cast<void>(WaitUntil([&] {
        QThread::msleep(40);
        QApplication::processEvents();
        std::pair<QWidget*, std::vector<unsigned long>> now{QApplication::activeWindow(), Display().Stacking()};
        // Three equal looks in a row are needed, each at least 40 ms after the one before; a
        // change of the active window or of the stacking starts the count again from 0.
        quiet = now == last ? quiet + 1 : 0;
        last = std::move(now);
        return quiet >= 3;
    }));
}

QRect OnScreen(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

std::string UnreachableButtons(const QWidget& form, const QRect& visible)
{
    std::string names;
    for (const QWidget* control : form.findChildren<QWidget*>()) {
        // A combo box counts only while enabled, whereas buttons, line edits and spin boxes count
        // even when disabled.
        const bool entry = qobject_cast<const QLineEdit*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
                           (qobject_cast<const QComboBox*>(control) && control->isEnabled());
        // isVisibleTo asks whether the control would show if the form did, so controls on a hidden
        // tab page are passed over.
        if ((!qobject_cast<const QAbstractButton*>(control) && !entry) || !control->isVisibleTo(&form) ||
            control->window() != form.window())
            continue;
        // A box of a grid's cell editor or a spin box's own line edit is not one of the form's.
        if (qobject_cast<const QLineEdit*>(control) && (qobject_cast<const QAbstractSpinBox*>(control->parentWidget()) ||
                                                        qobject_cast<const QComboBox*>(control->parentWidget())))
            continue;
        // Each scroll area around the control cuts the visible part down to its viewport. If
        // 800x600 is visible and the viewport shows only the top 400 rows, a button 30 high at row
        // 390 ends at row 420 and is reported, although it lies inside the window.
        QRect seen = visible;
        for (const QWidget* p = control->parentWidget(); p && p != &form; p = p->parentWidget())
            if (const auto* area = qobject_cast<const QScrollArea*>(p))
                seen = seen.intersected(OnScreen(*area->viewport()));
        if (!seen.contains(OnScreen(*control))) {
            const auto* button = qobject_cast<const QAbstractButton*>(control);
            const QString caption = button && !button->text().isEmpty() ? button->text() : control->objectName();
            // Each name is preceded by a blank, so two missing buttons give " OK 閉じる".
            names += " " + (caption.isEmpty() ? QString(control->metaObject()->className()) : caption).toStdString();
        }
    }
    return names;
}

std::string UnreachableButtons(const QWidget& window)
{
    return UnreachableButtons(window, QGuiApplication::primaryScreen()->availableGeometry().intersected(OnScreen(window)));
}

void ExpectFitsTheScreen(QWidget& window, const std::string& name)
{
    // The size with title bar and borders is known only once the manager has framed the window;
    // measured earlier, the frame would come out too small.
    ASSERT_TRUE(WaitUntil([&] { return Managed(window); })) << name;
    Settle();
    // Saved before the checks, so that the picture is there when they fail.
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        QString::fromStdString(testsupport::PictureFile("small_" + name + ".png")));
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame))
        << name << ": " << frame.width() << "x" << frame.height() << " at " << frame.x() << "," << frame.y();
    EXPECT_EQ(UnreachableButtons(window), "") << name;
}

namespace {
// Raised by OnActiveModal and lowered just before its action runs or is given up. While it is
// above 0, the application's watch on unhandled modal windows starts its count afresh at each
// look.
int modalActionsWaiting = 0;
} // namespace

bool ModalActionWaiting() { return modalActionsWaiting > 0; }

void OnActiveModal(std::function<void(QWidget&)> act)
{
    // A timer also fires inside the modal window's own event loop, where the calling code is stuck
    // in exec(). It belongs to qApp, so the application object must exist by now.
    auto* poll = new QTimer(qApp);
    auto* waited = new QElapsedTimer;
    waited->start();
    ++modalActionsWaiting;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        const bool ready = modal && ActiveOnTop(*modal);
        if (!ready && waited->elapsed() < kPatienceMs)
            return;
        // The timer is stopped before the action runs: the action may process events itself, and
        // the timer would then fire again and act twice. It is deleted later and not at once,
        // because this lambda belongs to its connection and is still running.
        poll->stop();
        poll->deleteLater();
        delete waited;
        --modalActionsWaiting;
        if (ready)
            act(*modal);
        else if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
    });
    poll->start(20);
}

void EscOnNextModal(bool& closed)
{
    // The variable is written again when the modal window has been dealt with, so it has to
    // outlive that window's loop.
    closed = false;
    OnActiveModal([&closed](QWidget& modal) {
        EXPECT_TRUE(PressKeys({"Escape"}));
        closed = WaitUntil([&] { return !modal.isVisible(); });
        if (auto* dialog = qobject_cast<QDialog*>(&modal); dialog && !closed)
            dialog->reject();
    });
}

bool TypeAtEnd(QLineEdit& box, const std::string& key)
{
    // The key serves both as X key name and as the text expected, which fits keys named by their
    // own character, such as "5". The click leaves the cursor somewhere in the text, so End comes
    // first: without it "12" could become "152" and not "125".
    const QString before = box.text();
    return Click(box.mapToGlobal(box.rect().center())) && PressKeys({"End"}) && PressKeys({key}) &&
           WaitUntil([&] { return box.text() == before + QString::fromStdString(key); });
}

namespace {

QWidget* behindProxies(QWidget* control)
{
    // A proxy may have a proxy of its own, so the chain is followed to its end; null comes back as
    // null.
    while (control && control->focusProxy())
        control = control->focusProxy();
    return control;
}

// A widget that shows no place for typing or pressing while it has the keys.
bool isNothing(const QWidget& widget, const QWidget& form)
{
    if (&widget == &form || widget.isWindow())
        return true;
    // A checkable group box takes the keys for its check mark; a plain one is only a frame.
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        return !group->isCheckable();
    // The class name is compared exactly, since a cast would also match derived widgets that do
    // take keys: nearly every control derives from QWidget, and QLineEdit would count as nothing.
    const QString kind = widget.metaObject()->className();
    for (const char* plain : {"QWidget", "QFrame", "QLabel", "QScrollArea", "QMdiArea", "QMdiSubWindow", "QStackedWidget",
                              "QSplitter", "QTabWidget", "QDialog"})
        if (kind == plain)
            return true;
    return false;
}

bool insideItemView(const QWidget& control, const QWidget& form)
{
    // The search begins at the parent, so a list or grid is a control of the form itself, and only
    // what lies within it is set aside.
    for (const QWidget* p = control.parentWidget(); p && p != &form; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// Gives texts such as "QLineEdit edtName" for the messages; a button without an object name is
// named by its caption.
std::string named(const QWidget* control)
{
    if (!control)
        return "nothing";
    QString name = control->objectName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control); button && name.isEmpty())
        name = button->text();
    return (QString(control->metaObject()->className()) + (name.isEmpty() ? "" : " " + name)).toStdString();
}

// The buttons that put the values of a form's boxes into its list or grid, and those that close it.
constexpr const char* kEntryButtons[] = {"設定", "追加", "変更", "更新", "挿入"};
// Full-width and half-width spellings are listed apart, because the captions are compared
// character by character.
constexpr const char* kClosingButtons[] = {"ＯＫ", "OK", "閉じる", "キャンセル", "ｷｬﾝｾﾙ"};

// A box a value is typed into.
bool isTypedInto(const QWidget& control)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(&control))
        return !line->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(&control))
        return !spin->isReadOnly();
    return false;
}

void pressTab(QWidget& at)
{
    // Sent straight to the widget and not through the display, so a walk of many Tabs needs no
    // holding and settling for each key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(&at, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(&at, &release);
    QApplication::processEvents();
}

} // namespace

std::string KeyWalkFaults(QWidget& form, const QWidget* first)
{
    // A splash takes no keys.
    if (form.window()->windowType() == Qt::SplashScreen)
        return "";
    std::string faults;
    const auto fault = [&faults](const std::string& what) { faults += (faults.empty() ? "" : "; ") + what; };
    if (!WaitUntil([&] { return form.window()->isActiveWindow(); }))
        return "the window never has the keyboard, " + named(QApplication::activeWindow()) + " has it";
    Settle();
    // The controls in Tab order; the radio buttons of a group are walked by arrows.
    QList<QWidget*> controls;
    // The focus chain is a ring through the whole window: the loop ends on coming back to the
    // form, and widgets outside the form are dropped. So is a widget with a focus proxy, since the
    // proxy gets the keys in its place.
    for (QWidget* w = form.nextInFocusChain(); w && w != &form; w = w->nextInFocusChain()) {
        if (!form.isAncestorOf(w) || w->window() != form.window() || !w->isVisible() || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy() || isNothing(*w, form) || insideItemView(*w, form) ||
            controls.contains(w))
            continue;
        controls.append(w);
    }
    // A window of a picture and menus alone: the keys are with the window, for its menus.
    if (controls.isEmpty())
        return faults;
    QWidget* const start = behindProxies(QApplication::focusWidget());
    QWidget* const expected = first ? behindProxies(const_cast<QWidget*>(first)) : controls.first();
    // Without a known starting control there is no place the round could come back to, so the walk
    // ends here.
    if (!start || !controls.contains(start)) {
        fault("opens with the keys on " + named(start));
        return faults;
    }
    if (start != expected)
        fault("opens with the keys in " + named(start) + ", not " + named(expected));
    QList<QWidget*> visited{start};
    bool back = false;
    // Twice as many presses as controls, 10 for 5, leave room for stops that are not in the list,
    // such as those inside a grid, and still end a round that never meets its start.
    for (int press = 0; press < 2 * controls.size() && !back; ++press) {
        QWidget* const from = QApplication::focusWidget();
        pressTab(*from);
        QWidget* const to = behindProxies(QApplication::focusWidget());
        if (!to || !to->isVisible() || to->window() != form.window() || !form.isAncestorOf(to)) {
            fault("Tab from " + named(from) + " leaves the keys on " + named(to));
            return faults;
        }
        // With a single control, staying in place is the whole round and no fault.
        if (to == from && controls.size() > 1) {
            fault("Tab stays in " + named(to));
            return faults;
        }
        // Noted without ending the walk, as the keys are still inside the form and the next Tab
        // can go on from there.
        if (!controls.contains(to) && !insideItemView(*to, form))
            fault("Tab from " + named(from) + " lands on " + named(to));
        back = to == start;
        if (!visited.contains(to))
            visited.append(to);
    }
    if (!back)
        fault("Tab never comes back to " + named(start));
    std::string missed;
    for (QWidget* control : controls) {
        if (visited.contains(control))
            continue;
        // Arrows move among the radio buttons of a group; Tab enters the group once.
        if (const auto* radio = qobject_cast<QRadioButton*>(control);
            radio && std::any_of(visited.begin(), visited.end(), [radio](QWidget* v) {
                const auto* other = qobject_cast<QRadioButton*>(v);
                // Radio buttons belong together when they share a QButtonGroup or, having none,
                // when they share a parent, which is how Qt makes them exclusive by default.
                return other && (radio->group() ? other->group() == radio->group()
                                                : !other->group() && other->parentWidget() == radio->parentWidget());
            }))
            continue;
        missed += " " + named(control);
    }
    if (!missed.empty())
        fault("Tab never reaches" + missed);
    // A box whose value goes into a list or grid through a button of its own (設定, 追加, 更新)
    // presses that button on Return, never the default that closes over the value.
    bool feedsAList = false;
    for (const QPushButton* button : form.findChildren<QPushButton*>()) {
        // The mark of the shortcut letter is taken out before comparing, so "&OK" is found as
        // "OK".
        const QString caption = button->text().remove('&');
        feedsAList = feedsAList || (button->isVisible() && button->window() == form.window() &&
                                    std::any_of(std::begin(kEntryButtons), std::end(kEntryButtons),
                                                [&caption](const char* entry) { return caption.startsWith(entry); }));
    }
    // The default closes the form over a value not yet set (ＯＫ, 閉じる, キャンセル).
    const QAbstractButton* byDefault = keyboard::DefaultButton(form);
    // Without a default button the caption is empty and starts with none of the closing words, so
    // the check below finds nothing.
    const QString defaultCaption = byDefault ? byDefault->text().remove('&') : QString();
    const bool defaultCloses = std::any_of(std::begin(kClosingButtons), std::end(kClosingButtons),
                                           [&defaultCaption](const char* closing) { return defaultCaption.startsWith(closing); });
    for (QWidget* control : controls)
        if (feedsAList && defaultCloses && isTypedInto(*control) && !keyboard::ReturnButton(*control))
            fault("Return in " + named(control) + " presses " + named(byDefault) + ", not the button that sets its value");
    // Return in the first box of a dialog presses its ＯＫ, unless it has a button of its own.
    if ((!keyboard::IsDialog(form) && !qobject_cast<QDialog*>(form.window())) || keyboard::ReturnButton(*start))
        return faults;
    // Both the full-width and the half-width caption count; if several buttons match, the last one
    // found is used.
    QAbstractButton* ok = nullptr;
    for (QPushButton* button : form.findChildren<QPushButton*>()) {
        const QString caption = button->text().remove('&');
        if (button->isVisible() && button->window() == form.window() && (caption.startsWith("ＯＫ") || caption.startsWith("OK")))
            ok = button;
    }
    // After a full round the keys are back in the starting control, so this looks at the first
    // box. If a button has the keys, the check is left out.
    if (ok && !qobject_cast<QAbstractButton*>(QApplication::focusWidget()) && keyboard::DefaultButton(form) != ok)
        fault("Return in " + named(QApplication::focusWidget()) + " presses " + named(keyboard::DefaultButton(form)) + ", not " + named(ok));
    return faults;
}

void ExpectEscCloses(QWidget& dialog, const std::string& name)
{
    // The dialog may be a screen inside a main window, so it is the window around it that must be
    // active.
    ASSERT_TRUE(WaitUntil([&] { return dialog.window()->isActiveWindow(); })) << name << " does not have the keyboard";
    Settle();
    // A window that deletes itself when closed is closed once it is gone.
    const QPointer<QWidget> open(&dialog);
    ASSERT_TRUE(PressKeys({"Escape"}));
    EXPECT_TRUE(WaitUntil([&] { return !open || !open->isVisible(); })) << "Esc left " << name << " open";
}

void ExpectWalkedByKeys(QWidget& form, const std::string& name, const QWidget* first)
{
    // An EXPECT, so that a dialog with faults is still closed below. Esc comes last because the
    // walk needs the form open.
    EXPECT_EQ(KeyWalkFaults(form, first), "") << name;
    if (keyboard::IsDialog(form))
        ExpectEscCloses(form, name);
}

} // namespace testapp
