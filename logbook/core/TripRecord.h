#pragma once

#include <cstdint>

namespace kw {

// One trip as the program declares it: a fixed 236-byte record, texts blank-padded in Windows-1252.
struct TripRecord {
    std::uint8_t INTERN[2];
    std::int16_t AUTONR;
    std::uint32_t DATUM; // packed date, see Dates.h
    std::int32_t STARTKM;
    std::int32_t ENDKM;
    char TEXT1[60];
    char TEXT2[60];
    std::uint8_t EXTRA[100];
};
static_assert(sizeof(TripRecord) == 236, "TripRecord must keep its 236-byte layout");

// Numbers and date 0, texts blank, reserved bytes zero.
void ClearRecord(TripRecord& record);

} // namespace kw
