#include "logbook/core/EntryRules.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FileErrors.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "logbook/core/TripRanges.h"
#include "logbook/core/TripStore.h"
#include "runtime/keyed/ErrorCodes.h"

#include <cstring>
#include <string>

namespace kw {
namespace {

constexpr char kKmWrong[] = "Km falsch! Es ist bereits eine Fahrt eingetragen, die";
constexpr char kDateWrong[] = "Datum falsch! Es ist bereits eine Fahrt eingetragen, die";
constexpr char kFieldsKept[] = "Die Eingabefelder bleiben erhalten.";

Notice TripNotice(std::string first, std::string second, const TripRecord& trip) {
    return Notice{std::move(first), std::move(second),
                  FormatDate(trip.DATUM) + " / Start-km: " + FormatWhole(trip.STARTKM) +
                      " / End-km: " + FormatWhole(trip.ENDKM),
                  Cp1252ToUtf8({trip.TEXT1, sizeof trip.TEXT1})};
}

bool Earlier(std::uint32_t left, std::uint32_t right) {
    return DayCount(left) < DayCount(right);
}

// A search that ran off the vehicle's trips or the file is normal; anything else is a failure.
bool SearchFailed(int error) {
    return error != 0 && error != keyed::kRecordNotAvailable;
}

Notice SearchNotice(int error) {
    return FileFailureNotice("Die gespeicherten Fahrten konnten nicht gelesen werden", kTripFileName, error,
                             kFieldsKept);
}

bool IsComplete(const TripRecord& entry) {
    return entry.DATUM != 0 && entry.STARTKM != 0 && entry.ENDKM != 0 && !IsBlankFixed(entry.TEXT1);
}

} // namespace

bool IsEntryEmpty(const TripRecord& entry) {
    return entry.DATUM == 0 && entry.STARTKM == 0 && entry.ENDKM == 0 && IsBlankFixed(entry.TEXT1) &&
           IsBlankFixed(entry.TEXT2);
}

void ResetEntry(TripRecord& entry, std::int16_t vehicle) {
    ClearRecord(entry);
    entry.AUTONR = vehicle;
}

EntryButtons UpdateEntryCommands(const TripRecord& entry) {
    return {IsComplete(entry), !IsEntryEmpty(entry)};
}

DateAcceptance AcceptDate(TripRecord& entry) {
    // No date counts as a year far below the range.
    const int year = entry.DATUM == 0 ? 0 : DateYear(entry.DATUM);
    if (year < kFirstEntryYear || year > kLastEntryYear) {
        entry.DATUM = 0;
        return {false, false};
    }
    return {true, true};
}

std::optional<Notice> CheckRequiredFields(const TripRecord& entry) {
    if (entry.STARTKM > entry.ENDKM) {
        return MiddleNotice("Start-km muss kleiner/gleich End-km sein!");
    }
    // A trip without a date would slip past the date checks against the stored trips and never show up
    // in any year.
    if (!IsComplete(entry)) {
        return MiddleNotice("Es müssen alle Felder ausgefüllt werden!");
    }
    return std::nullopt;
}

namespace {

// A trip a search found: its readings and date always, its texts once it is whole.
struct Neighbour {
    TripRecord trip;
    bool whole = false;
};

// The searches in the trip file itself.
class FileSearches {
public:
    FileSearches(TripStore& file, std::int16_t vehicle) : file_(file), vehicle_(vehicle) {}
    std::optional<Neighbour> Before(std::int32_t km) { return Found(file_.TripBefore(vehicle_, km)); }
    std::optional<Neighbour> After(std::int32_t km) { return Found(file_.TripAfter(vehicle_, km)); }
    bool MakeWhole(Neighbour&, bool) { return true; }
    int Error() const { return error_; }

private:
    std::optional<Neighbour> Found(std::optional<TripRecord> trip) {
        if (!trip) {
            error_ = SearchFailed(file_.Error()) ? file_.Error() : 0;
            return std::nullopt;
        }
        return Neighbour{*trip, true};
    }

    TripStore& file_;
    std::int16_t vehicle_;
    int error_ = 0;
};

// The same answers from the vehicle's trips in memory; only a trip a refusal names is read from the
// file, by the search that finds exactly it.
class RangeSearches {
public:
    RangeSearches(TripStore& file, const TripRanges& ranges, std::int16_t vehicle)
        : file_(file), ranges_(ranges), vehicle_(vehicle) {}
    std::optional<Neighbour> Before(std::int32_t km) const {
        return Found(ranges_.Before(km), ranges_.BelowAll());
    }
    std::optional<Neighbour> After(std::int32_t km) const {
        return Found(ranges_.After(km), ranges_.AboveAll());
    }
    bool MakeWhole(Neighbour& neighbour, bool before) {
        if (neighbour.whole) {
            return true;
        }
        // The last of its start km and the first of its end km: the searches land on it.
        const std::optional<TripRecord> trip = before ? file_.TripBefore(vehicle_, neighbour.trip.STARTKM)
                                                      : file_.TripAfter(vehicle_, neighbour.trip.ENDKM);
        if (!trip) {
            error_ = SearchFailed(file_.Error()) ? file_.Error() : keyed::kRecordNotAvailable;
            return false;
        }
        neighbour = {*trip, true};
        return true;
    }
    int Error() const { return error_; }

private:
    std::optional<Neighbour> Found(const TripRange* range, const std::optional<TripRecord>& beyond) const {
        if (range == nullptr) {
            return beyond ? std::optional<Neighbour>(Neighbour{*beyond, true}) : std::nullopt;
        }
        Neighbour neighbour{};
        neighbour.trip.AUTONR = vehicle_;
        neighbour.trip.DATUM = range->date;
        neighbour.trip.STARTKM = range->startKm;
        neighbour.trip.ENDKM = range->endKm;
        return neighbour;
    }

    TripStore& file_;
    const TripRanges& ranges_;
    std::int16_t vehicle_;
    int error_ = 0;
};

template <class Searches>
std::optional<Notice> CheckNeighbours(Searches& searches, const TripRecord& entry, int& searchError) {
    searchError = 0;
    const auto failed = [&searches, &searchError] {
        searchError = searches.Error();
        return SearchNotice(searchError);
    };
    const auto refusal = [&](const char* first, std::string second, Neighbour& trip, bool before) {
        return searches.MakeWhole(trip, before) ? TripNotice(first, std::move(second), trip.trip) : failed();
    };
    // The trip with the largest start km below the new end km is looked for first, where it matters:
    // when it starts no later than the new trip, it is also the trip just below, and that search is
    // saved (every trip of an import runs through here).
    const bool longTrip = entry.ENDKM - entry.STARTKM >= 2;
    std::optional<Neighbour> inside;
    if (longTrip) {
        inside = searches.Before(entry.ENDKM - 1);
        if (!inside && searches.Error() != 0) {
            return failed();
        }
    }
    std::optional<Neighbour> before;
    if (longTrip && (!inside || inside->trip.STARTKM <= entry.STARTKM)) {
        before = inside;
    } else {
        before = searches.Before(entry.STARTKM);
        if (!before && searches.Error() != 0) {
            return failed();
        }
    }
    if (before) {
        if (before->trip.ENDKM > entry.STARTKM) {
            return refusal(kKmWrong,
                           "den Start-km-Stand " + FormatWhole(entry.STARTKM) + " überschreitet:", *before,
                           true);
        }
        if (Earlier(entry.DATUM, before->trip.DATUM)) {
            return refusal(kDateWrong, "einen kleineren km-Stand aber ein späteres Datum hat:", *before,
                           true);
        }
    }
    std::optional<Neighbour> after = searches.After(entry.ENDKM);
    if (!after && searches.Error() != 0) {
        return failed();
    }
    if (after) {
        if (after->trip.STARTKM < entry.ENDKM) {
            return refusal(
                kKmWrong, "den End-km-Stand " + FormatWhole(entry.ENDKM) + " unterschreitet:", *after, false);
        }
        if (Earlier(after->trip.DATUM, entry.DATUM)) {
            // Two trips of 0 km at the same reading may follow each other on later days.
            const bool bothZeroAtSameReading = entry.ENDKM == after->trip.ENDKM &&
                                               entry.STARTKM == after->trip.STARTKM &&
                                               after->trip.STARTKM == after->trip.ENDKM;
            if (!bothZeroAtSameReading) {
                return refusal(kDateWrong, "einen größeren km-Stand aber ein früheres Datum hat:", *after,
                               false);
            }
        }
    }
    // The trips just below and just above fit; one lying wholly inside the new trip would still make
    // the readings contradict each other (and the private kilometres negative).
    if (inside && inside->trip.STARTKM > entry.STARTKM) {
        return refusal(kKmWrong, "den End-km-Stand " + FormatWhole(entry.ENDKM) + " unterschreitet:", *inside,
                       true);
    }
    return std::nullopt;
}

} // namespace

std::optional<Notice> CheckAgainstStoredTrips(TripStore& file, std::int16_t vehicle, const TripRecord& entry,
                                              int* error) {
    int ignored = 0;
    FileSearches searches(file, vehicle);
    return CheckNeighbours(searches, entry, error != nullptr ? *error : ignored);
}

std::optional<Notice> CheckAgainstTripRanges(TripStore& file, const TripRanges& ranges, std::int16_t vehicle,
                                             const TripRecord& entry, int* error) {
    int ignored = 0;
    RangeSearches searches(file, ranges, vehicle);
    return CheckNeighbours(searches, entry, error != nullptr ? *error : ignored);
}

TakeOverResult TakeOverTrip(TripStore& file, std::int16_t vehicle, int year, TripRecord& entry,
                            TripList& list, std::int64_t takeOut) {
    TakeOverResult result;
    std::optional<Notice> refusal = CheckRequiredFields(entry);
    if (!refusal) {
        refusal = CheckAgainstStoredTrips(file, vehicle, entry, &result.error);
    }
    if (refusal) {
        // The button was pressed, so it stays enabled; the user corrects the fields and tries again.
        result.notice = std::move(refusal);
        result.buttons = {true, !IsEntryEmpty(entry)};
        return result;
    }

    TripRecord record = entry;
    record.AUTONR = vehicle;
    std::memset(record.INTERN, 0, sizeof record.INTERN);
    std::memset(record.EXTRA, 0, sizeof record.EXTRA);
    const int addError = takeOut != 0 ? file.PutBack(record, takeOut) : file.Add(record);
    const int listError = FillTripList(file, vehicle, year, list);
    if (addError != 0) {
        // Keep what the user typed: the trip is not in the file, and the fields are its only copy.
        result.error = addError;
        result.notice = FileFailureNotice("Die Fahrt konnte nicht gespeichert werden", kTripFileName,
                                          addError, kFieldsKept);
        result.buttons = UpdateEntryCommands(entry);
        return result;
    }
    ResetEntry(entry, vehicle);
    result.stored = true;
    result.buttons = {false, false};
    if (listError != 0) {
        result.error = listError;
        result.notice = ListReadNotice(listError);
    }
    return result;
}

} // namespace kw
