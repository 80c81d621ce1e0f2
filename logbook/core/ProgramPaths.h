#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kw {

namespace os {
class Os;
}

// The first count characters of a UTF-8 text (the whole text when it is shorter).
std::string_view FirstCharacters(std::string_view text, std::size_t count);

// The command line after the program name, without the blanks that separate them.
std::string_view CommandTail(std::string_view commandLine);

// "/UnInstall", exactly so written, within the first 200 characters of the command tail.
bool HasUninstallSwitch(std::string_view commandTail);

// Portable mode: in the upper-cased first 200 characters of the command line, "USB" directly before the
// first ".EXE"; on POSIX also a program file name without extension that ends in "USB".
bool IsPortable(std::string_view commandLine);

// Where the data files lie, each name complete with the data folder. An empty data folder is the
// current working folder.
struct ProgramPaths {
    std::string dataFolder;
    std::string tripFileName;
    std::string parameterFileName;
    std::string startMarkerName;
};

// Empty in portable mode; else the shell folder "Common AppData" with Nordak/Kilometerwart/ below it,
// or empty when that value is missing or blank.
std::string FindDataFolder(os::Os& os, bool portable);
ProgramPaths MakeProgramPaths(const std::string& dataFolder);

} // namespace kw
