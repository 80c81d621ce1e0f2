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

// Reads the records of a text one after the other. CRLF, LF and a lone CR all end a line; a line
// break right before the end of the text does not start another record.
class CsvReader {
public:
    explicit CsvReader(std::string_view text, char separator = ';') : text_(text), separator_(separator) {}

    // The next record into `record`, whose storage is reused. False at the end of the text, and at a
    // quoted field that the text never closes (UnclosedQuoteLine() then tells where it starts).
    bool Next(CsvRecord& record);
    // Line of a record whose quoted field is never closed; 0 while there is none.
    int UnclosedQuoteLine() const { return unclosedQuoteLine_; }

private:
    bool AtLineEnd() const;
    void SkipLineEnd();
    void CountLines(std::string_view stretch);
    bool ReadQuoted(std::string& field);

    std::string_view text_;
    char separator_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int unclosedQuoteLine_ = 0;
};

// Follows a text piece by piece, lines ending as for the reader, and stops at the first line longer
// than the bound; a text too long to hold need not be read whole to be refused.
class LineLengthGuard {
public:
    explicit LineLengthGuard(std::size_t bound) : bound_(bound) {}

    // False once a line is longer than the bound.
    bool Take(std::string_view piece);
    // The line the guard is in: after a false Take, the line that is too long.
    int Line() const { return line_; }

private:
    std::size_t bound_;
    std::size_t length_ = 0;
    int line_ = 1;
    bool afterCr_ = false;
};

struct CsvDocument {
    std::vector<CsvRecord> records;
    // Line where a quoted field starts that the text never closes; 0 when every quote is closed.
    // The records before it are complete, the rest of the text is not split into records.
    int unclosedQuoteLine = 0;
};

// All records of the text at once.
CsvDocument ParseCsv(std::string_view text, char separator = ';');

} // namespace kw
