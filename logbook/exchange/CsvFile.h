#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kw {

// What an import reads at most. A row of trip data has at most about 400 bytes (the date, two readings
// of six digits and two texts of 60 characters, each of which may take three bytes in UTF-8 and two
// when it is a doubled quote), so that 64 MB hold well over 150,000 of the longest rows and no row is
// near 4096 bytes. Files beyond these bounds are no logbooks.
inline constexpr std::size_t kImportFileBytes = std::size_t{64} << 20;
inline constexpr std::size_t kImportLineBytes = 4096;

// "Zeile N: ..." for a line longer than kImportLineBytes.
std::string LineTooLong(int line);
// For a content larger than kImportFileBytes; the file named when the path is not empty.
std::string FileTooLarge(const std::string& path);

// Reads the whole file, also a pipe or a device, but never more than the bounds of an import: a
// longer line or more bytes end the reading with their message. Empty when it worked, else the German
// message.
std::string ReadCsvFile(const std::string& path, std::string& bytes);

// Writes the bytes as the file's new content. The content goes into a file beside it first and
// replaces the old file only once it is complete, so a full disk never leaves half a file behind.
// Empty when it worked, else the German message naming the file.
std::string WriteCsvFile(const std::string& path, std::string_view bytes);

} // namespace kw
