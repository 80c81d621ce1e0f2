#pragma once

#include "logbook/core/Notice.h"
#include "logbook/core/TripList.h"
#include "logbook/core/TripRecord.h"

#include <cstdint>
#include <optional>

namespace kw {

class TripStore;

// The rules for the entry fields of the logbook window. The entry is the EntryRecord: a TripRecord
// whose AUTONR is the current vehicle. Nothing here touches a window; the results say what to show.

constexpr int kFirstEntryYear = 1980;
constexpr int kLastEntryYear = 2099;

struct EntryButtons {
    bool takeOver = false;
    bool clear = false;
    bool operator==(const EntryButtons&) const = default;
};

// No date, both readings 0, both texts blank.
bool IsEntryEmpty(const TripRecord& entry);
// Clears the entry (numbers and date 0, texts blank, reserved bytes zero) for the vehicle.
void ResetEntry(TripRecord& entry, std::int16_t vehicle);

// After a change of start km, end km or a text: take-over needs date, both readings and the first
// text; clear needs anything at all.
EntryButtons UpdateEntryCommands(const TripRecord& entry);

struct DateAcceptance {
    // False: the date was out of range or empty and has been emptied; the focus goes back into the
    // date field and the field is not left.
    bool accepted = false;
    // True: enable the clear button. False: leave it as it is.
    bool enableClear = false;
};
// After the date was entered: only years kFirstEntryYear to kLastEntryYear pass.
DateAcceptance AcceptDate(TripRecord& entry);

// The first refusal of the required fields, or nothing when they are complete.
std::optional<Notice> CheckRequiredFields(const TripRecord& entry);
// The check against the vehicle's trip before and then the trip after in the trip file, and that no
// stored trip lies inside the new one; the refusal names the conflicting trip. Nothing when the entry fits
// between them. A search the file could not answer refuses too (the code goes to *error), as a conflict it
// would have found must not slip through.
std::optional<Notice> CheckAgainstStoredTrips(TripStore& file, std::int16_t vehicle, const TripRecord& entry,
                                              int* error = nullptr);

class TripRanges;
// The same checks answered from the vehicle's trips held in memory (loaded from the file, with the trips
// added since); the file is read only for the trip a refusal names.
std::optional<Notice> CheckAgainstTripRanges(TripStore& file, const TripRanges& ranges, std::int16_t vehicle,
                                             const TripRecord& entry, int* error = nullptr);

struct TakeOverResult {
    // The trip is in the file, the entry has been cleared and the list rebuilt.
    bool stored = false;
    // What to show: a refusal (nothing stored, entry and list unchanged), a failed search or add
    // (entry kept; after a failed add the list is rebuilt from the file), or a stored trip whose list
    // could not be read again.
    std::optional<Notice> notice;
    // The error code of the trip file behind the notice, 0 otherwise.
    int error = 0;
    EntryButtons buttons;
};

// The take-over button: checks the entry, stores it for the vehicle and rebuilds the list of the year.
// In every outcome the focus goes to the date field; on success the last row is to be selected.
// takeOut: the take-out of the trip the entry fields hold since it was taken out (DeleteByStartKm), else 0.
TakeOverResult TakeOverTrip(TripStore& file, std::int16_t vehicle, int year, TripRecord& entry,
                            TripList& list, std::int64_t takeOut = 0);

} // namespace kw
