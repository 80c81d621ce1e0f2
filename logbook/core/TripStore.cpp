/*
 * Stores fixed-size trip records in a keyed file whose three keys each begin with the vehicle
 * number, followed by start km, end km, or date and start km. Writes go through buffer_ and, when
 * recording is kept, are paired with a change-log entry in one transaction or in the surrounding
 * batch. Reads use single searches, a cursor over one vehicle's readings, or a date run started by
 * StartTrips, walked with NextTrip and closed with EndTrips. The run reads into tripsBuffer_, so
 * single searches and changes using buffer_ do not overwrite its current trip. Each open detaches
 * the log and attaches it anew.
 */
#include "logbook/core/TripStore.h"

#include "logbook/core/Dates.h"
#include "runtime/keyed/KeyedFile.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace kw {
namespace {

using keyed::FieldKind;

// Key numbers, in the order of the layout's keys.
enum TripKey : std::size_t { KEYSTARTKM, KEYENDKM, KEYDATUM };
// Field numbers, in the order of the layout's fields.
enum TripField : std::size_t { kINTERN, kAUTONR, kDATUM, kSTARTKM, kENDKM, kTEXT1, kTEXT2, kEXTRA };

// Sets bit n for field number n; kListedFields lets a run read the date, readings and texts while
// skipping the reserved bytes.
constexpr keyed::FieldSet FieldBit(TripField field) {
    return keyed::FieldSet{1} << field;
}
constexpr keyed::FieldSet kListedFields =
    FieldBit(kDATUM) | FieldBit(kSTARTKM) | FieldBit(kENDKM) | FieldBit(kTEXT1) | FieldBit(kTEXT2);

constexpr std::uint32_t kTripFileId = 0x4B574642; // "KWFB"

keyed::Layout TripLayout(const TripChangeLog& log) {
    keyed::Layout layout;
    layout.table = "FAHRTEN";
    layout.applicationId = kTripFileId;
    layout.recordSize = sizeof(TripRecord);
    layout.fields = {
        {"INTERN", FieldKind::Bytes, offsetof(TripRecord, INTERN), sizeof(TripRecord::INTERN)},
        {"AUTONR", FieldKind::Int16, offsetof(TripRecord, AUTONR), 0},
        {"DATUM", FieldKind::UInt32, offsetof(TripRecord, DATUM), 0},
        {"STARTKM", FieldKind::Int32, offsetof(TripRecord, STARTKM), 0},
        {"ENDKM", FieldKind::Int32, offsetof(TripRecord, ENDKM), 0},
        {"TEXT1", FieldKind::Text, offsetof(TripRecord, TEXT1), sizeof(TripRecord::TEXT1)},
        {"TEXT2", FieldKind::Text, offsetof(TripRecord, TEXT2), sizeof(TripRecord::TEXT2)},
        {"EXTRA", FieldKind::Bytes, offsetof(TripRecord, EXTRA), sizeof(TripRecord::EXTRA)},
    };
    layout.keys = {
        {"KEYSTARTKM", {"AUTONR", "STARTKM"}, false},
        {"KEYENDKM", {"AUTONR", "ENDKM"}, false},
        {"KEYDATUM", {"AUTONR", "DATUM", "STARTKM"}, false},
    };
    // The change log adds its own parts to the layout before the file is built, so a file made by
    // CreateFile includes them too.
    log.ExtendLayout(layout);
    return layout;
}

// The whole record is cleared so that key parts the caller does not set compare as zero; the
// vehicle is then set as the first part of every key.
void ClearKeys(TripRecord& buffer, std::int16_t vehicle) {
    ClearRecord(buffer);
    buffer.AUTONR = vehicle;
}

} // namespace

// Outside a batch each change gets a transaction of its own, so that the trip and the record of its
// change are stored together or not at all; inside a batch they go with the batch.
template <class Change> int TripStore::Recorded(Change&& change) {
    // Without recording, or inside a batch, the change runs without a transaction of its own.
    if (!recording_ || file_->InBatch()) {
        return change();
    }
    if (const int error = file_->Begin(); error != 0) {
        return error;
    }
    if (const int error = change(); error != 0) {
        // On failure the file is rolled back and the log forgets its pending entry, keeping the
        // two in step.
        file_->Rollback();
        log_->Forget();
        return error;
    }
    const int error = file_->Commit();
    if (error != 0) {
        // A failed commit also makes the log forget, because nothing was stored.
        log_->Forget();
    }
    return error;
}

// TripLayout reads the log through log_, since the parameter has already been moved into it.
TripStore::TripStore(std::unique_ptr<TripChangeLog> log, ChangeRecording recording)
    : log_(std::move(log)), file_(std::make_unique<keyed::KeyedFile>(TripLayout(*log_))),
      recording_(recording == ChangeRecording::Kept) {}

TripStore::~TripStore() {
    Close();
}

int TripStore::Open(const std::string& path) {
    return OpenWithLog(path, true);
}

int TripStore::OpenForReading(const std::string& path, int writeError) {
    // While open for reading, any attempted write is answered with writeError, for example the
    // disk-full code that prevented the writing open.
    file_->RefuseWritesWith(writeError);
    return OpenWithLog(path, false);
}

int TripStore::OpenWithLog(const std::string& path, bool forWriting) {
    // The log lets go of the file before it opens anew.
    log_->Detach();
    // DenyWrite makes a second writing open fail; the startup code reports that access-denied
    // result as the program already running.
    int error = forWriting ? file_->Open(path, keyed::Access::ReadWrite, keyed::Sharing::DenyWrite)
                           : file_->Open(path, keyed::Access::Read, keyed::Sharing::DenyNone);
    if (error == 0) {
        // The log records changes only when the file is open for writing and recording is kept.
        error = log_->Attach(*file_, forWriting && recording_);
    }
    if (error != 0) {
        // A failed attach closes the file again, so the store is never left open without its log.
        file_->Close();
    }
    return error;
}

void TripStore::SetWholeFileCheck(keyed::WholeFileCheck when) {
    file_->SetWholeFileCheck(when);
}

void TripStore::StartWholeFileCheck() {
    file_->StartWholeFileCheck();
}

bool TripStore::WholeFileCheckDone(int& verdict) const {
    return file_->WholeFileCheckDone(verdict);
}

int TripStore::CreateFile(const std::string& path) const {
    return keyed::KeyedFile::Create(path, file_->GetLayout());
}

void TripStore::Close() {
    log_->Detach();
    file_->Close();
}

bool TripStore::IsOpen() const {
    return file_->IsOpen();
}

int TripStore::Error() const {
    return file_->Error();
}

std::optional<TripRecord> TripStore::TripBefore(std::int16_t vehicle, std::int32_t startKm) {
    ClearKeys(buffer_, vehicle);
    buffer_.STARTKM = startKm;
    // KEYSTARTKM covers all vehicles, so the previous record may belong to another vehicle; such a
    // hit is discarded below.
    if (file_->PositionBackward(KEYSTARTKM, &buffer_) != 0) {
        return std::nullopt;
    }
    const int error = file_->ReadPrevious(&buffer_);
    file_->EndReading();
    if (error != 0 || buffer_.AUTONR != vehicle) {
        return std::nullopt;
    }
    return buffer_;
}

std::optional<TripRecord> TripStore::TripAfter(std::int16_t vehicle, std::int32_t endKm) {
    ClearKeys(buffer_, vehicle);
    buffer_.ENDKM = endKm;
    if (file_->PositionForward(KEYENDKM, &buffer_) != 0) {
        return std::nullopt;
    }
    const int error = file_->ReadNext(&buffer_);
    file_->EndReading();
    if (error != 0 || buffer_.AUTONR != vehicle) {
        return std::nullopt;
    }
    return buffer_;
}

keyed::RowCursor TripStore::ReadVehicleReadings(std::int16_t vehicle) {
    // The order column gives the sequence of adding, which callers can use to order trips with
    // equal readings.
    return file_->ReadStoredOnKey(KEYSTARTKM, vehicle, {"STARTKM", "ENDKM", "DATUM", keyed::kOrderColumn});
}

int TripStore::Add(const TripRecord& record, ChangeKind kind) {
    buffer_ = record;
    // Reserved bytes are always stored as zero, whatever the caller left in them.
    std::memset(buffer_.INTERN, 0, sizeof buffer_.INTERN);
    std::memset(buffer_.EXTRA, 0, sizeof buffer_.EXTRA);
    return Recorded([&] {
        const int error = file_->Add(&buffer_);
        return error != 0 || !recording_ ? error : log_->Record(kind, buffer_, nullptr);
    });
}

int TripStore::DeleteByStartKm(std::int16_t vehicle, std::int32_t startKm, TripRecord* deleted,
                               std::int64_t* takeOut) {
    ClearKeys(buffer_, vehicle);
    buffer_.STARTKM = startKm;
    // Finds the trip by vehicle and start km and makes it the current record; a lookup error
    // returns before anything is changed.
    if (const int error = file_->Get(KEYSTARTKM, &buffer_); error != 0) {
        return error;
    }
    std::int64_t entry = 0;
    // entry receives the log's number for this take-out, which PutBack or Discard later expects.
    const int error = Recorded([&] {
        const int deleteError = file_->Delete();
        return deleteError != 0 || !recording_ ? deleteError
                                               : log_->Record(ChangeKind::TakenOut, buffer_, &entry);
    });
    // The outputs are written only when the deletion succeeded.
    if (error == 0 && deleted != nullptr) {
        *deleted = buffer_;
    }
    if (error == 0 && takeOut != nullptr) {
        *takeOut = entry;
    }
    return error;
}

int TripStore::PutBack(const TripRecord& record, std::int64_t takeOut) {
    // The take-out must still be open in the log; the trip is then added again and its return is
    // recorded in the same change.
    if (const int error = log_->FindOpenTakeOut(takeOut); error != 0) {
        return error;
    }
    buffer_ = record;
    std::memset(buffer_.INTERN, 0, sizeof buffer_.INTERN);
    std::memset(buffer_.EXTRA, 0, sizeof buffer_.EXTRA);
    return Recorded([&] {
        const int error = file_->Add(&buffer_);
        return error != 0 ? error : log_->RecordReturn(takeOut, buffer_);
    });
}

// Only the log changes: the taken-out trip is not put back.
int TripStore::Discard(std::int64_t takeOut) {
    if (const int error = log_->FindOpenTakeOut(takeOut); error != 0) {
        return error;
    }
    return Recorded([&] { return log_->RecordDiscard(takeOut); });
}

int TripStore::BeginBatch() {
    return file_->Begin();
}

int TripStore::CommitBatch() {
    const int error = file_->Commit();
    if (error != 0) {
        // A failed commit leaves nothing stored, so the log drops its pending entries.
        log_->Forget();
    }
    return error;
}

void TripStore::RollbackBatch() {
    file_->Rollback();
    log_->Forget();
}

int TripStore::StartTrips(std::int16_t vehicle, std::uint32_t first, std::uint32_t last, TripFields fields,
                          bool backward) {
    tripsError_ = 0;
    ClearKeys(tripsBuffer_, vehicle);
    TripRecord from{};
    TripRecord to{};
    ClearKeys(from, vehicle);
    ClearKeys(to, vehicle);
    from.DATUM = first;
    to.DATUM = last;
    // The run covers KEYDATUM from (vehicle, first) to (vehicle, last) and reads either every
    // field or only the listed fields.
    const keyed::Run run{KEYDATUM, 1, fields == TripFields::Whole ? keyed::kEveryField : kListedFields,
                         backward};
    // The error is kept so that NextTrip returns nullptr at once after a failed start.
    tripsError_ = file_->StartRun(run, &from, &to);
    return tripsError_;
}

const TripRecord* TripStore::NextTrip() {
    if (tripsError_ != 0) {
        return nullptr;
    }
    const int error = file_->NextInRun(&tripsBuffer_);
    if (error == 0) {
        return &tripsBuffer_;
    }
    // Running off the end is how the trips end; anything else is a read that failed.
    tripsError_ = error == keyed::kRecordNotAvailable ? 0 : error;
    return nullptr;
}

void TripStore::EndTrips() {
    file_->EndRun();
}

// A backward run reading only ENDKM returns the record with the highest key in the range first; an
// empty range gives km 0 and no error.
int TripStore::FirstEndKm(std::size_t key, const TripRecord& from, const TripRecord& to, std::int32_t& km) {
    km = 0;
    int error = file_->StartRun({key, 1, FieldBit(kENDKM), true}, &from, &to);
    if (error == 0) {
        TripRecord found{};
        error = file_->NextInRun(&found);
        file_->EndRun();
        if (error == 0) {
            km = found.ENDKM;
        }
    }
    return error == keyed::kRecordNotAvailable ? 0 : error;
}

int TripStore::HighestEndKm(std::int16_t vehicle, std::int32_t& km) {
    TripRecord from{};
    TripRecord to{};
    ClearKeys(from, vehicle);
    ClearKeys(to, vehicle);
    from.ENDKM = std::numeric_limits<std::int32_t>::min();
    to.ENDKM = std::numeric_limits<std::int32_t>::max();
    const int error = FirstEndKm(KEYENDKM, from, to, km);
    // A negative result is raised to 0; for example, if the only trip ends at -5, km becomes 0.
    km = std::max(km, 0);
    return error;
}

// ClearKeys leaves from.DATUM at 0, so the run spans dates 0 to date, and the backward run yields
// the trip that sorts last by date and then by start km.
int TripStore::EndKmOnOrBefore(std::int16_t vehicle, std::uint32_t date, std::int32_t& km) {
    TripRecord from{};
    TripRecord to{};
    ClearKeys(from, vehicle);
    ClearKeys(to, vehicle);
    to.DATUM = date;
    return FirstEndKm(KEYDATUM, from, to, km);
}

int TripStore::Version(keyed::ContentVersion& version) {
    return file_->Version(version);
}

} // namespace kw
