#pragma once

#include <string>
#include <string_view>

namespace kw::os {

// Why a program folder and a data folder are no place to install into or to remove from: the installer
// refuses them before it writes anything, the uninstall mode before it hands them to a script that
// deletes in them.
enum class FolderRefusal {
    None,
    ProgramFolderUnfit, // empty, relative, a root, three characters or fewer, with ".." or a control
                        // character
    DataFolderUnfit,
    DataFolderAboveProgram, // the data folder holds the program folder further down
    FolderAboveHome,        // one of the folders is the user's home folder or lies above it
    FolderNameHasMarker,    // "Path1=" or "Path2=" in a folder: the uninstall command line would be misread
};

// Decides on the folders as written. Backslash as separator means Windows paths: drive letters and
// shares, '/' as a separator too, names compared without regard to case. A trailing separator does not
// count. An empty or relative home folder is not compared with.
FolderRefusal CheckFolders(std::string_view programFolder, std::string_view dataFolder,
                           std::string_view homeFolder, char separator);

// The same decision first on the folders as written, then on the folders and the home folder as the
// file system of this machine resolves them (links followed, as far as they exist): a folder that is a
// link to the home folder or to the root is refused as those are.
FolderRefusal CheckResolvedFolders(std::string_view programFolder, std::string_view dataFolder,
                                   std::string_view homeFolder, char separator);

// The reason in one plain German sentence; empty for None.
std::string_view FolderRefusalReason(FolderRefusal refusal);

// The user's home folder (HOME, on Windows USERPROFILE); empty when unknown.
std::string UserHomeFolder();

} // namespace kw::os
