#include "runtime/os/posix/Hive.h"

#include "runtime/os/posix/FileSystem.h"

#include <algorithm>
#include <utility>

namespace kw::os::posix {
namespace {

char FoldCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return FoldCase(x) == FoldCase(y); });
}

// True when path names a key below parent.
bool IsBelow(std::string_view path, std::string_view parent) {
    return path.size() > parent.size() + 1 && path[parent.size()] == '\\' &&
           SameName(path.substr(0, parent.size()), parent);
}

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const char upper = FoldCase(c);
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

// Reads a quoted text at the start of line into out; returns the rest of the line after it, or nothing
// when the line does not start with a well-formed quoted text.
std::optional<std::string_view> TakeQuoted(std::string_view line, std::string& out) {
    if (line.empty() || line.front() != '"') {
        return std::nullopt;
    }
    out.clear();
    for (std::size_t i = 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            return line.substr(i + 1);
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == line.size()) {
            return std::nullopt;
        }
        switch (line[i]) {
        case '\\':
        case '"':
            out += line[i];
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            if (i + 2 >= line.size() || HexDigit(line[i + 1]) < 0 || HexDigit(line[i + 2]) < 0) {
                return std::nullopt;
            }
            out += static_cast<char>(HexDigit(line[i + 1]) * 16 + HexDigit(line[i + 2]));
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// A value line: "name"="value" or @="value".
bool ParseValueLine(std::string_view line, std::string& name, std::string& value) {
    std::optional<std::string_view> rest;
    if (!line.empty() && line.front() == '@') {
        name.clear();
        rest = line.substr(1);
    } else {
        rest = TakeQuoted(line, name);
    }
    if (!rest) {
        return false;
    }
    rest = Trim(*rest);
    if (rest->empty() || rest->front() != '=') {
        return false;
    }
    rest = TakeQuoted(Trim(rest->substr(1)), value);
    return rest && Trim(*rest).empty();
}

} // namespace

std::string EscapeHiveText(std::string_view text) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

Hive Hive::Parse(std::string_view text) {
    Hive hive;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty()) {
            continue;
        }
        if (trimmed.front() == '[' && trimmed.back() == ']' && trimmed.size() > 2) {
            hive.sections_.push_back(Section{std::string(trimmed.substr(1, trimmed.size() - 2)), {}});
            continue;
        }
        Entry entry;
        if (hive.sections_.empty() || !ParseValueLine(trimmed, entry.name, entry.value)) {
            entry = Entry{true, std::string(line), {}};
        }
        if (hive.sections_.empty()) {
            hive.preamble_.push_back(entry.name);
        } else {
            hive.sections_.back().entries.push_back(std::move(entry));
        }
    }
    return hive;
}

std::string Hive::Format() const {
    std::string out;
    for (const std::string& line : preamble_) {
        out += line;
        out += '\n';
    }
    for (const Section& section : sections_) {
        if (!out.empty()) {
            out += '\n';
        }
        out += '[';
        out += section.path;
        out += "]\n";
        for (const Entry& entry : section.entries) {
            if (entry.raw) {
                out += entry.name;
            } else {
                out += entry.name.empty() ? "@" : '"' + EscapeHiveText(entry.name) + '"';
                out += "=\"";
                out += EscapeHiveText(entry.value);
                out += '"';
            }
            out += '\n';
        }
    }
    return out;
}

bool Hive::IsValidKeyPath(std::string_view path) {
    if (path.empty() || path.front() == '\\' || path.back() == '\\' ||
        path.find("\\\\") != std::string_view::npos) {
        return false;
    }
    return std::none_of(path.begin(), path.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

const Hive::Section* Hive::Find(std::string_view path) const {
    const auto it = std::find_if(sections_.begin(), sections_.end(),
                                 [&](const Section& section) { return SameName(section.path, path); });
    return it == sections_.end() ? nullptr : &*it;
}

Hive::Section* Hive::Find(std::string_view path) {
    return const_cast<Section*>(std::as_const(*this).Find(path));
}

bool Hive::HasKey(std::string_view path) const {
    return Find(path) != nullptr ||
           std::any_of(sections_.begin(), sections_.end(),
                       [&](const Section& section) { return IsBelow(section.path, path); });
}

std::optional<std::string> Hive::Value(std::string_view path, std::string_view name) const {
    const Section* section = Find(path);
    if (section == nullptr) {
        return std::nullopt;
    }
    for (const Entry& entry : section->entries) {
        if (!entry.raw && SameName(entry.name, name)) {
            return entry.value;
        }
    }
    return std::nullopt;
}

bool Hive::AddKey(std::string_view path) {
    if (!IsValidKeyPath(path)) {
        return false;
    }
    if (Find(path) == nullptr) {
        sections_.push_back(Section{std::string(path), {}});
    }
    return true;
}

bool Hive::SetValue(std::string_view path, std::string_view name, std::string_view value) {
    if (!AddKey(path)) {
        return false;
    }
    Section& section = *Find(path);
    for (Entry& entry : section.entries) {
        if (!entry.raw && SameName(entry.name, name)) {
            entry.value = value;
            return true;
        }
    }
    section.entries.push_back(Entry{false, std::string(name), std::string(value)});
    return true;
}

bool Hive::RemoveValue(std::string_view path, std::string_view name) {
    Section* section = Find(path);
    if (section == nullptr) {
        return false;
    }
    auto& entries = section->entries;
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
        return !entry.raw && SameName(entry.name, name);
    });
    if (it == entries.end()) {
        return false;
    }
    entries.erase(it);
    return true;
}

bool Hive::RemoveKey(std::string_view path) {
    const auto removed = std::erase_if(sections_, [&](const Section& section) {
        return SameName(section.path, path) || IsBelow(section.path, path);
    });
    return removed > 0;
}

std::optional<Hive> LoadHive(const std::string& path) {
    bool missing = false;
    const auto text = ReadFileContent(path, &missing);
    if (!text) {
        return missing ? std::optional<Hive>(Hive{}) : std::nullopt;
    }
    return Hive::Parse(*text);
}

bool SaveHive(const std::string& path, const Hive& hive) {
    return MakeFolders(ParentFolder(path)) && WriteFileAtomically(path, hive.Format());
}

} // namespace kw::os::posix
