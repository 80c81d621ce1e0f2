#include "logbook/exchange/CsvTripListExport.h"

#include "logbook/core/Dates.h"
#include "logbook/core/FillTripList.h"
#include "logbook/core/FixedText.h"
#include "logbook/core/Numbers.h"
#include "logbook/exchange/CsvEncoding.h"
#include "logbook/exchange/CsvFile.h"
#include "logbook/exchange/CsvWriter.h"

namespace kw {

std::string TripListCsv(const TripList& list, std::string_view lineEnd) {
    std::string out;
    out.reserve(64 * (list.rows.size() + 3));
    out += kTripListCsvHeader;
    out += lineEnd;
    for (const TripListRow& row : list.rows) {
        AppendCsvLine(out,
                      {FormatDate(row.DATUM), FormatWhole(row.STARTKM), FormatWhole(row.ENDKM),
                       SpreadsheetSafeText(Cp1252ToUtf8(TrimmedFixed(row.TEXT1))),
                       FormatWholeOrEmpty(row.KMPRIVAT), FormatWholeOrEmpty(row.KMGESCHAEFT),
                       SpreadsheetSafeText(Cp1252ToUtf8(TrimmedFixed(row.TEXT2)))},
                      lineEnd);
    }
    out += "Summe;;;;" + FormatWhole(list.SumPrivate) + ';' + FormatWhole(list.SumBusiness) + ';';
    out += lineEnd;
    out += "Anteil;;;;" + PercentPrivateText(list) + ';' + PercentBusinessText(list) + ';';
    out += lineEnd;
    return out;
}

std::string WriteTripListCsvFile(const std::string& path, const TripList& list) {
    return WriteCsvFile(path, std::string(kUtf8Bom) + TripListCsv(list, "\r\n"));
}

} // namespace kw
