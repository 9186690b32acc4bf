/*
 * Checks the number functions through tables: each row pairs an input with the wanted result, and
 * a loop runs the rows and prints the input of one that fails. Convert, which takes a whole text
 * or refuses it, is set against Val, which reads as far as it can. Convert also serves as the
 * reader that proves ShortestText loses nothing, so a fault in Convert can show up in several
 * tests.
 */
#include "shared/common/numbers.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

// Rounding works on a string of 15 digits, not on the double. 2.675 becomes 267500000000000; the
// digit after the two decimals is 5, so 267 turns into 268. For 9.995 the kept digits 999 all
// carry to 0, a 1 goes in front and the point moves one place right, giving 10.00.
TEST(Numbers, PictureTiesRoundAwayFromZeroOnFifteenDigits)
{
    struct {
        double x;
        const char* picture;
        const char* expected;
    } cases[] = {
        {2.675, "0.00", "2.68"},   // printf gives 2.67 (the double lies below the tie)
        {0.125, "0.00", "0.13"},   // an exact tie: not ties-to-even
        {-2.5, "0", "-3"},
        {0.5, "#", "1"},
        {9.995, "#0.00", "10.00"},
        {1234.5, "#.##", "1234.5"},
        {0.4, "#.00", ".40"},
        {7, "0.00;(0.00)", "7.00"},
        {-7, "0.00;(0.00)", "(7.00)"},
        {1e20, "0", "100000000000000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers::Format(c.x, c.picture), c.expected) << c.x << " " << c.picture;
}

// The comma rows each break a different rule. "0,350" has a group of the right length but starts
// with 0; "1,5000" passes its first group, then has a digit where the next comma must stand;
// "1,500," ends in a comma with no three digits after it.
TEST(Numbers, TypedTextIsReadWholeOrRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"0.035", 0.035},
        {" -15.5 ", -15.5},
        {"+7", 7},
        {".5", 0.5},
        {"5.", 5},
        {"1.5E2", 150},
        {"1.5d-2", 0.015},
        {"1,500", 1500},
        {"-1,234.5", -1234.5},
        {"12,345,678", 12345678},
        {"1e400", inf},
        {"-1e400", -inf},
        // Too small to be told from 0 is not 0: it is refused as a value beyond storing.
        {"1e-400", inf},
        // A comma that cannot be a thousands separator is a decimal comma or a typing slip.
        {"1,5", std::nullopt},
        {"0,35", std::nullopt},
        {"-0,035", std::nullopt},
        {"0,350", std::nullopt},
        {"1,50", std::nullopt},
        {"1,5000", std::nullopt},
        {"1234,567", std::nullopt},
        {"12,34,567", std::nullopt},
        {",500", std::nullopt},
        {"1,", std::nullopt},
        {"1,500,", std::nullopt},
        {"1.500,5", std::nullopt},
        {"1,,500", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {"0.2xy", std::nullopt},
        {"1 2", std::nullopt},
        {".", std::nullopt},
        {"-", std::nullopt},
        {"2e", std::nullopt},
        {"1.2.3", std::nullopt},
        {"１２", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(numbers::Convert(c.text), c.value) << c.text;
        EXPECT_EQ(numbers::IsNumeric(c.text), c.value.has_value()) << c.text;
    }
    // Beyond a double either way, however many digits carry it: never read as 0 nor as the other end.
    EXPECT_EQ(numbers::Convert(std::string(400, '7') + "e-10"), inf);
    // The lone 1 stands at decimal 331, below the smallest double. The digits gathered amount to
    // just 1, which would be exact, but more than 22 decimals rule out the quick division, so
    // from_chars reads the text and reports it out of range.
    EXPECT_EQ(numbers::Convert("0." + std::string(330, '0') + "1"), inf);
    EXPECT_EQ(numbers::Convert("-0." + std::string(330, '0') + "1"), -inf);
}

// Equal texts are settled first, which is why two empty ones count as unedited while an empty one
// against "0" is an edit. Otherwise the numbers decide: "1,500" and "1500" both read as 1500,
// whereas "1,5" is no number and so counts as edited.
TEST(Numbers, ABoxIsEditedOnlyWhenItsNumberChanged)
{
    const struct {
        const char* typed;
        const char* shown;
        bool edited;
    } cases[] = {
        {"0.035", "0.035", false}, {"0.0350", "0.035", false}, {"1,500", "1500", false},
        {"12.3457", "12.3456", true}, {"", "0", true}, {"0", "", true}, {"", "", false},
        {"abc", "0", true}, {"1,5", "15", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numbers::BoxEdited(c.typed, c.shown), c.edited) << c.typed << " / " << c.shown;
}

TEST(Numbers, ShortestTextReadsBackAsTheSameValue)
{
    // Convert yields a double, so the result is narrowed to float before the comparison: the text
    // promises to bring back the float, not its double expansion.
    for (const float v : {0.0004f, 0.035f, -15.5f, 12.6f, 1e-7f, 2.65f, -0.0001234567f, 3.4e38f})
        EXPECT_EQ(float(*numbers::Convert(numbers::ShortestText(v))), v) << v;
    for (const double v : {0.0004, 0.1 + 0.2, -1234.5678901234, 1e300})
        EXPECT_EQ(*numbers::Convert(numbers::ShortestText(v)), v) << v;
    EXPECT_EQ(numbers::ShortestText(-1.00192186e-36f).size(), std::size_t(numbers::ShortestSingleLength));
    // Plain decimals are kept up to 15 characters. 1e-7f takes 9 as "0.0000001" and stays plain;
    // 1e20f would need 21 digits and therefore switches to the exponent form.
    const std::pair<float, const char*> shown[] = {
        {0.035f, "0.035"}, {0.0004f, "0.0004"}, {-15.5f, "-15.5"}, {1500.f, "1500"},
        {1e-7f, "0.0000001"}, {1e20f, "1e+20"}, {-0.0001234567f, "-0.0001234567"}};
    for (const auto& [value, text] : shown)
        EXPECT_EQ(numbers::ShortestText(value), text);
    EXPECT_EQ(numbers::ShortestText(2.7), "2.7");
}

// Both readings of each text stand side by side, because neither follows from the other: "12abc"
// has the value 12 but is not numeric. In "2e" no digit follows the exponent letter, so Val drops
// the letter and keeps 2, while Convert refuses the text.
TEST(Numbers, LeadingNumberAndNumericTest)
{
    struct {
        const char* text;
        double val;
        bool numeric;
    } cases[] = {
        {"12.5", 12.5, true},
        {"  -3.25  ", -3.25, true},
        {"1 2 3", 123, false},     // blanks inside are skipped by the parse only
        {"12abc", 12, false},
        {"abc", 0, false},
        {"", 0, false},
        {".5", 0.5, true},
        {"5.", 5, true},
        {".", 0, false},
        {"-", 0, false},
        {"1.5E2", 150, true},
        {"1.5D2", 150, true},
        {"2e", 2, false},
        {"1,000", 1, true}, // the parse stops at the comma; a box reads it through Convert
        {"1.2.3", 1.2, false},
        {"+7", 7, true},
        {"１２", 0, false},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(numbers::Val(c.text), c.val) << c.text;
        EXPECT_EQ(numbers::IsNumeric(c.text), c.numeric) << c.text;
    }
    EXPECT_EQ(numbers::Text(0.05), "0.05");
    EXPECT_EQ(numbers::Text(-1), "-1");
    EXPECT_EQ(numbers::Text(0.1 + 0.2), "0.3");
    EXPECT_EQ(numbers::Text(1e20), "1E+20");
    // A single reads back as typed, not as its double expansion (12.6000003814697).
    EXPECT_EQ(numbers::SingleText(12.6f), "12.6");
    EXPECT_EQ(numbers::SingleText(9999.f), "9999");
    EXPECT_EQ(numbers::SingleText(-2.5f), "-2.5");
    EXPECT_EQ(numbers::SingleText(0.f), "0");
}

TEST(Numbers, EmptyFieldStandsForZero)
{
    EXPECT_EQ(numbers::EmptyToZero(""), "0");
    // Only a text of no characters stands for 0; a blank is passed on unchanged.
    EXPECT_EQ(numbers::EmptyToZero(" "), " ");
    EXPECT_EQ(numbers::EmptyToZero("1.5"), "1.5");
}
