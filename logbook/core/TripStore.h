#pragma once

#include "logbook/core/ChangeLog.h"
#include "logbook/core/TripRecord.h"
#include "runtime/keyed/Rows.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kw {

namespace keyed {
class KeyedFile;
}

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
    // 0, or the error code of a read that failed (the trips before it have been visited).
    template <class Visit> int ForEachTripOfYear(std::int16_t vehicle, int year, Visit&& visit);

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

    // The year reading, for ForEachTripOfYear: positions on KEYDATUM at (vehicle, 1 January, 0).
    int StartYear(std::int16_t vehicle, int year);
    // The next trip of the year started last, or nullptr at its end (or on another vehicle/year), or
    // when a read failed (YearError() tells).
    const TripRecord* NextOfYear();
    int YearError() const { return yearError_; }

protected:
    TripChangeLog& ChangeLog() { return *log_; }

private:
    template <class Change> int Recorded(Change&& change);
    // Opens the file and attaches the change log; closed again when either fails.
    int OpenWithLog(const std::string& path, bool forWriting);

    std::unique_ptr<TripChangeLog> log_;
    std::unique_ptr<keyed::KeyedFile> file_;
    bool recording_ = true;
    TripRecord buffer_{};
    std::int16_t yearVehicle_ = 0;
    std::uint32_t yearEnd_ = 0;
    int yearError_ = 0;
};

template <class Visit> int TripStore::ForEachTripOfYear(std::int16_t vehicle, int year, Visit&& visit) {
    const int error = StartYear(vehicle, year);
    if (error != 0) {
        return error;
    }
    while (const TripRecord* trip = NextOfYear()) {
        visit(*trip);
    }
    return yearError_;
}

} // namespace kw
