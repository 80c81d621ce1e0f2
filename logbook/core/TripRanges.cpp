#include "logbook/core/TripRanges.h"

#include "logbook/core/TripStore.h"
#include "runtime/keyed/ErrorCodes.h"

#include <algorithm>
#include <limits>

namespace kw {
namespace {

using keyed::StoredType;

constexpr std::int32_t kLowestKm = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kHighestKm = std::numeric_limits<std::int32_t>::max();

// Trips added out of order move the later ones aside. That stays cheaper than two index searches a
// row while it moves no more than this many per trip held, after a first allowance.
constexpr std::size_t kMovesPerTrip = 64;
constexpr std::size_t kMovesAllowed = std::size_t{1} << 20;

bool FitsInt32(std::int64_t value) {
    return value >= kLowestKm && value <= kHighestKm;
}

struct LoadedTrip {
    TripRange range;
    std::int64_t order = 0;
};

} // namespace

void TripRanges::Clear() {
    loaded_ = false;
    byStart_ = {};
    byEnd_ = {};
    addedByStart_ = {};
    addedByEnd_ = {};
    moved_ = 0;
    belowAll_.reset();
    aboveAll_.reset();
}

int TripRanges::Load(TripStore& file, std::int16_t vehicle, std::size_t limit) {
    Clear();
    std::vector<LoadedTrip> trips;
    {
        keyed::RowCursor rows = file.ReadVehicleReadings(vehicle);
        while (rows.Next()) {
            const keyed::RowView& row = rows.Row();
            // A number stored out of the record's range, or as anything but an integer, sorts in the
            // file otherwise than the record reads it: only the index searches then answer alike.
            if (trips.size() == limit || row.Type(0) != StoredType::Integer ||
                row.Type(1) != StoredType::Integer || row.Type(2) != StoredType::Integer ||
                !FitsInt32(row.Int(0)) || !FitsInt32(row.Int(1)) || row.Int(2) < 0 ||
                row.Int(2) > std::numeric_limits<std::uint32_t>::max()) {
                return keyed::kOk;
            }
            trips.push_back({{static_cast<std::int32_t>(row.Int(0)), static_cast<std::int32_t>(row.Int(1)),
                              static_cast<std::uint32_t>(row.Int(2))},
                             row.Int(3)});
        }
        if (rows.Error() != keyed::kOk) {
            return rows.Error();
        }
    }
    byStart_.reserve(trips.size());
    for (const LoadedTrip& trip : trips) {
        byStart_.push_back(trip.range);
    }
    std::sort(trips.begin(), trips.end(), [](const LoadedTrip& a, const LoadedTrip& b) {
        return a.range.endKm != b.range.endKm ? a.range.endKm < b.range.endKm : a.order < b.order;
    });
    byEnd_.reserve(trips.size());
    for (const LoadedTrip& trip : trips) {
        byEnd_.push_back(trip.range);
    }
    // Below the vehicle's first trip the search lands on whatever precedes it in the key, and so on
    // for every reading below it: one search answers for all of them.
    if (byStart_.empty() || byStart_.front().startKm > kLowestKm) {
        belowAll_ = file.TripBefore(vehicle, byStart_.empty() ? kLowestKm : byStart_.front().startKm - 1);
        if (!belowAll_ && file.Error() != keyed::kOk && file.Error() != keyed::kRecordNotAvailable) {
            return file.Error();
        }
    }
    if (byEnd_.empty() || byEnd_.back().endKm < kHighestKm) {
        aboveAll_ = file.TripAfter(vehicle, byEnd_.empty() ? kHighestKm : byEnd_.back().endKm + 1);
        if (!aboveAll_ && file.Error() != keyed::kOk && file.Error() != keyed::kRecordNotAvailable) {
            return file.Error();
        }
    }
    loaded_ = true;
    return keyed::kOk;
}

void TripRanges::Add(const TripRecord& trip) {
    if (!loaded_) {
        return;
    }
    const TripRange range{trip.STARTKM, trip.ENDKM, trip.DATUM};
    // After the equal readings: those were added before.
    const auto byStart = std::upper_bound(addedByStart_.begin(), addedByStart_.end(), range, ByStart{});
    const auto byEnd = std::upper_bound(addedByEnd_.begin(), addedByEnd_.end(), range, ByEnd{});
    moved_ += static_cast<std::size_t>(addedByStart_.end() - byStart) +
              static_cast<std::size_t>(addedByEnd_.end() - byEnd);
    if (moved_ > kMovesAllowed + kMovesPerTrip * (byStart_.size() + addedByStart_.size())) {
        Clear();
        return;
    }
    addedByStart_.insert(byStart, range);
    addedByEnd_.insert(byEnd, range);
}

const TripRange* TripRanges::Before(std::int32_t km) const {
    const TripRange* found = nullptr;
    const auto loaded = std::upper_bound(byStart_.begin(), byStart_.end(), km, ByStart{});
    if (loaded != byStart_.begin()) {
        found = &*std::prev(loaded);
    }
    // An added trip comes after a loaded one of the same start km.
    const auto added = std::upper_bound(addedByStart_.begin(), addedByStart_.end(), km, ByStart{});
    if (added != addedByStart_.begin()) {
        const TripRange& last = *std::prev(added);
        if (found == nullptr || last.startKm >= found->startKm) {
            found = &last;
        }
    }
    return found;
}

const TripRange* TripRanges::After(std::int32_t km) const {
    const TripRange* found = nullptr;
    const auto loaded = std::lower_bound(byEnd_.begin(), byEnd_.end(), km, ByEnd{});
    if (loaded != byEnd_.end()) {
        found = &*loaded;
    }
    const auto added = std::lower_bound(addedByEnd_.begin(), addedByEnd_.end(), km, ByEnd{});
    if (added != addedByEnd_.end() && (found == nullptr || added->endKm < found->endKm)) {
        found = &*added;
    }
    return found;
}

} // namespace kw
