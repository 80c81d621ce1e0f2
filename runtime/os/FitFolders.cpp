#include "runtime/os/FitFolders.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kw::os {
namespace {

// An absolute folder as its root ("/", "C:", "\\server\share") and the names below it.
struct FolderPath {
    std::string root;
    std::vector<std::string> names;
};

char Fold(char c, bool windows) {
    return windows && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c, bool windows) {
    return c == '/' || (windows && c == '\\');
}

std::vector<std::string> SplitNames(std::string_view text, bool windows) {
    std::vector<std::string> names;
    std::string name;
    for (const char c : text) {
        if (IsSeparator(c, windows)) {
            if (!name.empty() && name != ".") {
                names.push_back(name);
            }
            name.clear();
        } else {
            name += Fold(c, windows);
        }
    }
    if (!name.empty() && name != ".") {
        names.push_back(name);
    }
    return names;
}

// Nothing for a relative path or one that climbs with "..".
std::optional<FolderPath> Absolute(std::string_view path, bool windows) {
    FolderPath folder;
    if (!windows) {
        if (path.empty() || path.front() != '/') {
            return std::nullopt;
        }
        folder.root = "/";
        folder.names = SplitNames(path, windows);
    } else if (path.size() >= 3 && path[1] == ':' && IsSeparator(path[2], windows)) {
        folder.root = std::string{Fold(path[0], windows), ':'};
        folder.names = SplitNames(path.substr(3), windows);
    } else if (path.size() >= 2 && IsSeparator(path[0], windows) && IsSeparator(path[1], windows)) {
        // A share's root is \\server\share: both names belong to the root.
        std::vector<std::string> names = SplitNames(path, windows);
        if (names.size() < 2) {
            return std::nullopt;
        }
        folder.root = "\\\\" + names[0] + '\\' + names[1];
        folder.names.assign(names.begin() + 2, names.end());
    } else {
        return std::nullopt;
    }
    for (const std::string& name : folder.names) {
        if (name == "..") {
            return std::nullopt;
        }
    }
    return folder;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

// A line break in a folder would end a line of whatever script or file the folder is written into.
bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

std::optional<FolderPath> Fit(std::string_view path, bool windows) {
    // Three characters or fewer: a root such as C:\ or a name just below one.
    if (CharacterCount(path) <= 3 || HasControlCharacter(path)) {
        return std::nullopt;
    }
    auto folder = Absolute(path, windows);
    if (!folder || folder->names.empty()) {
        return std::nullopt;
    }
    return folder;
}

// The uninstall command line finds its folders by these markers, so a folder holding one would be cut
// at the wrong place.
bool HoldsUninstallMarker(std::string_view path) {
    return path.find("Path1=") != std::string_view::npos || path.find("Path2=") != std::string_view::npos;
}

// True when outer is inner or a folder above it.
bool Holds(const FolderPath& outer, const FolderPath& inner) {
    if (outer.root != inner.root || outer.names.size() > inner.names.size()) {
        return false;
    }
    for (std::size_t i = 0; i < outer.names.size(); ++i) {
        if (outer.names[i] != inner.names[i]) {
            return false;
        }
    }
    return true;
}

// The text itself when the folder cannot be resolved at all.
std::string Resolved(std::string_view folder) {
    if (folder.empty()) {
        return {};
    }
    std::error_code error;
    const auto resolved = std::filesystem::weakly_canonical(
        std::filesystem::path(std::u8string(folder.begin(), folder.end())), error);
    if (error) {
        return std::string(folder);
    }
    const std::u8string text = resolved.u8string();
    return std::string(text.begin(), text.end());
}

} // namespace

FolderRefusal CheckFolders(std::string_view programFolder, std::string_view dataFolder,
                           std::string_view homeFolder, char separator) {
    const bool windows = separator == '\\';
    // First: a folder misread at a marker tells of the marker, not of the piece it was cut to.
    if (HoldsUninstallMarker(programFolder) || HoldsUninstallMarker(dataFolder)) {
        return FolderRefusal::FolderNameHasMarker;
    }
    const auto program = Fit(programFolder, windows);
    if (!program) {
        return FolderRefusal::ProgramFolderUnfit;
    }
    const auto data = Fit(dataFolder, windows);
    if (!data) {
        return FolderRefusal::DataFolderUnfit;
    }
    if (Holds(*data, *program) && data->names.size() < program->names.size()) {
        return FolderRefusal::DataFolderAboveProgram;
    }
    if (const auto home = Absolute(homeFolder, windows);
        home && (Holds(*data, *home) || Holds(*program, *home))) {
        return FolderRefusal::FolderAboveHome;
    }
    return FolderRefusal::None;
}

FolderRefusal CheckResolvedFolders(std::string_view programFolder, std::string_view dataFolder,
                                   std::string_view homeFolder, char separator) {
    if (const auto refusal = CheckFolders(programFolder, dataFolder, homeFolder, separator);
        refusal != FolderRefusal::None) {
        return refusal;
    }
    return CheckFolders(Resolved(programFolder), Resolved(dataFolder), Resolved(homeFolder), separator);
}

std::string_view FolderRefusalReason(FolderRefusal refusal) {
    switch (refusal) {
    case FolderRefusal::ProgramFolderUnfit:
        return "Der Programmordner fehlt oder ist unzulässig.";
    case FolderRefusal::DataFolderUnfit:
        return "Der Datenordner fehlt oder ist unzulässig.";
    case FolderRefusal::DataFolderAboveProgram:
        return "Der Datenordner enthält den Programmordner.";
    case FolderRefusal::FolderAboveHome:
        return "Ein Ordner enthält das Benutzerverzeichnis.";
    case FolderRefusal::FolderNameHasMarker:
        return "Ein Ordnername enthält \"Path1=\" oder \"Path2=\".";
    case FolderRefusal::None:
        break;
    }
    return {};
}

std::string UserHomeFolder() {
#ifdef _WIN32
    const char* home = std::getenv("USERPROFILE");
#else
    const char* home = std::getenv("HOME");
#endif
    return home != nullptr ? home : "";
}

} // namespace kw::os
