/*
 * Converts, cuts, pads, searches and formats UTF-8 text. Routines that count characters decode
 * with toChars, work on one code point per element and encode again with toUtf8. Those that count
 * bytes take their widths from the cp932 functions, while replacing, counting and splitting search
 * the UTF-8 bytes directly. The Format10 functions share format10, which picks a picture by range
 * and aligns the result. Nothing here keeps state between calls.
 */
#include "shared/common/basString2.h"

#include "platform/text/cp932.h"
#include "shared/common/numbers.h"

#include <algorithm>
#include <array>

namespace basString2 {
namespace {

// Decodes without validating, so the input has to be well-formed UTF-8. The lead byte gives the
// length and the top bits, and each following byte adds six: E3 81 82 gives 3, then 0xC1, then
// U+3042.
std::u32string toChars(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // The second condition stops a sequence cut off at the end of the text from being read
        // past it.
        for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += len;
    }
    return out;
}

// The reverse of toChars: the size of the code point decides between one and four bytes, so U+3042
// becomes E3 81 82 again.
std::string toUtf8(std::u32string_view chars)
{
    std::string out;
    for (char32_t cp : chars) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Folds ASCII letters only. One character stays one character, so positions found in folded text
// also hold in the original.
char32_t upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - 32 : c; }

// Half-width katakana U+FF61..U+FF9F and their full-width forms.
constexpr std::array<char32_t, 63> fullKana = {
    U'。', U'「', U'」', U'、', U'・', U'ヲ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ャ', U'ュ', U'ョ', U'ッ', U'ー',
    U'ア', U'イ', U'ウ', U'エ', U'オ', U'カ', U'キ', U'ク', U'ケ', U'コ', U'サ', U'シ', U'ス', U'セ', U'ソ', U'タ',
    U'チ', U'ツ', U'テ', U'ト', U'ナ', U'ニ', U'ヌ', U'ネ', U'ノ', U'ハ', U'ヒ', U'フ', U'ヘ', U'ホ', U'マ', U'ミ',
    U'ム', U'メ', U'モ', U'ヤ', U'ユ', U'ヨ', U'ラ', U'リ', U'ル', U'レ', U'ロ', U'ワ', U'ン', U'゛', U'゜'};
// The first half-width form and the two sound marks. fullKana is in code order, so a character's
// offset from HalfBase is its index there: U+FF76 minus U+FF61 is 21, the place of カ.
constexpr char32_t HalfBase = 0xFF61, HalfVoiced = 0xFF9E, HalfSemiVoiced = 0xFF9F;

// Tells whether a voiced form exists. The ranges also span kana that are already voiced, such as
// ガ, so a caller whose character does not come from fullKana must check that as well.
bool takesVoiced(char32_t full)
{
    return (full >= U'カ' && full <= U'ト' && full != U'ッ') || (full >= U'ハ' && full <= U'ホ') || full == U'ウ';
}
bool takesSemiVoiced(char32_t full) { return full >= U'ハ' && full <= U'ホ'; }

std::u32string wide(std::u32string_view s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        // The blank is handled apart because the shift used for the other ASCII characters would
        // give U+FF00, not the full-width blank U+3000.
        if (c == U' ') {
            out += U'\u3000';
        } else if (c > 0x20 && c < 0x7F) {
            out += c - 0x21 + 0xFF01;
        } else if (c >= HalfBase && c <= HalfSemiVoiced) {
            char32_t full = fullKana[c - HalfBase];
            const char32_t next = i + 1 < s.size() ? s[i + 1] : 0;
            // A kana and the mark after it become one character, and ++i consumes the mark. The
            // voiced form is the next code point, except for ウ, whose ヴ lies elsewhere. A mark
            // that fits no kana before it is converted by itself through the table.
            if (next == HalfVoiced && takesVoiced(full)) {
                full = full == U'ウ' ? U'ヴ' : full + 1;
                ++i;
            } else if (next == HalfSemiVoiced && takesSemiVoiced(full)) {
                // ハ, バ and パ follow each other in code order, so the semi-voiced form is two
                // further on.
                full += 2;
                ++i;
            }
            out += full;
        } else {
            out += c;
        }
    }
    return out;
}

std::u32string narrow(std::u32string_view s)
{
    std::u32string out;
    for (char32_t c : s) {
        if (c == U'\u3000') {
            out += U' ';
            continue;
        }
        if (c >= 0xFF01 && c <= 0xFF5E) {
            out += c - 0xFF01 + 0x21;
            continue;
        }
        // Splits a voiced kana into its base and a mark, so one character can become two. ガ is not
        // in fullKana, but the character before it, カ, is.
        char32_t mark = 0;
        char32_t base = c;
        if (c == U'ヴ') {
            base = U'ウ', mark = HalfVoiced;
        } else if (std::find(fullKana.begin(), fullKana.end(), c) == fullKana.end()) {
            // The table lookup matters for パ: the character before it is バ, which passes
            // takesVoiced but is not in the table, so the next branch finds ハ two back.
            if (takesVoiced(c - 1) && c - 1 != U'ウ' && std::find(fullKana.begin(), fullKana.end(), c - 1) != fullKana.end())
                base = c - 1, mark = HalfVoiced;
            else if (takesSemiVoiced(c - 2) && std::find(fullKana.begin(), fullKana.end(), c - 2) != fullKana.end())
                base = c - 2, mark = HalfSemiVoiced;
        }
        const auto at = std::find(fullKana.begin(), fullKana.end(), base);
        // No half-width form exists, as for kanji or hiragana, so the character stays as it is.
        if (at == fullKana.end()) {
            out += c;
            continue;
        }
        out += HalfBase + static_cast<char32_t>(at - fullKana.begin());
        if (mark)
            out += mark;
    }
    return out;
}

// One span of values and its picture. The closed end is the one nearer zero, so an exact power of
// ten falls in the span of the longer numbers: -1e7 takes Neg1e9, not Neg1e7.
struct Range {
    double lo, hi;
    bool negative; // negative ranges: lo < x <= hi; positive: lo <= x < hi
    const char* picture;
};

// Takes the first matching range, or `otherwise` when none matches. The ranges passed below do not
// overlap, so their order in a list does not affect the result. Values of -1e9 and below, or 1e10
// and above, match none and come out wider than 10 characters, as AlignRight does not cut.
std::string format10(double x, std::initializer_list<Range> ranges, const char* otherwise)
{
    const char* picture = otherwise;
    for (const Range& r : ranges)
        if (r.negative ? (r.lo < x && x <= r.hi) : (r.lo <= x && x < r.hi)) {
            picture = r.picture;
            break;
        }
    return AlignRight(numbers::Format(x, picture), 10);
}

} // namespace

bool IsEmptyText(std::string_view text) { return text.empty(); }

std::string StrConvVar(std::string_view value, int code)
{
    // The code is compared as a whole, not as bit flags: a sum such as Wide + Narrow reaches the
    // default and returns the text unchanged.
    switch (code) {
    // The result is CP932 bytes, so it must not be passed to the routines here that expect UTF-8.
    case ToAnsi: return cp932::fromUtf8(value);
    case FromAnsi: return cp932::toUtf8(value);
    case Wide: return toUtf8(wide(toChars(value)));
    case Narrow: return toUtf8(narrow(toChars(value)));
    default: return std::string(value);
    }
}

std::string FirstChar(std::string_view text) { return toUtf8(toChars(text).substr(0, 1)); }

std::string DropFirstChar(std::string_view text)
{
    const std::u32string chars = toChars(text);
    // substr(1) on an empty text would throw.
    return chars.empty() ? std::string() : toUtf8(std::u32string_view(chars).substr(1));
}

std::string ReverseText(std::string_view text)
{
    std::u32string chars = toChars(text);
    std::reverse(chars.begin(), chars.end());
    return toUtf8(chars);
}

std::int32_t LenAnsi(std::string_view text) { return static_cast<std::int32_t>(cp932::byteWidth(text)); }

std::string LeftAnsi(std::string_view text, std::int32_t n)
{
    // A negative n is raised to 0 first; converted to size_t it would become a huge count.
    return cp932::leftBytes(text, static_cast<std::size_t>(std::max(n, 0)));
}

// Walks the characters while adding up their CP932 widths. In "aあb" they start at bytes 1, 2 and
// 4: start 2 with length 2 gives "あ", while start 3 without a length drops "あ", which begins
// before it, and gives "b".
std::string MidAnsi(std::string_view text, std::int32_t start, std::int32_t length)
{
    std::string out;
    std::int32_t at = 1; // byte position of the current character
    const std::u32string chars = toChars(text);
    for (char32_t c : chars) {
        const std::string one = toUtf8(std::u32string(1, c));
        const auto width = static_cast<std::int32_t>(cp932::byteWidth(one));
        if (at >= start && (length < 0 || at + width <= start + length))
            out += one;
        at += width;
    }
    return out;
}

// The blanks go after the text. The width is in CP932 bytes, so "あ" padded to 4 gets two blanks.
std::string PadLeftAnsi(std::string_view text, std::int32_t width)
{
    const std::int32_t have = LenAnsi(text);
    std::string out(text);
    if (have < width)
        out.append(static_cast<std::size_t>(width - have), ' ');
    return out;
}

// Counts characters, unlike PadLeftAnsi: "あ" aligned in 3 gets two blanks and takes 4 bytes in
// CP932.
std::string AlignRight(std::string_view text, std::int32_t n)
{
    const auto have = static_cast<std::int32_t>(toChars(text).size());
    return have >= n ? std::string(text) : std::string(static_cast<std::size_t>(n - have), ' ') + std::string(text);
}

// The first byte is enough, as every byte of a multi-byte UTF-8 character is 0x80 or above. Empty
// text gives false.
bool IsAsciiChar(std::string_view text) { return !text.empty() && static_cast<unsigned char>(text[0]) < 0x80; }

// Looks at the first two characters: "ab" gives true, "aあ" and a lone "a" give false, and empty
// text counts as true.
bool IsSingleByteHead(std::string_view text)
{
    if (text.empty())
        return true;
    const std::u32string chars = toChars(text);
    return chars.size() >= 2 && chars[0] < 0x80 && chars[1] < 0x80;
}

std::string ToKey(std::int32_t n) { return "Key" + std::to_string(n); }

// Drops the first three characters without checking that they are "Key". The min keeps substr from
// throwing on a shorter key.
std::int32_t FromKey(std::string_view key)
{
    const std::u32string chars = toChars(key);
    return static_cast<std::int32_t>(numbers::Val(toUtf8(std::u32string_view(chars).substr(std::min<std::size_t>(3, chars.size())))));
}

std::string ReplaceText(std::string_view text, std::string_view search, std::string_view replacement)
{
    return ReplaceTextCore(text, search, replacement);
}

std::string ReplaceTextFlag(std::string_view text, std::string_view search, std::string_view replacement,
                            bool& changed)
{
    std::string out = ReplaceTextCore(text, search, replacement);
    // Compares the texts instead of noting a hit, so replacing a string with itself reports no
    // change.
    changed = out != text;
    return out;
}

// Works from left to right and goes on after each hit, so hits do not overlap and inserted text is
// not searched again: "aa" to "b" turns "aaa" into "ba".
std::string ReplaceTextCore(std::string_view text, std::string_view search, std::string_view replacement)
{
    // An empty search would match without moving `from` on, and the loop would not end.
    if (search.empty())
        return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (auto at = text.find(search); at != std::string_view::npos; at = text.find(search, from)) {
        out.append(text.substr(from, at - from)).append(replacement);
        from = at + search.size();
    }
    return out.append(text.substr(from));
}

std::int32_t InStrNoCase(std::string_view text, std::string_view search) { return InStrNoCase(1, text, search); }

std::int32_t InStrNoCase(std::int32_t start, std::string_view text, std::string_view search)
{
    return InStrNoCase(start, text, search, 1);
}

// The result counts from the start of the text, not from `start`: searching "xAbab" for "ab" gives
// 2 from start 1 and 4 from start 3.
std::int32_t InStrNoCase(std::int32_t start, std::string_view text, std::string_view search, int compare)
{
    std::u32string t = toChars(text);
    std::u32string s = toChars(search);
    if (compare != 0) {
        std::transform(t.begin(), t.end(), t.begin(), upper);
        std::transform(s.begin(), s.end(), s.begin(), upper);
    }
    // An empty search may also start one past the end and is found there, which is why the limit
    // grows by one; it also makes an empty search in an empty text give 1.
    if (start < 1 || static_cast<std::size_t>(start) > t.size() + (s.empty() ? 1 : 0))
        return 0;
    const auto at = t.find(s, static_cast<std::size_t>(start - 1));
    return at == std::u32string::npos ? 0 : static_cast<std::int32_t>(at + 1);
}

// Without a NUL, find returns npos and substr keeps the whole text.
std::string CutAtNul(std::string_view text) { return std::string(text.substr(0, text.find('\0'))); }

std::int32_t CountOf(std::string_view text, std::string_view search)
{
    if (text.empty() || search.empty())
        return 0;
    std::int32_t count = 0;
    for (auto at = text.find(search); at != std::string_view::npos; at = text.find(search, at + 1)) {
        ++count;
        // step over the whole first character of the occurrence, as the count goes on after it
        while (at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80)
            ++at;
    }
    return count;
}

// Separators at the ends or side by side give empty pieces: "a,,b," gives "a", "", "b" and "".
std::vector<std::string> SplitToArray(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    if (text.empty())
        return pieces;
    std::size_t from = 0;
    // With an empty separator the loop is skipped and the whole text is the single piece;
    // otherwise `from` would not move on.
    for (auto at = text.find(separator); !separator.empty() && at != std::string_view::npos;
         at = text.find(separator, from)) {
        pieces.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    pieces.emplace_back(text.substr(from));
    return pieces;
}

// With "/" as separator, "a/b/c" gives front "a/b/" and back "c"; without one, front is empty and
// back takes everything. The result is true in every case.
bool SplitFirst(std::string_view text, char separator, std::string& front, std::string& back)
{
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    const std::string trimmed =
        first == std::string_view::npos ? std::string() : std::string(text.substr(first, last - first + 1));
    // Comes after the trimming, so a blank that stands before a closing CR LF is kept.
    const std::string s = ReplaceTextCore(trimmed, "\r\n", "");
    const auto at = s.rfind(separator);
    front = at == std::string::npos ? std::string() : s.substr(0, at + 1);
    back = at == std::string::npos ? s : s.substr(at + 1);
    return true;
}

// Blanks outside the quotes go, those inside stay, and each doubled quote becomes one: "a""b" in
// quotes gives a"b. A lone quote character is too short to be a pair and is returned as it is.
std::string Unquote(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const std::string_view t = text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
        return ReplaceTextCore(t.substr(1, t.size() - 2), "\"\"", "\"");
    return std::string(t);
}

// Ranges shared by the four formats, largest magnitudes first.
constexpr Range Neg1e9{-1e9, -1e7, true, "#########0;-########0"};
constexpr Range Neg1e7{-1e7, -1e6, true, "#######0.0;-######0.0"};
constexpr Range Neg1e6{-1e6, -1e5, true, "######0.00;-#####0.00"};
constexpr Range Neg1e5{-1e5, -1e4, true, "#####0.000;-####0.000"};
constexpr Range Neg1e4{-1e4, -1e3, true, "####0.0000;-###0.0000"};
constexpr Range Pos1e4{1e4, 1e5, false, "####0.0000"};
constexpr Range Pos1e5{1e5, 1e6, false, "#####0.000"};
constexpr Range Pos1e6{1e6, 1e7, false, "######0.00"};
constexpr Range Pos1e7{1e7, 1e8, false, "#######0.0"};
// Spans two powers of ten, since without decimals both nine and ten digits fit.
constexpr Range Pos1e8{1e8, 1e10, false, "#########0"};

std::string Format10Col1(double x)
{
    return format10(x, {Neg1e9, Neg1e7, Pos1e7, Pos1e8}, "#######0.0;-######0.0");
}

// Three decimals as long as they fit: 1234567.891 is in Pos1e6 and gives "1234567.89".
std::string Format10Col3(double x)
{
    return format10(x, {Neg1e6, Neg1e7, Neg1e9, Pos1e8, Pos1e7, Pos1e6}, "#####0.000;-####0.000");
}

// Five decimals below 1e4, fewer above: 12345.678 is in Pos1e4 and gives "12345.6780".
std::string Format10Col5(double x)
{
    return format10(x, {Neg1e9, Neg1e7, Neg1e6, Neg1e5, Neg1e4, Pos1e4, Pos1e5, Pos1e6, Pos1e7, Pos1e8},
                    "###0.00000;-##0.00000");
}

// Eight decimals between 1 and 10, one fewer per further power of ten; negative values
// keep one position for the sign.
std::string Format10Col8(double x)
{
    // The last picture serves values between -0.1 and 1. As an example, 12.5 falls in the span
    // from 10 to 100 and gives "12.5000000".
    return format10(x,
                    {Neg1e9, Neg1e7, Neg1e6, Neg1e5, Neg1e4,
                     {-1e3, -100, true, "###0.00000;-##0.00000"},
                     {-100, -10, true, "##0.000000;-#0.000000"},
                     {-10, -1, true, "#0.0000000;-#0.000000"},
                     {-1, -0.1, true, "0.00000000;-0.0000000"},
                     {1, 10, false, "0.00000000"},
                     {10, 100, false, "#0.0000000"},
                     {100, 1e3, false, "##0.000000"},
                     {1e3, 1e4, false, "###0.00000"},
                     Pos1e4, Pos1e5, Pos1e6, Pos1e7, Pos1e8},
                    "0.00000000;-0.0000000");
}

} // namespace basString2
