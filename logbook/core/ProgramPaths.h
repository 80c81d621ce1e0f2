#pragma once

#include "logbook/core/base/CommandLine.h"

#include <string>
#include <string_view>

namespace kw {

namespace os {
class Os;
}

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
