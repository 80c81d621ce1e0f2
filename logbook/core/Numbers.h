#pragma once

#include <cstdint>
#include <string>

namespace kw {

// Numbers as the window and the printed logbook show them.

// Plain decimal digits, no separators, no leading zeros ("-" before a negative number).
std::string FormatWhole(std::int64_t value);
// As FormatWhole, but empty for 0 (the list's distance columns).
std::string FormatWholeOrEmpty(std::int64_t value);

// part * 100 / total in hundredths, rounded half away from zero from the exact integer quotient;
// 0 when total is 0. 150 of 420 gives 3571 (35,71 %).
std::int64_t PercentHundredths(std::int64_t part, std::int64_t total);

// Hundredths as "64,29": two decimals, decimal comma, no thousands separator.
std::string FormatHundredths(std::int64_t hundredths);
// Hundredths as "1.234,50": two decimals, decimal comma, "." between thousands.
std::string FormatHundredthsGrouped(std::int64_t hundredths);

// The share of the window: "64,29" ("0,00" when total is 0).
std::string FormatPercent(std::int64_t part, std::int64_t total);
// The share of the printed logbook: "12,50%", with "." between thousands.
std::string FormatPercentPrinted(std::int64_t part, std::int64_t total);

} // namespace kw
