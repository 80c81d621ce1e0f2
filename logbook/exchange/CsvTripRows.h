#pragma once

#include "logbook/core/TripRecord.h"
#include "logbook/exchange/CsvParser.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

// The header line of a file of trips to import, and its column names.
inline constexpr std::string_view kTripCsvHeader = "Datum;Start-km;End-km;Text1;Text2";
inline constexpr std::array<std::string_view, 5> kTripCsvColumns = {"Datum", "Start-km", "End-km", "Text1",
                                                                    "Text2"};

// A refused value as messages quote it: in double quotes, whole up to 60 characters, else cut
// there with "…"; control characters shown as escapes (VisibleControls).
std::string QuotedValue(std::string_view value);

// Empty when the record is the header line (names compared without surrounding blanks and case),
// else the German message.
std::string CheckTripCsvHeader(const CsvRecord& header);

// A row that holds nothing but blanks, as spreadsheet programs write for an empty line.
bool IsBlankCsvRow(const CsvRecord& row);

// The five fields (UTF-8) in the order of the header to a record of the vehicle, cleared first. Empty
// when every field is valid, else the German message naming the first invalid field. The entry rules
// are not applied here: a blank Text1 or a start above the end pass, for the rules to answer.
std::string TripFromFields(const std::array<std::string_view, 5>& fields, std::int16_t vehicle,
                           TripRecord& record);

// The same for a record of a file: also refuses a missing or surplus column and text after a
// closing quote.
std::string TripFromCsvRow(const CsvRecord& row, std::int16_t vehicle, TripRecord& record);

} // namespace kw
