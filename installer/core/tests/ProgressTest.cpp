#include "installer/core/Progress.h"

#include <gtest/gtest.h>

namespace kw::installer {
namespace {

TEST(Progress, ReadabilityPassStartsAtZeroAndTruncates) {
    struct Case {
        std::int64_t blockStart, first, size;
        int expected;
    };
    const Case cases[] = {
        {1000, 1000, 2000, 0},  // the first block
        {1512, 1000, 2000, 51}, // 51.2
        {1999, 1000, 2000, 99}, // 99.9 is not rounded up
        {1000, 1000, 1120, 0},  // a payload area of one block
        {600, 100, 1000000, 0}, // 0.05
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckProgress(c.blockStart, c.first, c.size), c.expected)
            << c.blockStart << " of " << c.first << ".." << c.size;
    }
}

TEST(Progress, CopyCountsEveryBlockAsFullAndShowsAtMostHundred) {
    struct Case {
        std::int64_t blocks, total, value;
        int shown;
    };
    const Case cases[] = {
        {0, 10240, 0, 0},
        {1, 10240, 5, 5},
        {20, 10240, 100, 100},       // payloads of whole blocks end at exactly 100
        {2, 700, 146, 100},          // 512 + 188 bytes count as two full blocks
        {36587, 18732200, 100, 100}, // a program of 18 MB and a template: more blocks than 16 bits hold
        {36586, 18732200, 99, 99},
        {1, 0, 100, 100}, // nothing to copy
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyProgress(c.blocks, c.total), c.value) << c.blocks << " blocks of " << c.total;
        EXPECT_EQ(ShownProgress(CopyProgress(c.blocks, c.total)), c.shown);
    }
    EXPECT_EQ(ShownProgress(-3), 0);
}

} // namespace
} // namespace kw::installer
