/*
 * Checks stepping at the limits and the reading of typed text for both spinners. Each test keeps
 * one spinner throughout, so an expected value depends on the calls before it.
 */
#include "shared/common/spinners.h"

#include <gtest/gtest.h>

TEST(Spinners, IntegerLimitsAndTypedValues)
{
    clsZvSpbInt spin;
    spin.gintMin = 1;
    spin.gintMax = 10;
    spin.gintValue = 10;
    EXPECT_EQ(spin.Up(), "10");
    EXPECT_EQ(spin.Down(), "9");
    spin.gintValue = 1;
    EXPECT_EQ(spin.Down(), "1");
    struct Row {
        const char* typed;
        std::int16_t result;
        float value;
    } rows[] = {{"3.6", -1, 4}, {"2.5", -1, 2}, {"11", 0, 2}, {"abc", 0, 2}, {"", 0, 2},
                {"40000", 0, 2}, {" 7 ", -1, 7}, {"0", 0, 7}};
    // A refused row must show the value left by the last accepted one: "11" to "40000" keep the 2
    // from "2.5", and "0" keeps the 7.
    for (const auto& r : rows) {
        EXPECT_EQ(spin.SetValue(r.typed), r.result) << r.typed;
        EXPECT_EQ(spin.gintValue, r.value) << r.typed;
    }
}

TEST(Spinners, RealLimits)
{
    clsZvSpbSng spin;
    spin.psngMin = 1;
    spin.psngMax = 100;
    spin.psngValue = 99.5f;
    // 99.5 + 1 is 100.5, above 100, so the value stays and does not move up to the limit.
    EXPECT_EQ(spin.Up(), "99.5");
    EXPECT_EQ(spin.Down(), "98.5");
    EXPECT_EQ(spin.SetValue("2.5"), -1);
    EXPECT_EQ(spin.Down(), "1.5");
    EXPECT_EQ(spin.Down(), "1.5");
    EXPECT_EQ(spin.SetValue("x"), 0);
    EXPECT_EQ(spin.SetValue("100.01"), 0);
    EXPECT_EQ(spin.psngValue, 1.5f);
    // Thousands commas are read, and the value shows as the single it is.
    spin.psngMax = 2000;
    EXPECT_EQ(spin.SetValue("1,000"), -1);
    EXPECT_EQ(spin.Up(), "1001");
    EXPECT_EQ(spin.SetValue("12.6"), -1);
    EXPECT_EQ(spin.Up(), "13.6");
}

// The viewer's spinners take a typed number outside the limits and still answer 0.
TEST(Spinners, RealOutsideTheLimitsTaken)
{
    clsZvSpbSng spin(clsZvSpbSng::OutOfRange::Taken);
    spin.psngMin = 1;
    spin.psngMax = 10;
    spin.psngValue = 5;
    EXPECT_EQ(spin.SetValue("20"), 0);
    EXPECT_EQ(spin.psngValue, 20.0f);
    // Up is refused because 21 exceeds 10, but Down compares with the minimum alone, so 19 is
    // accepted though still above the maximum.
    EXPECT_EQ(spin.Up(), "20");
    EXPECT_EQ(spin.Down(), "19");
    EXPECT_EQ(spin.SetValue("abc"), 0);
    EXPECT_EQ(spin.psngValue, 19.0f);
}
