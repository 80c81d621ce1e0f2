#pragma once

#include <string_view>

namespace kw {

// The batch template UnInst.int that the installer writes as its second payload and the uninstall mode
// copies to C:\UnInst.bat: 20 lines of Windows-1252 text, each ended by CR LF, 600 bytes. %1 is the
// program folder, %2 the data folder, each quoted and without a trailing backslash.
std::string_view WindowsUninstallTemplate();

// The same role on POSIX: a /bin/sh script, run as `/bin/sh UnInst.sh PROGRAM_FOLDER DATA_FOLDER`.
std::string_view PosixUninstallTemplate();

// The template of the platform the program is built for.
std::string_view PlatformUninstallTemplate();

} // namespace kw
