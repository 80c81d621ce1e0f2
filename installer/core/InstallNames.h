#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kw::installer {

// The installed program file: Kilometerwart.exe on Windows, Kilometerwart elsewhere.
std::string_view ProgramFileName();
// The file name the installer gives payload slot 1 to 5: the program, the uninstall template and the
// command-line companion kilometerwart-cli; empty for the unused slots 4 and 5.
std::string_view PayloadName(std::size_t slot);
// The car icon beside the program, which the launchers of the desktop show (not on Windows).
constexpr std::string_view kIconFileName = "Kilometerwart.svg";

constexpr std::string_view kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr std::string_view kShellFoldersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::string_view kUninstallKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kilometerwart";

// The command line that the list of installed programs runs to remove the program: the program file,
// the switch, the program folder with its trailing separator and the data folder, none of them quoted.
// An empty data path gives the program folder in its place. The line is never cut: a cut one would send
// the uninstall to another folder.
std::string UninstallString(std::string_view programFolder, std::string_view dataPath);
// The same line's words after the program file, each one argument whatever its folder holds.
std::vector<std::string> UninstallArguments(std::string_view programFolder, std::string_view dataPath);

// The first count characters of a UTF-8 text (all of it when shorter), never cutting a character.
std::string_view FirstCharacters(std::string_view text, std::size_t count);

} // namespace kw::installer
