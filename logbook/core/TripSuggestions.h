#pragma once

#include "runtime/keyed/ContentVersion.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kw {

class TripStore;

// How many of a vehicle's newest trips offer their texts: the routes driven these years, and a cost
// that stays the same however many years the file holds.
inline constexpr std::size_t kSuggestionTrips = 3000;

// What the trips stored for a vehicle offer for typing the next one: people drive the same routes.
struct TripSuggestions {
    // The first and the second texts of the newest trips (Windows-1252, trailing blanks removed, blank
    // ones left out), each once, the most frequent first; among equally frequent ones the most
    // recently dated first.
    std::vector<std::string> text1;
    std::vector<std::string> text2;
    // The highest end km of the vehicle, where its next trip usually starts; 0 when it has none.
    std::int32_t highestEndKm = 0;
};

// Reads the vehicle's `newest` newest trips in KEYDATUM order and finds its highest end km on KEYENDKM.
// 0, or the error code of a read that failed (the suggestions then hold what was read before it).
int CollectTripSuggestions(TripStore& file, std::int16_t vehicle, TripSuggestions& suggestions,
                           std::size_t newest = kSuggestionTrips);

// The end km of the vehicle's last trip dated on or before the date, which a new trip of that date
// must follow; 0 when no trip comes before it or the file cannot be read.
std::int32_t EndKmBefore(TripStore& file, std::int16_t vehicle, std::uint32_t date);

// Each vehicle's suggestions, collected once per vehicle and version of the file's content: switching
// the year, or back to a vehicle, reads nothing again unless a trip changed in between.
class SuggestionKeeper {
public:
    // The vehicle's suggestions; *collected tells whether they were collected just now.
    const TripSuggestions& Of(TripStore& file, std::int16_t vehicle, bool* collected = nullptr);

private:
    struct Kept {
        keyed::ContentVersion version;
        TripSuggestions suggestions;
    };
    std::map<std::int16_t, Kept> kept_;
};

} // namespace kw
