#include "logbook/exchange/TripImport.h"

#include "logbook/core/EntryRules.h"
#include "logbook/core/FileErrors.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "logbook/core/TripRanges.h"
#include "logbook/exchange/CsvEncoding.h"
#include "logbook/exchange/CsvFile.h"
#include "logbook/exchange/CsvParser.h"
#include "logbook/exchange/CsvTripRows.h"
#include "logbook/journal/TripFile.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace kw {
namespace {

constexpr char kNothingStored[] = "Es wurde keine Fahrt gespeichert.";

// The same checks, in the same order, as the take-over of the logbook window. A search that the trip
// file could not answer leaves its code in searchError: that is no refusal of the trip.
std::optional<Notice> CheckTrip(TripFile& file, std::int16_t vehicle, const TripRecord& trip,
                                int& searchError, const TripRanges* ranges = nullptr) {
    searchError = 0;
    std::optional<Notice> refusal = CheckRequiredFields(trip);
    if (!refusal) {
        refusal = ranges != nullptr ? CheckAgainstTripRanges(file, *ranges, vehicle, trip, &searchError)
                                    : CheckAgainstStoredTrips(file, vehicle, trip, &searchError);
    }
    return refusal;
}

// Below this many rows the searches are too few to be worth the set-up of the other way.
constexpr std::size_t kRowsForMemoryChecks = 64;
// Measured on a file of 1,000,000 trips (bench/import_bench.cpp, each way forced): reading one of the
// vehicle's trips into memory costs about 0.4 us, a row's index searches about 2 us. The trips are read
// only while there are no more than this many per row of the file, below the break-even of about 5;
// a vehicle with more stops the reading after that many, which bounds what the attempt wastes.
constexpr std::size_t kTripsReadPerRow = 4;

// The vehicle's trips in memory when that is cheaper than two searches per row.
int ChooseChecks(TripFile& file, std::int16_t vehicle, std::size_t rows, StoredTripChecks checks,
                 TripRanges& ranges) {
    if (checks == StoredTripChecks::IndexSearches ||
        (checks == StoredTripChecks::BySize && rows < kRowsForMemoryChecks)) {
        return 0;
    }
    const std::size_t limit = checks == StoredTripChecks::InMemory ? std::numeric_limits<std::size_t>::max()
                                                                   : rows * kTripsReadPerRow;
    return ranges.Load(file, vehicle, limit);
}

std::string ReadFailed(int error) {
    return FileFailureLine("Die gespeicherten Fahrten konnten nicht gelesen werden", kTripFileName, error,
                           kNothingStored);
}

std::string StoreFailed(int error) {
    return FileFailureLine("Die Fahrten konnten nicht gespeichert werden", kTripFileName, error,
                           kNothingStored);
}

// Line of the byte at offset in the text: CRLF, LF and a lone CR end a line, as for the reader.
int LineOf(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        line += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ? 1 : 0;
    }
    return line;
}

std::string MixedEncoding(std::string_view text, std::size_t bad) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(text[bad]);
    return "Zeile " + FormatWhole(LineOf(text, bad)) + ": Das Byte 0x" + kHex[byte >> 4] + kHex[byte & 0xF] +
           " ist kein UTF-8, andere Zeilen sind aber UTF-8. Bitte die Datei einheitlich als UTF-8 "
           "speichern. " +
           kNothingStored;
}

TripImportResult Failed(std::string error, int fileError = 0) {
    TripImportResult result;
    result.error = std::move(error);
    result.fileError = fileError;
    return result;
}

std::string Counted(int count, const char* one, const char* many) {
    return FormatWhole(count) + ' ' + (count == 1 ? one : many);
}

} // namespace

std::vector<std::string> NoticeLines(const Notice& notice) {
    std::vector<std::string> lines;
    for (const std::string* line : {&notice.a, &notice.b, &notice.c, &notice.d}) {
        if (const std::string_view trimmed = TrimTrailingBlanks(*line); !trimmed.empty()) {
            lines.emplace_back(trimmed);
        }
    }
    return lines;
}

namespace {

std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) {
        joined += (joined.empty() ? "" : " | ") + line;
    }
    return joined;
}

// Breaks the text at blanks into lines of at most kNoticeLineLength characters; a word longer than
// that stands on a line of its own.
std::vector<std::string> Wrapped(std::string_view text) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t blank = text.find(' ', pos);
        const std::string_view word =
            text.substr(pos, blank == std::string_view::npos ? text.npos : blank - pos);
        if (!line.empty() && Utf8Length(line) + 1 + Utf8Length(word) > kNoticeLineLength) {
            lines.push_back(std::move(line));
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word);
        pos = blank == std::string_view::npos ? text.size() : blank + 1;
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace

std::string JoinNoticeLines(const Notice& notice) {
    return Joined(NoticeLines(notice));
}

std::string RefusalLine(const TripRefusal& refusal) {
    return "Zeile " + FormatWhole(refusal.line) + ": " + Joined(refusal.lines);
}

Notice WrappedNotice(std::string_view message) {
    std::vector<std::string> lines = Wrapped(message);
    lines.resize(std::max<std::size_t>(lines.size(), 4));
    if (lines[2].empty()) {
        return MiddleNotice(lines[0], lines[1]);
    }
    return Notice{lines[0], lines[1], lines[2], lines[3]};
}

TripImportResult ImportTrips(TripFile& file, std::int16_t vehicle, std::string_view bytes,
                             const ImportProceed& proceed, StoredTripChecks checks) {
    if (bytes.size() > kImportFileBytes) {
        return Failed(FileTooLarge({}) + ' ' + kNothingStored);
    }
    LineLengthGuard lines(kImportLineBytes);
    if (!lines.Take(bytes)) {
        return Failed(LineTooLong(lines.Line()) + ' ' + kNothingStored);
    }
    // Valid UTF-8 is read where it lies; only Windows-1252 needs a converted copy.
    std::string converted;
    std::string_view text = WithoutBom(bytes);
    if (!IsValidUtf8(text)) {
        // Read as Windows-1252, the UTF-8 part would be stored as "MÃ¼nchen".
        if (const std::size_t bad = FirstByteOfMixedEncoding(text); bad != std::string_view::npos) {
            return Failed(MixedEncoding(text, bad));
        }
        converted = DecodeCsvBytes(text).text;
        text = converted;
    }
    CsvReader reader(text);
    CsvRecord row;
    const auto unclosedQuote = [&reader] {
        return "Zeile " + FormatWhole(reader.UnclosedQuoteLine()) +
               ": Ein Anführungszeichen wird bis zum Dateiende nicht geschlossen. " + kNothingStored;
    };
    if (!reader.Next(row)) {
        return Failed(reader.UnclosedQuoteLine() != 0 ? unclosedQuote()
                                                      : std::string("Die Datei ist leer. ") + kNothingStored);
    }
    if (std::string header = CheckTripCsvHeader(row); !header.empty()) {
        return Failed("Zeile 1: " + header + ' ' + kNothingStored);
    }

    // One batch: a row that turns out broken at the end of the file, a stop or a crash leave the trip
    // file as it was.
    if (const int error = file.BeginBatch(); error != 0) {
        return Failed(StoreFailed(error), error);
    }
    TripRanges ranges;
    if (const int error = ChooseChecks(file, vehicle, static_cast<std::size_t>(lines.Line()), checks, ranges);
        error != 0) {
        file.RollbackBatch();
        return Failed(ReadFailed(error), error);
    }
    TripImportResult result;
    result.checkedInMemory = ranges.Loaded();
    TripRecord trip;
    while (reader.Next(row)) {
        if (proceed && !proceed(row.line)) {
            file.RollbackBatch();
            return Failed(std::string("Der Import wurde abgebrochen. ") + kNothingStored);
        }
        if (IsBlankCsvRow(row)) {
            continue;
        }
        if (std::string message = TripFromCsvRow(row, vehicle, trip); !message.empty()) {
            result.refusals.push_back({row.line, {std::move(message)}});
            continue;
        }
        int searchError = 0;
        if (const std::optional<Notice> refusal =
                CheckTrip(file, vehicle, trip, searchError, ranges.Loaded() ? &ranges : nullptr)) {
            if (searchError != 0) {
                file.RollbackBatch();
                return Failed(ReadFailed(searchError), searchError);
            }
            result.refusals.push_back({row.line, NoticeLines(*refusal)});
            continue;
        }
        if (const int error = file.Add(trip, ChangeKind::Imported); error != 0) {
            file.RollbackBatch();
            return Failed(StoreFailed(error), error);
        }
        if (ranges.Loaded()) {
            ranges.Add(trip);
        }
        ++result.stored;
    }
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

Notice ImportSummaryNotice(const TripImportResult& result) {
    if (!result.error.empty()) {
        Notice notice = WrappedNotice(result.error);
        if (notice.middle && notice.b.empty()) {
            return MiddleNotice("Der CSV-Import ist fehlgeschlagen:", notice.a);
        }
        return notice;
    }
    const int refused = static_cast<int>(result.refusals.size());
    const std::string counts =
        "CSV-Import: " + Counted(result.stored, "Fahrt gespeichert", "Fahrten gespeichert") + ", " +
        Counted(refused, "Zeile abgewiesen.", "Zeilen abgewiesen.");
    if (refused == 0) {
        return MiddleNotice(counts);
    }
    // Which rows, as many as fit on a line, and why the first of them was refused.
    std::string rows = refused == 1 ? "Abgewiesen: Zeile " : "Abgewiesen: Zeilen ";
    for (int i = 0; i < refused; ++i) {
        const std::string number = FormatWhole(result.refusals[static_cast<std::size_t>(i)].line);
        const std::string separator = i == 0 ? "" : ", ";
        if (Utf8Length(rows) + separator.size() + number.size() + 5 > kNoticeLineLength) {
            rows += ", ...";
            break;
        }
        rows += separator + number;
    }
    const TripRefusal& first = result.refusals.front();
    const std::string why = first.lines.empty() ? std::string() : first.lines[0];
    return Notice{counts, rows, "Zeile " + FormatWhole(first.line) + ": " + why,
                  first.lines.size() > 1 ? first.lines[1] : std::string()};
}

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
            result.error = FileFailureLine("Die gespeicherten Fahrten konnten nicht gelesen werden",
                                           kTripFileName, searchError, "");
        } else {
            result.refusal = JoinNoticeLines(*refusal);
        }
        return result;
    }
    if (const int error = file.Add(trip); error != 0) {
        result.error = FileFailureLine("Die Fahrt konnte nicht gespeichert werden", kTripFileName, error, "");
        return result;
    }
    result.stored = true;
    return result;
}

} // namespace kw
