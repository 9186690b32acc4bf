#include "valmora/shell/rules/opencase.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

TEST(OpenCase, EachActionMovesTheFlagAndTheNumberTogether)
{
    using Step = std::function<void(OpenCase&)>;
    const Step read = [](OpenCase& c) { c.ReachRead(); };
    const auto open = [](std::int16_t n) { return Step([n](OpenCase& c) { c.Opened(n); }); };
    const auto saveAs = [](std::int16_t n) { return Step([n](OpenCase& c) { c.SavedAs(n); }); };
    struct Row {
        const char* what;
        std::vector<Step> steps;
        std::int16_t caseOpened, openedCaseNo;
    } rows[] = {
        {"at start", {}, 0, 0},
        {"reach read", {read}, 0, 0},
        {"open 3", {open(3)}, -1, 3},
        {"open 3, save as 5", {open(3), saveAs(5)}, -1, 5},
        {"read, save as 5", {read, saveAs(5)}, 0, 5},
        {"open 3, read", {open(3), read}, 0, 3},
        {"open 3, read, open 30", {open(3), read, open(30)}, -1, 30},
    };
    for (const Row& row : rows) {
        OpenCase c;
        for (const Step& step : row.steps)
            step(c);
        EXPECT_EQ(c.gintCaseOpened(), row.caseOpened) << row.what;
        EXPECT_EQ(c.gintOpenedCaseNo(), row.openedCaseNo) << row.what;
    }
}

TEST(OpenCase, ANumberNoCaseCanHaveChangesNothing)
{
    for (const std::int16_t n : {0, -1, 31}) {
        OpenCase c;
        c.Opened(4);
        EXPECT_THROW(c.Opened(n), std::out_of_range) << n;
        EXPECT_THROW(c.SavedAs(n), std::out_of_range) << n;
        EXPECT_EQ(c.gintCaseOpened(), -1) << n;
        EXPECT_EQ(c.gintOpenedCaseNo(), 4) << n;
    }
}
