#pragma once

#include "logbook/core/ChangeLog.h"
#include "logbook/core/Dates.h"
#include "logbook/core/TripRecord.h"
#include "runtime/keyed/Rows.h"
#include "runtime/keyed/WholeFileCheck.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kw {

namespace keyed {
class KeyedFile;
struct ContentVersion;
} // namespace keyed

// Which fields of a trip a reading fills. Listed: DATUM, STARTKM, ENDKM, TEXT1 and TEXT2, what the
// year's list and the suggestions use; the others stay zero, AUTONR is the vehicle read.
enum class TripFields { Whole, Listed };

// The trips of the trip file Kilometerwart.dat: every trip of every vehicle, with the keys KEYSTARTKM
// (AUTONR, STARTKM), KEYENDKM (AUTONR, ENDKM) and KEYDATUM (AUTONR, DATUM, STARTKM). Each change is
// recorded by the change log the store is made with. Every method returns or leaves an error code of
// runtime/keyed/ErrorCodes.h; 0 is success.
class TripStore {
public:
    explicit TripStore(std::unique_ptr<TripChangeLog> log, ChangeRecording recording = ChangeRecording::Kept);
    ~TripStore();
    TripStore(const TripStore&) = delete;
    TripStore& operator=(const TripStore&) = delete;

    // Opens for reading and writing, letting others read but not write: 0; 2 when missing; 5 when
    // another process holds it for writing; 19 when the file or its folder may not be written; 47 for
    // a file that is not ours (or no regular file); 112 on a full disk.
    int Open(const std::string& path);
    // Opens for reading only, keeping nobody out, also while another process holds the file for
    // writing, and creating nothing: 0; 2 when missing; 47 for a file that is not ours. Writes then
    // fail with writeError.
    int OpenForReading(const std::string& path, int writeError = 5);

    // When the next opens check every page of the file (see WholeFileCheck): at the open unless said
    // otherwise. A deferred check starts with StartWholeFileCheck, or with the first write, which waits
    // for it; WholeFileCheckDone tells whether it has ended, and its verdict (0, or 47 for a damaged
    // file, which every write is then refused with).
    void SetWholeFileCheck(keyed::WholeFileCheck when);
    void StartWholeFileCheck();
    bool WholeFileCheckDone(int& verdict) const;

    // Creates an empty trip file with its keys and the change log's tables; never overwrites an
    // existing file. The store itself stays as it is.
    int CreateFile(const std::string& path) const;
    void Close();
    bool IsOpen() const;
    // The error code of the last operation on the file.
    int Error() const;

    // The vehicle's trip with the largest start km not above startKm (the last in key order among
    // equals); nothing when there is none or the search ran onto another vehicle.
    std::optional<TripRecord> TripBefore(std::int16_t vehicle, std::int32_t startKm);
    // The vehicle's trip with the smallest end km not below endKm.
    std::optional<TripRecord> TripAfter(std::int16_t vehicle, std::int32_t endKm);

    // The vehicle's trips as the file holds them, in the order of KEYSTARTKM: the columns STARTKM,
    // ENDKM, DATUM and the order of adding, each as stored (see keyed::RowView).
    keyed::RowCursor ReadVehicleReadings(std::int16_t vehicle);

    // Calls visit(const TripRecord&) for each trip of the vehicle dated in the year, in KEYDATUM order.
    // 0, or the error code of a read that failed (the trips before it have been visited). visit must
    // not change the file.
    template <class Visit>
    int ForEachTripOfYear(std::int16_t vehicle, int year, Visit&& visit,
                          TripFields fields = TripFields::Whole);
    // The same for the vehicle's newest trips, at most `limit` of them, backwards in KEYDATUM order.
    template <class Visit>
    int ForEachNewestTrip(std::int16_t vehicle, std::size_t limit, Visit&& visit,
                          TripFields fields = TripFields::Whole);
    // The highest end km of the vehicle's trips, found on KEYENDKM; 0 when it has none.
    int HighestEndKm(std::int16_t vehicle, std::int32_t& km);
    // The end km of the vehicle's last trip in KEYDATUM order dated on or before the date; 0 when
    // none is.
    int EndKmOnOrBefore(std::int16_t vehicle, std::uint32_t date, std::int32_t& km);
    // Differs after every change of the file, also by another process: 0, or the error code.
    int Version(keyed::ContentVersion& version);

    // Every change below is recorded by the change log in the same transaction.

    // Adds the record (committed and durable on return): 0 or the error code.
    int Add(const TripRecord& record, ChangeKind kind = ChangeKind::Created);
    // Gets a trip by KEYSTARTKM and takes it out of the file (committed and durable on return): 0, 35
    // when there is none, or another error code. The trip goes to *deleted, the number of its
    // take-out in the change log to *takeOut, when given.
    int DeleteByStartKm(std::int16_t vehicle, std::int32_t startKm, TripRecord* deleted = nullptr,
                        std::int64_t* takeOut = nullptr);
    // Stores a taken-out trip again, changed or as it was. 35 when takeOut is no take-out, or one that
    // was closed already.
    int PutBack(const TripRecord& record, std::int64_t takeOut);
    // Records that a taken-out trip was cleared from the entry fields: it stays out of the file.
    int Discard(std::int64_t takeOut);

    // Several adds stored together: nothing of them is stored until CommitBatch returns 0.
    int BeginBatch();
    int CommitBatch();
    void RollbackBatch();

protected:
    TripChangeLog& ChangeLog() { return *log_; }

private:
    template <class Change> int Recorded(Change&& change);
    // Opens the file and attaches the change log; closed again when either fails.
    int OpenWithLog(const std::string& path, bool forWriting);
    // The readings of ForEachTripOfYear and ForEachNewestTrip: the vehicle's trips on KEYDATUM dated
    // from `first` to `last`, then the next of them, or nullptr at their end or when a read failed
    // (tripsError_ tells). The trips go through a buffer of their own, which visit cannot disturb.
    int StartTrips(std::int16_t vehicle, std::uint32_t first, std::uint32_t last, TripFields fields,
                   bool backward);
    const TripRecord* NextTrip();
    void EndTrips();
    // The end km of the first trip of a run of the vehicle on a key, 0 when there is none.
    int FirstEndKm(std::size_t key, const TripRecord& from, const TripRecord& to, std::int32_t& km);

    std::unique_ptr<TripChangeLog> log_;
    std::unique_ptr<keyed::KeyedFile> file_;
    bool recording_ = true;
    TripRecord buffer_{};
    TripRecord tripsBuffer_{};
    int tripsError_ = 0;
};

template <class Visit>
int TripStore::ForEachTripOfYear(std::int16_t vehicle, int year, Visit&& visit, TripFields fields) {
    if (const int error = StartTrips(vehicle, PackDate(1, 1, year), PackDate(31, 12, year), fields, false);
        error != 0) {
        return error;
    }
    while (const TripRecord* trip = NextTrip()) {
        visit(*trip);
    }
    return tripsError_;
}

template <class Visit>
int TripStore::ForEachNewestTrip(std::int16_t vehicle, std::size_t limit, Visit&& visit, TripFields fields) {
    if (const int error = StartTrips(vehicle, 0, UINT32_MAX, fields, true); error != 0) {
        return error;
    }
    for (std::size_t visited = 0; visited < limit; ++visited) {
        const TripRecord* trip = NextTrip();
        if (trip == nullptr) {
            return tripsError_;
        }
        visit(*trip);
    }
    EndTrips();
    return 0;
}

} // namespace kw
