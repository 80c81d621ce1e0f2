#include "runtime/os/posix/XdgFolders.h"

#include "runtime/os/posix/FileSystem.h"

#include <algorithm>
#include <cstdlib>

namespace kw::os::posix {
namespace {

constexpr std::string_view kShellFoldersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::string_view kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

bool SameName(std::string_view a, std::string_view b) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return fold(x) == fold(y); });
}

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::string> Home() {
    return Environment("HOME");
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are to be ignored),
// else the default below the home folder.
std::optional<std::string> BaseFolder(const char* variable, std::string_view belowHome) {
    if (auto value = Environment(variable); value && value->front() == '/') {
        return value;
    }
    auto home = Home();
    if (!home) {
        return std::nullopt;
    }
    return *home + '/' + std::string(belowHome);
}

// XDG_DESKTOP_DIR of user-dirs.dirs, whose lines read XDG_DESKTOP_DIR="$HOME/Schreibtisch".
std::optional<std::string> DesktopFolder() {
    const auto home = Home();
    if (!home) {
        return std::nullopt;
    }
    const auto config = BaseFolder("XDG_CONFIG_HOME", ".config");
    const auto text = ReadFileContent(*config + "/user-dirs.dirs");
    std::string_view rest = text ? std::string_view(*text) : std::string_view{};
    constexpr std::string_view kPrefix = "XDG_DESKTOP_DIR=\"";
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.substr(0, kPrefix.size()) != kPrefix || line.size() < kPrefix.size() + 1 ||
            line.back() != '"') {
            continue;
        }
        std::string_view folder = line.substr(kPrefix.size(), line.size() - kPrefix.size() - 1);
        if (folder.substr(0, 5) == "$HOME") {
            return *home + std::string(folder.substr(5));
        }
        if (!folder.empty() && folder.front() == '/') {
            return std::string(folder);
        }
    }
    return *home + "/Desktop";
}

} // namespace

std::optional<std::string> HivePath() {
    if (auto path = Environment("KILOMETERWART_HIVE")) {
        return path;
    }
    auto config = BaseFolder("XDG_CONFIG_HOME", ".config");
    if (!config) {
        return std::nullopt;
    }
    return *config + "/kilometerwart/hive.txt";
}

std::optional<std::string> DefaultShellFolder(std::string_view key, std::string_view name) {
    if (SameName(key, kCurrentVersionKey)) {
        if (!SameName(name, "ProgramFilesDir")) {
            return std::nullopt;
        }
        const auto home = Home();
        return home ? std::optional<std::string>(*home + "/.local/opt") : std::nullopt;
    }
    if (!SameName(key, kShellFoldersKey)) {
        return std::nullopt;
    }
    if (SameName(name, "Common AppData")) {
        return BaseFolder("XDG_DATA_HOME", ".local/share");
    }
    if (SameName(name, "Desktop") || SameName(name, "Common Desktop")) {
        return DesktopFolder();
    }
    if (SameName(name, "Programs") || SameName(name, "Common Programs")) {
        const auto data = BaseFolder("XDG_DATA_HOME", ".local/share");
        return data ? std::optional<std::string>(*data + "/applications") : std::nullopt;
    }
    return std::nullopt;
}

} // namespace kw::os::posix
