#pragma once

#include <cstdint>
#include <vector>

namespace kw {

// One row of the year's list: a trip, or a gap of private driving between two trips.
// The distances are 32-bit so that a trip or gap above 32767 km is shown right.
struct TripListRow {
    std::uint32_t DATUM; // 0 for a gap row
    std::int32_t STARTKM;
    std::int32_t ENDKM;
    char TEXT1[60];
    std::int32_t KMPRIVAT; // not 0 exactly for a gap row
    std::int32_t KMGESCHAEFT;
    std::uint8_t TRENNER;
    char TEXT2[60];
};

inline bool IsGapRow(const TripListRow& row) {
    return row.KMPRIVAT != 0;
}

struct TripList {
    std::vector<TripListRow> rows;
    std::int32_t SumPrivate = 0;
    std::int32_t SumBusiness = 0;
    double PercentPrivate = 0;
    double PercentBusiness = 0;
};

} // namespace kw
