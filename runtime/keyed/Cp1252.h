#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kw::keyed {

// Fixed text fields live in the record buffer in Windows-1252 and in the file as UTF-8.

// Appends the UTF-8 form of the Windows-1252 bytes; the five bytes without a character become U+FFFD.
void AppendCp1252AsUtf8(std::string_view cp1252, std::string& utf8);

// Writes the UTF-8 text into a field of `size` bytes, blank-padded or cut. A character Windows-1252
// cannot hold, and every byte of broken UTF-8, becomes '?': a file edited by other tools still reads.
void Utf8ToCp1252Field(std::string_view utf8, char* field, std::size_t size);

// Whether Utf8ToCp1252Field into a field of `size` bytes and AppendCp1252AsUtf8 give the text back as
// it is: valid UTF-8 of no more than `size` characters, each one Windows-1252 holds. (Trailing blanks
// and NULs, which the field's reading trims, are the caller's to refuse.)
bool FitsCp1252Field(std::string_view utf8, std::size_t size);

// Strict: false when the text is not valid UTF-8 or holds a character Windows-1252 cannot hold.
bool Utf8ToCp1252(std::string_view utf8, std::string& cp1252);

} // namespace kw::keyed
