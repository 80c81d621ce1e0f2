/*
 * Imports trips for one vehicle from CSV text into the trip file within a single batch. Each row
 * is parsed and put through the same checks as a single entry, and refused rows are collected with
 * their line numbers while the import continues. A failing trip-file call, an unclosed quote or a
 * stop from the proceed callback rolls the whole batch back. ImportSummaryNotice turns the result
 * into a notice of at most four lines. AddTrip checks and stores one trip from five fields without
 * a batch.
 */
#include "logbook/core/TripImport.h"

#include "logbook/core/CsvEncoding.h"
#include "logbook/core/CsvFile.h"
#include "logbook/core/CsvParser.h"
#include "logbook/core/CsvTripRows.h"
#include "logbook/core/EntryRules.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "logbook/core/TripFile.h"

#include <optional>

namespace kw {
namespace {

constexpr char kNothingStored[] = "Es wurde keine Fahrt gespeichert.";

// The same checks, in the same order, as the take-over of the logbook window. A search that the trip
// file could not answer leaves its code in searchError: that is no refusal of the trip.
std::optional<Notice> CheckTrip(TripFile& file, std::int16_t vehicle, const TripRecord& trip,
                                int& searchError) {
    // Reset here because a refusal by the required-field check returns before any search could set
    // it.
    searchError = 0;
    std::optional<Notice> refusal = CheckRequiredFields(trip);
    if (!refusal) {
        // The trip file is searched only once the required fields pass, so a missing field never
        // costs a search.
        refusal = CheckAgainstStoredTrips(file, vehicle, trip, &searchError);
    }
    return refusal;
}

std::string ReadFailed(int error) {
    return "Die gespeicherten Fahrten konnten nicht gelesen werden - Fehlercode " + FormatWhole(error) +
           ". " + kNothingStored;
}

std::string StoreFailed(int error) {
    return "Die Fahrten konnten nicht gespeichert werden - Fehlercode " + FormatWhole(error) + ". " +
           kNothingStored;
}

// fileError stays 0 for failures that do not come from the trip file, such as an empty file, an
// unclosed quote or a stop.
TripImportResult Failed(std::string error, int fileError = 0) {
    TripImportResult result;
    result.error = std::move(error);
    result.fileError = fileError;
    return result;
}

std::string Counted(int count, const char* one, const char* many) {
    // For example, Counted(1, "Fahrt gespeichert", "Fahrten gespeichert") gives "1 Fahrt
    // gespeichert", and both 0 and 2 take the plural text.
    return FormatWhole(count) + ' ' + (count == 1 ? one : many);
}

} // namespace

std::string JoinNoticeLines(const Notice& notice) {
    std::string joined;
    // Lines go in the order a, b, c, d, and lines left empty after trimming are dropped: a = "X
    // ", b = "", c = "Y" gives "X | Y".
    for (const std::string* line : {&notice.a, &notice.b, &notice.c, &notice.d}) {
        const std::string_view trimmed = TrimTrailingBlanks(*line);
        if (trimmed.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += " | ";
        }
        joined += trimmed;
    }
    return joined;
}

std::string RefusalLine(const TripRefusal& refusal) {
    if (refusal.line == 0) {
        return refusal.text;
    }
    return "Zeile " + FormatWhole(refusal.line) + ": " + refusal.text;
}

TripImportResult ImportTrips(TripFile& file, std::int16_t vehicle, std::string_view bytes,
                             const ImportProceed& proceed) {
    // Valid UTF-8 is read where it lies; only Windows-1252 needs a converted copy.
    std::string converted;
    // text may point into converted, so converted is declared first and must live as long as the
    // reader.
    std::string_view text = WithoutBom(bytes);
    if (!IsValidUtf8(text)) {
        converted = DecodeCsvBytes(text).text;
        text = converted;
    }
    CsvReader reader(text);
    CsvRecord row;
    const auto unclosedQuote = [&reader] {
        return "Zeile " + FormatWhole(reader.UnclosedQuoteLine()) +
               ": Ein Anführungszeichen wird bis zum Dateiende nicht geschlossen. " + kNothingStored;
    };
    // A missing first record means either an unclosed quote or a file with no rows at all.
    if (!reader.Next(row)) {
        return Failed(reader.UnclosedQuoteLine() != 0 ? unclosedQuote()
                                                      : std::string("Die Datei ist leer. ") + kNothingStored);
    }
    // The header is checked before the batch begins, so a wrong header leaves the trip file
    // untouched.
    if (std::string header = CheckTripCsvHeader(row); !header.empty()) {
        return Failed("Zeile 1: " + header + ' ' + kNothingStored);
    }

    // One batch: a row that turns out broken at the end of the file, a stop or a crash leave the trip
    // file as it was.
    if (const int error = file.BeginBatch(); error != 0) {
        return Failed(StoreFailed(error), error);
    }
    TripImportResult result;
    TripRecord trip;
    while (reader.Next(row)) {
        // proceed receives each row's line number before that row is handled. A stop discards the
        // rows already added in this batch. An empty proceed never stops.
        if (proceed && !proceed(row.line)) {
            file.RollbackBatch();
            return Failed(std::string("Der Import wurde abgebrochen. ") + kNothingStored);
        }
        // Blank rows are neither refused nor counted.
        if (IsBlankCsvRow(row)) {
            continue;
        }
        // A row that cannot be parsed is refused and the import goes on with the next row.
        if (std::string message = TripFromCsvRow(row, vehicle, trip); !message.empty()) {
            result.refusals.push_back({row.line, std::move(message)});
            continue;
        }
        int searchError = 0;
        if (const std::optional<Notice> refusal = CheckTrip(file, vehicle, trip, searchError)) {
            // A failed search is a file failure, not a refusal, so it ends the whole import.
            if (searchError != 0) {
                file.RollbackBatch();
                return Failed(ReadFailed(searchError), searchError);
            }
            result.refusals.push_back({row.line, JoinNoticeLines(*refusal)});
            continue;
        }
        if (const int error = file.Add(trip); error != 0) {
            file.RollbackBatch();
            return Failed(StoreFailed(error), error);
        }
        ++result.stored;
    }
    // The reader stops at an unclosed quote, and the rows already added before it are discarded
    // with the batch.
    if (reader.UnclosedQuoteLine() != 0) {
        file.RollbackBatch();
        return Failed(unclosedQuote());
    }
    if (const int error = file.CommitBatch(); error != 0) {
        file.RollbackBatch();
        return Failed(StoreFailed(error), error);
    }
    return result;
}

TripImportResult ImportTripsFromFile(TripFile& file, std::int16_t vehicle, const std::string& path,
                                     const ImportProceed& proceed) {
    std::string bytes;
    if (std::string error = ReadCsvFile(path, bytes); !error.empty()) {
        return Failed(error + ' ' + kNothingStored);
    }
    return ImportTrips(file, vehicle, bytes, proceed);
}

// A set error replaces the counts completely.
Notice ImportSummaryNotice(const TripImportResult& result) {
    if (!result.error.empty()) {
        return MiddleNotice("Der CSV-Import ist fehlgeschlagen:", result.error);
    }
    const int refused = static_cast<int>(result.refusals.size());
    Notice notice;
    notice.a = "CSV-Import: " + Counted(result.stored, "Fahrt gespeichert", "Fahrten gespeichert") + ", " +
               Counted(refused, "Zeile abgewiesen.", "Zeilen abgewiesen.");
    if (refused == 0) {
        // A summary without refusals is a single line, marked as middle.
        notice.middle = true;
        return notice;
    }
    // Up to three refusals are listed. With more, the first two are followed by a count of the
    // rest; for example, 5 refused gives two lines and then "... und 3 weitere Zeilen.".
    notice.b = RefusalLine(result.refusals[0]);
    if (refused > 1) {
        notice.c = RefusalLine(result.refusals[1]);
    }
    if (refused == 3) {
        notice.d = RefusalLine(result.refusals[2]);
    } else if (refused > 3) {
        notice.d = "... und " + Counted(refused - 2, "weitere Zeile.", "weitere Zeilen.");
    }
    return notice;
}

// Uses no batch. refusal holds a rejection by the parser or the checks, error holds a file
// failure, and stored turns true only after Add succeeds.
AddTripResult AddTrip(TripFile& file, std::int16_t vehicle, const std::array<std::string_view, 5>& fields) {
    AddTripResult result;
    TripRecord trip;
    result.refusal = TripFromFields(fields, vehicle, trip);
    if (!result.refusal.empty()) {
        return result;
    }
    int searchError = 0;
    if (const std::optional<Notice> refusal = CheckTrip(file, vehicle, trip, searchError)) {
        if (searchError != 0) {
            // A failed search is reported as an error, not as a refusal of the trip.
            result.error = "Die gespeicherten Fahrten konnten nicht gelesen werden - Fehlercode " +
                           FormatWhole(searchError) + '.';
        } else {
            result.refusal = JoinNoticeLines(*refusal);
        }
        return result;
    }
    if (const int error = file.Add(trip); error != 0) {
        result.error = "Die Fahrt konnte nicht gespeichert werden - Fehlercode " + FormatWhole(error) + '.';
        return result;
    }
    result.stored = true;
    return result;
}

} // namespace kw
