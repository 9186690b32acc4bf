#pragma once
// The one way production code drops a result it was told not to ignore: a call that says why,
// so that the reason stands beside the call and the build refuses one without it.
#include <cstddef>

// Why a result is dropped, as a literal of a few words: an empty or one-word reason does not
// build.
class DiscardReason {
public:
    template <std::size_t N>
    consteval DiscardReason(const char (&text)[N])
    {
        std::size_t letters = 0;
        bool words = false;
        for (std::size_t i = 0; i + 1 < N; ++i) {
            if (text[i] == ' ')
                words = words || letters > 0;
            else
                ++letters;
        }
        if (letters < 8 || !words)
            throw "a discard says in a few words why its result does not matter";
    }
};

// Drops `result`, for `reason`.
template <class T>
constexpr void discard(T&& /*result*/, DiscardReason /*reason*/)
{
}
