/*
 * Computes Manning's n from the texts of the input boxes and returns either the value or the
 * message box to show in its place. The low-water functions first look for empty inputs, then
 * convert and calculate. Conversion and arithmetic helpers throw RunError instead of letting
 * infinity or NaN through, and each calculator catches it, so no RunError leaves a calculator. The
 * flood plain uses a piecewise linear formula, the channel segments a velocity coefficient phi or
 * fixed values. No state is kept between calls.
 */
#include "valmora/sodo/rules/roughness.h"

#include "platform/msg/msg.h"
#include "shared/common/numbers.h"

#include <cmath>
#include <limits>

namespace roughness {

namespace {

const char* const Cr = "\r";

// A run-time failure of a computation, with the old runtime's number and text.
struct RunError {
    int number;
    std::string description;
};

double number(const std::string& text)
{
    const auto value = numbers::Convert(text);
    if (!value)
        throw RunError{13, "型が一致しません。"};
    return *value;
}

double divide(double a, double b)
{
    // Plain double division would carry on with infinity or NaN here.
    if (b == 0)
        throw RunError{11, "0 で除算しました。"};
    return a / b;
}

double checkedLog10(double x)
{
    // Written as a negation so that NaN is refused together with zero and negative values.
    if (!(x > 0))
        throw RunError{5, "プロシージャの呼び出し、または引数が不正です。"};
    return std::log10(x);
}

double finite(double x)
{
    // Also catches the NaN that std::pow gives for a negative depth, which is then reported as
    // error 6.
    if (!std::isfinite(x))
        throw RunError{6, "オーバーフローしました。"};
    return x;
}

Outcome box(const std::string& message, const std::string& title, int style = msg::Exclamation)
{
    return {std::nullopt, message, title, style};
}

Outcome runError(const RunError& e)
{
    return box("エラー番号 : " + std::to_string(e.number) + "\r\n" + e.description, "警告");
}

// "<caption>が入力されていません。" for the first empty input, in the columns' order.
std::optional<Outcome> missing(std::initializer_list<std::pair<const char*, const std::string*>> inputs)
{
    // Only emptiness is tested; a filled box that is not a number passes here and fails later in
    // number() as error 13.
    for (const auto& [caption, text] : inputs)
        if (text->empty())
            return box(std::string(caption) + "が入力されていません。", "エラー");
    return std::nullopt;
}

Outcome result(double n)
{
    // phi, and n with it, turns negative when the depth is very small against the grain size.
    if (n < 0)
        return box("粗度係数が異常です。" + std::string(Cr) + "粗度係数 = " + numbers::Text(n), "警告");
    return {n, "", "", 0};
}

// The increment of the velocity coefficient by the dimensionless tractive force.
double increment(double tau)
{
    // A bound belongs to the step above it: tau = 0.1 gives 1, not 0.5.
    if (tau < 0.08)
        return 0;
    if (tau < 0.1)
        return 0.5;
    if (tau < 0.15)
        return 1;
    if (tau < 0.2)
        return 1.5;
    return 2;
}

double manning(double h, double phi) { return finite(divide(std::pow(h, 1.0 / 6.0), 3.13 * phi)); }

const Outcome NoSandbar = {std::nullopt, "砂州の種類が入力されていません", "警告", msg::Exclamation};

} // namespace

std::string Shown(double n)
{
    const std::string plain = numbers::Format(std::fabs(n), "0.000");
    const std::size_t point = plain.find('.');
    std::string grouped = n < 0 ? "-" : "";
    for (std::size_t i = 0; i < point; ++i) {
        // Counts the digits left before the point: in 1234.568 the point is at 4, so at i = 1
        // three digits remain and the comma goes before the 2.
        if (i > 0 && (point - i) % 3 == 0)
            grouped += ',';
        grouped += plain[i];
    }
    return grouped + plain.substr(point);
}

std::string check_actual_number(const std::string& text, double min, const std::string& hikaku1, double max,
                                const std::string& hikaku2)
{
    if (text.empty())
        return "";
    if (const auto x = numbers::Convert(text); x && *x >= min && *x < max)
        return "";
    return numbers::Text(min) + hikaku1 + numbers::Text(max) + hikaku2 + "の実数を入力してください。";
}

std::string check_actual_number(const std::string& text)
{
    if (text.empty())
        return "";
    if (const auto x = numbers::Convert(text); x && *x >= 0)
        return "";
    return "正の実数を入力してください。";
}

std::string check_positive_number(const std::string& text)
{
    if (text.empty())
        return "";
    // The text itself is searched for a point because 1.0 converts to a whole number and would
    // pass the value test.
    if (const auto x = numbers::Convert(text); x && text.find('.') == std::string::npos) {
        if (*x >= 0 && *x <= std::numeric_limits<std::int16_t>::max() && *x == std::floor(*x))
            return "";
    }
    return "正の整数を入力してください。";
}

double Log10(double x) { return std::log(x) / std::log(10.0); }

Outcome KouSuijiki(const std::string& depth, const std::string& grassHeight)
{
    double x = 0;
    try {
        x = checkedLog10(divide(number(depth), number(grassHeight)));
    } catch (const RunError&) {
        // Empty boxes are looked for only after the calculation has failed, the depth first.
        // Filled boxes that fail, such as a grass height of 0 or a negative depth, give an Outcome
        // without value or message.
        if (depth.empty())
            return box("水深の値を入力してください", "警告");
        if (grassHeight.empty())
            return box("草の高さの値を入力してください", "警告");
        return {};
    }
    if (x < 0.2 || x > 2.25)
        return box("粗度係数が異常です。" + std::string(Cr) + "粗度係数 = " + numbers::Text(x), "警告");
    double n;
    // x is the logarithm of depth over grass height. Depth 1.5 and height 0.3 give x = 0.699, so
    // the fourth piece applies and n = 0.0427. The pieces meet at 0.3, 0.45 and 0.6; at 1.125 n
    // drops from 0.0329 to 0.03175.
    if (x < 0.3)
        n = -43.0 / 200 * x + 261.0 / 2000;
    else if (x < 0.45)
        n = -8.0 / 75 * x + 147.0 / 1500;
    else if (x < 0.6)
        n = -1.0 / 30 * x + 13.0 / 200;
    else if (x < 1.125)
        n = -3.0 / 130 * x + 3.0 / 100 + 3.0 / 104;
    else
        n = -0.014 * x + 0.0475;
    return {n, "", "", 0};
}

Outcome Segment1(const std::string& slopeN, const std::string& grainMm, const std::string& depth, Sandbar bar)
{
    if (auto m = missing({{"河床勾配", &slopeN}, {"代表粒径", &grainMm}, {"低水路平均水深", &depth}}))
        return *m;
    try {
        // N is the denominator of the slope, so 200 means 1/200. A zero ends here as error 11,
        // before the range check below can name it.
        const double N = number(slopeN), I = divide(1, N);
        const double d = number(grainMm) / 1000, h = number(depth);
        const double tau = divide(h * I, 1.65 * d);
        const double relative = 5.75 * checkedLog10(divide(h, 2.5 * d));
        const double phi1 = 0.9 * (5 + relative);
        const double phi2 = 0.9 * (6 + relative + increment(tau));
        double phi;
        if (N >= 1 && N <= 250)
            phi = phi1;
        else if (N > 250 && N <= 400)
            phi = tau > 0.1 ? (phi1 + phi2) / 2 : phi1;
        else
            return box("河床勾配の数値が異常です(1～400)", "警告");
        const double factor = bar == Sandbar::Single ? 0.95 : bar == Sandbar::Multi ? 1.0 : 0.9;
        // Tested after the slope, so a slope outside 1 to 400 is reported before a missing sandbar
        // choice.
        if (bar == Sandbar::NotChosen)
            return NoSandbar;
        return result(manning(h, phi) * factor);
    } catch (const RunError& e) {
        return runError(e);
    }
}

Outcome Segment21(const std::string& slopeN, const std::string& grainMm, const std::string& depth, Sandbar bar)
{
    if (auto m = missing({{"エネルギー勾配", &slopeN}, {"代表粒径", &grainMm}, {"低水路平均水深", &depth}}))
        return *m;
    try {
        const double I = divide(1, number(slopeN));
        const double d = number(grainMm) / 1000, h = number(depth);
        const double tau = divide(h * I, 1.65 * d);
        if (bar == Sandbar::NotChosen)
            return NoSandbar;
        // Here the factor scales phi, which divides, so 0.95 raises n; in Segment1 it multiplies n
        // and lowers it.
        const double factor = bar == Sandbar::Single ? 0.95 : bar == Sandbar::Multi ? 0.9 : 1.0;
        const double phi = (6 + 5.75 * checkedLog10(divide(h, 2.5 * d)) + increment(tau)) * factor;
        return result(manning(h, phi));
    } catch (const RunError& e) {
        return runError(e);
    }
}

Outcome Segment22(const std::string& grainMm, const std::string& d84Mm, const std::string& d16Mm,
                  const std::string& depth)
{
    if (auto m = missing({{"代表粒径", &grainMm}, {"８４％粒径", &d84Mm}, {"１６％粒径", &d16Mm}, {"低水路平均水深", &depth}}))
        return *m;
    try {
        const double d = number(grainMm), h = number(depth);
        // Evaluated only for grains over 1 mm and up to 10 mm; for other sizes the two boxes must
        // be filled but are never converted to numbers.
        auto graded = [&] { return divide(number(d84Mm), number(d16Mm)) >= 7; };
        if (d > 3 && d <= 10)
            return result(manning(h, graded() ? 12 : 11));
        if (d > 1 && d <= 3)
            return result(manning(h, graded() ? 11 : 10));
        if (d > 0.4 && d <= 1)
            return result(0.022);
        if (d > 0.2 && d <= 0.4)
            return result(0.02);
        // The grain is kept in millimetres for the ranges above and quoted in metres: 20 is shown
        // as 0.02.
        return box("DRの数値が異常です DR = " + numbers::Text(d / 1000), "警告");
    } catch (const RunError& e) {
        return runError(e);
    }
}

Outcome Segment3(const std::string& grainMm, const std::string& share)
{
    if (auto m = missing({{"代表粒径", &grainMm}, {"０．１ｍｍ以上の粒径比率", &share}}))
        return *m;
    try {
        const double d = number(grainMm), p = number(share);
        // A grain in this range settles the result whatever the share is, though the share must
        // still be a number.
        if (d >= 0.1 && d <= 2)
            return result(0.015);
        // The bounds are tried from the top down, so a share of 25 falls to 0.02 and one of 5 to
        // 0.023.
        if (p >= 40)
            return result(0.015);
        if (p >= 10)
            return result(0.02);
        if (p >= 0)
            return result(0.023);
        return box("hirituの数値が異常です  hiritu = " + numbers::Text(p), "警告");
    } catch (const RunError& e) {
        return runError(e);
    }
}

} // namespace roughness
