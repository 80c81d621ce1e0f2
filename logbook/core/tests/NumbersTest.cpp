#include "logbook/core/Numbers.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>

namespace kw {
namespace {

struct ShareCase {
    std::int64_t part;
    std::int64_t total;
    const char* shown;
    const char* printed;
};

void PrintTo(const ShareCase& c, std::ostream* os) {
    *os << c.part << " of " << c.total;
}

class Share : public ::testing::TestWithParam<ShareCase> {};

TEST_P(Share, IsRoundedHalfUpFromTheExactQuotient) {
    const ShareCase& c = GetParam();
    EXPECT_EQ(FormatPercent(c.part, c.total), c.shown);
    EXPECT_EQ(FormatPercentPrinted(c.part, c.total), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, Share,
    ::testing::Values(ShareCase{270, 420, "64,29", "64,29%"}, ShareCase{150, 420, "35,71", "35,71%"},
                      ShareCase{0, 0, "0,00", "0,00%"}, ShareCase{5, 0, "0,00", "0,00%"},
                      ShareCase{1, 8, "12,50", "12,50%"}, ShareCase{420, 420, "100,00", "100,00%"},
                      // 1.005 exactly: a double holds 1.00499..., printf would show 1,00.
                      ShareCase{201, 20000, "1,01", "1,01%"}, ShareCase{19799, 20000, "99,00", "99,00%"},
                      // 0.005 exactly rounds up, 0.00499... does not.
                      ShareCase{1, 20000, "0,01", "0,01%"}, ShareCase{1, 20001, "0,00", "0,00%"},
                      ShareCase{2, 3, "66,67", "66,67%"}, ShareCase{-1, 3, "-33,33", "-33,33%"},
                      ShareCase{4, 3, "133,33", "133,33%"},
                      ShareCase{12345, 1, "1234500,00", "1.234.500,00%"}));

TEST(Numbers, WholeNumbersHaveNoSeparators) {
    EXPECT_EQ(FormatWhole(0), "0");
    EXPECT_EQ(FormatWhole(999999), "999999");
    EXPECT_EQ(FormatWhole(1234567), "1234567");
    EXPECT_EQ(FormatWhole(-40000), "-40000");
    EXPECT_EQ(FormatWholeOrEmpty(0), "");
    EXPECT_EQ(FormatWholeOrEmpty(40000), "40000");
    EXPECT_EQ(FormatHundredthsGrouped(123450), "1.234,50");
    EXPECT_EQ(FormatHundredthsGrouped(-100000007), "-1.000.000,07");
    EXPECT_EQ(FormatHundredths(123450), "1234,50");
    EXPECT_EQ(FormatHundredths(5), "0,05");
}

} // namespace
} // namespace kw
