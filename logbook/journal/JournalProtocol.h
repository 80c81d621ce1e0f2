#pragma once

#include "logbook/core/Notice.h"
#include "logbook/core/TripRecord.h"
#include "logbook/journal/JournalChain.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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

// Printed in place of the check value when the check fails, and said by the window and the CLI.
inline constexpr std::string_view kUncoveredPrint =
    "Prüfkette verletzt – dieser Ausdruck ist nicht durch einen Prüfwert gedeckt";

// What the printed logbook shows of the journal.
struct JournalPrint {
    bool present = false;   // the file has a journal, or had one
    bool covered = false;   // the chain holds and explains the stored trips: the check value may be printed
    std::string verdict;    // what the check found; names what is broken when not covered
    std::string checkValue; // "XXXX-XXXX-XXXX-XXXX" of the newest entry, when covered
    std::vector<ProtocolRow> protocol;
};

// Checks the journal against the trips as `kilometerwart-cli verify` does and collects, in the same
// read, the changes of the vehicle's trips of the year in journal order. A change belongs to the year
// when the trip before or after it is dated in it. 0, or the error code when the file could not be
// read (then nothing is covered).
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
