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

TEST(Dates, Formats) {
    EXPECT_EQ(FormatDate(PackDate(2, 1, 2014)), "02.01.2014");
    EXPECT_EQ(FormatDate(0), "");
}

struct ParseCase {
    const char* text;
    std::uint32_t date; // 0: refused
};

TEST(Dates, ParsesTheFormsGermansType) {
    const ParseCase cases[] = {
        {"02.01.2014", PackDate(2, 1, 2014)},
        {"2.1.2014", PackDate(2, 1, 2014)},
        {"29.02.2016", PackDate(29, 2, 2016)},
        {"1.2.26", PackDate(1, 2, 2026)},
        {"01.02.26", PackDate(1, 2, 2026)},
        {"010226", PackDate(1, 2, 2026)},
        {"01022026", PackDate(1, 2, 2026)},
        {"1.2.", PackDate(1, 2, 2031)},
        {"1.2", PackDate(1, 2, 2031)},
        {"31.12.79", PackDate(31, 12, 2079)},
        {"1.1.80", PackDate(1, 1, 1980)},
        {"311299", PackDate(31, 12, 1999)},
        {"29.2.", 0},
        {"31.02.2026", 0},
        {"310226", 0},
        {"29.02.2015", 0},
        {"00.01.2014", 0},
        {"1.13.2014", 0},
        {"", 0},
        {"1..2014", 0},
        {"01.01.2014x", 0},
        {"x1.01.2014", 0},
        {"01.01.-2014", 0},
        {"001.01.2014", 0},
        {"1.2.026", 0},
        {"1.2.3.26", 0},
        {"12026", 0},
        {"0102026", 0},
        {"0102", 0},
        {".2.2026", 0},
        {"1.+2.2026", 0},
        {"1.2.-26", 0},
    };
    for (const ParseCase& c : cases) {
        EXPECT_EQ(ParseDate(c.text, 2031).value_or(0), c.date) << c.text;
    }
}

TEST(Dates, WithoutAYearAtHandADateMustNameItsYear) {
    EXPECT_FALSE(ParseDate("1.2.").has_value());
    EXPECT_FALSE(ParseDate("1.2").has_value());
    EXPECT_EQ(ParseDate("1.2.26"), PackDate(1, 2, 2026));
    // 2031 is not a leap year; 2032 is.
    EXPECT_FALSE(ParseDate("29.2.", 2031).has_value());
    EXPECT_EQ(ParseDate("29.2.", 2032), PackDate(29, 2, 2032));
}

} // namespace
} // namespace kw
