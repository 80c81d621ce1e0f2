#pragma once

#include "logbook/core/TripRecord.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kw {

class TripStore;

// What the checks against stored trips look at in a trip besides its text.
struct TripRange {
    std::int32_t startKm = 0;
    std::int32_t endKm = 0;
    std::uint32_t date = 0;
};

// A vehicle's stored trips held in memory for the checks against stored trips: loaded with one read
// through KEYSTARTKM, they spare a large import two index searches per row. The answers are those of
// TripStore::TripBefore and TripAfter, for the trips added since the load too.
class TripRanges {
public:
    // Loads the vehicle's trips, unless it has more than `limit` of them or a stored number that the
    // trip record would read as another (then Loaded() stays false). 0, or the error of the reading.
    int Load(TripStore& file, std::int16_t vehicle, std::size_t limit);
    bool Loaded() const { return loaded_; }
    // A trip the file got after the load. Trips coming in the order of their readings are appended;
    // once the others have moved too many trips out of their way, the ranges let go of the trips
    // (Loaded() turns false) and the index searches take over.
    void Add(const TripRecord& trip);

    // The trip with the largest start km not above km, the last added among equals; nullptr when
    // every trip of the vehicle starts above (then the file answers BelowAll()).
    const TripRange* Before(std::int32_t km) const;
    // The trip with the smallest end km not below km, the first added among equals; nullptr when
    // every trip ends below (then the file answers AboveAll()).
    const TripRange* After(std::int32_t km) const;
    // What TripBefore finds below all of the vehicle's trips, and TripAfter above them: mostly nothing.
    const std::optional<TripRecord>& BelowAll() const { return belowAll_; }
    const std::optional<TripRecord>& AboveAll() const { return aboveAll_; }

private:
    struct ByStart {
        bool operator()(const TripRange& a, const TripRange& b) const { return a.startKm < b.startKm; }
        bool operator()(const TripRange& a, std::int32_t km) const { return a.startKm < km; }
        bool operator()(std::int32_t km, const TripRange& b) const { return km < b.startKm; }
    };
    struct ByEnd {
        bool operator()(const TripRange& a, const TripRange& b) const { return a.endKm < b.endKm; }
        bool operator()(const TripRange& a, std::int32_t km) const { return a.endKm < km; }
        bool operator()(std::int32_t km, const TripRange& b) const { return km < b.endKm; }
    };

    void Clear();

    bool loaded_ = false;
    // The loaded trips in the order of KEYSTARTKM and of KEYENDKM (equal readings in the order they
    // were added), 12 bytes a trip each.
    std::vector<TripRange> byStart_;
    std::vector<TripRange> byEnd_;
    // The trips added since, in the same orders: apart from the loaded ones, so that an added trip
    // moves only added trips.
    std::vector<TripRange> addedByStart_;
    std::vector<TripRange> addedByEnd_;
    std::size_t moved_ = 0; // trips moved aside by the added ones
    std::optional<TripRecord> belowAll_;
    std::optional<TripRecord> aboveAll_;
};

} // namespace kw
