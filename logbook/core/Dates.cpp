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

std::optional<std::uint32_t> ParseDate(std::string_view text) {
    int parts[3] = {0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i < 2 ? text.find('.', pos) : text.size();
        if (end == std::string_view::npos || end == pos) {
            return std::nullopt;
        }
        const std::string_view part = text.substr(pos, end - pos);
        if (part.size() > (i < 2 ? 2u : 4u)) {
            return std::nullopt;
        }
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
        if (ec != std::errc{} || ptr != part.data() + part.size()) {
            return std::nullopt;
        }
        pos = end + 1;
    }
    if (text.size() - text.rfind('.') != 5 || !IsValidDate(parts[0], parts[1], parts[2])) {
        return std::nullopt;
    }
    return PackDate(parts[0], parts[1], parts[2]);
}

} // namespace kw
