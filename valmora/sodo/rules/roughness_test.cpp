/*
 * Checks the calculators against worked values, refusal messages and the limits of the input
 * checks. Values are mostly compared as the three-decimal text of the result box, which hides
 * small differences; where a formula piece or a coefficient matters, the raw n is compared within
 * a tolerance. The functions are pure, so the cases need no fixture and no order.
 */
#include "valmora/sodo/rules/roughness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace {

using roughness::Outcome;
using roughness::Sandbar;

// n rounded as the result box shows it.
std::string shown(const Outcome& o) { return o.n ? roughness::Shown(*o.n) : "(" + o.message + ")"; }

// A refusal appears as its message in parentheses, so "()" stands for an outcome without value or
// message. The two refusals with a number lie just outside the accepted logarithms 0.2 to 2.25.
// "1,500" counts as 1500, giving a ratio of 15, while "1,5" is not accepted as a number.
TEST(Roughness, FloodPlainWorkedValuesAndRefusals)
{
    struct Case {
        const char* depth;
        const char* grass;
        const char* expected;
    } cases[] = {
        {"1.5", "0.3", "0.043"},
        {"3.0", "0.1", "0.027"},
        {"0.5", "0.4", "(粗度係数が異常です。\r粗度係数 = 0.0969100130080564)"},
        {"10", "0.05", "(粗度係数が異常です。\r粗度係数 = 2.30102999566398)"},
        {"", "0.3", "(水深の値を入力してください)"},
        {"1", "", "(草の高さの値を入力してください)"},
        {"1", "0", "()"},
        {"-1", "0.3", "()"},
        {"1,500", "100", "0.031"},
        {"1,5", "0.3", "()"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(roughness::KouSuijiki(c.depth, c.grass)), c.expected) << c.depth << " / " << c.grass;
}

TEST(Roughness, FloodPlainPiecesMeetAndTheLastStartsAtTheBreak)
{
    // H / k = 10^x, just below and just above a break.
    auto at = [](double x) {
        // Seventeen significant digits carry a double through text unchanged, so a step of 1e-7
        // around a break survives the conversion.
        char depth[64];
        std::snprintf(depth, sizeof depth, "%.17g", std::pow(10.0, x));
        // Dereferenced unchecked, so x has to stay within 0.2 to 2.25, where a value exists.
        return *roughness::KouSuijiki(depth, "1").n;
    };
    const double e = 1e-7;
    // The steepest piece changes by about 4e-8 over this distance, so a gap between pieces would
    // exceed the tolerance.
    for (double x : {0.3, 0.45, 0.6})
        EXPECT_NEAR(at(x - e), at(x + e), 1e-6) << x;
    EXPECT_NEAR(at(1.125 + e), 0.03175, 1e-6);
    // The tolerance is wider because the piece really ends at 0.0328846, which the expected value
    // shortens.
    EXPECT_NEAR(at(1.125 - e), 0.03288, 1e-5);
}

TEST(Roughness, LowWaterChannelWorkedValues)
{
    // Slope 200 stays with phi1 = 10.73; n = 0.0334 times 0.95 gives 0.0317.
    EXPECT_EQ(shown(roughness::Segment1("200", "50", "2", Sandbar::Single)), "0.032");
    EXPECT_EQ(shown(roughness::Segment1("300", "30", "3", Sandbar::Multi)), "0.027");
    // tau is 0.242, so the increment is 2 and phi = 20.67 times 0.95 = 19.64.
    EXPECT_EQ(shown(roughness::Segment21("1000", "5", "2", Sandbar::Single)), "0.018");
    EXPECT_EQ(shown(roughness::Segment22("0.3", "1", "1", "2")), "0.020");
    EXPECT_EQ(shown(roughness::Segment22("0.5", "1", "1", "2")), "0.022");
    // d = 2 mm, d84/d16 = 8: phi = 11.
    EXPECT_NEAR(*roughness::Segment22("2", "8", "1", "2").n, std::pow(2.0, 1.0 / 6) / (3.13 * 11), 1e-12);
    // The grain alone decides here, even with a share of 0; the 3 mm cases below depend on the
    // share.
    EXPECT_EQ(shown(roughness::Segment3("0.5", "0")), "0.015");
    EXPECT_EQ(shown(roughness::Segment3("3", "25")), "0.020");
    EXPECT_EQ(shown(roughness::Segment3("3", "5")), "0.023");
    EXPECT_EQ(shown(roughness::Segment3("3", "40")), "0.015");
}

// The title tells the kinds apart: an empty box is an エラー, while an unusable value, a missing
// choice or a run-time failure is a 警告. Slope 0 is a failed division and not a range refusal,
// because the reciprocal is taken first.
TEST(Roughness, LowWaterChannelRefusals)
{
    struct Case {
        Outcome outcome;
        const char* message;
        const char* title;
    } cases[] = {
        {roughness::Segment1("200", "50", "2", Sandbar::NotChosen), "砂州の種類が入力されていません", "警告"},
        {roughness::Segment21("200", "50", "2", Sandbar::NotChosen), "砂州の種類が入力されていません", "警告"},
        {roughness::Segment1("401", "50", "2", Sandbar::Single), "河床勾配の数値が異常です(1～400)", "警告"},
        {roughness::Segment1("0", "50", "2", Sandbar::Single), "エラー番号 : 11\r\n0 で除算しました。", "警告"},
        {roughness::Segment1("", "50", "2", Sandbar::Single), "河床勾配が入力されていません。", "エラー"},
        {roughness::Segment1("200", "50", "", Sandbar::Single), "低水路平均水深が入力されていません。", "エラー"},
        {roughness::Segment22("0.1", "1", "1", "2"), "DRの数値が異常です DR = 0.0001", "警告"},
        {roughness::Segment22("20", "1", "1", "2"), "DRの数値が異常です DR = 0.02", "警告"},
        {roughness::Segment22("2", "1", "", "2"), "１６％粒径が入力されていません。", "エラー"},
        {roughness::Segment3("3", "-1"), "hirituの数値が異常です  hiritu = -1", "警告"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.outcome.n) << c.message;
        EXPECT_EQ(c.outcome.message, c.message);
        EXPECT_EQ(c.outcome.title, c.title);
    }
}

TEST(Roughness, ChecksOnLeavingABox)
{
    EXPECT_EQ(roughness::check_actual_number("", 0, "以上", 100, "未満"), "");
    EXPECT_EQ(roughness::check_actual_number("99.9", 0, "以上", 100, "未満"), "");
    // The upper bound is exclusive, and text that is not a number gets the same message as a
    // number out of range.
    EXPECT_EQ(roughness::check_actual_number("100", 0, "以上", 100, "未満"), "0以上100未満の実数を入力してください。");
    EXPECT_EQ(roughness::check_actual_number("a", 0, "以上", 100, "未満"), "0以上100未満の実数を入力してください。");
    // The first is a number but too large; the second is refused as a number, since 99 would have
    // passed.
    for (const char* grouped : {"1,500", "9,9"})
        EXPECT_EQ(roughness::check_actual_number(grouped, 0, "以上", 100, "未満"), "0以上100未満の実数を入力してください。")
            << grouped;
    EXPECT_EQ(roughness::check_actual_number("0.5"), "");
    EXPECT_EQ(roughness::check_actual_number("-0.5"), "正の実数を入力してください。");
    for (const char* good : {"", "0", "400", "32767"})
        EXPECT_EQ(roughness::check_positive_number(good), "") << good;
    // Whole but written with a point, negative, one above the 16-bit maximum, and not a number.
    for (const char* bad : {"1.0", "-1", "32768", "x"})
        EXPECT_EQ(roughness::check_positive_number(bad), "正の整数を入力してください。") << bad;
    EXPECT_EQ(roughness::Shown(1234.5678), "1,234.568");
}

} // namespace
