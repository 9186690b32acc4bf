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

// For `connect`: `slot` under mdlMsgBox::Trapped with `procedure`, title "エラー". The slot takes the
// signal's arguments, its first one alone, or none, as Qt's own connections allow.
template <typename Slot>
auto Trapped(std::string procedure, Slot slot)
{
    return [procedure = std::move(procedure), slot = std::move(slot)](const auto&... args) mutable {
        mdlMsgBox::Trapped(procedure, "エラー", [&] {
            if constexpr (std::is_invocable_v<Slot&, decltype(args)...>)
                slot(args...);
            else if constexpr (std::is_invocable_v<Slot&, std::tuple_element_t<0, std::tuple<decltype(args)..., void*>>>)
                slot(std::get<0>(std::forward_as_tuple(args...)));
            else
                slot();
        });
    };
}

} // namespace trappedslot
