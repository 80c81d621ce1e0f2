#pragma once

#include "logbook/core/Notice.h"
#include "logbook/uninstall/UninstallCommand.h"

#include <string_view>

namespace kw {

// Why the uninstall mode will not hand two folders to a script that deletes in them.
enum class UninstallRefusal {
    None,
    ProgramFolderUnfit, // empty, relative, a root, three characters or fewer, or with ".." in it
    DataFolderUnfit,
    DataFolderAboveProgram, // the data folder holds the program folder further down
    FolderAboveHome,        // one of the folders is the user's home folder or lies above it
};

// Decides on the folders alone, before anything is touched. Backslash as separator means Windows
// paths: drive letters and shares, '/' as a separator too, names compared without regard to case.
// An empty or relative home folder is not compared with.
UninstallRefusal CheckUninstallFolders(const UninstallFolders& folders, std::string_view homeFolder,
                                       char separator);

// The same decision first on the folders as written, then on the folders and the home folder as the
// file system of this machine resolves them (links followed, as far as they exist): a folder that is a
// link to the home folder or to the root is refused as those are.
UninstallRefusal CheckResolvedUninstallFolders(const UninstallFolders& folders, std::string_view homeFolder,
                                               char separator);

Notice RefusalNotice(UninstallRefusal refusal);

} // namespace kw
