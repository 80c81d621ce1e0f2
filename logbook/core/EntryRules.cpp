#include "logbook/core/EntryRules.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FileErrors.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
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

std::optional<Notice> CheckAgainstStoredTrips(TripStore& file, std::int16_t vehicle, const TripRecord& entry,
                                              int* error) {
    int ignored = 0;
    int& searchError = error != nullptr ? *error : ignored;
    searchError = 0;
    // The trip with the largest start km below the new end km is looked for first, where it matters:
    // when it starts no later than the new trip, it is also the trip just below, and that search is
    // saved (every trip of an import runs through here).
    const bool longTrip = entry.ENDKM - entry.STARTKM >= 2;
    std::optional<TripRecord> inside;
    if (longTrip) {
        inside = file.TripBefore(vehicle, entry.ENDKM - 1);
        if (!inside && SearchFailed(file.Error())) {
            searchError = file.Error();
            return SearchNotice(searchError);
        }
    }
    std::optional<TripRecord> before;
    if (longTrip && (!inside || inside->STARTKM <= entry.STARTKM)) {
        before = inside;
    } else {
        before = file.TripBefore(vehicle, entry.STARTKM);
        if (!before && SearchFailed(file.Error())) {
            searchError = file.Error();
            return SearchNotice(searchError);
        }
    }
    if (before) {
        if (before->ENDKM > entry.STARTKM) {
            return TripNotice(
                kKmWrong, "den Start-km-Stand " + FormatWhole(entry.STARTKM) + " überschreitet:", *before);
        }
        if (Earlier(entry.DATUM, before->DATUM)) {
            return TripNotice(kDateWrong, "einen kleineren km-Stand aber ein späteres Datum hat:", *before);
        }
    }
    const std::optional<TripRecord> after = file.TripAfter(vehicle, entry.ENDKM);
    if (!after && SearchFailed(file.Error())) {
        searchError = file.Error();
        return SearchNotice(searchError);
    }
    if (after) {
        if (after->STARTKM < entry.ENDKM) {
            return TripNotice(kKmWrong,
                              "den End-km-Stand " + FormatWhole(entry.ENDKM) + " unterschreitet:", *after);
        }
        if (Earlier(after->DATUM, entry.DATUM)) {
            // Two trips of 0 km at the same reading may follow each other on later days.
            const bool bothZeroAtSameReading = entry.ENDKM == after->ENDKM &&
                                               entry.STARTKM == after->STARTKM &&
                                               after->STARTKM == after->ENDKM;
            if (!bothZeroAtSameReading) {
                return TripNotice(kDateWrong, "einen größeren km-Stand aber ein früheres Datum hat:", *after);
            }
        }
    }
    // The trips just below and just above fit; one lying wholly inside the new trip would still make
    // the readings contradict each other (and the private kilometres negative).
    if (inside && inside->STARTKM > entry.STARTKM) {
        return TripNotice(kKmWrong,
                          "den End-km-Stand " + FormatWhole(entry.ENDKM) + " unterschreitet:", *inside);
    }
    return std::nullopt;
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
