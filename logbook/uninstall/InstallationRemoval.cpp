#include "logbook/uninstall/InstallationRemoval.h"

#include "logbook/uninstall/UninstallPlatform.h"
#include "runtime/os/FitFolders.h"
#include "runtime/os/Os.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kw {
namespace {

constexpr std::string_view kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kilometerwart";
constexpr std::string_view kShellFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// The last two tell what the installation made beyond its two folders (POSIX): folders, one a line,
// deepest first, and the hive file.
constexpr std::string_view kCreatedFolders = "AngelegteOrdner";
constexpr std::string_view kCreatedHive = "AngelegteDatei";
constexpr std::string_view kEntryValues[] = {"DisplayName", "UnInstallString", kCreatedFolders, kCreatedHive};
constexpr std::string_view kNothingRemoved = "Deinstallation nicht möglich, es wurde nichts entfernt:";

struct ShellFolder {
    os::RegistryRoot root;
    std::string_view name;
};

constexpr ShellFolder kLauncherFolders[] = {
    {os::RegistryRoot::LocalMachine, "Common Desktop"},
    {os::RegistryRoot::CurrentUser, "Desktop"},
    {os::RegistryRoot::LocalMachine, "Common Programs"},
    {os::RegistryRoot::CurrentUser, "Programs"},
};

std::string WithoutTrailingBlanks(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string Quoted(const std::string& text) {
    return '"' + text + '"';
}

std::filesystem::path PathOf(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// A launcher as it was before the removal, to be written back with its permissions (a desktop
// launcher that lost its executable bit is no longer trusted).
struct KeptFile {
    std::string path;
    std::string content;
    std::optional<std::filesystem::perms> permissions;
};

// What the removal takes away: the uninstall entry's values and the launchers, those it could read kept.
struct KeptInstallation {
    std::vector<std::pair<std::string_view, std::string>> entry;
    std::vector<std::string> launchers;
    std::vector<KeptFile> kept;
};

KeptInstallation KeepWhatGoes(os::Os& os) {
    KeptInstallation what;
    for (const std::string_view name : kEntryValues) {
        if (auto value = os.ReadRegistryValue(os::RegistryRoot::LocalMachine, kUninstallKey, name)) {
            what.entry.emplace_back(name, std::move(*value));
        }
    }
    for (const ShellFolder& folder : kLauncherFolders) {
        const auto value = os.ReadRegistryValue(folder.root, kShellFolders, folder.name);
        const std::string trimmed = value ? WithoutTrailingBlanks(*value) : std::string();
        if (trimmed.empty()) {
            continue;
        }
        const std::string path = trimmed + os.Separator() + std::string(LauncherName());
        what.launchers.push_back(path);
        if (auto content = os.ReadWholeFile(path)) {
            std::error_code error;
            const auto status = std::filesystem::status(PathOf(path), error);
            what.kept.push_back(
                {path, std::move(*content), error ? std::nullopt : std::optional(status.permissions())});
        }
    }
    return what;
}

std::string EntryValue(const KeptInstallation& what, std::string_view name) {
    for (const auto& [value, text] : what.entry) {
        if (value == name) {
            return text;
        }
    }
    return {};
}

void Remove(os::Os& os, const KeptInstallation& what) {
    os.DeleteRegistryKey(os::RegistryRoot::LocalMachine, kUninstallKey);
    for (const std::string& launcher : what.launchers) {
        os.RemoveFile(launcher);
    }
    // A hive file that the installation wrote and that holds nothing more goes too.
    const std::string hive = EntryValue(what, kCreatedHive);
    if (!hive.empty() &&
        os.ReadWholeFile(hive).value_or("x").find_first_not_of(" \t\r\n") == std::string::npos) {
        os.RemoveFile(hive);
    }
}

// The recorded folders that the script may remove when they are empty: only those the folder rule
// would let an installation write into, as the file system resolves them.
std::vector<std::string> CreatedFolders(const os::Os& os, const KeptInstallation& what) {
    std::vector<std::string> folders;
    const std::string record = EntryValue(what, kCreatedFolders);
    for (std::size_t start = 0; start < record.size();) {
        const std::size_t end = std::min(record.find('\n', start), record.size());
        const std::string folder = record.substr(start, end - start);
        if (os::CheckResolvedFolders(folder, folder, os::UserHomeFolder(), os.Separator()) ==
            os::FolderRefusal::None) {
            folders.push_back(folder);
        }
        start = end + 1;
    }
    return folders;
}

// True when everything that was there is there again.
bool PutBack(os::Os& os, const KeptInstallation& what) {
    bool all = true;
    for (const auto& [name, value] : what.entry) {
        all = os.WriteRegistryValue(os::RegistryRoot::LocalMachine, kUninstallKey, name, value) && all;
    }
    for (const KeptFile& launcher : what.kept) {
        all = os.WriteWholeFile(launcher.path, launcher.content) && all;
        if (launcher.permissions) {
            std::error_code error;
            std::filesystem::permissions(PathOf(launcher.path), *launcher.permissions, error);
            all = !error && all;
        }
    }
    return all;
}

// Nothing of the copy stays behind when it does not run. A copy that failed leaves C:\UnInst.bat
// alone: it is not ours.
void Discard(os::Os& os, const ScriptPlace& place, bool copied) {
    if (copied || !place.ownedFolder.empty()) {
        os.RemoveFile(place.script);
    }
    if (!place.ownedFolder.empty()) {
        os.RemoveFolder(place.ownedFolder);
    }
}

std::optional<ScriptPlace> PrepareScript(os::Os& os, const std::string& programFolder) {
    auto place = MakeScriptPlace();
    if (!place) {
        return std::nullopt;
    }
    // Without the copy, whatever else lies under the script's name would run: someone else's commands.
    const bool copied = os.CopyFileTo(programFolder + os.Separator() + "UnInst.int", place->script);
    if (!copied || !MakeRunnable(place->script)) {
        Discard(os, *place, copied);
        return std::nullopt;
    }
    return place;
}

} // namespace

std::optional<Notice> RemoveInstallation(os::Os& os, const UninstallFolders& folders) {
    const auto place = PrepareScript(os, folders.programFolder);
    if (!place) {
        const ScriptPlaceName where = DescribeScriptPlace();
        return Notice{std::string(kNothingRemoved), where.what, Quoted(where.name), {}};
    }
    const KeptInstallation removed = KeepWhatGoes(os);
    Remove(os, removed);

    os.SetCurrentFolder(DriveRoot(folders.programFolder));
    std::vector<std::string> arguments = place->arguments;
    arguments.push_back(folders.programFolder);
    arguments.push_back(folders.dataFolder);
    for (const std::string& made : CreatedFolders(os, removed)) {
        arguments.push_back(made);
    }
    if (os.StartProcess(place->program, arguments, false).started) {
        return std::nullopt;
    }
    Discard(os, *place, true);
    const std::string cannotStart = "Das Deinstallationsprogramm lässt sich nicht starten:";
    if (PutBack(os, removed)) {
        return Notice{std::string(kNothingRemoved), cannotStart, Quoted(place->program), {}};
    }
    return Notice{"Deinstallation nicht möglich:", cannotStart, Quoted(place->program),
                  "Eintrag und Verknüpfungen sind nicht vollständig wiederhergestellt."};
}

} // namespace kw
