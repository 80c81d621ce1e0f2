#pragma once

#include "logbook/core/Notice.h"
#include "logbook/uninstall/UninstallCommand.h"

#include <functional>
#include <string_view>

namespace kw {

namespace os {
class Os;
}

inline constexpr std::string_view kNoRightsToUninstall =
    "Deinstallation muss mit Administratorrechten durchgeführt werden!";
inline constexpr std::string_view kEndBeforeUninstall =
    "Zur Deinstallation muss \"Mein Kilometer-Wart\" beendet sein!";

// The uninstall mode for a command tail that carries the switch: checks the folders, the rights on
// UnInst.int and that no running copy holds the trip file, asks through confirm, and after "OK" runs
// RemoveInstallation. A refusal, and a removal that could not be done, are told through notices;
// nothing changes before confirm has answered true. The exit code.
int RunUninstallMode(os::Os& os, std::string_view commandTail, NoticePresenter& notices,
                     const std::function<bool()>& confirm);

} // namespace kw
