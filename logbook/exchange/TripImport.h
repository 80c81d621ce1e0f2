#pragma once

#include "logbook/core/Notice.h"
#include "logbook/core/TripRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

class TripFile;

// Trips from outside (a CSV file, the command line) reach the trip file through the same checks as
// the take-over of the logbook window: the fields, the required fields, the trip before and the trip
// after. Nothing here rebuilds a list; the caller does that once at the end.

// The notice's non-empty lines, each without trailing blanks.
std::vector<std::string> NoticeLines(const Notice& notice);
// The same, joined by " | ".
std::string JoinNoticeLines(const Notice& notice);

struct TripRefusal {
    int line = 0;                   // line in the file, the header being line 1
    std::vector<std::string> lines; // why: the notice of the rules, or one line about a field
};
// "Zeile N: " and the refusal's lines joined by " | ".
std::string RefusalLine(const TripRefusal& refusal);

// Lines of the notice window are cut after this many characters.
inline constexpr std::size_t kNoticeLineLength = 80;

// A message as a notice whose lines the notice window shows whole: broken at blanks into lines of at
// most kNoticeLineLength characters, on the middle lines when it needs no more than two.
Notice WrappedNotice(std::string_view message);

struct TripImportResult {
    int stored = 0;
    std::vector<TripRefusal> refusals; // one per refused row, in file order
    // Set when the file could not be read or is no file of trips, when the import was stopped, or
    // when the trip file failed: then nothing of this import is stored.
    std::string error;
    int fileError = 0;            // the trip file's error code behind the error, 0 otherwise
    bool checkedInMemory = false; // the checks began with the vehicle's trips held in memory
};

// How the rows are checked against the stored trips: chosen by the sizes of the import and of the
// vehicle's trips, or (for tests) always through index searches or always in memory where the file
// allows it.
enum class StoredTripChecks { BySize, IndexSearches, InMemory };

// Called before each row with its line number; false stops the import, which then stores nothing.
using ImportProceed = std::function<bool(int line)>;

// Imports the rows of a CSV file's content for the vehicle. The stored rows are committed together
// at the end, so an import that is stopped or interrupted stores none of them and can be run again.
TripImportResult ImportTrips(TripFile& file, std::int16_t vehicle, std::string_view bytes,
                             const ImportProceed& proceed = {},
                             StoredTripChecks checks = StoredTripChecks::BySize);
TripImportResult ImportTripsFromFile(TripFile& file, std::int16_t vehicle, const std::string& path,
                                     const ImportProceed& proceed = {});

// What the logbook window shows when an import has ended.
Notice ImportSummaryNotice(const TripImportResult& result);

struct AddTripResult {
    bool stored = false;
    std::string refusal; // the refusal, its lines joined by " | "
    std::string error;   // the trip file failed; nothing stored
};
// One trip given as its five fields (UTF-8) in the order of the import file's columns.
AddTripResult AddTrip(TripFile& file, std::int16_t vehicle, const std::array<std::string_view, 5>& fields);

} // namespace kw
