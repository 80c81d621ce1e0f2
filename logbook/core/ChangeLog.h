#pragma once

#include "logbook/core/TripRecord.h"

#include <cstdint>

namespace kw {

namespace keyed {
class KeyedFile;
struct Layout;
} // namespace keyed

// What a change of a trip was.
enum class ChangeKind {
    Created,           // a trip stored through the entry fields or the command line
    Imported,          // a trip stored by a CSV import
    TakenOut,          // a trip taken out of the file into the entry fields
    Changed,           // a taken-out trip stored again with other content
    ReturnedUnchanged, // a taken-out trip stored again as it was
    Deleted,           // a taken-out trip cleared from the entry fields
    Existing,          // a trip that was in the file when the record of changes began
};

// Whether the trip file records its changes. Off exists only to measure what recording costs.
enum class ChangeRecording { Kept, Off };

// Where the trip file records every change of a trip, in the same transaction as the change. The
// trip file calls it; the change journal implements it. Every method that returns an int returns an
// error code of runtime/keyed/ErrorCodes.h.
class TripChangeLog {
public:
    virtual ~TripChangeLog() = default;

    // Adds what the log keeps in the trip file to the file's layout: its tables, which every new file
    // gets, and the schema version of files that have them.
    virtual void ExtendLayout(keyed::Layout& layout) const = 0;
    // The trip file has just been opened: the log takes it up. With `writing`, it may bring a file of
    // an earlier schema up to its own. An error closes the file again.
    virtual int Attach(keyed::KeyedFile& file, bool writing) = 0;
    // The trip file is about to close.
    virtual void Detach() = 0;

    // Records the change of `trip`; the number of the record goes to *number when given.
    virtual int Record(ChangeKind kind, const TripRecord& trip, std::int64_t* number) = 0;
    // 0 when take-out `number` is open: recorded, and not yet closed by a return or a discard; 35 when
    // it is not.
    virtual int FindOpenTakeOut(std::int64_t number) = 0;
    // Records that taken-out trip `takeOut` went back into the file as `trip`: changed, or unchanged
    // when it is the trip that was taken out.
    virtual int RecordReturn(std::int64_t takeOut, const TripRecord& trip) = 0;
    // Records that taken-out trip `takeOut` was cleared and stays out of the file.
    virtual int RecordDiscard(std::int64_t takeOut) = 0;
    // The transaction that recorded the latest changes was rolled back.
    virtual void Forget() = 0;
};

} // namespace kw
