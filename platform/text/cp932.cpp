/*
 * Converts text between CP932 and UTF-8 through iconv, and measures, cuts and pads UTF-8 text by
 * the bytes it takes in CP932. The conversions share one loop that steps over a bad sequence and
 * goes on; the caller picks the replacement and the length of the step. Converters are kept per
 * thread, since an iconv descriptor carries state and must not be used by two threads at once. The
 * width functions do without iconv: they read the width off the UTF-8 bytes, and padding builds on
 * the cut.
 */
#include "platform/text/cp932.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace cp932 {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; on a sequence it cannot convert, appends `replacement` and skips
    // `skip(in)` bytes of input. `failed` hears the offset of each such sequence.
    template <typename Skip, typename Failed = void (*)(std::size_t)>
    std::string run(std::string_view in, std::string_view replacement, Skip skip, Failed failed = [](std::size_t) {})
    {
        std::string out;
        out.reserve(in.size() * 3 / 2 + 4);
        // The descriptor is reused from call to call, so it goes back to its initial state first.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, dst - buffer);
            // A full buffer (E2BIG) is no error: src has moved on and the next pass continues with
            // the buffer empty. After other failures src stands at the sequence that did not
            // convert.
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                failed(std::size_t(src - in.data()));
                out.append(replacement);
                // A character cut short at the end may ask for more bytes than are left; without
                // the min, srcLeft would wrap around.
                std::size_t n = std::min(srcLeft, skip(std::string_view(src, srcLeft)));
                src += n;
                srcLeft -= n;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

std::size_t utf8SequenceLength(unsigned char c)
{
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    // A stray continuation byte counts as one, so loops over the text still move on.
    return 1;
}

// Width in CP932 bytes of the UTF-8 character starting at s[0].
std::size_t charWidth(std::string_view s, std::size_t len)
{
    unsigned char c = s[0];
    if (c < 0x80) return 1;
    if (len == 3) {
        // U+FF61..U+FF9F, half-width katakana: EF BD A1..EF BD BF, EF BE 80..EF BE 9F
        unsigned char c1 = s[1], c2 = s[2];
        if (c == 0xEF && ((c1 == 0xBD && c2 >= 0xA1) || (c1 == 0xBE && c2 <= 0x9F))) return 1;
    }
    return 2;
}

} // namespace

bool isLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

namespace {

// A lead byte takes the byte after it along, so 90 20 is one bad sequence, not two. `rest` must
// not be empty.
std::size_t undecodedLength(std::string_view rest)
{
    return std::size_t{(isLeadByte(static_cast<unsigned char>(rest[0])) && rest.size() >= 2) ? 2u : 1u};
}

} // namespace

std::string toUtf8(std::string_view bytes)
{
    thread_local Converter conv("UTF-8", "CP932");
    return conv.run(bytes, "?", undecodedLength);
}

std::vector<std::size_t> undecodable(std::string_view bytes)
{
    std::vector<std::size_t> columns;
    // Text that is ASCII throughout, as most lines of numbers are, needs no converter.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return columns;
    thread_local Converter conv("UTF-8", "CP932");
    // Offsets count from 0, columns from 1: the lone lead byte of "AB\x89" has offset 2 and column
    // 3.
    conv.run(bytes, "", undecodedLength, [&](std::size_t at) { columns.push_back(at + 1); });
    return columns;
}

std::string fromUtf8(std::string_view utf8)
{
    thread_local Converter conv("CP932", "UTF-8");
    return conv.run(utf8, "\x81\x48", [](std::string_view rest) {
        return utf8SequenceLength(static_cast<unsigned char>(rest[0]));
    });
}

std::size_t byteWidth(std::string_view utf8)
{
    std::size_t width = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t len = std::min(utf8SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        width += charWidth(utf8.substr(i), len);
        i += len;
    }
    return width;
}

std::string leftBytes(std::string_view utf8, std::size_t maxBytes)
{
    std::size_t width = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        std::size_t len = std::min(utf8SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
        std::size_t w = charWidth(utf8.substr(i), len);
        if (width + w > maxBytes) break;
        width += w;
        i += len;
    }
    return std::string(utf8.substr(0, i));
}

std::string padRight(std::string_view utf8, std::size_t bytes)
{
    std::string s = leftBytes(utf8, bytes);
    // The cut is never wider than `bytes`, so the difference cannot wrap: two double-byte
    // characters cut to 3 leave width 2 and one blank.
    s.append(bytes - byteWidth(s), ' ');
    return s;
}

std::string padLeft(std::string_view utf8, std::size_t bytes)
{
    std::string s = leftBytes(utf8, bytes);
    return std::string(bytes - byteWidth(s), ' ') + s;
}

} // namespace cp932
