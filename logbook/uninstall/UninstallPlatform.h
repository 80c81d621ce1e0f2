#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kw {

// The name of the shortcut the installer puts into the desktop and program-menu folders.
std::string_view LauncherName();

// The folder to make current while the script runs, so that the program folder is not in use: the
// first three characters of the program folder on Windows (C:\), the root on POSIX.
std::string DriveRoot(const std::string& programFolder);

// Where the copy of the template goes and how it is started.
struct ScriptPlace {
    std::string script;      // the copy
    std::string ownedFolder; // a folder made for the copy alone, to remove when the copy fails
    std::string program;     // what to start, with the script first in arguments where it needs one
    std::vector<std::string> arguments;
};

// On Windows C:\UnInst.bat. On POSIX UnInst.sh in a fresh folder only we can write to, inside the
// temporary folder: a file of that name planted in a shared /tmp is never the one we start. Nothing
// when that folder cannot be made.
std::optional<ScriptPlace> MakeScriptPlace();

// Where MakeScriptPlace puts the copy, for the notice when it cannot: what could not be made (one line
// ending in a colon) and the name of the place.
struct ScriptPlaceName {
    std::string what;
    std::string name;
};
ScriptPlaceName DescribeScriptPlace();

// Lets the copy run; on POSIX only its owner may read, change or run it.
bool MakeRunnable(const std::string& script);

} // namespace kw
