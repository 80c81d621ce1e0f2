/*
 * Formats integers for the window and the printout. Digits writes decimal digits from the right
 * end of a buffer, optionally putting '.' between groups of three. Magnitude gives the unsigned
 * absolute value, so each caller adds the sign itself. Hundredths shows a value with two decimals
 * and a decimal comma, and PercentHundredths computes the rounded share that the percent
 * formatters display.
 */
#include "logbook/core/Numbers.h"

#include <cstdlib>

namespace kw {
namespace {

std::string Digits(std::uint64_t magnitude, bool grouped) {
    // 32 characters hold the 20 digits of the largest uint64 plus its 6 group dots.
    char text[32];
    char* end = text + sizeof text;
    char* p = end;
    int count = 0;
    do {
        // A dot goes before every fourth, seventh, … digit counted from the right: 1234567 grouped
        // gives "1.234.567".
        if (grouped && count > 0 && count % 3 == 0) {
            *--p = '.';
        }
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++count;
    } while (magnitude != 0);
    return std::string(p, end);
}

std::uint64_t Magnitude(std::int64_t value) {
    // Well defined for INT64_MIN too.
    return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// The sign is written once before the whole part, which covers values below one hundredth: -5
// gives "-0,05", and -123456 grouped gives "-1.234,56".
std::string Hundredths(std::int64_t hundredths, bool grouped) {
    const std::uint64_t magnitude = Magnitude(hundredths);
    std::string text = hundredths < 0 ? "-" : "";
    text += Digits(magnitude / 100, grouped);
    text += ',';
    text += static_cast<char>('0' + magnitude % 100 / 10);
    text += static_cast<char>('0' + magnitude % 10);
    return text;
}

} // namespace

std::string FormatWhole(std::int64_t value) {
    return (value < 0 ? "-" : "") + Digits(Magnitude(value), false);
}

std::string FormatWholeOrEmpty(std::int64_t value) {
    return value == 0 ? std::string() : FormatWhole(value);
}

std::int64_t PercentHundredths(std::int64_t part, std::int64_t total) {
    if (total == 0) {
        return 0;
    }
    // Kilometre sums are far below 2^40, so part * 10000 cannot overflow; the rounding works on
    // magnitudes so that it is symmetric around zero.
    const bool negative = (part < 0) != (total < 0);
    // Worked example for 150 of 420: 1500000 / 420 = 3571 remainder 180, and since 360 < 420 the
    // result stays 3571.
    const std::uint64_t numerator = Magnitude(part) * 10000;
    const std::uint64_t divisor = Magnitude(total);
    std::uint64_t quotient = numerator / divisor;
    if ((numerator % divisor) * 2 >= divisor) {
        ++quotient;
    }
    const auto result = static_cast<std::int64_t>(quotient);
    return negative ? -result : result;
}

std::string FormatHundredths(std::int64_t hundredths) {
    return Hundredths(hundredths, false);
}

std::string FormatHundredthsGrouped(std::int64_t hundredths) {
    return Hundredths(hundredths, true);
}

std::string FormatPercent(std::int64_t part, std::int64_t total) {
    return FormatHundredths(PercentHundredths(part, total));
}

std::string FormatPercentPrinted(std::int64_t part, std::int64_t total) {
    return FormatHundredthsGrouped(PercentHundredths(part, total)) + '%';
}

} // namespace kw
