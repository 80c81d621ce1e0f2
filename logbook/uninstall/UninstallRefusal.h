#pragma once

#include "logbook/core/Notice.h"
#include "runtime/os/FitFolders.h"

namespace kw {

// The notice for folders the uninstall mode will not hand to a script that deletes in them.
Notice RefusalNotice(os::FolderRefusal refusal);

} // namespace kw
