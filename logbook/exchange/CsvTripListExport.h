#pragma once

#include "logbook/core/TripList.h"

#include <string>
#include <string_view>

namespace kw {

inline constexpr std::string_view kTripListCsvHeader = "Datum;Start;Ende;Text;privat;Geschäft;Text2";

// The list as CSV (UTF-8): the header, one line per row, then the sums and the shares. Each line ends
// with lineEnd.
std::string TripListCsv(const TripList& list, std::string_view lineEnd);

// The list as a file for spreadsheet programs: a UTF-8 byte order mark, so that they read the
// umlauts, and CRLF line ends. Empty when it worked, else the German message.
std::string WriteTripListCsvFile(const std::string& path, const TripList& list);

} // namespace kw
