#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw::os::posix {

// Registry keys and values kept as readable text, in the manner of a .reg export:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders]
//   "Common AppData"="/home/anna/.local/share"
//   @="the key's default value"
//
// Inside quotes a backslash escapes '\', '"', and stands for \n, \r, \t and \xHH. Key paths start with
// the root's name and compare, like value names, without regard to ASCII case. Lines the parser does
// not understand (comments, hand-made mistakes) are kept where they were, so saving loses nothing.
class Hive {
public:
    static Hive Parse(std::string_view text);
    std::string Format() const;

    // False for a path that cannot be a key (empty, empty parts, line breaks or control characters).
    static bool IsValidKeyPath(std::string_view path);

    bool HasKey(std::string_view path) const;
    std::optional<std::string> Value(std::string_view path, std::string_view name) const;
    // Creates the key when needed; false for an invalid path.
    bool SetValue(std::string_view path, std::string_view name, std::string_view value);
    // False when there was no such value.
    bool RemoveValue(std::string_view path, std::string_view name);
    bool AddKey(std::string_view path);
    // Removes the key and every key below it; false when there was none.
    bool RemoveKey(std::string_view path);

private:
    struct Entry {
        bool raw = false; // a line kept as it was read; its text is in name
        std::string name;
        std::string value;
    };
    struct Section {
        std::string path;
        std::vector<Entry> entries;
    };
    Section* Find(std::string_view path);
    const Section* Find(std::string_view path) const;

    std::vector<std::string> preamble_;
    std::vector<Section> sections_;
};

std::string EscapeHiveText(std::string_view text);

// The hive in the file: empty when the file does not exist, nothing when it exists but cannot be read.
std::optional<Hive> LoadHive(const std::string& path);
// Writes a temporary file beside it and renames it over the old one, creating the folder when needed.
bool SaveHive(const std::string& path, const Hive& hive);

} // namespace kw::os::posix
