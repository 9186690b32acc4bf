#include "engines/common/fixed.h"

#include "platform/text/cp932.h"
#include "platform/files/files.h"
#include "platform/files/replace.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

namespace eng {

namespace {

std::string withoutBlanks(std::string_view field)
{
    std::string s;
    for (char c : field)
        if (c != ' ' && c != '\t' && c != '\0')
            s += c;
    return s;
}

[[noreturn]] void badField(std::string_view field, const std::string& where)
{
    throw InputError(where + ": \"" + cp932::toUtf8(field) + "\" は数値ではありません");
}

// A value beyond the range of its type would be carried on as infinity and only show up as
// asterisks in the results: it is bad input.
[[noreturn]] void outOfRange(std::string_view field, const std::string& where)
{
    throw InputError(where + ": \"" + cp932::toUtf8(field) + "\" は範囲外の値です");
}

} // namespace

FixedRecord::FixedRecord(std::string bytes, std::string source, int lineNo)
    : source_(source.empty() ? nullptr : std::make_shared<const std::string>(std::move(source))), lineNo_(lineNo)
{
    auto text = std::make_shared<const std::string>(std::move(bytes));
    bytes_ = *text;
    text_ = std::move(text);
}

FixedRecord::FixedRecord(std::shared_ptr<const void> text, std::string_view bytes,
                         std::shared_ptr<const std::string> source, int lineNo)
    : text_(std::move(text)), bytes_(bytes), source_(std::move(source)), lineNo_(lineNo)
{
}

const std::string& FixedRecord::source() const
{
    static const std::string none;
    return source_ ? *source_ : none;
}

std::string_view FixedRecord::within(int col, int width) const
{
    std::size_t start = std::min(static_cast<std::size_t>(col - 1), bytes_.size());
    return bytes_.substr(start, static_cast<std::size_t>(width));
}

std::string FixedRecord::raw(int col, int width) const
{
    std::string out(static_cast<std::size_t>(width), ' ');
    std::size_t start = static_cast<std::size_t>(col - 1);
    for (std::size_t i = 0; i < out.size() && start + i < bytes_.size(); ++i)
        out[i] = bytes_[start + i];
    return out;
}

std::string FixedRecord::text(int col, int width) const
{
    return cp932::toUtf8(raw(col, width));
}

static std::string rtrim(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\0'))
        s.pop_back();
    return s;
}

std::string FixedRecord::trimmed(int col, int width) const
{
    return rtrim(text(col, width));
}

std::string FixedRecord::rest(int col) const
{
    if (static_cast<std::size_t>(col - 1) >= bytes_.size())
        return {};
    return rtrim(cp932::toUtf8(bytes_.substr(static_cast<std::size_t>(col - 1))));
}

bool FixedRecord::isBlank(int col, int width) const
{
    return raw(col, width).find_first_not_of(' ') == std::string::npos;
}

std::string FixedRecord::where(int col, int width) const
{
    std::ostringstream s;
    s << (source().empty() ? "入力" : source()) << " " << lineNo_ << " 行目 " << col << "-" << col + width - 1 << " 桁";
    return s.str();
}

// The place of a field is only worked out for a bad one: reading stays fast on big files.
// Blanks count as nothing, so the padding of a short line is only needed for the message.
int FixedRecord::integer(int col, int width) const
{
    try {
        return parseFixedInt32(within(col, width), {});
    } catch (const InputError&) {
        return parseFixedInt32(raw(col, width), where(col, width));
    }
}

float FixedRecord::real(int col, int width, int implied) const
{
    double v = real8(col, width, implied);
    float f = static_cast<float>(v);
    if (!std::isfinite(f))
        outOfRange(raw(col, width), where(col, width));
    return f;
}

double FixedRecord::real8(int col, int width, int implied) const
{
    try {
        return parseFixedReal(within(col, width), implied, {});
    } catch (const InputError&) {
        return parseFixedReal(raw(col, width), implied, where(col, width));
    }
}

long long parseFixedInt(std::string_view field, const std::string& where)
{
    std::string s = withoutBlanks(field);
    if (s.empty())
        return 0;
    std::size_t i = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        i = 1;
    }
    if (i == s.size())
        return 0;
    long long v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            badField(field, where);
        if (v > 100000000000000000LL)
            badField(field, where);
        v = v * 10 + (s[i] - '0');
    }
    return negative ? -v : v;
}

int parseFixedInt32(std::string_view field, const std::string& where)
{
    long long v = parseFixedInt(field, where);
    if (v > 2147483647LL || v < -2147483648LL)
        outOfRange(field, where);
    return static_cast<int>(v);
}

namespace {

// Plain fields ("  -12.345", "1250") without building strings: at most 15 digits and a small
// scale are exact in a double, so one multiplication or division rounds correctly. Anything
// else is left to the general reader.
bool parseSimpleReal(std::string_view field, int implied, double& out)
{
    std::size_t i = 0, n = field.size();
    while (i < n && field[i] == ' ')
        ++i;
    if (i == n)
        return false;
    bool negative = false;
    if (field[i] == '+' || field[i] == '-') {
        negative = field[i] == '-';
        ++i;
    }
    unsigned long long mantissa = 0;
    int digits = 0, fraction = 0;
    bool point = false;
    for (; i < n && field[i] != ' '; ++i) {
        char c = field[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
            if (point)
                ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    for (; i < n; ++i)
        if (field[i] != ' ')
            return false; // blanks inside a number count as nothing: the general reader's case
    if (digits == 0)
        return false;
    int scale = point ? fraction : implied;
    static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (scale < 0 || scale > 15)
        return false;
    double v = static_cast<double>(mantissa) / kPow10[scale];
    out = negative ? -v : v;
    return true;
}

} // namespace

double parseFixedReal(std::string_view field, int implied, const std::string& where)
{
    double simple = 0.0;
    if (parseSimpleReal(field, implied, simple))
        return simple;
    std::string s = withoutBlanks(field);
    if (s.empty())
        return 0.0;
    std::size_t i = 0;
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    std::string digits;
    bool point = false;
    int fractionDigits = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            if (point)
                ++fractionDigits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    int exponent = 0;
    if (i < s.size()) {
        char c = s[i];
        std::size_t e = i;
        if (c == 'E' || c == 'e' || c == 'D' || c == 'd')
            ++e;
        else if (c != '+' && c != '-')
            badField(field, where);
        std::string rest = s.substr(e);
        if (rest.empty() || rest == "+" || rest == "-")
            badField(field, where);
        // Beyond any double either way; the range check below reports it.
        exponent = static_cast<int>(std::clamp(parseFixedInt(rest, where), -100000LL, 100000LL));
    }
    if (digits.empty()) {
        if (point)
            badField(field, where);
        return 0.0;
    }
    if (!point)
        fractionDigits = implied;
    // Built from the decimal text so that the value is the correctly rounded one.
    std::string text = digits + "e" + std::to_string(exponent - fractionDigits);
    double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v))
        outOfRange(field, where);
    return negative ? -v : v;
}

std::string notCp932(const FixedRecord& record)
{
    const std::vector<std::size_t> columns = cp932::undecodable(record.bytes());
    if (columns.empty())
        return {};
    return record.source() + " " + std::to_string(record.lineNo()) + " 行目 " + std::to_string(columns.front()) +
           " 桁目: CP932 の文字でないバイトがあります";
}

FixedFile FixedFile::read(const std::string& path)
{
    FixedFile f = readBytes(path);
    // Bytes that are no CP932 text would be read as '?' in a name: the input is bad.
    for (const FixedRecord& r : f.records_)
        if (std::string bad = notCp932(r); !bad.empty())
            throw InputError(bad);
    return f;
}

FixedFile FixedFile::readBytes(const std::string& path)
{
    std::string resolved = files::resolve(path);
    // A folder opens as a stream whose size reads as the largest offset: it is no input.
    if (files::isDirectory(resolved))
        throw InputError(path + ": ファイルではなくフォルダです");
    std::ifstream in(resolved, std::ios::binary);
    if (!in)
        throw InputError(path + ": ファイルを開けません");
    FixedFile f;
    f.path_ = path;
    in.seekg(0, std::ios::end);
    const std::size_t size = static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0));
    in.seekg(0, std::ios::beg);
    // Read straight into memory that is not cleared first.
    const std::shared_ptr<char[]> text(new char[size]);
    in.read(text.get(), static_cast<std::streamsize>(size));
    const std::string_view all(text.get(), static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    f.records_.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
    const auto source = std::make_shared<const std::string>(path);
    int n = 0;
    for (std::size_t start = 0; start < all.size();) {
        std::size_t end = all.find('\n', start);
        std::size_t next = end == std::string::npos ? all.size() : end + 1;
        if (end == std::string::npos)
            end = all.size();
        if (end > start && all[end - 1] == '\r')
            --end;
        f.records_.emplace_back(text, all.substr(start, end - start), source, ++n);
        start = next;
    }
    // A final line ended by an end-of-file character (0x1A) is not a record.
    if (!f.records_.empty() && f.records_.back().bytes() == "\x1a")
        f.records_.pop_back();
    return f;
}

const FixedRecord& FixedFile::next()
{
    if (next_ >= records_.size())
        throw InputError(path_ + " " + std::to_string(records_.size() + 1) + " 行目: ファイルが途中で終わっています");
    return records_[next_++];
}

Formatted Formatted::asterisks(int width, std::string value)
{
    Formatted f(std::string(static_cast<std::size_t>(width), '*'));
    f.overflows_.push_back({0, static_cast<std::size_t>(width), std::move(value)});
    return f;
}

Formatted Formatted::substr(std::size_t pos, std::size_t n) const
{
    Formatted part(text_.substr(pos, n));
    const std::size_t end = pos + part.size();
    for (const Overflow& o : overflows_) {
        const std::size_t from = std::max(o.at, pos), to = std::min(o.at + o.width, end);
        if (from < to)
            part.overflows_.push_back({from - pos, to - from, o.value});
    }
    return part;
}

Formatted& Formatted::operator+=(const Formatted& more)
{
    for (const Overflow& o : more.overflows_)
        overflows_.push_back({o.at + text_.size(), o.width, o.value});
    text_ += more.text_;
    return *this;
}

std::ostream& operator<<(std::ostream& out, const Formatted& text)
{
    return out << text.text();
}

namespace {

std::string valueText(double value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", value);
    return buf;
}

} // namespace

Formatted fmtI(long long value, int width)
{
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > width)
        return Formatted::asterisks(width, s);
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

namespace {

// |value| * 10^decimals rounded half away from zero, by integer arithmetic when the scaled
// value is small: the product is split exactly into hi + lo (fma), so ties are still those of
// the exact value.
bool roundedScaled(double magnitude, int decimals, unsigned long long& n)
{
    static const double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (decimals < 0 || decimals > 9)
        return false;
    double p = kPow10[decimals];
    double hi = magnitude * p;
    if (!(hi < 1099511627776.0)) // 2^40: lo stays far below the rounding unit
        return false;
    double lo = std::fma(magnitude, p, -hi);
    double whole = std::floor(hi);
    n = static_cast<unsigned long long>(whole);
    if ((hi - whole - 0.5) + lo >= 0.0)
        ++n;
    return true;
}

// Fw.d of a value whose magnitude times 10^decimals rounds to `n`, written straight into its
// field; false, with nothing written, when it does not fit. The rules are those of fmtF below.
bool scaledField(bool negativeValue, unsigned long long n, int width, int decimals, Formatted& out)
{
    static const unsigned long long kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000,
                                                1000000000};
    const unsigned long long scale = kScale[decimals];
    char whole[24];
    const std::size_t wholeLen = static_cast<std::size_t>(std::to_chars(whole, whole + sizeof whole, n / scale).ptr - whole);
    const bool negative = negativeValue && n != 0;
    std::size_t needed = wholeLen + 1 + static_cast<std::size_t>(decimals) + (negative ? 1 : 0);
    const bool dropZero = needed > static_cast<std::size_t>(width) && n / scale == 0;
    if (dropZero)
        --needed;
    if (needed > static_cast<std::size_t>(width))
        return false;
    std::string field(static_cast<std::size_t>(width), ' ');
    char* p = field.data() + (static_cast<std::size_t>(width) - needed);
    if (negative)
        *p++ = '-';
    if (!dropZero)
        p = std::copy(whole, whole + wholeLen, p);
    *p++ = '.';
    unsigned long long frac = n % scale;
    for (int k = decimals - 1; k >= 0; --k) {
        p[k] = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    out = Formatted(std::move(field));
    return true;
}

// Fw.d written straight into its field when roundedScaled gives the digits.
bool fixedFieldFast(double value, int width, int decimals, Formatted& out)
{
    unsigned long long n = 0;
    if (!roundedScaled(std::fabs(value), decimals, n))
        return false;
    if (!scaledField(value < 0, n, width, decimals, out))
        out = Formatted::asterisks(width, valueText(value));
    return true;
}

// Digits of |value| rounded half away from zero to `decimals` places, from the exact
// binary value (so that 0.125 gives 0.13 and 2.675f gives what it holds).
std::string roundedFixed(double magnitude, int decimals)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals + 30, magnitude);
    std::string s = buf;
    std::size_t dot = s.find('.');
    std::string whole = s.substr(0, dot);
    std::string frac = s.substr(dot + 1);
    bool up = frac[static_cast<std::size_t>(decimals)] >= '5';
    std::string kept = whole + frac.substr(0, static_cast<std::size_t>(decimals));
    if (up) {
        int k = static_cast<int>(kept.size()) - 1;
        while (k >= 0) {
            if (kept[static_cast<std::size_t>(k)] == '9') {
                kept[static_cast<std::size_t>(k)] = '0';
                --k;
            } else {
                ++kept[static_cast<std::size_t>(k)];
                break;
            }
        }
        if (k < 0)
            kept.insert(kept.begin(), '1');
    }
    std::size_t wholeLen = kept.size() - static_cast<std::size_t>(decimals);
    std::string out = kept.substr(0, wholeLen);
    out += '.';
    out += kept.substr(wholeLen);
    return out;
}

} // namespace

Formatted fmtF(double value, int width, int decimals)
{
    Formatted field;
    if (std::isfinite(value) && fixedFieldFast(value, width, decimals, field))
        return field;
    if (!std::isfinite(value))
        return Formatted::asterisks(width, valueText(value));
    std::string s = roundedFixed(std::fabs(value), decimals);
    bool zero = s.find_first_not_of("0.") == std::string::npos;
    bool negative = value < 0 && !zero;
    int needed = static_cast<int>(s.size()) + (negative ? 1 : 0);
    if (needed > width && s[0] == '0' && s.size() > 1) {
        s.erase(0, 1); // "0.500" becomes ".500" when the field has no room for the zero
        needed -= 1;
    }
    if (needed > width)
        return Formatted::asterisks(width, valueText(value));
    if (negative)
        s.insert(s.begin(), '-');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

Formatted fmtIAtLeast(long long value, int width)
{
    return fmtI(value, std::max(width, static_cast<int>(std::to_string(value).size())));
}

Formatted fmtFAtLeast(double value, int width, int decimals)
{
    Formatted field = fmtF(value, width, decimals);
    if (!field.overflowed() || !std::isfinite(value))
        return field;
    // The rounded magnitude's digits, and the sign when there is one.
    const int digits = static_cast<int>(roundedFixed(std::fabs(value), decimals).size());
    return fmtF(value, digits + (value < 0.0 ? 1 : 0), decimals);
}

Formatted fmtFFitted(double value, int width, int decimals, int most, int fewest)
{
    if (!std::isfinite(value) || most < decimals)
        return fmtF(value, width, decimals);
    if (most == decimals) {
        Formatted field = fmtF(value, width, decimals);
        if (!field.overflowed())
            return field;
    }
    // The value rounded to `most` places, its trailing zeros dropped down to `decimals`: rounding
    // at fewer places gives the same digits then, as the value lies within half a unit of them.
    int wanted = most;
    int first = most; // the first number of decimals left to try
    unsigned long long scaled = 0;
    if (roundedScaled(std::fabs(value), most, scaled)) {
        while (wanted > decimals && scaled % 10 == 0) {
            scaled /= 10;
            --wanted;
        }
        // The digits are those of the value at `wanted` places: written from them when they fit.
        Formatted field;
        if (scaledField(value < 0, scaled, width, wanted, field))
            return field;
        first = wanted - 1;
    } else {
        const std::string digits = roundedFixed(std::fabs(value), most);
        while (wanted > decimals && digits[digits.size() - static_cast<std::size_t>(most - wanted) - 1] == '0')
            --wanted;
        first = wanted;
    }
    for (int d = first; d >= fewest; --d) {
        Formatted field = fmtF(value, width, d);
        if (!field.overflowed())
            return field;
    }
    return fmtF(value, width, fewest);
}

Formatted fmtE(double value, int width, int decimals)
{
    if (!std::isfinite(value))
        return Formatted::asterisks(width, valueText(value));
    double magnitude = std::fabs(value);
    std::string mantissa(static_cast<std::size_t>(decimals), '0');
    int exponent = 0;
    if (magnitude != 0.0) {
        // %e gives d.ddd; shift one place to get .dddd with the first digit not zero.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", decimals + 25, magnitude);
        std::string s = buf;
        std::size_t e = s.find('e');
        int exp10 = std::atoi(s.c_str() + e + 1) + 1;
        std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
        bool up = digits[static_cast<std::size_t>(decimals)] >= '5';
        std::string kept = digits.substr(0, static_cast<std::size_t>(decimals));
        if (up) {
            int k = decimals - 1;
            while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9')
                kept[static_cast<std::size_t>(k--)] = '0';
            if (k < 0) {
                kept.insert(kept.begin(), '1');
                kept.pop_back();
                ++exp10;
            } else {
                ++kept[static_cast<std::size_t>(k)];
            }
        }
        mantissa = kept;
        exponent = exp10;
    }
    if (std::abs(exponent) > 99)
        return Formatted::asterisks(width, valueText(value));
    char exp[8];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string s = (value < 0 ? "-." : ".") + mantissa + exp;
    if (static_cast<int>(s.size()) > width)
        return Formatted::asterisks(width, valueText(value));
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string fmtPlain(double value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
    const std::string s = (std::fabs(value) < 1.0e15 ? fmtF(value, 20, 3) : fmtE(value, 12, 5)).text();
    return s.substr(s.find_first_not_of(' '));
}

std::string fmtA(std::string_view utf8, int width)
{
    return cp932::padRight(utf8, static_cast<std::size_t>(width));
}

std::string fmtAR(std::string_view utf8, int width)
{
    return cp932::padLeft(utf8, static_cast<std::size_t>(width));
}

LineWriter::LineWriter(const std::string& path, Overflow overflow) : path_(path), overflow_(overflow)
{
    file_ = std::fopen(files::resolve(path).c_str(), "wb");
    if (!file_)
        throw InputError(path + ": ファイルを作成できません");
}

LineWriter::LineWriter(LineWriter&& other) noexcept
    : file_(other.file_), path_(std::move(other.path_)), overflow_(other.overflow_), lines_(other.lines_),
      converted_(std::move(other.converted_))
{
    other.file_ = nullptr;
}

LineWriter& LineWriter::operator=(LineWriter&& other) noexcept
{
    if (this != &other) {
        abandon();
        file_ = other.file_;
        path_ = std::move(other.path_);
        overflow_ = other.overflow_;
        lines_ = other.lines_;
        converted_ = std::move(other.converted_);
        other.file_ = nullptr;
    }
    return *this;
}

LineWriter::~LineWriter()
{
    abandon();
}

// A writer left without close() is being abandoned (an error is on its way): its own
// failure adds nothing.
void LineWriter::abandon() noexcept
{
    if (file_)
        std::fclose(std::exchange(file_, nullptr));
}

namespace {

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a byte that starts none).
std::size_t sequenceLength(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Whether `run` is whole UTF-8 sequences: then it converts alone as it does within its line.
bool wholeSequences(std::string_view run)
{
    for (std::size_t i = 0; i < run.size();) {
        const std::size_t len = sequenceLength(static_cast<unsigned char>(run[i]));
        if (len == 1 || i + len > run.size())
            return false;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(run[i + k]) & 0xC0) != 0x80)
                return false;
        i += len;
    }
    return true;
}

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

} // namespace

// CP932 keeps ASCII as it is, so only the runs of other characters go through the converter,
// and the few different ones a file carries (labels, names) are converted once.
void LineWriter::line(const Formatted& formatted)
{
    if (!file_)
        return;
    ++lines_;
    putLine(formatted.text());
    if (formatted.overflowed() && overflow_ == Overflow::Stops)
        stopOnOverflow(formatted);
}

void LineWriter::putLine(std::string_view utf8)
{
    // Most lines are all ASCII (numbers): written as they are.
    if (std::all_of(utf8.begin(), utf8.end(), isAscii)) {
        put(utf8);
        put("\r\n");
        return;
    }
    std::string bytes;
    bytes.reserve(utf8.size() + 2);
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t j = i;
        while (j < utf8.size() && isAscii(utf8[j]))
            ++j;
        bytes.append(utf8.substr(i, j - i));
        i = j;
        while (j < utf8.size() && !isAscii(utf8[j]))
            ++j;
        if (j == i)
            continue;
        const std::string_view run = utf8.substr(i, j - i);
        if (!wholeSequences(run)) {
            bytes = cp932::fromUtf8(utf8);
            break;
        }
        auto known = converted_.find(std::string(run));
        if (known == converted_.end()) {
            if (converted_.size() >= 256)
                converted_.clear();
            known = converted_.emplace(std::string(run), cp932::fromUtf8(run)).first;
        }
        bytes += known->second;
        i = j;
    }
    bytes += "\r\n";
    put(bytes);
}

// The line, written as it stands, stops the run naming its first field of asterisks and every
// value of the line that did not fit.
void LineWriter::stopOnOverflow(const Formatted& line)
{
    const Formatted::Overflow& first = line.overflows().front();
    // A line of many such fields names its first few, and how many more there are.
    constexpr std::size_t kNamed = 5;
    std::string values;
    for (std::size_t k = 0; k < line.overflows().size() && k < kNamed; ++k)
        values += (k == 0 ? "" : ", ") + line.overflows()[k].value;
    if (line.overflows().size() > kNamed)
        values += " ほか " + std::to_string(line.overflows().size() - kNamed) + " 個";
    const std::size_t column = cp932::fromUtf8(std::string_view(line.text()).substr(0, first.at)).size() + 1;
    abandon();
    throw FieldOverflow(path_ + " " + std::to_string(lines_) + " 行目 " + std::to_string(column) + "-" +
                     std::to_string(column + first.width - 1) + " 桁: 値 " + values + " が " +
                     std::to_string(first.width) + " 桁の欄に収まりません");
}

// A file cut short (a full disk) must not pass for a whole one: the writer fails, naming it.
void LineWriter::put(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        const int error = errno;
        abandon();
        throw InputError(path_ + ": ファイルに書き込めません。" + files::causeText(path_, error));
    }
}

void LineWriter::close()
{
    if (!file_)
        return;
    std::FILE* file = std::exchange(file_, nullptr);
    if (std::fclose(file) != 0)
        throw InputError(path_ + ": ファイルに書き込めません。" + files::causeText(path_, errno));
}

} // namespace eng
