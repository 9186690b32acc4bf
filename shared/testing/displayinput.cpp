#include "shared/testing/displayinput.h"
#include "shared/testing/manageddisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPoint>
#include <QThread>

#include <dlfcn.h>

namespace testapp {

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
    OpenDisplay open = nullptr;
    CloseDisplay close = nullptr;
    StringToKeysym keysym = nullptr;
    KeysymToKeycode keycode = nullptr;
    Flush flush = nullptr;
    FakeKeyEvent fake = nullptr;
    FakeButtonEvent button = nullptr;
    FakeMotionEvent motion = nullptr;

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
    while (held.elapsed() < 100) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
}

const XKeys& xkeys()
{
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
    void* display = x.open(nullptr);
    if (!display)
        return false;
    press(x, display);
    x.flush(display);
    hold();
    release(x, display);
    x.flush(display);
    x.close(display);
    Settle();
    return true;
}

} // namespace

bool Click(const QPoint& at)
{
    return pressHeld(
        [&](const XKeys& x, void* display) {
            x.motion(display, -1, at.x(), at.y(), 0);
            x.button(display, 1, 1, 0);
        },
        [](const XKeys& x, void* display) { x.button(display, 1, 0, 0); });
}

bool PressKeys(const std::vector<std::string>& keys)
{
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

bool TypeAtEnd(QLineEdit& box, const std::string& key)
{
    const QString before = box.text();
    return Click(box.mapToGlobal(box.rect().center())) && PressKeys({"End"}) && PressKeys({key}) &&
           WaitUntil([&] { return box.text() == before + QString::fromStdString(key); });
}

} // namespace testapp
