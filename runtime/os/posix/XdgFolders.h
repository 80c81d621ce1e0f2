#pragma once

#include <optional>
#include <string>
#include <string_view>

// Where the POSIX backend keeps what Windows keeps in the registry and its shell folders, taken from the
// environment at each call (so tests can point it at a temporary folder).
namespace kw::os::posix {

// $KILOMETERWART_HIVE, else $XDG_CONFIG_HOME/kilometerwart/hive.txt (default ~/.config); nothing
// without a home folder.
std::optional<std::string> HivePath();

// The folder standing in for a shell-folder value that the hive does not set: "Common AppData",
// "ProgramFilesDir", "Desktop", "Common Desktop", "Programs", "Common Programs". Nothing for other
// names, for other keys, or without a home folder. key is the path below the root.
std::optional<std::string> DefaultShellFolder(std::string_view key, std::string_view name);

} // namespace kw::os::posix
