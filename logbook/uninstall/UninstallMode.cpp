#include "logbook/uninstall/UninstallMode.h"

#include "logbook/core/base/WriteAccess.h"
#include "logbook/uninstall/UninstallPlatform.h"
#include "logbook/uninstall/UninstallRefusal.h"
#include "runtime/os/FileLock.h"
#include "runtime/os/Os.h"

#include <optional>

namespace kw {
namespace {

constexpr std::string_view kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kilometerwart";
constexpr std::string_view kShellFolders =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr int kAccessDenied = 5;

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

// The refusal that the checks before asking come to, as the notice to show; nothing when all is well.
std::optional<Notice> CheckBeforeAsking(os::Os& os, const UninstallFolders& folders) {
    const char separator = os.Separator();
    if (const auto refusal = CheckResolvedUninstallFolders(folders, UserHomeFolder(), separator);
        refusal != UninstallRefusal::None) {
        return RefusalNotice(refusal);
    }
    if (!os.SetCurrentFolder(folders.programFolder) || !CanOpenForWriting("UnInst.int")) {
        return MiddleNotice(std::string(kNoRightsToUninstall));
    }
    // A missing trip file is no obstacle; only one that a running copy holds is.
    const auto trip = os::LockForWriting(folders.dataFolder + separator + "Kilometerwart.dat");
    if (trip.error == kAccessDenied) {
        return MiddleNotice(std::string(kEndBeforeUninstall));
    }
    return std::nullopt;
}

} // namespace

int RunUninstallMode(os::Os& os, std::string_view commandTail, NoticePresenter& notices,
                     const std::function<bool()>& confirm) {
    const UninstallFolders folders = ParseUninstallFolders(commandTail, os.Separator());
    if (const auto refusal = CheckBeforeAsking(os, folders)) {
        notices.Show(*refusal);
        return 0;
    }
    if (confirm()) {
        RemoveInstallation(os, folders);
    }
    return 0;
}

void RemoveInstallation(os::Os& os, const UninstallFolders& folders) {
    const char separator = os.Separator();
    os.DeleteRegistryKey(os::RegistryRoot::LocalMachine, kUninstallKey);
    for (const ShellFolder& folder : kLauncherFolders) {
        const auto value = os.ReadRegistryValue(folder.root, kShellFolders, folder.name);
        const std::string trimmed = value ? WithoutTrailingBlanks(*value) : std::string();
        if (!trimmed.empty()) {
            os.RemoveFile(trimmed + separator + std::string(LauncherName()));
        }
    }

    const auto place = MakeScriptPlace();
    const bool copied =
        place && os.CopyFileTo(folders.programFolder + separator + "UnInst.int", place->script);
    os.SetCurrentFolder(DriveRoot(folders.programFolder));
    // Without the copy, whatever else lies under the script's name would run: someone else's commands.
    if (copied) {
        std::vector<std::string> arguments = place->arguments;
        arguments.push_back(folders.programFolder);
        arguments.push_back(folders.dataFolder);
        if (os.StartProcess(place->program, arguments, false).started) {
            return;
        }
    }
    // Nothing left behind in the temporary folder when the script does not run.
    if (place && !place->ownedFolder.empty()) {
        os.RemoveFile(place->script);
        os.RemoveFolder(place->ownedFolder);
    }
}

} // namespace kw
