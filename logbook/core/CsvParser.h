#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kw {

// One record of a CSV text: semicolon-separated fields, quoted as RFC 4180 says (a field in double
// quotes may hold separators, doubled quotes and line breaks).
struct CsvRecord {
    int line = 0; // line of the text where the record starts, the first line being 1
    std::vector<std::string> fields;
    int textAfterQuoteField = -1; // index of a field with text after its closing quote, else -1
};

struct CsvDocument {
    std::vector<CsvRecord> records;
    // Line where a quoted field starts that the text never closes; 0 when every quote is closed.
    // The records before it are complete, the rest of the text is not split into records.
    int unclosedQuoteLine = 0;
};

// CRLF, LF and a lone CR all end a line. A line break right before the end of the text does not start
// another record.
CsvDocument ParseCsv(std::string_view text, char separator = ';');

} // namespace kw
