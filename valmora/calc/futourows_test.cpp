#include "futourows.h"

#include <gtest/gtest.h>

namespace {

// One section whose data7312 line is missing: the list shows what data7311 gave.
KekkaFutou2Rows withoutData7312()
{
    KekkaFutou2Rows list;
    KekkaFutou2Rows::Row row;
    row[FutouCol::Level] = "     9.200";
    row[FutouCol::Velocity] = "     2.000";
    list.Rows.push_back(row);
    list.Dat7311 = {{"title"}, std::vector<std::string>(15, "     0.000")};
    list.Dat7312 = {{"title"}};
    return list;
}

} // namespace

TEST(FlowListRows, AnEditThatCannotReachItsFileFieldChangesNothing)
{
    KekkaFutou2Rows list = withoutData7312();
    const auto rows = list.Rows;
    const auto dat7311 = list.Dat7311;
    for (const auto& [row, col] : {std::pair{1, FutouCol::Radius}, std::pair{0, FutouCol::Sandbar},
                                   std::pair{2, FutouCol::Sandbar}, std::pair{1, FutouCol::Level}}) {
        EXPECT_FALSE(list.Edit(row, col, 250)) << row << "/" << col;
        EXPECT_EQ(list.Rows, rows) << row << "/" << col;
        EXPECT_EQ(list.Dat7311, dat7311) << row << "/" << col;
    }
    // The sandbar lives in data7311, so it is edited without the missing line.
    ASSERT_TRUE(list.Edit(1, FutouCol::Sandbar, 0.25));
    EXPECT_EQ(list.Rows[0][FutouCol::CalcLevel], "     9.450");
    EXPECT_EQ(list.Dat7311[1][10], "     9.450");
    EXPECT_EQ(list.Dat7311[1][9], "     0.250");
}
