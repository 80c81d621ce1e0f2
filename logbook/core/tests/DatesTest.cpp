#include "logbook/core/Dates.h"

#include <gtest/gtest.h>

namespace kw {
namespace {

TEST(Dates, PackedDatesCompareInCalendarOrder) {
    const std::uint32_t dates[] = {PackDate(31, 12, 1979), PackDate(1, 1, 1980), PackDate(28, 2, 2000),
                                   PackDate(29, 2, 2000),  PackDate(1, 3, 2000), PackDate(31, 12, 2099)};
    for (std::size_t i = 1; i < std::size(dates); ++i) {
        EXPECT_LT(dates[i - 1], dates[i]);
        EXPECT_LT(DayCount(dates[i - 1]), DayCount(dates[i]));
    }
    EXPECT_EQ(DayCount(PackDate(1, 3, 2000)) - DayCount(PackDate(28, 2, 2000)), 2);
    EXPECT_EQ(DayCount(PackDate(1, 1, 2001)) - DayCount(PackDate(1, 1, 2000)), 366);
    EXPECT_EQ(DayCount(PackDate(1, 1, 1)), 1);
    EXPECT_EQ(DayCount(0), 0);
}

TEST(Dates, FormatsAndParses) {
    EXPECT_EQ(FormatDate(PackDate(2, 1, 2014)), "02.01.2014");
    EXPECT_EQ(FormatDate(0), "");
    EXPECT_EQ(ParseDate("02.01.2014"), PackDate(2, 1, 2014));
    EXPECT_EQ(ParseDate("2.1.2014"), PackDate(2, 1, 2014));
    EXPECT_EQ(ParseDate("29.02.2016"), PackDate(29, 2, 2016));
    for (const char* bad : {"31.02.2014", "29.02.2015", "00.01.2014", "1.13.2014", "01.01.14", "", "1..2014",
                            "01.01.2014x", "x1.01.2014", "01.01.-2014", "001.01.2014"}) {
        EXPECT_FALSE(ParseDate(bad).has_value()) << bad;
    }
}

} // namespace
} // namespace kw
