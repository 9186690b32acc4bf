#pragma once
// A slot of our own under its error trap: what the slot throws is shown in the error-trap box
// naming the procedure ("frmRyuryo.cmdModify_Click") and the action ends there, before it can
// reach Qt's frames. The application's trap around the event loop stays a last resort.
#include "shared/common/messages.h"

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace trappedslot {

template <typename F>
class Slot;

// The slot to give `connect`: `slot` under mdlMsgBox::Trapped with `procedure`, title "エラー", taking the
// signal's arguments, its first one alone, or none. The check refuses a slot of ours not made here (by its type in
// the objects); a member of Qt's own (&QDialog::reject) runs no code of ours, unless a form overrides it.
template <typename F>
Slot<F> TrappedSlot(std::string procedure, F slot)
{
    return Slot<F>(std::move(procedure), std::move(slot));
}

// A functor connected by Qt: only TrappedSlot makes one, so the slot's type in the objects says
// that the connection is trapped.
template <typename F>
class Slot {
public:
    template <typename... Args>
    void operator()(const Args&... args)
    {
        mdlMsgBox::Trapped(procedure_, "エラー", [&] {
            if constexpr (std::is_invocable_v<F&, const Args&...>)
                slot_(args...);
            else if constexpr (std::is_invocable_v<F&, std::tuple_element_t<0, std::tuple<const Args&..., void*>>>)
                slot_(std::get<0>(std::forward_as_tuple(args...)));
            else
                slot_();
        });
    }

private:
    friend Slot TrappedSlot<F>(std::string, F);
    Slot(std::string procedure, F slot) : procedure_(std::move(procedure)), slot_(std::move(slot)) {}

    std::string procedure_;
    F slot_;
};

} // namespace trappedslot
