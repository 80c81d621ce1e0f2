#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kw {

// Reads the whole file. Empty when it worked, else the German message naming the file.
std::string ReadCsvFile(const std::string& path, std::string& bytes);

// Makes a file through `write`, which writes the complete content into the file it is given: a file
// beside the target, which replaces the target only once `write` returned true. Empty when it worked,
// else the German message naming the file; the target is then as it was.
std::string WriteFileThroughPart(const std::string& path,
                                 const std::function<bool(const std::string& part)>& write);

// Writes the bytes as the file's new content. The content goes into a file beside it first and
// replaces the old file only once it is complete, so a full disk never leaves half a file behind.
// Empty when it worked, else the German message naming the file.
std::string WriteCsvFile(const std::string& path, std::string_view bytes);

} // namespace kw
