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
