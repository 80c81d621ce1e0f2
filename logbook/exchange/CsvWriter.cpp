#include "logbook/exchange/CsvWriter.h"

namespace kw {

std::string QuoteCsvField(std::string_view field, char separator) {
    const char special[] = {separator, '"', '\r', '\n'};
    if (field.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
        return std::string(field);
    }
    std::string quoted;
    quoted.reserve(field.size() + 2);
    quoted += '"';
    for (const char c : field) {
        if (c == '"') {
            quoted += '"';
        }
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

namespace {

// Whether the text begins, after any apostrophes, with what starts a formula. A field of that shape
// with at least one apostrophe is guarded text; the guard adds and takes away exactly one.
bool LooksLikeFormula(std::string_view text) {
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos && std::string_view("=+-@\t\r").find(text[first]) != text.npos;
}

} // namespace

std::string SpreadsheetSafeText(std::string_view text) {
    return LooksLikeFormula(text) ? '\'' + std::string(text) : std::string(text);
}

std::string_view TextOfSpreadsheetSafeField(std::string_view field) {
    return field.starts_with('\'') && LooksLikeFormula(field) ? field.substr(1) : field;
}

void AppendCsvLine(std::string& out, std::initializer_list<std::string_view> fields, std::string_view lineEnd,
                   char separator) {
    bool first = true;
    for (const std::string_view field : fields) {
        if (!first) {
            out += separator;
        }
        first = false;
        out += QuoteCsvField(field, separator);
    }
    out += lineEnd;
}

} // namespace kw
