#pragma once

#include <string>
#include <string_view>

namespace kw {

// The two folders the uninstall command line names, each without trailing blanks and without its
// trailing separator. A folder whose marker is missing is empty.
struct UninstallFolders {
    std::string programFolder;
    std::string dataFolder;
};

// The folders of a command tail that carries "/UnInstall" (see HasUninstallSwitch), read from the whole
// tail: the program folder between the first "Path1=" and the first "Path2=", the data folder after
// "Path2=". Quotes around a value, as the POSIX command line puts around an argument with a blank,
// are dropped.
UninstallFolders ParseUninstallFolders(std::string_view commandTail, char separator);

} // namespace kw
