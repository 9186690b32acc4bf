#include "fixed.h"

#include "cp932.h"
#include "files.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace eng {

FixedRecord::FixedRecord(std::string bytes, std::string source, int lineNo)
    : bytes_(std::move(bytes)), source_(std::move(source)), lineNo_(lineNo)
{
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
    s << (source_.empty() ? "input" : source_) << " line " << lineNo_ << ", columns " << col << "-"
      << col + width - 1;
    return s.str();
}

int FixedRecord::integer(int col, int width) const
{
    std::string w = where(col, width);
    long long v = parseFixedInt(raw(col, width), w);
    if (v > 2147483647LL || v < -2147483648LL)
        throw InputError(w + ": integer out of range");
    return static_cast<int>(v);
}

float FixedRecord::real(int col, int width, int implied) const
{
    return static_cast<float>(real8(col, width, implied));
}

double FixedRecord::real8(int col, int width, int implied) const
{
    return parseFixedReal(raw(col, width), implied, where(col, width));
}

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
    throw InputError(where + ": \"" + cp932::toUtf8(field) + "\" is not a number");
}

} // namespace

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

double parseFixedReal(std::string_view field, int implied, const std::string& where)
{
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
        exponent = static_cast<int>(parseFixedInt(rest, where));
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
    return negative ? -v : v;
}

FixedFile FixedFile::read(const std::string& path)
{
    std::string resolved = files::resolve(path);
    std::ifstream in(resolved, std::ios::binary);
    if (!in)
        throw InputError(path + ": file cannot be opened");
    FixedFile f;
    f.path_ = path;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        f.records_.emplace_back(std::move(line), path, ++n);
    }
    // A final line ended by an end-of-file character (0x1A) is not a record.
    if (!f.records_.empty() && f.records_.back().bytes() == "\x1a")
        f.records_.pop_back();
    return f;
}

const FixedRecord& FixedFile::next()
{
    if (next_ >= records_.size())
        throw InputError(path_ + " line " + std::to_string(records_.size() + 1) + ": unexpected end of file");
    return records_[next_++];
}

std::string fmtI(long long value, int width)
{
    std::string s = std::to_string(value);
    if (static_cast<int>(s.size()) > width)
        return std::string(static_cast<std::size_t>(width), '*');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

namespace {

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

std::string fmtF(double value, int width, int decimals)
{
    std::string stars(static_cast<std::size_t>(width), '*');
    if (!std::isfinite(value))
        return stars;
    std::string s = roundedFixed(std::fabs(value), decimals);
    bool zero = s.find_first_not_of("0.") == std::string::npos;
    bool negative = value < 0 && !zero;
    int needed = static_cast<int>(s.size()) + (negative ? 1 : 0);
    if (needed > width && s[0] == '0' && s.size() > 1) {
        s.erase(0, 1); // "0.500" becomes ".500" when the field has no room for the zero
        needed -= 1;
    }
    if (needed > width)
        return stars;
    if (negative)
        s.insert(s.begin(), '-');
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string fmtE(double value, int width, int decimals)
{
    std::string stars(static_cast<std::size_t>(width), '*');
    if (!std::isfinite(value))
        return stars;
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
        return stars;
    char exp[8];
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    std::string s = (value < 0 ? "-." : ".") + mantissa + exp;
    if (static_cast<int>(s.size()) > width)
        return stars;
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

std::string fmtA(std::string_view utf8, int width)
{
    return cp932::padRight(utf8, static_cast<std::size_t>(width));
}

std::string fmtAR(std::string_view utf8, int width)
{
    return cp932::padLeft(utf8, static_cast<std::size_t>(width));
}

LineWriter::LineWriter(const std::string& path) : path_(path)
{
    file_ = std::fopen(files::resolve(path).c_str(), "wb");
    if (!file_)
        throw InputError(path + ": file cannot be created");
}

LineWriter::LineWriter(LineWriter&& other) noexcept : file_(other.file_), path_(std::move(other.path_))
{
    other.file_ = nullptr;
}

LineWriter& LineWriter::operator=(LineWriter&& other) noexcept
{
    if (this != &other) {
        close();
        file_ = other.file_;
        path_ = std::move(other.path_);
        other.file_ = nullptr;
    }
    return *this;
}

LineWriter::~LineWriter()
{
    close();
}

void LineWriter::line(std::string_view utf8)
{
    if (!file_)
        return;
    std::string bytes = cp932::fromUtf8(utf8);
    bytes += "\r\n";
    std::fwrite(bytes.data(), 1, bytes.size(), file_);
}

void LineWriter::close()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

} // namespace eng
