#pragma once

#include <string>
#include <string_view>

namespace kw {

// The bytes a UTF-8 byte order mark takes at the start of a file.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

enum class CsvEncoding { Utf8, Cp1252 };

struct DecodedCsv {
    std::string text; // UTF-8, without a byte order mark
    CsvEncoding encoding = CsvEncoding::Utf8;
};

bool IsValidUtf8(std::string_view bytes);

// Bytes that are not UTF-8 beside valid UTF-8 of several bytes, as in a file pieced together from
// two sources: the offset of the first byte that is not UTF-8. npos when the bytes are UTF-8
// throughout or hold no multi-byte UTF-8 at all (then they are Windows-1252 alone).
std::size_t FirstByteOfMixedEncoding(std::string_view bytes);

// The bytes without a UTF-8 byte order mark at their start.
std::string_view WithoutBom(std::string_view bytes);

// A file as spreadsheet programs write it: UTF-8 with or without a byte order mark, or Windows-1252
// when the bytes are not valid UTF-8.
DecodedCsv DecodeCsvBytes(std::string_view bytes);

// The first character of the UTF-8 text that Windows-1252 cannot hold (or that is not valid UTF-8),
// as it stands in the text; empty when there is none.
std::string FirstCharacterNotInCp1252(std::string_view utf8);

// Number of characters (code points) of valid UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);

} // namespace kw
