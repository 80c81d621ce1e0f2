#include "logbook/exchange/CsvTripRows.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/ProgramPaths.h"
#include "logbook/core/Utf8Text.h"
#include "logbook/exchange/CsvEncoding.h"
#include "logbook/exchange/CsvWriter.h"

#include <algorithm>

namespace kw {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2099;
constexpr std::int32_t kLargestReading = 999999;
constexpr std::size_t kTextLength = sizeof TripRecord{}.TEXT1;

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string FieldPrefix(std::string_view column) {
    return "Feld \"" + std::string(column) + "\"";
}

std::string ReadDate(std::string_view text, std::uint32_t& date) {
    const std::string_view value = TrimBlanks(text);
    if (value.empty()) {
        return FieldPrefix("Datum") + " ist leer.";
    }
    const std::optional<std::uint32_t> parsed = ParseDate(value);
    if (!parsed) {
        return FieldPrefix("Datum") + ": " + QuotedValue(value) + " ist kein gültiges Datum (TT.MM.JJJJ).";
    }
    const int year = DateYear(*parsed);
    if (year < kFirstYear || year > kLastYear) {
        return FieldPrefix("Datum") + ": " + FormatDate(*parsed) + " liegt nicht zwischen 1980 und 2099.";
    }
    date = *parsed;
    return {};
}

std::string ReadReading(std::string_view column, std::string_view text, std::int32_t& reading) {
    const std::string_view value = TrimBlanks(text);
    if (value.empty()) {
        return FieldPrefix(column) + " ist leer.";
    }
    // Leading zeros never count, however many there are.
    const std::size_t firstDigit = std::min(value.find_first_not_of('0'), value.size());
    const std::string_view digits = value.substr(firstDigit);
    std::int32_t number = 0;
    bool valid = digits.size() <= 6;
    for (const char c : value) {
        valid = valid && c >= '0' && c <= '9';
    }
    for (const char c : valid ? digits : std::string_view()) {
        number = number * 10 + (c - '0');
    }
    if (!valid || number < 1 || number > kLargestReading) {
        return FieldPrefix(column) + ": " + QuotedValue(value) + " ist keine ganze Zahl von 1 bis 999999.";
    }
    reading = number;
    return {};
}

std::string ReadText(std::string_view column, std::string_view utf8, char (&field)[kTextLength]) {
    const std::string_view text = TrimTrailingBlanks(utf8);
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return FieldPrefix(column) + ": Zeilenumbrüche und Steuerzeichen sind nicht erlaubt.";
        }
    }
    // Kept from row to row: two texts a row would otherwise allocate twice.
    thread_local std::string cp1252;
    if (!Utf8ToCp1252(text, cp1252)) {
        const std::string bad = FirstCharacterNotInCp1252(text);
        if (!IsValidUtf8(bad)) {
            return FieldPrefix(column) + " ist kein gültiger UTF-8-Text.";
        }
        return FieldPrefix(column) + ": Das Zeichen \"" + VisibleControls(bad) +
               "\" kann nicht gespeichert werden.";
    }
    if (cp1252.size() > kTextLength) {
        return FieldPrefix(column) + ": Der Text hat " + std::to_string(cp1252.size()) +
               " Zeichen, erlaubt sind höchstens 60.";
    }
    SetFixed(field, cp1252);
    return {};
}

} // namespace

std::string QuotedValue(std::string_view value) {
    constexpr std::size_t kQuotedLength = 60;
    // Cut first, so that an escape is never cut in half.
    if (Utf8Length(value) <= kQuotedLength) {
        return '"' + VisibleControls(value) + '"';
    }
    return '"' + VisibleControls(FirstCharacters(value, kQuotedLength)) + "…\"";
}

std::string CheckTripCsvHeader(const CsvRecord& header) {
    bool matches = header.fields.size() == kTripCsvColumns.size();
    for (std::size_t i = 0; matches && i < kTripCsvColumns.size(); ++i) {
        matches = EqualsIgnoringCase(TrimBlanks(header.fields[i]), kTripCsvColumns[i]);
    }
    if (matches) {
        return {};
    }
    return "Die erste Zeile muss die Kopfzeile \"" + std::string(kTripCsvHeader) + "\" sein.";
}

bool IsBlankCsvRow(const CsvRecord& row) {
    for (const std::string& field : row.fields) {
        if (!TrimBlanks(field).empty()) {
            return false;
        }
    }
    return true;
}

std::string TripFromFields(const std::array<std::string_view, 5>& fields, std::int16_t vehicle,
                           TripRecord& record) {
    ClearRecord(record);
    record.AUTONR = vehicle;
    std::string message = ReadDate(fields[0], record.DATUM);
    if (message.empty()) {
        message = ReadReading(kTripCsvColumns[1], fields[1], record.STARTKM);
    }
    if (message.empty()) {
        message = ReadReading(kTripCsvColumns[2], fields[2], record.ENDKM);
    }
    if (message.empty()) {
        message = ReadText(kTripCsvColumns[3], fields[3], record.TEXT1);
    }
    if (message.empty()) {
        message = ReadText(kTripCsvColumns[4], fields[4], record.TEXT2);
    }
    return message;
}

std::string TripFromCsvRow(const CsvRecord& row, std::int16_t vehicle, TripRecord& record) {
    const std::size_t count = row.fields.size();
    if (count < kTripCsvColumns.size()) {
        return "Spalte \"" + std::string(kTripCsvColumns[count]) + "\" fehlt (5 Spalten erwartet, " +
               std::to_string(count) + " gefunden).";
    }
    if (count > kTripCsvColumns.size()) {
        return "Zu viele Spalten (5 erwartet, " + std::to_string(count) + " gefunden).";
    }
    if (row.textAfterQuoteField >= 0) {
        return FieldPrefix(kTripCsvColumns[static_cast<std::size_t>(row.textAfterQuoteField)]) +
               ": Nach dem schließenden Anführungszeichen steht weiterer Text.";
    }
    // Texts as the list export writes them for spreadsheets read back as they were stored.
    return TripFromFields({row.fields[0], row.fields[1], row.fields[2],
                           TextOfSpreadsheetSafeField(row.fields[3]),
                           TextOfSpreadsheetSafeField(row.fields[4])},
                          vehicle, record);
}

} // namespace kw
