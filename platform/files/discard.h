#pragma once
// The one way production code drops a result it was told not to ignore: a call that says why,
// so that the reason stands beside the call and the build refuses one without it.
#include <cstddef>

// Why a result is dropped, as a literal of a few words: a reason under three different words or
// eight letters ("ignored", "ignore ignore"), or one holding a word that only marks a reason as
// still to be written (todo, fixme, xxx, tbd, placeholder), does not build.
class DiscardReason {
public:
    template <std::size_t N>
    consteval DiscardReason(const char (&text)[N])
    {
        std::size_t letters = 0, distinct = 0;
        // Bytes of UTF-8 text count as letters: a Japanese reason is words too.
        const auto inWord = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   static_cast<unsigned char>(c) >= 0x80;
        };
        for (std::size_t i = 0; i + 1 < N;) {
            if (!inWord(text[i])) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end + 1 < N && inWord(text[end]))
                ++end;
            letters += end - i;
            if (marksNoReason(text + i, end - i))
                throw "a discard's reason is still to be written";
            bool seen = false;
            for (std::size_t j = 0; j < i && !seen;) {
                if (!inWord(text[j])) {
                    ++j;
                    continue;
                }
                std::size_t other = j;
                while (inWord(text[other]))
                    ++other;
                seen = sameWord(text + j, other - j, text + i, end - i);
                j = other;
            }
            distinct += seen ? 0 : 1;
            i = end;
        }
        if (letters < 8 || distinct < 3)
            throw "a discard says in a few words why its result does not matter";
    }

private:
    static consteval char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
    static consteval bool sameWord(const char* a, std::size_t an, const char* b, std::size_t bn)
    {
        if (an != bn)
            return false;
        for (std::size_t k = 0; k < an; ++k)
            if (lower(a[k]) != lower(b[k]))
                return false;
        return true;
    }
    static consteval bool marksNoReason(const char* word, std::size_t n)
    {
        const char* const marks[] = {"todo", "fixme", "xxx", "tbd", "placeholder"};
        for (const char* mark : marks) {
            std::size_t length = 0;
            while (mark[length])
                ++length;
            if (sameWord(word, n, mark, length))
                return true;
        }
        return false;
    }
};

// Drops `result`, for `reason`.
template <class T>
constexpr void discard(T&& /*result*/, DiscardReason /*reason*/)
{
}
