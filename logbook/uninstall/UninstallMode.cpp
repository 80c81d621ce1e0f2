#include "logbook/uninstall/UninstallMode.h"

#include "logbook/core/base/WriteAccess.h"
#include "logbook/uninstall/InstallationRemoval.h"
#include "logbook/uninstall/UninstallRefusal.h"
#include "runtime/os/FileLock.h"
#include "runtime/os/Os.h"

#include <optional>

namespace kw {
namespace {

constexpr int kAccessDenied = 5;

// The refusal that the checks before asking come to, as the notice to show; nothing when all is well.
std::optional<Notice> CheckBeforeAsking(os::Os& os, const UninstallFolders& folders) {
    const char separator = os.Separator();
    if (const auto refusal = os::CheckResolvedFolders(folders.programFolder, folders.dataFolder,
                                                      os::UserHomeFolder(), separator);
        refusal != os::FolderRefusal::None) {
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
    if (!confirm()) {
        return 0;
    }
    if (const auto failure = RemoveInstallation(os, folders)) {
        notices.Show(*failure);
    }
    return 0;
}

} // namespace kw
