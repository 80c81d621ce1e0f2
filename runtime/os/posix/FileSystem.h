#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The POSIX calls behind the file and folder operations of the OS layer.
namespace kw::os::posix {

// Nothing when the file cannot be read; *missing tells whether it simply does not exist.
std::optional<std::string> ReadFileContent(const std::string& path, bool* missing = nullptr);
// Writes a temporary file in the same folder, flushes it to disk and renames it over the target, so
// the target holds either the old or the new content. A new file gets mode 0644, an existing one keeps
// its mode.
bool WriteFileAtomically(const std::string& path, std::string_view content);
bool MakeFolders(const std::string& path);
bool CopyFileContent(const std::string& from, const std::string& to);
std::optional<std::int64_t> SizeOfFile(const std::string& path);
bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);
std::string ParentFolder(const std::string& path);

} // namespace kw::os::posix
