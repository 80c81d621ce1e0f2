#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kw {

// The field as it goes into a CSV line: in double quotes, with its quotes doubled, when it holds the
// separator, a quote or a line break; otherwise unchanged.
std::string QuoteCsvField(std::string_view field, char separator = ';');

// Appends the fields, quoted where needed and joined by the separator, and the line end.
void AppendCsvLine(std::string& out, std::initializer_list<std::string_view> fields, std::string_view lineEnd,
                   char separator = ';');

} // namespace kw
