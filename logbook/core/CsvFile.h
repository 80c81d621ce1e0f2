#pragma once

#include <string>
#include <string_view>

namespace kw {

// Reads the whole file. Empty when it worked, else the German message naming the file.
std::string ReadCsvFile(const std::string& path, std::string& bytes);

// Writes the bytes as the file's new content. The content goes into a file beside it first and
// replaces the old file only once it is complete, so a full disk never leaves half a file behind.
// Empty when it worked, else the German message naming the file.
std::string WriteCsvFile(const std::string& path, std::string_view bytes);

} // namespace kw
