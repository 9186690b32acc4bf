#include "shared/widgets/trappingapp.h"

#include "shared/common/messages.h"
#include "shared/widgets/choicelists.h"
#include "shared/widgets/keyboard.h"
#include "shared/widgets/typedwork.h"

#include <QWidget>

#include <cstdio>
#include <string>

namespace {

// The label of an error trapped in an event of `receiver`: its window's class and its own
// name or class ("frmRyuryo.cmdModify").
std::string trapLabel(const QObject* receiver)
{
    if (!receiver)
        return "Main";
    const std::string own =
        receiver->objectName().isEmpty() ? receiver->metaObject()->className() : receiver->objectName().toStdString();
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    const QWidget* window = widget ? widget->window() : nullptr;
    if (!window || window == widget)
        return own;
    return std::string(window->metaObject()->className()) + "." + own;
}

} // namespace

// Every program's keys follow its windows the same way, no road out of a form drops what was
// typed in it, and its lists show what they hold.
TrappingApplication::TrappingApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    keyboard::FollowWindows(*this);
    typedwork::Watch(*this);
    choicelists::DrawOnlyTheChoice(*this);
}

bool TrappingApplication::notify(QObject* receiver, QEvent* event)
{
    // The last resort: our own handlers trap what they throw before it reaches Qt's frames.
    return Trap(receiver, [&] { return QApplication::notify(receiver, event); });
}

bool TrappingApplication::Trap(const QObject* receiver, const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (...) {
        const msg::TrappedError err = msg::trappedError();
        const std::string label = trapLabel(receiver);
        try {
            mdlMsgBox::RunErrorBox(label, "エラー", err);
        } catch (...) {
            // No box can be shown (no message service): the error is not lost all the same.
            std::fprintf(stderr, "実行中にエラー (No.%d) が発生しました。%s\n%s\n", int(err.number), label.c_str(),
                         err.description.c_str());
        }
        return false;
    }
}
