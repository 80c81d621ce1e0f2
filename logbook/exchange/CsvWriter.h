#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kw {

// The field as it goes into a CSV line: in double quotes, with its quotes doubled, when it holds the
// separator, a quote or a line break; otherwise unchanged.
std::string QuoteCsvField(std::string_view field, char separator = ';');

// A text as it goes into a CSV file that spreadsheet programs open: a text they would take for a
// formula (one that begins with "=", "+", "-", "@", a tab or a carriage return, after any apostrophes)
// gets one apostrophe in front, the mark for text that OWASP's ASVS (1.2.10) names and that Excel
// and LibreOffice Calc show as text. Every other text stays as it is.
std::string SpreadsheetSafeText(std::string_view text);
// The text of such a field back: the one apostrophe taken away again, so that every text, also one
// that really begins with apostrophes, reads back as it was written.
std::string_view TextOfSpreadsheetSafeField(std::string_view field);

// Appends the fields, quoted where needed and joined by the separator, and the line end.
void AppendCsvLine(std::string& out, std::initializer_list<std::string_view> fields, std::string_view lineEnd,
                   char separator = ';');

} // namespace kw
