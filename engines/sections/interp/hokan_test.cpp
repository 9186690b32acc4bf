/*
 * Checks the polyline lookup at its edges (ends, steps, falling abscissae, too few points) and the
 * sort on repeated, single and empty input.
 */
#include "engines/sections/interp/hokan.h"

#include <gtest/gtest.h>
#include <vector>

TEST(Hokan, InterpolatesInTheFirstSegmentThatHoldsX)
{
    struct Case { std::vector<float> X, Y; float x; bool found; float y; } cases[] = {
        {{0, 10}, {5, 7}, 2.5f, true, 5.5f},
        {{0, 10}, {5, 7}, 10.0f, true, 7.0f},
        {{0, 10}, {5, 7}, 10.001f, false, -1.0f},
        {{0, 10}, {5, 7}, -0.5f, false, -1.0f},
        {{0, 5, 5, 10}, {1, 1, 3, 3}, 5.0f, true, 1.0f},   // the step never answers
        {{10, 0}, {7, 5}, 2.5f, true, 5.5f},               // falling abscissae
        {{4, 4, 8}, {2, 6, 6}, 4.0f, true, 2.0f},          // zero-length first segment
        {{3}, {1}, 3.0f, false, -1.0f},                    // fewer than two points
    };
    for (const auto& c : cases) {
        // The start value shows whether a failed lookup leaves y alone, since the cases not found
        // expect -1 back.
        float y = -1.0f;
        EXPECT_EQ(sect::HOKAN(c.X, c.Y, c.x, y), c.found) << c.x;
        EXPECT_FLOAT_EQ(y, c.y) << c.x;
    }
}

TEST(Bsort, SortsAscendingInPlace)
{
    // The repeated 1 checks that equal values both survive the exchanges.
    std::vector<float> a{3, 1, 2, 1};
    sect::BSORT(a);
    EXPECT_EQ(a, (std::vector<float>{1, 1, 2, 3}));
    std::vector<float> one{7};
    sect::BSORT(one);
    EXPECT_EQ(one, std::vector<float>{7});
    // An empty span must simply return.
    sect::BSORT(std::span<float>());
}
