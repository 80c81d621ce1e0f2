#pragma once

#include "logbook/core/Notice.h"
#include "logbook/core/TripRecord.h"
#include "logbook/journal/JournalChain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kw {

class TripFile;
class TripJournal;

// One row of the printed "Änderungsprotokoll": a trip changed, deleted, or taken out and not back yet.
struct ProtocolRow {
    std::string time; // of the journal entry
    std::string kind;
    std::optional<JournalTrip> before;
    std::optional<JournalTrip> after;
};

// What the printed logbook shows of the journal.
struct JournalPrint {
    bool present = false;   // the file has a journal
    std::string checkValue; // "XXXX-XXXX-XXXX-XXXX" of the newest entry
    std::vector<ProtocolRow> protocol;
};

// The check value now, and the changes of the vehicle's trips of the year, in journal order. A change
// belongs to the year when the trip before or after it is dated in it.
int ReadJournalPrint(TripJournal& journal, std::int16_t vehicle, int year, JournalPrint& print);

// A trip the entry fields are to hold because it is taken out: its "entnommen" journal entry.
struct TakenOutTrip {
    TripRecord trip{};
    std::int64_t takeOut = 0;
};

// At start: the trips that were taken out when the program last ended go back into the file through
// the checks of the take-over, each with a notice that names it. The first that the checks refuse is
// returned for the entry fields, after a notice that says so and the refusal's notice.
std::optional<TakenOutTrip> RestoreTakenOutTrips(TripFile& file, NoticePresenter& notices);

} // namespace kw
