#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kw {

// Fixed-length texts of the records: Windows-1252, blank-padded on the right.

// Windows-1252 bytes to UTF-8. Every byte maps to a character (the five undefined ones to U+FFFD).
std::string Cp1252ToUtf8(std::string_view cp1252);

// UTF-8 to Windows-1252; false when the text is not valid UTF-8 or holds a character that
// Windows-1252 cannot hold (the output is then unspecified).
bool Utf8ToCp1252(std::string_view utf8, std::string& cp1252);

// Blank-pads (or cuts) the text into the field.
void SetFixed(char* field, std::size_t size, std::string_view cp1252);
template <std::size_t N> void SetFixed(char (&field)[N], std::string_view cp1252) {
    SetFixed(field, N, cp1252);
}

// Converts UTF-8 into the field, blank-padded or cut. False, with the field untouched, when the text
// is not valid UTF-8 or holds a character Windows-1252 cannot hold.
bool SetFixedFromUtf8(char* field, std::size_t size, std::string_view utf8);
template <std::size_t N> bool SetFixedFromUtf8(char (&field)[N], std::string_view utf8) {
    return SetFixedFromUtf8(field, N, utf8);
}

// The field without its trailing blanks.
std::string_view TrimmedFixed(const char* field, std::size_t size);
template <std::size_t N> std::string_view TrimmedFixed(const char (&field)[N]) {
    return TrimmedFixed(field, N);
}

inline bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}
template <std::size_t N> bool IsBlankFixed(const char (&field)[N]) {
    return IsBlank({field, N});
}

std::string_view TrimTrailingBlanks(std::string_view text);

} // namespace kw
