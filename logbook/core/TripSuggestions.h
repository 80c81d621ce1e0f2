#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kw {

class TripStore;

// What the trips stored for a vehicle offer for typing the next one: people drive the same routes.
struct TripSuggestions {
    // The first and the second texts (Windows-1252, trailing blanks removed, blank ones left out), each
    // once, the most frequent first; among equally frequent ones the most recently dated first.
    std::vector<std::string> text1;
    std::vector<std::string> text2;
    // The highest end km of the vehicle, where its next trip usually starts; 0 when it has none.
    std::int32_t highestEndKm = 0;
    // Date and end km of each trip, in the order of the key on the date.
    std::vector<std::pair<std::uint32_t, std::int32_t>> endKmByDate;
};

// The end km of the vehicle's last trip dated on or before the date, which a new trip of that date
// must follow; 0 when no trip comes before it.
std::int32_t EndKmBefore(const TripSuggestions& suggestions, std::uint32_t date);

// Reads every trip stored for the vehicle. 0, or the error code of a read that failed (the suggestions
// then hold what was read before it).
int CollectTripSuggestions(TripStore& file, std::int16_t vehicle, TripSuggestions& suggestions);

} // namespace kw
