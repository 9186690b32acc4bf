#pragma once
// A callback a form hands to rules that live longer than the form (the document's save, a
// tool's rules kept by the main window): it ends with the form. Whatever closes the form (its
// buttons, Esc, its close box, ctrl+F4, another screen replacing it), the rules' later calls
// reach nothing, as a signal connected with the form as context does.
#include <QObject>
#include <QPointer>

#include <utility>

namespace formcallback {

// `call` while `form` lives; once the form is destroyed the callback does nothing and gives
// what its result type makes by default. Every form uses it for what it stores in rules it
// does not own.
template <typename Call>
auto EndingWith(const QObject& form, Call call)
{
    return [form = QPointer<const QObject>(&form), call = std::move(call)](auto&&... args) {
        using Result = decltype(call(std::forward<decltype(args)>(args)...));
        if (!form)
            return Result();
        return call(std::forward<decltype(args)>(args)...);
    };
}

} // namespace formcallback
