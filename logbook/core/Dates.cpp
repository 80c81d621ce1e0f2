#include "logbook/core/Dates.h"

#include <charconv>
#include <cstdio>

namespace kw {

bool IsValidDate(int day, int month, int year) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = month == 2 && leap ? 29 : kDays[month - 1];
    return day <= last;
}

std::int64_t DayCount(std::uint32_t date) {
    if (date == 0) {
        return 0;
    }
    // Days from civil, with March as the first month of the computational year.
    std::int64_t y = DateYear(date);
    const int m = DateMonth(date);
    const int d = DateDay(date);
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = y / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t sinceEpoch = era * 146097 + doe - 719468; // 0 is 1 January 1970
    return sinceEpoch + 719163;                                  // 1 is 1 January of year 1
}

std::string FormatDate(std::uint32_t date) {
    if (date == 0) {
        return {};
    }
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", DateDay(date), DateMonth(date), DateYear(date));
    return text;
}

namespace {

// The value of a part made of `min` to `max` decimal digits and nothing else.
std::optional<int> DigitsValue(std::string_view part, std::size_t min, std::size_t max) {
    if (part.size() < min || part.size() > max) {
        return std::nullopt;
    }
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc{} || end != part.data() + part.size() || part.front() == '-' ||
        part.front() == '+') {
        return std::nullopt;
    }
    return value;
}

// Two digits name a year from 1980 to 2079.
std::optional<int> YearValue(std::string_view part) {
    if (part.size() != 2 && part.size() != 4) {
        return std::nullopt;
    }
    const std::optional<int> year = DigitsValue(part, 2, 4);
    if (year && part.size() == 2) {
        return *year >= 80 ? 1900 + *year : 2000 + *year;
    }
    return year;
}

std::optional<std::uint32_t> CalendarDate(std::optional<int> day, std::optional<int> month,
                                          std::optional<int> year) {
    if (!day || !month || !year || !IsValidDate(*day, *month, *year)) {
        return std::nullopt;
    }
    return PackDate(*day, *month, *year);
}

} // namespace

std::optional<std::uint32_t> ParseDate(std::string_view text, int yearWhenMissing) {
    const std::size_t firstDot = text.find('.');
    if (firstDot == std::string_view::npos) {
        // Digits alone: ddmmyy or ddmmyyyy.
        if (text.size() != 6 && text.size() != 8) {
            return std::nullopt;
        }
        return CalendarDate(DigitsValue(text.substr(0, 2), 2, 2), DigitsValue(text.substr(2, 2), 2, 2),
                            YearValue(text.substr(4)));
    }
    const std::optional<int> day = DigitsValue(text.substr(0, firstDot), 1, 2);
    const std::string_view rest = text.substr(firstDot + 1);
    const std::size_t secondDot = rest.find('.');
    const std::optional<int> month = DigitsValue(rest.substr(0, secondDot), 1, 2);
    const std::string_view yearPart =
        secondDot == std::string_view::npos ? std::string_view() : rest.substr(secondDot + 1);
    if (yearPart.empty()) {
        // "d.m." or "d.m": the year the caller has in mind, when it has one.
        if (yearWhenMissing == 0) {
            return std::nullopt;
        }
        return CalendarDate(day, month, yearWhenMissing);
    }
    return CalendarDate(day, month, YearValue(yearPart));
}

std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

} // namespace kw
