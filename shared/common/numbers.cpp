#include "shared/common/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace numbers {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits of |value| rounded half away from zero at `decimals` places, taken from
// its 15 significant digits. Returns the integer digits ("" for 0) and exactly `decimals`
// fraction digits.
std::pair<std::string, std::string> roundedDigits(double value, int decimals)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(value));
    // buf: d.dddddddddddddde[+-]XX
    std::string mantissa;
    mantissa += buf[0];
    mantissa.append(buf + 2, 14);
    const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
    // Digits as integer part / fraction around the point at exponent + 1.
    const int pointAt = exponent + 1;
    std::string digits = mantissa;
    int point = pointAt;
    if (point < 0) {
        digits.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    if (static_cast<int>(digits.size()) < point + decimals + 1)
        digits.append(static_cast<std::size_t>(point + decimals + 1 - static_cast<int>(digits.size())), '0');
    const bool roundUp = digits[static_cast<std::size_t>(point + decimals)] >= '5';
    digits.resize(static_cast<std::size_t>(point + decimals));
    if (roundUp) {
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i)
            digits[static_cast<std::size_t>(i)] = '0';
        if (i >= 0)
            ++digits[static_cast<std::size_t>(i)];
        else {
            digits.insert(0, "1");
            ++point;
        }
    }
    std::string whole = digits.substr(0, static_cast<std::size_t>(point));
    const auto firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? std::string() : whole.substr(firstNonZero);
    return {whole, digits.substr(static_cast<std::size_t>(point))};
}

std::vector<std::string_view> sections(std::string_view picture)
{
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        const auto semi = picture.find(';', start);
        out.push_back(picture.substr(start, semi == std::string_view::npos ? std::string_view::npos : semi - start));
        if (semi == std::string_view::npos)
            return out;
        start = semi + 1;
    }
}

} // namespace

double Val(std::string_view text)
{
    std::string s;
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            s += c;
    std::size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        number += s[i++];
    bool point = false;
    for (; i < s.size() && (isDigit(s[i]) || (s[i] == '.' && !point)); ++i) {
        point = point || s[i] == '.';
        number += s[i];
    }
    if (i + 1 < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (s[j] == '+' || s[j] == '-')
            exponent += s[j++];
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                exponent += s[j++];
            number += exponent;
        }
    }
    return std::strtod(number.c_str(), nullptr);
}

bool IsNumeric(std::string_view text) { return Convert(text).has_value(); }

std::string Format(double value, std::string_view picture)
{
    if (!std::isfinite(value))
        return Text(value);
    const std::vector<std::string_view> parts = sections(picture);
    std::string_view section = parts[0];
    std::string sign;
    if (value < 0) {
        if (parts.size() > 1 && !parts[1].empty())
            section = parts[1];
        else
            sign = "-";
    }
    const auto body = section.find_first_of("0#.");
    if (body == std::string_view::npos)
        return sign + std::string(section);
    auto bodyEnd = section.find_first_not_of("0#.", body);
    if (bodyEnd == std::string_view::npos)
        bodyEnd = section.size();
    const std::string_view digitsPart = section.substr(body, bodyEnd - body);
    const auto point = digitsPart.find('.');
    const std::string_view intPart = digitsPart.substr(0, point);
    const std::string_view fracPart =
        point == std::string_view::npos ? std::string_view() : digitsPart.substr(point + 1);
    const std::size_t intMin = static_cast<std::size_t>(std::count(intPart.begin(), intPart.end(), '0'));
    const int decimals = static_cast<int>(fracPart.size() - std::count(fracPart.begin(), fracPart.end(), '.'));
    const std::size_t fracMin = fracPart.find_last_of('0') == std::string_view::npos ? 0 : fracPart.find_last_of('0') + 1;

    auto [whole, fraction] = roundedDigits(value, decimals);
    if (whole.size() < intMin)
        whole.insert(0, intMin - whole.size(), '0');
    while (fraction.size() > fracMin && fraction.back() == '0')
        fraction.pop_back();
    std::string out = sign + std::string(section.substr(0, body)) + whole;
    if (point != std::string_view::npos)
        out += "." + fraction;
    return out + std::string(section.substr(bodyEnd));
}

std::string Text(double value)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return buf;
}

std::string SingleText(float value)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.7G", double(value));
    return buf;
}

std::string EmptyToZero(const std::string& value) { return value.empty() ? "0" : value; }

bool BoxEdited(const std::string& typed, const std::string& shown)
{
    if (typed == shown)
        return false;
    if (typed.empty() || shown.empty())
        return true;
    const auto now = Convert(typed), before = Convert(shown);
    return !now || !before || *now != *before;
}

std::optional<double> Convert(std::string_view text)
{
    // Read in place: the imports read millions of fields, so no copy is made of a text
    // that needs none (one without thousands commas or an exponent written D).
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    if (begin == end)
        return std::nullopt;
    const std::string_view s = text.substr(begin, end - begin);
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-')
        ++i;
    const std::size_t wholeStart = i;
    // The digits as a whole number, while it stays below 2^53: with at most 22 decimals the
    // value is then that number divided by an exact power of ten, which the division rounds
    // as from_chars would.
    std::uint64_t mantissa = 0;
    bool exact = true;
    const auto take = [&](char c) {
        mantissa = mantissa * 10 + std::uint64_t(c - '0');
        exact = exact && mantissa < (std::uint64_t(1) << 53);
    };
    std::size_t commas = 0;
    for (; i < s.size() && (isDigit(s[i]) || s[i] == ','); ++i)
        if (s[i] == ',')
            ++commas;
        else if (exact)
            take(s[i]);
    const std::string_view whole = s.substr(wholeStart, i - wholeStart);
    const bool grouped = commas > 0;
    if (grouped) {
        // Thousands groups: one to three digits (not a lone 0, nor led by 0), then groups of three.
        const auto firstComma = whole.find(',');
        if (firstComma == 0 || firstComma > 3 || whole[0] == '0')
            return std::nullopt;
        for (std::size_t c = firstComma; c < whole.size(); c += 4)
            if (whole[c] != ',' || c + 4 > whole.size() ||
                whole.substr(c + 1, 3).find(',') != std::string_view::npos)
                return std::nullopt;
    }
    int digits = int(whole.size() - commas);
    int decimals = 0;
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits, ++decimals)
            if (exact)
                take(s[i]);
    if (digits == 0)
        return std::nullopt;
    bool exponent = false, exponentD = false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        exponent = true;
        exponentD = s[i] == 'D' || s[i] == 'd';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (i == s.size() || !isDigit(s[i]))
            return std::nullopt;
        while (i < s.size() && isDigit(s[i]))
            ++i;
    }
    const bool negative = s[0] == '-';
    static constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (i == s.size() && exact && !exponent && decimals <= 22) {
        const double value = double(mantissa) / powersOfTen[decimals];
        return negative ? -value : value;
    }
    if (i != s.size())
        return std::nullopt;
    // The number as from_chars reads it: without its sign, its commas, and with an exponent
    // written D written e.
    std::string_view number = s.substr(wholeStart);
    std::string plain;
    if (grouped || exponentD) {
        for (char c : number)
            if (c != ',')
                plain += c == 'D' || c == 'd' ? 'e' : c;
        number = plain;
    }
    // Read without regard to the desktop's locale. A value a double cannot hold, too large or
    // too small to be told from 0, reads as infinite, which the stored value check refuses as
    // beyond what can be stored rather than as no number: neither may be stored as another value.
    double value = 0;
    const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec == std::errc::result_out_of_range)
        value = std::numeric_limits<double>::infinity();
    else if (ec != std::errc() || ptr != number.data() + number.size())
        return std::nullopt;
    return negative ? -value : value;
}

namespace {

// Plain decimals ("0.0004", not "4e-04") as an engineer writes them, and the exponent form only
// where the plain one would not fit a box; both are the shortest that read back exactly.
template <typename Real>
std::string shortestText(Real value)
{
    char buffer[400];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr;
    if (end - buffer <= ShortestSingleLength)
        return std::string(buffer, end);
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

} // namespace

std::string ShortestText(float value) { return shortestText(value); }

std::string ShortestText(double value) { return shortestText(value); }

} // namespace numbers
