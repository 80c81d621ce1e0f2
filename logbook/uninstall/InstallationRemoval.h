#pragma once

#include "logbook/core/Notice.h"
#include "logbook/uninstall/UninstallCommand.h"

#include <optional>

namespace kw {

namespace os {
class Os;
}

// The removal after "OK", on folders that passed the checks. The copy of the template is made first;
// only then go the uninstall entry and the launchers, and the copy is started without waiting. When
// the copy cannot be made or started, what was removed is put back and the notice telling why comes
// back: the installation keeps its way to be removed.
std::optional<Notice> RemoveInstallation(os::Os& os, const UninstallFolders& folders);

} // namespace kw
