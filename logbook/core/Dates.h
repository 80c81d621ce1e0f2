#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kw {

// A calendar date packed into 32 bits: day in the lowest byte, month in the next, year in the upper
// 16 bits; 0 is no date. Packed values compare in calendar order.
constexpr std::uint32_t PackDate(int day, int month, int year) {
    return static_cast<std::uint32_t>(year) << 16 | static_cast<std::uint32_t>(month) << 8 |
           static_cast<std::uint32_t>(day);
}
constexpr int DateDay(std::uint32_t date) {
    return static_cast<int>(date & 0xFF);
}
constexpr int DateMonth(std::uint32_t date) {
    return static_cast<int>(date >> 8 & 0xFF);
}
constexpr int DateYear(std::uint32_t date) {
    return static_cast<int>(date >> 16);
}

bool IsValidDate(int day, int month, int year);

// Day number, 1 for 1 January of year 1 (proleptic Gregorian); 0 for no date, so that no date lies
// before every real one. Every comparison of dates goes through it.
std::int64_t DayCount(std::uint32_t date);

// "dd.mm.yyyy", empty for 0.
std::string FormatDate(std::uint32_t date);

// A date as Germans type it: "d.m.yyyy", "dd.mm.yy" and the mixed forms, "ddmmyy", "ddmmyyyy", and
// with a year at hand "d.m." or "d.m". Two-digit years mean 1980 to 2079. Nothing for text that is
// not a real calendar date, or that names no year when yearWhenMissing is 0.
std::optional<std::uint32_t> ParseDate(std::string_view text, int yearWhenMissing = 0);

// The calendar time now, local time.
std::tm LocalTimeNow();

} // namespace kw
